// Known variants as templates: the primitive changes of a VCF, with the haplotypes their genotype gives them.
#ifndef TESSIRO_ANNOTATION_KNOWN_VARIANTS_H_
#define TESSIRO_ANNOTATION_KNOWN_VARIANTS_H_

#include <vector>

#include "annotation/vcf_template_reader.h"
#include "model/variant_records.h"

namespace seqan {

// How templates take their haplotypes: from the sample's GT (keep) or drawn when placed, in a diploid run or
// not, with the sequences that have one haplotype only.
struct GenotypeUse
{
    bool keep = false;
    bool diploid = false;
    std::vector<char> const * haploidSequences = nullptr;
};

// Function knownIndelTemplates(): the insertions and deletions among changes, in file order, with their own
// letters. With kept genotypes, a change that no allele of the GT holds is no template.
void knownIndelTemplates(String<IndelInfo> & templates, std::vector<KnownChange> const & changes,
                         GenotypeUse const & use);

// Function knownSnpTemplates(): the SNPs among changes, in file order, one per position and new base.
void knownSnpTemplates(std::vector<SnpInfo> & templates, std::vector<KnownChange> const & changes,
                       GenotypeUse const & use);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_KNOWN_VARIANTS_H_

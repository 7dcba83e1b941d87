// Reading the known variants of a VCF or BCF file (with htslib) as primitive changes with their genotypes.
#ifndef TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_
#define TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "annotation/template_reader.h"

namespace seqan {

// One primitive change of a VCF record, with what the chosen sample's GT says of it.
struct KnownChange
{
    uint64_t record = 0;     // ordinal of the record in the file (0-based), for file order
    unsigned genomeId = 0;
    unsigned pos = 0;        // 0-based source position: the SNP's base; a deletion's first deleted base; the base
                             // an insertion goes before (as IndelInfo::originalPos)
    int size = 0;            // as IndelInfo::size: > 0 deletion of size bases, < 0 insertion of -size bases, 0 SNP
    char base = 0;           // SNP: the new base, upper case
    std::string insertedFirst;   // insertion: the bases for the GT's first allele (when it holds an insertion here),
                                 // else of the first ALT allele that inserts here
    std::string insertedSecond;  // the same for the GT's second allele; equal to insertedFirst unless the
                                 // record's alleles insert different bases at this place
    bool duplication = false;     // insertion whose record has the INFO flag DUP (as our VCF writer marks an
                                  // insertion that copies the bases before it), with at least -size bases
                                  // before pos
    bool genotypeMissing = true;  // no sample, no GT field, or every allele of the GT missing (".", "./.")
    bool onFirst = false;         // the GT's first allele holds this change
    bool onSecond = false;        // the GT's second allele holds it (never for a haploid GT)
    bool haploidGenotype = false; // the GT has one allele
    bool phased = false;          // the GT's second allele is phased ("|")
};

// What became of the records, for the summary and one stderr line. Skipped alleles are counted one each; a
// record of an unknown sequence, past its sequence end or with a REF the genome does not hold, once.
struct VcfTemplateCounts
{
    uint64_t records = 0;           // records read
    uint64_t changes = 0;           // changes returned
    uint64_t symbolic = 0;          // symbolic alleles (<DEL>, <*>, ...)
    uint64_t breakend = 0;          // breakend alleles (G]2:42], .A, ...)
    uint64_t spanningDeletion = 0;  // "*" alleles
    uint64_t ambiguous = 0;         // alleles holding a letter other than A, C, G, T (N and IUPAC codes)
    uint64_t refMismatch = 0;       // records whose REF differs from the genome
    uint64_t unknownSequence = 0;   // records of a sequence the genome does not hold
    uint64_t pastEnd = 0;           // records whose REF passes the end of their sequence (or POS 0)
};

// Whether the genome holds the length upper-case letters ref at 0-based pos of sequence genomeId, compared
// case-insensitively; the caller gives it over the loaded genome.
typedef std::function<bool(unsigned genomeId, uint64_t pos, char const * ref, size_t length)> RefCheck;

// Function readVcfChanges(): reads every record of the VCF/BCF at path (plain, gzip or BGZF; file order; the
// changes of one record in position order) into changes, which it replaces. sample: the sample whose GT is
// read; empty: the first sample (sites-only files: genotypeMissing). Sequence names are found as written, else
// without a leading chr, else with chr added. threads > 1 inflates BGZF blocks on that many threads. Returns
// false, with a message on stderr naming the file and, where it applies, the line (VCF) or record (BCF), when
// htslib cannot parse the file (damaged or truncated ones included) or the sample is not in the file. readPath,
// when given, is read in place of path, which the messages name (a copy of a stream).
bool readVcfChanges(std::vector<KnownChange> & changes, VcfTemplateCounts & counts, char const * path,
                    TemplateTargets const & targets, std::string const & sample, RefCheck const & refMatches,
                    unsigned threads = 1, char const * readPath = nullptr);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_

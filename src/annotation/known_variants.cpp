#include "annotation/known_variants.h"

#include <unordered_set>

namespace seqan {

namespace {

// The haplotypes a kept genotype gives; a change on the only haplotype of its sequence is homozygous.
struct KeptHaplotypes
{
    KeptGenotype genotype = KeptGenotype::None;
    bool onA = false;
    bool onB = false;
    bool oneHaplotype = false;
};

bool hasOneHaplotype(GenotypeUse const & use, unsigned g)
{
    return !use.diploid ||
           (use.haploidSequences != nullptr && g < use.haploidSequences->size() && (*use.haploidSequences)[g]);
}

// Function keptHaplotypes(): false when the change is no template: the GT is known and none of the alleles that
// count holds the change. One haplotype (a haploid run, a haploid sequence, a haploid GT) counts the first
// allele only; an unphased heterozygous change goes to A or B when placed.
bool keptHaplotypes(KeptHaplotypes & kept, KnownChange const & change, GenotypeUse const & use)
{
    if (!use.keep || change.genotypeMissing)
        return true;
    bool const oneHaplotype = hasOneHaplotype(use, change.genomeId);
    if (oneHaplotype || change.haploidGenotype)
    {
        kept = KeptHaplotypes{KeptGenotype::Given, true, false, oneHaplotype};
        return change.onFirst;
    }
    if (!change.onFirst && !change.onSecond)
        return false;
    if (change.onFirst && change.onSecond)
        kept = KeptHaplotypes{KeptGenotype::Given, true, true};
    else if (change.phased)
        kept = KeptHaplotypes{KeptGenotype::Given, change.onFirst, change.onSecond};
    else
        kept = KeptHaplotypes{KeptGenotype::EitherHaplotype, false, false};
    return true;
}

template <typename TVariant>
void setHaplotypes(TVariant & variant, KeptHaplotypes const & kept)
{
    variant.genotype = kept.genotype;
    variant.inHaplotypeA = kept.onA;
    variant.inHaplotypeB = kept.onB;
    // Drawn genotypes (None) are set when placed; a haploid run draws none and keeps every variant homozygous.
    variant.heterozygous = kept.genotype != KeptGenotype::None && !kept.oneHaplotype && !(kept.onA && kept.onB);
}

// The letters of a known insertion: each haplotype's own where the alleles differ; the letters of the one
// allele that holds it where only one does, whichever haplotype it goes to.
void setInsertedLetters(IndelInfo & indel, KnownChange const & change, GenotypeUse const & use)
{
    std::string const * first = &change.insertedFirst;
    std::string const * second = &change.insertedSecond;
    if (use.keep && !change.genotypeMissing && change.onFirst != change.onSecond)
        first = second = change.onFirst ? first : second;
    indel.insertedBases = *first;
    if (*second != *first)
        indel.insertedBasesB = *second;
    indel.basesGiven = true;
}

}  // namespace

void knownIndelTemplates(String<IndelInfo> & templates, std::vector<KnownChange> const & changes,
                         GenotypeUse const & use)
{
    for (KnownChange const & change : changes)
    {
        KeptHaplotypes kept;
        if (change.size == 0 || !keptHaplotypes(kept, change, use))
            continue;
        IndelInfo indel;
        indel.genomeId = change.genomeId;
        indel.originalPos = change.pos;
        indel.size = change.size;
        indel.duplication = change.duplication;
        if (change.size < 0)
            setInsertedLetters(indel, change, use);
        setHaplotypes(indel, kept);
        appendValue(templates, indel);
    }
}

void knownSnpTemplates(std::vector<SnpInfo> & templates, std::vector<KnownChange> const & changes,
                       GenotypeUse const & use)
{
    std::unordered_set<uint64_t> seen;
    for (KnownChange const & change : changes)
    {
        KeptHaplotypes kept;
        if (change.size != 0 || !keptHaplotypes(kept, change, use))
            continue;
        SnpInfo snp;
        snp.genomeId = change.genomeId;
        snp.originalPos = change.pos;
        snp.base = Dna5(change.base);
        uint64_t const key = (uint64_t(change.genomeId) << 35) | (uint64_t(change.pos) << 3) | ordValue(snp.base);
        if (!seen.insert(key).second)
            continue;
        setHaplotypes(snp, kept);
        templates.push_back(snp);
    }
}

}  // namespace seqan

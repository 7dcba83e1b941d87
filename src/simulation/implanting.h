// Building the simulated sequences: SNPs into per-haplotype copies, then indels between stretches of them.
#ifndef TESSIRO_SIMULATION_IMPLANTING_H_
#define TESSIRO_SIMULATION_IMPLANTING_H_

#include <iostream>
#include <map>
#include <vector>

#include "simulation/random_draws.h"

namespace seqan {

// Which haplotype a pass builds. A haploid run makes one pass of kind Haploid.
enum class Haplotype
{
    Haploid,
    A,
    B
};

template <typename TVariant>
bool takesPart(TVariant const & variant, Haplotype haplotype)
{
    return haplotype == Haplotype::Haploid || (haplotype == Haplotype::A ? variant.inHaplotypeA : variant.inHaplotypeB);
}

// Function printSnpTrace(): one line per SNP, in key order.
inline void printSnpTrace(TSnpInfos const & snpInfos)
{
    for (TSnpInfos::const_iterator it = snpInfos.begin(); it != snpInfos.end(); ++it)
        std::cout << "base = " << it->second.base << "\tchromosome = " << it->second.genomeId
                  << "\tpos = " << it->second.originalPos << std::endl;
}

// A source base replaced by a SNP, to be put back after the pass.
struct ReplacedBase
{
    unsigned genomeId;
    unsigned pos;
    Dna5 base;
};

// Function writeSnpsIntoSources(): writes the SNPs a haplotype carries into the sources themselves, so that
// no SNP-carrying copy of the genome is needed; returns what to put back.
template <typename TGenomeSet>
std::vector<ReplacedBase> writeSnpsIntoSources(TGenomeSet & genomes, TSnpInfos const & snpInfos, Haplotype haplotype)
{
    std::vector<ReplacedBase> replaced;
    for (TSnpInfos::const_iterator it = snpInfos.begin(); it != snpInfos.end(); ++it)
    {
        SnpInfo const & snp = it->second;
        if (!takesPart(snp, haplotype))
            continue;
        Dna5 & base = genomes[snp.genomeId][snp.originalPos];
        replaced.push_back(ReplacedBase{snp.genomeId, snp.originalPos, base});
        base = snp.base;
    }
    return replaced;
}

// Function restoreSources(): puts back the bases writeSnpsIntoSources() replaced.
template <typename TGenomeSet>
void restoreSources(TGenomeSet & genomes, std::vector<ReplacedBase> const & replaced)
{
    for (size_t i = replaced.size(); i-- > 0;)
        genomes[replaced[i].genomeId][replaced[i].pos] = replaced[i].base;
}

// Function canBeImplanted(): an indel that starts inside its sequence, whose deletion ends inside it and whose
// copied stretch starts inside it.
inline bool canBeImplanted(IndelInfo const & indel, uint64_t seqLength)
{
    int64_t pos = indel.originalPos;
    if (static_cast<uint64_t>(pos) >= seqLength)
        return false;
    if (indel.size > 0)
        return static_cast<uint64_t>(pos + indel.size) <= seqLength;
    return !indel.duplication || pos + indel.size >= 0;
}

// Class ImplantingPass: builds the simulated sequences of one haplotype in one walk over the indels, writing
// simPos of every implanted indel and of every SNP the haplotype carries. The sources hold the SNPs of this
// haplotype during the pass.
template <typename TGenomeSet>
class ImplantingPass
{
public:
    ImplantingPass(TGenomeSet & simGenomes, TGenomeSet const & sources, Haplotype haplotype, int verbosity) :
        simGenomes_(simGenomes), sources_(sources), sourceCount_(length(sources)), haplotype_(haplotype),
        verbosity_(verbosity), implanted_(length(sources), false)
    {}

    // Random insertion bases drawn in the A pass for insertions that B carries too, reused by the B pass.
    typedef std::map<int64_t, Dna5String> TSharedInsertions;

    // Function run(): returns the keys of the indels this haplotype could not take.
    std::vector<int64_t> run(TIndelInfos & indelInfos, TSnpInfos & snpInfos, TSharedInsertions & shared)
    {
        reserveSimulatedSequences(indelInfos);
        std::vector<int64_t> refused;
        TSnpInfos::iterator snp = snpInfos.begin();
        for (TIndelInfos::iterator it = indelInfos.begin(); it != indelInfos.end(); ++it)
        {
            IndelInfo & indel = it->second;
            if (!takesPart(indel, haplotype_))
                continue;
            for (; snp != snpInfos.end() && snp->first < it->first; ++snp)
                placeSnp(snp->second);
            if (!implant(it->first, indel, shared))
                refused.push_back(it->first);
        }
        for (; snp != snpInfos.end(); ++snp)
            placeSnp(snp->second);
        finish();
        return refused;
    }

private:
    unsigned simIndex(unsigned source) const
    {
        return haplotype_ == Haplotype::B ? sourceCount_ + source : source;
    }

    // Room for the source and every inserted base, so that appending never reallocates.
    void reserveSimulatedSequences(TIndelInfos const & indelInfos)
    {
        std::vector<uint64_t> inserted(sourceCount_, 0);
        std::vector<bool> hasIndel(sourceCount_, false);
        for (TIndelInfos::const_iterator it = indelInfos.begin(); it != indelInfos.end(); ++it)
        {
            IndelInfo const & indel = it->second;
            if (!takesPart(indel, haplotype_))
                continue;
            hasIndel[indel.genomeId] = true;
            if (indel.size < 0)
                inserted[indel.genomeId] += static_cast<uint64_t>(-static_cast<int64_t>(indel.size));
        }
        for (unsigned i = 0; i < sourceCount_; ++i)
            if (hasIndel[i])
                reserve(simGenomes_[simIndex(i)], length(sources_[i]) + inserted[i], Exact());
    }

    void switchTo(unsigned source)
    {
        if (source == current_)
            return;
        appendRestOfCurrent();
        current_ = source;
        lastOriPos_ = 0;
        simLength_ = 0;
    }

    void appendRestOfCurrent()
    {
        Dna5String const & copy = sources_[current_];
        if (implanted_[current_] && lastOriPos_ != length(copy))
            append(simGenomes_[simIndex(current_)], infix(copy, lastOriPos_, length(copy)));
    }

    bool implant(int64_t key, IndelInfo & indel, TSharedInsertions & shared)
    {
        unsigned g = indel.genomeId;
        switchTo(g);
        uint64_t chromosomalPos = indel.originalPos;
        if (lastOriPos_ > chromosomalPos)
        {
            std::cout << "lastOriPos > chromosomalPos ! darf nicht" << std::endl;
            return false;
        }
        Dna5String const & copy = sources_[g];
        if (!canBeImplanted(indel, length(copy)))
            return false;
        if (verbosity_ >= 3)
        {
            std::cout << "Position " << chromosomalPos << " on sequence " << g << "." << std::endl;
            std::cout << "lastOriPos = " << lastOriPos_ << " chromosomalPos = " << chromosomalPos << std::endl;
        }
        Dna5String & sim = simGenomes_[simIndex(g)];
        append(sim, infix(copy, lastOriPos_, chromosomalPos));
        if (verbosity_ >= 3)
            std::cout << "IndelSize " << indel.size << "." << std::endl;
        implanted_[g] = true;
        if (indel.size > 0)
        {
            simLength_ += chromosomalPos - lastOriPos_;
            indel.simPos = static_cast<unsigned>(simLength_);
            lastOriPos_ = chromosomalPos + indel.size;
            lastDeletionSimPos_ = indel.simPos;
            return true;
        }
        uint64_t insertLength = static_cast<uint64_t>(-static_cast<int64_t>(indel.size));
        if (indel.duplication)
            append(sim, infix(copy, chromosomalPos - insertLength, chromosomalPos));
        else
            appendRandomBases(sim, key, indel, insertLength, shared);
        indel.simPos = static_cast<unsigned>(simLength_ + (chromosomalPos - lastOriPos_));
        simLength_ = indel.simPos + insertLength;
        lastOriPos_ = chromosomalPos;
        return true;
    }

    // A homozygous insertion is one allele: the B pass inserts the bases the A pass drew.
    void appendRandomBases(Dna5String & sim, int64_t key, IndelInfo const & indel, uint64_t insertLength,
                           TSharedInsertions & shared)
    {
        if (haplotype_ == Haplotype::B && indel.inHaplotypeA)
        {
            typename TSharedInsertions::iterator drawn = shared.find(key);
            if (drawn != shared.end())
            {
                append(sim, drawn->second);
                return;
            }
        }
        Dna5String bases;
        resize(bases, insertLength, Exact());
        for (uint64_t k = 0; k < insertLength; ++k)
            bases[k] = Dna5(static_cast<unsigned>(rand()) % 4);
        append(sim, bases);
        if (haplotype_ == Haplotype::A && indel.inHaplotypeB)
            shared[key] = bases;
    }

    // A SNP's position in this haplotype's sequence, from the indels implanted before or at it.
    void placeSnp(SnpInfo & snp)
    {
        if (!takesPart(snp, haplotype_))
            return;
        if (snp.genomeId != current_ || !implanted_[current_])
            snp.simPos = snp.originalPos;
        else if (snp.originalPos < lastOriPos_)
            snp.simPos = lastDeletionSimPos_;
        else
            snp.simPos = static_cast<unsigned>(simLength_ + (snp.originalPos - lastOriPos_));
    }

    // Appends the rest of the last sequence; sequences without implanted indels take their whole source.
    void finish()
    {
        appendRestOfCurrent();
        for (unsigned i = 0; i < sourceCount_; ++i)
            if (!implanted_[i])
                simGenomes_[simIndex(i)] = sources_[i];
    }

    TGenomeSet & simGenomes_;
    TGenomeSet const & sources_;
    unsigned sourceCount_;
    Haplotype haplotype_;
    int verbosity_;
    std::vector<bool> implanted_;  // per source: this pass implanted at least one indel on it
    unsigned current_ = 0;
    uint64_t lastOriPos_ = 0;      // source position up to which the current sequence is built
    uint64_t simLength_ = 0;       // bases written to the current simulated sequence
    unsigned lastDeletionSimPos_ = 0;
};

// Function dropRefusedIndels(): takes each refused indel out of the haplotype that refused it, and out of the
// map once no haplotype carries it, so that the info files list exactly what the sequences hold.
inline void dropRefusedIndels(TIndelInfos & indelInfos, std::vector<int64_t> const & refused, Haplotype haplotype)
{
    for (size_t i = 0; i < refused.size(); ++i)
    {
        TIndelInfos::iterator it = indelInfos.find(refused[i]);
        if (it == indelInfos.end())
            continue;
        IndelInfo & indel = it->second;
        if (haplotype == Haplotype::A)
            indel.inHaplotypeA = false;
        if (haplotype == Haplotype::B)
            indel.inHaplotypeB = false;
        indel.heterozygous = !(indel.inHaplotypeA && indel.inHaplotypeB);
        if (haplotype == Haplotype::Haploid || (!indel.inHaplotypeA && !indel.inHaplotypeB))
            indelInfos.erase(it);
    }
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_IMPLANTING_H_

// Implanting the variants, haplotype by haplotype: which indels each haplotype takes, their positions in the
// simulated sequences and the bases of random insertions. The walk builds sequences in memory when given a
// builder, or only settles the variants, for the writers that stream the haplotypes from the source.
#ifndef TESSIRO_SIMULATION_IMPLANTING_H_
#define TESSIRO_SIMULATION_IMPLANTING_H_

#include <iostream>
#include <vector>

#include "io/trace.h"
#include "simulation/random_draws.h"

namespace seqan {

// Function printSnpTrace(): one line per SNP, in key order.
inline void printSnpTrace(std::ostream & out, TSnpInfos const & snpInfos)
{
    for (TSnpInfos::const_iterator it = snpInfos.begin(); it != snpInfos.end(); ++it)
        out << "base = " << it->second.base << "\tchromosome = " << it->second.genomeId
                  << "\tpos = " << it->second.originalPos << std::endl;
}

// Class NoSequences: the walk's sink when only the variants are settled.
struct NoSequences
{
    void reserve(unsigned, uint64_t) {}
    void appendSource(unsigned, unsigned, uint64_t, uint64_t) {}
    void appendLetters(unsigned, std::string const &) {}
    void takeWholeSource(unsigned, unsigned) {}
};

// Class SequenceBuilder: the walk's sink that builds the simulated sequences in memory from sources that hold
// the haplotype's SNPs.
struct SequenceBuilder
{
    TGenomeSet & simGenomes;
    TGenomeSet const & sources;

    void reserve(unsigned sim, uint64_t size) { seqan::reserve(simGenomes[sim], size, Exact()); }
    void appendSource(unsigned sim, unsigned g, uint64_t begin, uint64_t end)
    {
        append(simGenomes[sim], infix(sources[g], begin, end));
    }
    void appendLetters(unsigned sim, std::string const & letters)
    {
        Dna5String & target = simGenomes[sim];
        for (char c : letters)
            appendValue(target, Dna5(c));
    }
    void takeWholeSource(unsigned sim, unsigned g) { simGenomes[sim] = sources[g]; }
};

// Class ImplantingPass: one walk over the indels of one haplotype, writing simPos of every implanted indel and
// of every SNP the haplotype carries, drawing the bases of random insertions, and handing every stretch of the
// simulated sequences to the sink in order.
template <typename TSources, typename TSink>
class ImplantingPass
{
public:
    ImplantingPass(TSink & sink, TSources const & sources, Haplotype haplotype, int verbosity) :
        sink_(sink), sources_(sources), sourceCount_(length(sources)), haplotype_(haplotype), trace_(verbosity),
        implanted_(length(sources), false)
    {}

    // Function run(): returns the keys of the indels this haplotype could not take.
    std::vector<int64_t> run(TIndelInfos & indelInfos, TSnpInfos & snpInfos)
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
            if (!implant(indel))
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
                sink_.reserve(simIndex(i), length(sources_[i]) + inserted[i]);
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
        uint64_t const end = length(sources_[current_]);
        if (implanted_[current_] && lastOriPos_ != end)
            sink_.appendSource(simIndex(current_), current_, lastOriPos_, end);
    }

    bool implant(IndelInfo & indel)
    {
        unsigned g = indel.genomeId;
        switchTo(g);
        uint64_t chromosomalPos = indel.originalPos;
        if (lastOriPos_ > chromosomalPos)
        {
            std::cout << "lastOriPos > chromosomalPos ! darf nicht" << std::endl;
            return false;
        }
        if (!fitsItsSequence(indel, length(sources_[g])))
            return false;
        trace_(3, [&](std::ostream & out) {
            out << "Position " << chromosomalPos << " on sequence " << g << "." << std::endl;
            out << "lastOriPos = " << lastOriPos_ << " chromosomalPos = " << chromosomalPos << std::endl;
        });
        unsigned const sim = simIndex(g);
        sink_.appendSource(sim, g, lastOriPos_, chromosomalPos);
        trace_(3, [&](std::ostream & out) { out << "IndelSize " << indel.size << "." << std::endl; });
        implanted_[g] = true;
        if (indel.size > 0)
        {
            simLength_ += chromosomalPos - lastOriPos_;
            indel.simPos = static_cast<unsigned>(simLength_);
            lastOriPos_ = chromosomalPos + indel.size;
            lastDeletionSimPos_ = indel.simPos;
            keepPositionOfA(indel);
            return true;
        }
        uint64_t insertLength = static_cast<uint64_t>(-static_cast<int64_t>(indel.size));
        if (indel.duplication && !indel.basesGiven)
            sink_.appendSource(sim, g, chromosomalPos - insertLength, chromosomalPos);
        else
            sink_.appendLetters(sim, randomInsertion(indel, insertLength));
        indel.simPos = static_cast<unsigned>(simLength_ + (chromosomalPos - lastOriPos_));
        simLength_ = indel.simPos + insertLength;
        lastOriPos_ = chromosomalPos;
        keepPositionOfA(indel);
        return true;
    }

    // simPos ends up as the last pass's position; the A (or haploid) pass keeps its own apart.
    template <typename TVariant>
    void keepPositionOfA(TVariant & variant) const
    {
        if (haplotype_ != Haplotype::B)
            variant.simPosA = variant.simPos;
    }

    // A homozygous insertion is one allele: the B pass inserts the bases the A pass drew. Known insertions
    // bring their letters.
    std::string const & randomInsertion(IndelInfo & indel, uint64_t insertLength)
    {
        if (indel.basesGiven)
            return insertedLetters(indel, haplotype_);
        if (haplotype_ == Haplotype::B && indel.inHaplotypeA)
            return indel.insertedBases;
        indel.insertedBases = drawBases(insertLength);
        return indel.insertedBases;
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
        keepPositionOfA(snp);
    }

    // Appends the rest of the last sequence; sequences without implanted indels take their whole source.
    void finish()
    {
        appendRestOfCurrent();
        for (unsigned i = 0; i < sourceCount_; ++i)
            if (!implanted_[i])
                sink_.takeWholeSource(simIndex(i), i);
    }

    TSink & sink_;
    TSources const & sources_;
    unsigned sourceCount_;
    Haplotype haplotype_;
    Trace trace_;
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

// Function runHaplotypes(): the haplotypes of a run in their order.
inline std::vector<Haplotype> runHaplotypes(bool diploid)
{
    return diploid ? std::vector<Haplotype>{Haplotype::A, Haplotype::B} : std::vector<Haplotype>{Haplotype::Haploid};
}

// Function announceImplanting(): the lines that open the implanting.
template <typename TOptions>
void announceImplanting(TSnpInfos const & snpInfos, TOptions const & options)
{
    Trace const trace(options.verbosity);
    trace(1, [](std::ostream & out) { out << "Start implanting SNPs." << std::endl; });
    trace(2, [&](std::ostream & out) { printSnpTrace(out, snpInfos); });
    trace(1, [](std::ostream & out) { out << "Start implanting indels." << std::endl; });
}

// Function settleVariants(): the implanting without sequences: every haplotype's indels, positions and inserted
// bases are settled exactly as implantVariants() settles them, for the writers that stream the haplotypes.
template <typename TSources, typename TOptions>
void settleVariants(TIndelInfos & indelInfos, TSnpInfos & snpInfos, TSources const & sources, TOptions const & options)
{
    announceImplanting(snpInfos, options);
    NoSequences sink;
    for (Haplotype haplotype : runHaplotypes(options.diploid))
    {
        ImplantingPass<TSources, NoSequences> pass(sink, sources, haplotype, options.verbosity);
        dropRefusedIndels(indelInfos, pass.run(indelInfos, snpInfos), haplotype);
    }
    if (options.diploid)
        Trace(options.verbosity)(2, [](std::ostream & out) { out << "Simulated diploid genome.\n"; });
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
inline std::vector<ReplacedBase> writeSnpsIntoSources(TGenomeSet & genomes, TSnpInfos const & snpInfos,
                                                      Haplotype haplotype)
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
inline void restoreSources(TGenomeSet & genomes, std::vector<ReplacedBase> const & replaced)
{
    for (size_t i = replaced.size(); i-- > 0;)
        genomes[replaced[i].genomeId][replaced[i].pos] = replaced[i].base;
}

// Function implantVariants(): builds every simulated sequence in memory from stretches of its source, carrying
// the SNPs of its haplotype, with the indels implanted. The SNPs are written into the sources for the time of a
// pass and taken out again, so the sources are unchanged afterwards.
template <typename TOptions>
void implantVariants(TGenomeSet & simGenomes, TIndelInfos & indelInfos, TSnpInfos & snpInfos, TGenomeSet & genomes,
                     TOptions const & options)
{
    announceImplanting(snpInfos, options);
    SequenceBuilder sink{simGenomes, genomes};
    for (Haplotype haplotype : runHaplotypes(options.diploid))
    {
        std::vector<ReplacedBase> replaced = writeSnpsIntoSources(genomes, snpInfos, haplotype);
        ImplantingPass<TGenomeSet, SequenceBuilder> pass(sink, genomes, haplotype, options.verbosity);
        std::vector<int64_t> refused = pass.run(indelInfos, snpInfos);
        restoreSources(genomes, replaced);
        dropRefusedIndels(indelInfos, refused, haplotype);
    }
    if (options.diploid)
        Trace(options.verbosity)(2, [](std::ostream & out) { out << "Simulated diploid genome.\n"; });
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_IMPLANTING_H_

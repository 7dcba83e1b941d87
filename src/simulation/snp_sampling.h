// Choosing the SNPs of a run.
#ifndef TESSIRO_SIMULATION_SNP_SAMPLING_H_
#define TESSIRO_SIMULATION_SNP_SAMPLING_H_

#include <iostream>

#include <vector>

#include "genome/packed_genome.h"
#include "simulation/placement.h"

namespace seqan {

// Function nRunsOf(): the N runs of a sequence held one Dna5 value a byte (packed genomes keep theirs).
inline std::vector<NRun> nRunsOf(TGenomeSet const & genomes, unsigned g)
{
    return nRunsOfOrdinals(reinterpret_cast<unsigned char const *>(begin(genomes[g], Standard())), length(genomes[g]));
}

inline std::vector<NRun> nRunsOf(PackedGenome const & genome, unsigned g)
{
    return genome.nRuns(g);
}

// Function countSnpPositionsIn(): the positions that can hold a SNP: no N, an N-free window (see isNFreeWindow())
// that lies inside the sequence and holds no N, and a base the region rules allow.
template <typename TGenome>
uint64_t countSnpPositionsIn(TGenome const & genomes, int64_t margin, PlacementRegions const & regions)
{
    uint64_t count = 0;
    for (unsigned g = 0; g < length(genomes); ++g)
    {
        uint64_t const len = length(genomes[g]);
        uint64_t const m = margin > 0 ? static_cast<uint64_t>(margin) : 0;
        std::vector<NRun> runs = nRunsOf(genomes, g);
        runs.push_back(NRun{static_cast<uint32_t>(len), static_cast<uint32_t>(len)});
        std::vector<Interval> const allowed = regions.allowedIntervals(g, len);
        size_t a = 0;
        uint64_t first = 0;
        for (NRun const & run : runs)
        {
            // The centres of this N-free stretch whose window lies in it, [lo, hi), met with the allowed bases.
            uint64_t const lo = first + m;
            uint64_t const hi = run.begin >= m ? uint64_t(run.begin) - m + (m > 0 ? 1 : 0) : 0;
            first = run.end;
            if (lo >= hi)
                continue;
            while (a < allowed.size() && allowed[a].end <= lo)
                ++a;
            for (size_t k = a; k < allowed.size() && allowed[k].begin < hi; ++k)
                count += std::min(hi, allowed[k].end) - std::max(lo, allowed[k].begin);
        }
    }
    return count;
}

// Function countSnpPositions(): the same without region rules.
template <typename TGenome>
uint64_t countSnpPositions(TGenome const & genomes, int64_t margin)
{
    return countSnpPositionsIn(genomes, margin, PlacementRegions());
}

// Class SnpTrials: SNP draws have no cap. Once the draws run long (4 * count + 10,000 trials) the positions
// that can hold a SNP are counted; a genome without room for the request ends the sampling as soon as all of
// them are taken, while with room every further draw has a chance to place a SNP, so the draws go on as long
// as they need to.
template <typename TGenome>
class SnpTrials
{
public:
    SnpTrials(uint64_t count, TGenome const & genomes, int64_t margin, PlacementRegions const & regions) :
        countAfter_(4 * count + 10000), genomes_(genomes), margin_(margin), regions_(regions)
    {}

    bool next(uint64_t placed)
    {
        if (++trials_ == countAfter_)
            room_ = countSnpPositionsIn(genomes_, margin_, regions_);
        return placed < room_;
    }
    void placed() {}
    uint64_t trials() const { return trials_; }

private:
    uint64_t countAfter_;
    TGenome const & genomes_;
    int64_t margin_;
    PlacementRegions const & regions_;
    uint64_t room_ = UINT64_MAX;
    uint64_t trials_ = 0;
};

// Class SnpSampler: the rules of SNPs. A trial draws a uniform position, which must be free, not an N, and have
// an N-free window around it; the new base is drawn among the three the source base is not, uniformly or by
// the transition/transversion ratio.
template <typename TGenome, typename TOptions>
class SnpSampler
{
public:
    typedef SnpTrials<TGenome> TTrials;

    SnpSampler(TGenome const & genomes, TGenomeOffsets const & genomeOffsets, TOptions const & options) :
        genomes_(genomes), genomeOffsets_(genomeOffsets), options_(options), total_(back(genomeOffsets))
    {}

    TTrials trials(uint64_t count) const { return TTrials(count, genomes_, options_.nFreeMargin, options_.regions); }

    bool candidate(int64_t & key, SnpInfo & snp, TSnpInfos const & placed, TTrials const &)
    {
        unsigned source = 0;
        snp = SnpInfo();
        if (!drawSnpPosition(key, snp, source, placed))
            return false;
        snp.base = drawNewBase(source);
        return true;
    }

    void placing(int64_t) const {}

    // Function drawSnpPosition(): a uniform position that is free, not an N, inside an N-free window and allowed
    // by the region rules, written into key and snp, with the source base's ordinal.
    bool drawSnpPosition(int64_t & key, SnpInfo & snp, unsigned & source, TSnpInfos const & placed) const
    {
        uint64_t const pos = drawPosition(total_);
        if (placed.count(static_cast<int64_t>(pos)) != 0)
            return false;
        unsigned const g = findSequence(genomeOffsets_, pos);
        uint64_t const localPos = pos - genomeOffsets_[g];
        if (!isNFreeWindow(genomes_[g], static_cast<int64_t>(localPos), options_.nFreeMargin))
            return false;
        source = ordValue(genomes_[g][localPos]);
        if (source == 4)
            return false;  // a SNP on an N would be a wrong truth record
        if (options_.regions.active() && !options_.regions.allows(g, localPos, localPos + 1))
            return false;
        snp.genomeId = g;
        snp.originalPos = static_cast<unsigned>(localPos);
        key = static_cast<int64_t>(pos);
        return true;
    }

    // Function drawNewBase(): one of the three bases the source base is not, uniformly or by the ratio.
    Dna5 drawNewBase(unsigned source) const
    {
        return Dna5(options_.titv > 0 ? drawSubstitution(source, options_.titv) : drawOtherBase(source));
    }

private:
    TGenome const & genomes_;
    TGenomeOffsets const & genomeOffsets_;
    TOptions const & options_;
    uint64_t total_;
};

// Function simulateSnps(): draws numSnps SNPs by the rules of SnpSampler. Returns false when every position
// that can hold a SNP holds one before numSnps are placed.
template <typename TOptions, typename TGenome>
bool simulateSnps(TSnpInfos & snpInfos, TGenome const & genomes, TGenomeOffsets const & genomeOffsets,
                  TOptions const & options)
{
    if (options.numSnps == 0)
        return true;
    if (back(genomeOffsets) == 0)
        return false;
    SnpSampler<TGenome, TOptions> sampler(genomes, genomeOffsets, options);
    return placeVariants(snpInfos, options.numSnps, sampler, options, Trace(options.verbosity),
                         options.summary != nullptr ? &options.summary->snpTrials : nullptr);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SNP_SAMPLING_H_

// Choosing the indels of a run from size buckets.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_

#include <iostream>
#include <vector>

#include "simulation/placement.h"
#include "simulation/placement_settings.h"

namespace seqan {

// Function printDoubles(): every value followed by a tab, then a line end.
template <typename TStream>
void printDoubles(TStream & out, char const * title, String<double> const & values)
{
    out << title << std::endl;
    for (unsigned i = 0; i < length(values); ++i)
        out << values[i] << "\t";
    out << std::endl;
}

// Function bucketHoldsNonZeroSize(): false for a bucket whose size draws can only give 0 (width 0, or width
// +-1 starting at 0): such a bucket would be divided by or redrawn forever.
inline bool bucketHoldsNonZeroSize(Pair<int, int> const & bucket)
{
    int width = bucket.i2 - bucket.i1;
    return width != 0 && !((width == 1 || width == -1) && bucket.i1 == 0);
}

// Function isCloseToNeighbour(): true when an indel key lies closer than minDistance to pos, in signed
// distances; the neighbours compared with are traced at level 2.
inline bool isCloseToNeighbour(TIndelInfos const & indelInfos, int64_t pos, int64_t minDistance, Trace const & trace)
{
    TIndelInfos::const_iterator upper = indelInfos.upper_bound(pos);
    if (upper != indelInfos.end())
    {
        trace(2, [&](std::ostream & out) { out << "compare with upper it->first=" << upper->first << std::endl; });
        if (upper->first - pos < minDistance)
            return true;
    }
    if (upper != indelInfos.begin())
    {
        TIndelInfos::const_iterator lower = std::prev(upper);
        trace(2, [&](std::ostream & out) { out << "compare with lower it->first=" << lower->first << std::endl; });
        if (pos - lower->first < minDistance)
            return true;
    }
    return false;
}

// Function isOpenIndelPosition(): the position rules of a drawn indel position pos (localPos in sequence g): at
// least minDistance inside its sequence and from every placed indel, with an N-free window around it.
template <typename TGenome, typename TOptions>
bool isOpenIndelPosition(TGenome const & genomes, TOptions const & options, TIndelInfos const & placed, int64_t pos,
                         unsigned g, int64_t localPos, Trace const & trace)
{
    int64_t const minDistance = options.minDistance;
    int64_t const seqLength = static_cast<int64_t>(length(genomes[g]));
    if (localPos < minDistance || localPos > seqLength - minDistance)
        return false;
    if (isCloseToNeighbour(placed, pos, minDistance, trace))
        return false;
    return isNFreeWindow(genomes[g], localPos, options.nFreeMargin);
}

// Class RangeSampler: the rules of indels drawn from size buckets. A trial draws a uniform position, which
// must lie at least minDistance inside its sequence and from every placed indel, with an N-free window around
// it; then a bucket by weight and a size inside it; an insertion then draws whether it duplicates, a deletion
// needs an N-free window around its end as well.
template <typename TGenome, typename TOptions>
class RangeSampler
{
public:
    typedef TrialBudget TTrials;

    RangeSampler(TGenome const & genomes, TGenomeOffsets const & genomeOffsets, TOptions const & options,
                 String<double> const & probLimits, Trace const & trace) :
        genomes_(genomes), genomeOffsets_(genomeOffsets), options_(options), probLimits_(probLimits), trace_(trace),
        total_(back(genomeOffsets)), reportedEmpty_(length(options.ranges), false)
    {
        // A fraction above every limit (by rounding) takes the last bucket that has a weight.
        lastWeighted_ = length(options.ranges) - 1;
        while (lastWeighted_ > 0 && options.rangeProbs[lastWeighted_] <= 0)
            --lastWeighted_;
    }

    TTrials trials(uint64_t count) const { return TrialBudget(count); }

    bool candidate(int64_t & key, IndelInfo & indel, TIndelInfos const & placed, TTrials const &)
    {
        trace_.keys(placed);
        int64_t const pos = static_cast<int64_t>(drawPosition(total_));
        unsigned const g = findSequence(genomeOffsets_, pos);
        int64_t const localPos = pos - static_cast<int64_t>(genomeOffsets_[g]);
        if (!isOpenIndelPosition(genomes_, options_, placed, pos, g, localPos, trace_))
            return false;
        int size = 0;
        if (!drawSize(size))
            return false;
        indel = IndelInfo();
        indel.genomeId = g;
        indel.originalPos = static_cast<unsigned>(localPos);
        indel.size = size;
        if (size < 0)
            indel.duplication = options_.duplicationProb > drawFraction();
        else if (!isNFreeWindow(genomes_[g], localPos + size, options_.nFreeMargin))
            return false;
        if (!inRegions(options_.regions, indel))
            return false;
        key = pos;
        return true;
    }

    void placing(int64_t) const {}

private:
    // A bucket by weight, then a size in it; a bucket that can only give 0 refuses the trial.
    bool drawSize(int & size)
    {
        double const r = drawFraction();
        unsigned const bucketCount = length(options_.ranges);
        unsigned bucket = lastWeighted_;
        for (unsigned i = 0; i < bucketCount; ++i)
        {
            if (r < probLimits_[i])
            {
                bucket = i;
                break;
            }
        }
        Pair<int, int> const & range = options_.ranges[bucket];
        if (!bucketHoldsNonZeroSize(range))
        {
            if (!reportedEmpty_[bucket])
                std::cerr << "Size bucket [" << range.i1 << "," << range.i2
                          << ") holds no indel size other than 0; trials that draw it are refused." << std::endl;
            reportedEmpty_[bucket] = true;
            return false;
        }
        size = drawSizeInBucket(range.i1, range.i2 - range.i1);
        if (size >= range.i2)
        {
            std::cerr << "Simulated indelSize outside bucket!!! H\357\277\275?\n";
            return false;
        }
        return true;
    }

    TGenome const & genomes_;
    TGenomeOffsets const & genomeOffsets_;
    TOptions const & options_;
    String<double> const & probLimits_;
    Trace const & trace_;
    uint64_t total_;
    std::vector<bool> reportedEmpty_;
    unsigned lastWeighted_;
};

// Function cumulativeLimits(): the running sums of the bucket weights, the limits a fraction is compared with.
inline String<double> cumulativeLimits(String<double> const & probs)
{
    String<double> limits;
    resize(limits, length(probs));
    for (unsigned i = 0; i < length(probs); ++i)
        limits[i] = (i == 0 ? 0.0 : limits[i - 1]) + probs[i];
    return limits;
}

// Function simulateIndelsFromRanges(): draws numIndels indels by the rules of RangeSampler. Returns false when
// the weights are unusable or the trial budget ran out first.
template <typename TOptions, typename TGenome>
bool simulateIndelsFromRanges(TIndelInfos & indelInfos, TGenome const & genomes, TGenomeOffsets const & genomeOffsets,
                              TOptions & options)
{
    if (!normaliseRangeProbs(options))
        return false;
    String<double> const limits = cumulativeLimits(options.rangeProbs);
    Trace const trace(options.verbosity);
    trace(2, [&](std::ostream & out) {
        printDoubles(out, "RangeProbs:", options.rangeProbs);
        printDoubles(out, "RangeProbLimits:", limits);
    });
    trace(1, [](std::ostream & out) { out << "Start generating positions." << std::endl; });
    if (options.numIndels == 0)
        return true;
    if (back(genomeOffsets) == 0)
        return false;
    RangeSampler<TGenome, TOptions> sampler(genomes, genomeOffsets, options, limits, trace);
    return placeVariants(indelInfos, options.numIndels, sampler, options, trace,
                         options.summary != nullptr ? &options.summary->indelTrials : nullptr);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_

// Choosing the indels of a run from size buckets.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_

#include <iostream>
#include <vector>

#include "simulation/placement_settings.h"
#include "simulation/random_draws.h"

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

// Function isCloseToNeighbour(): true when an indel key lies closer than minDistance to pos.
inline bool isCloseToNeighbour(TIndelInfos const & indelInfos, int64_t pos, int64_t minDistance, int verbosity)
{
    TIndelInfos::const_iterator upper = indelInfos.upper_bound(pos);
    if (upper != indelInfos.end())
    {
        if (verbosity >= 2)
            std::cout << "compare with upper it->first=" << upper->first << std::endl;
        if (upper->first - pos < minDistance)
            return true;
    }
    if (upper != indelInfos.begin())
    {
        TIndelInfos::const_iterator lower = std::prev(upper);
        if (verbosity >= 2)
            std::cout << "compare with lower it->first=" << lower->first << std::endl;
        if (pos - lower->first < minDistance)
            return true;
    }
    return false;
}

// Function simulateIndelsFromRanges(): draws numIndels indels at uniform positions, each at least
// minDistance from the others and from the ends of its sequence and away from N, with sizes from the buckets.
// Returns false when the trial cap ran out first.
template <typename TOptions, typename TGenomeSet>
bool simulateIndelsFromRanges(TIndelInfos & indelInfos, TGenomeSet const & genomes,
                              TGenomeOffsets const & genomeOffsets, TOptions & options)
{
    if (!normaliseRangeProbs(options))
        return false;
    unsigned const bucketCount = length(options.ranges);
    String<double> rangeProbLimits;
    resize(rangeProbLimits, bucketCount);
    for (unsigned i = 0; i < bucketCount; ++i)
        rangeProbLimits[i] = (i == 0 ? 0.0 : rangeProbLimits[i - 1]) + options.rangeProbs[i];
    if (options.verbosity >= 2)
    {
        printDoubles(std::cout, "RangeProbs:", options.rangeProbs);
        printDoubles(std::cout, "RangeProbLimits:", rangeProbLimits);
    }
    if (options.verbosity >= 1)
        std::cout << "Start generating positions." << std::endl;
    if (options.numIndels == 0)
        return true;
    uint64_t const total = back(genomeOffsets);
    if (total == 0)
        return false;

    int64_t const minDistance = options.minDistance;
    std::vector<bool> reportedEmptyBucket(bucketCount, false);
    uint64_t drawn = 0;
    for (TrialBudget budget(options.numIndels); budget.next();)
    {
        if (options.verbosity >= 3)
            printMapKeys(indelInfos);
        int64_t pos = static_cast<int64_t>(drawPosition(total));
        unsigned g = findSequence(genomeOffsets, pos);
        int64_t localPos = pos - static_cast<int64_t>(genomeOffsets[g]);
        int64_t seqLength = static_cast<int64_t>(length(genomes[g]));
        if (localPos < minDistance || localPos > seqLength - minDistance)
            continue;
        if (isCloseToNeighbour(indelInfos, pos, minDistance, options.verbosity))
            continue;
        if (!isNFreeWindow(genomes[g], localPos, options.nFreeMargin))
            continue;

        double r = drawFraction();
        unsigned bucket = bucketCount - 1;
        for (unsigned i = 0; i < bucketCount; ++i)
        {
            if (r < rangeProbLimits[i])
            {
                bucket = i;
                break;
            }
        }
        Pair<int, int> const & range = options.ranges[bucket];
        if (!bucketHoldsNonZeroSize(range))
        {
            if (!reportedEmptyBucket[bucket])
                std::cerr << "Size bucket [" << range.i1 << "," << range.i2
                          << ") holds no indel size other than 0; trials that draw it are refused." << std::endl;
            reportedEmptyBucket[bucket] = true;
            continue;
        }
        int const width = range.i2 - range.i1;
        int size = range.i1 + rand() % width;
        while (size == 0)
            size = range.i1 + rand() % width;
        if (size >= range.i2)
        {
            std::cerr << "Simulated indelSize outside bucket!!! H\357\277\275?\n";
            continue;
        }

        IndelInfo indel;
        indel.genomeId = g;
        indel.originalPos = static_cast<unsigned>(localPos);
        indel.size = size;
        if (size < 0)
        {
            indel.duplication = options.duplicationProb > drawFraction();
        }
        else if (!isNFreeWindow(genomes[g], localPos + size, options.nFreeMargin))
        {
            continue;
        }
        if (options.diploid)
            drawGenotype(indel);
        indelInfos.insert(std::make_pair(pos, indel));
        budget.placed();

        ++drawn;
        if (options.verbosity >= 2)
            printProgress(std::cout, drawn);
        if (drawn >= options.numIndels)
            return true;
    }
    return false;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_RANGES_H_

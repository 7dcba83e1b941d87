// The placement rules a run derives from its size buckets and templates: the least distance between indels,
// the N-free margin around variants and the bucket weights. They are derived here and nowhere else.
#ifndef TESSIRO_SIMULATION_PLACEMENT_SETTINGS_H_
#define TESSIRO_SIMULATION_PLACEMENT_SETTINGS_H_

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iostream>

#include "model/run_options.h"

namespace seqan {

// Function applyBuckets(): the buckets of a run and what they imply: the least distance is twice the largest
// bound, the N-free margin the same but at most 30. Without buckets both are 0.
template <typename TOptions>
void applyBuckets(TOptions & options, String<Pair<int, int> > const & ranges, int maxAbsBound)
{
    options.ranges = ranges;
    options.minDistance = 2 * maxAbsBound;
    options.nFreeMargin = options.minDistance <= 30 ? options.minDistance : 30;
}

// Function templateMinDistance(): twice the largest |size| read (maxAbs starts at 1, so at least 2), or, with
// size buckets, twice the largest bucket end: the buckets, not the templates, bound the sizes of a thinned run.
template <typename TOptions>
int templateMinDistance(int64_t maxAbs, TOptions const & options)
{
    int64_t distance = 2 * maxAbs;
    if (!empty(options.ranges))
    {
        int64_t largestEnd = options.ranges[0].i2;
        for (unsigned i = 1; i < length(options.ranges); ++i)
            largestEnd = std::max<int64_t>(largestEnd, options.ranges[i].i2);
        distance = std::max<int64_t>(2, 2 * largestEnd);
    }
    return static_cast<int>(std::min<int64_t>(distance, INT_MAX));
}

// Function applyTemplateSizes(): the least distance of a template run, once its templates are read.
template <typename TOptions>
void applyTemplateSizes(TOptions & options, int64_t maxAbs, uint64_t templateCount)
{
    options.minDistance = templateMinDistance(maxAbs, options);
    if (options.verbosity >= 1)
    {
        std::cout << "MinDistance = " << options.minDistance << std::endl;
        std::cout << "Parsed " << templateCount << " indels." << std::endl;
    }
}

// Function normaliseRangeProbs(): gives every bucket the same weight unless there is one weight per bucket,
// then scales the weights to sum 1. Returns false, after the message, when the weights are unusable.
template <typename TOptions>
bool normaliseRangeProbs(TOptions & options)
{
    if (length(options.rangeProbs) != length(options.ranges))
    {
        if (options.verbosity >= 1)
            std::cout << "No range probabilities given. Using same probability for each bucket.\n";
        clear(options.rangeProbs);
        for (unsigned i = 0; i < length(options.ranges); ++i)
            appendValue(options.rangeProbs, 0.2);
    }
    double sum = 0;
    for (unsigned i = 0; i < length(options.rangeProbs); ++i)
        sum += options.rangeProbs[i];
    if (empty(options.rangeProbs) || sum < 1e-8)
    {
        std::cout << "Something wrong with range probabilities.\nExiting...\n";
        return false;
    }
    for (unsigned i = 0; i < length(options.rangeProbs); ++i)
        options.rangeProbs[i] /= sum;
    return true;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_PLACEMENT_SETTINGS_H_

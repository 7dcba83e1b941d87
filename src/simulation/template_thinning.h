// Thinning a template set so that its sizes follow the bucket weights.
#ifndef TESSIRO_SIMULATION_TEMPLATE_THINNING_H_
#define TESSIRO_SIMULATION_TEMPLATE_THINNING_H_

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

#include "simulation/indel_sampling_ranges.h"

namespace seqan {

// Class LessSize: orders indel records by signed size.
template <typename TIndelInfo>
struct LessSize
{
    bool operator()(TIndelInfo const & a, TIndelInfo const & b) const
    {
        return a.size < b.size;
    }
};

// Function generateRandomNumberString(): count distinct values of [first, last), drawn without replacement, one
// rand() per value, sorted ascending. Each draw takes the j-th value still in the pool (j = rand() mod the pool
// size) and removes it, the rest keeping their order. The pool is a Fenwick tree of remaining values so that a
// draw costs log(pool) instead of shifting the pool, which matters for buckets of a million templates.
template <typename TResult>
void generateRandomNumberString(TResult & result, int first, int last, int count)
{
    unsigned const poolSize = first < last ? static_cast<unsigned>(static_cast<int64_t>(last) - first) : 0u;
    unsigned const draws = count <= 0 ? 0u : std::min(static_cast<unsigned>(count), poolSize);
    clear(result);
    resize(result, draws);
    if (draws == 0)
        return;

    // tree[i] counts the remaining values in the block of indices (i - lowbit(i), i], 1-based.
    std::vector<unsigned> tree(poolSize + 1, 0);
    for (unsigned i = 1; i <= poolSize; ++i)
    {
        tree[i] += 1;
        unsigned parent = i + (i & (0u - i));
        if (parent <= poolSize)
            tree[parent] += tree[i];
    }
    unsigned topBit = 1;
    while (topBit * 2 <= poolSize)
        topBit *= 2;

    unsigned left = poolSize;
    for (unsigned i = 0; i < draws; ++i, --left)
    {
        unsigned j = static_cast<unsigned>(rand()) % left;  // the (j + 1)-th remaining value
        unsigned index = 0;
        unsigned rest = j + 1;
        for (unsigned step = topBit; step != 0; step /= 2)
        {
            if (index + step <= poolSize && tree[index + step] < rest)
            {
                index += step;
                rest -= tree[index];
            }
        }
        // index + 1 is the 1-based pool index of the chosen value.
        for (unsigned k = index + 1; k <= poolSize; k += k & (0u - k))
            tree[k] -= 1;
        result[i] = static_cast<unsigned>(static_cast<int64_t>(first) + index);
    }
    std::sort(begin(result, Standard()), end(result, Standard()));
}

// Function reduceIndelSetAccordingToProbs(): keeps in each size bucket a random share of its templates that
// follows the bucket weights, drops the templates of no bucket, and leaves the survivors sorted by size, file
// order kept among equal sizes so that a seed replays the same run on every standard library. Returns false,
// with the set unchanged, when the weights are unusable.
template <typename TTemplateIndels, typename TOptions>
bool reduceIndelSetAccordingToProbs(TTemplateIndels & templateIndels, TOptions & options)
{
    typedef typename Value<TTemplateIndels>::Type TIndelInfo;

    if (options.verbosity >= 1)
        std::cout << "Reducing indel set to fit desired range probablities." << std::endl;
    if (!normaliseRangeProbs(options))
        return false;
    if (options.verbosity >= 2)
        printDoubles(std::cout, "RangeProbs:", options.rangeProbs);

    // The sort moves (size, index) pairs, not records, whose copies would copy their ID strings; comparing the
    // sizes alone as LessSize does, the stable sort keeps file order among equal sizes.
    unsigned const n = length(templateIndels);
    std::vector<std::pair<int, unsigned> > order(n);
    for (unsigned i = 0; i < n; ++i)
        order[i] = std::make_pair(static_cast<int>(templateIndels[i].size), i);
    std::stable_sort(order.begin(), order.end(),
                     [](std::pair<int, unsigned> const & a, std::pair<int, unsigned> const & b) {
                         return a.first < b.first;
                     });

    // One forward sweep: bucket u holds the sorted templates runStart[u] ... runStart[u] + rangeCounts[u] - 1.
    // A bucket below or overlapping one visited before finds nothing left there.
    unsigned const bucketCount = length(options.ranges);
    std::vector<unsigned> runStart(bucketCount);
    String<unsigned> rangeCounts;
    resize(rangeCounts, bucketCount, 0u);
    unsigned k = 0;
    for (unsigned u = 0; u < bucketCount; ++u)
    {
        while (k < n && order[k].first < options.ranges[u].i1)
            ++k;
        unsigned m = k;
        while (m < n && order[m].first < options.ranges[u].i2)
            ++m;
        runStart[u] = k;
        rangeCounts[u] = m - k;
        k = m;
    }

    // The largest total every bucket can supply in proportion to its weight; a weight of 0 gives an infinite
    // or undefined ratio, which never limits it.
    unsigned shrinkSize = n;
    unsigned limiting = 0;
    for (unsigned u = 0; u < bucketCount; ++u)
    {
        double ratio = static_cast<double>(rangeCounts[u]) / options.rangeProbs[u];
        if (static_cast<double>(shrinkSize) > ratio)
        {
            shrinkSize = ratio > 0 ? static_cast<unsigned>(ratio) : 0u;
            limiting = u;
        }
    }
    if (shrinkSize < options.numIndels)
        shrinkSize = std::min(options.numIndels, n);

    if (options.verbosity >= 1)
    {
        std::cout << "Mincount range " << options.ranges[limiting].i1 << " to " << options.ranges[limiting].i2
                  << ":" << rangeCounts[limiting] << "\n";
        std::cout << "Total shrink size " << shrinkSize << "\n";
    }

    // Every bucket that holds templates keeps at least one; the rest of its share is dropped at random.
    std::vector<unsigned> keep(bucketCount);
    uint64_t kept = 0;
    for (unsigned u = 0; u < bucketCount; ++u)
    {
        double share = options.rangeProbs[u] * static_cast<double>(shrinkSize);
        uint64_t wanted = (share > 0 ? static_cast<uint64_t>(share) : 0u) + 1u;
        keep[u] = static_cast<unsigned>(std::min<uint64_t>(wanted, rangeCounts[u]));
        kept += keep[u];
    }
    // Survivors take over the ID strings of their records instead of copying them.
    TTemplateIndels survivors;
    resize(survivors, kept, Exact());
    uint64_t w = 0;
    String<unsigned> dropped;
    for (unsigned u = 0; u < bucketCount; ++u)
    {
        unsigned const drop = rangeCounts[u] - keep[u];
        generateRandomNumberString(dropped, 0, static_cast<int>(rangeCounts[u]), static_cast<int>(drop));
        unsigned next = 0;
        for (unsigned c = 0; c < rangeCounts[u]; ++c)
        {
            if (next < length(dropped) && dropped[next] == c)
            {
                ++next;
                continue;
            }
            TIndelInfo & source = templateIndels[order[runStart[u] + c].second];
            TIndelInfo & target = survivors[w++];
            CharString id;
            swap(id, source.id);
            target = source;  // every field; the ID is empty now and costs nothing to copy
            swap(target.id, id);
        }
    }
    swap(templateIndels, survivors);

    if (options.verbosity >= 1)
        std::cout << "IndelSet resized to " << length(templateIndels) << std::endl;
    return true;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_TEMPLATE_THINNING_H_

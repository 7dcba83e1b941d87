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
#include "simulation/random_draws.h"

namespace seqan {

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
        unsigned j = static_cast<unsigned>(drawBelow(left));  // the (j + 1)-th remaining value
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

// The templates of one size bucket among the templates sorted by size.
struct BucketRun
{
    unsigned start;  // first index into the sorted order
    unsigned count;
};

// Function orderBySize(): (size, index) pairs sorted by size, file order kept among equal sizes so that a seed
// replays the same run on every standard library. Pairs are moved, not records, whose copies would copy IDs.
template <typename TTemplateIndels>
std::vector<std::pair<int, unsigned> > orderBySize(TTemplateIndels const & templateIndels)
{
    unsigned const n = length(templateIndels);
    std::vector<std::pair<int, unsigned> > order(n);
    for (unsigned i = 0; i < n; ++i)
        order[i] = std::make_pair(static_cast<int>(templateIndels[i].size), i);
    std::stable_sort(order.begin(), order.end(),
                     [](std::pair<int, unsigned> const & a, std::pair<int, unsigned> const & b) {
                         return a.first < b.first;
                     });
    return order;
}

// Function findBucketRuns(): one forward sweep; a bucket below or overlapping one visited before finds nothing
// left there.
inline std::vector<BucketRun> findBucketRuns(std::vector<std::pair<int, unsigned> > const & order,
                                             String<Pair<int, int> > const & ranges)
{
    unsigned const n = static_cast<unsigned>(order.size());
    std::vector<BucketRun> runs(length(ranges));
    unsigned k = 0;
    for (unsigned u = 0; u < length(ranges); ++u)
    {
        while (k < n && order[k].first < ranges[u].i1)
            ++k;
        unsigned m = k;
        while (m < n && order[m].first < ranges[u].i2)
            ++m;
        runs[u] = BucketRun{k, m - k};
        k = m;
    }
    return runs;
}

// Function shrinkSizeOf(): the largest total every bucket can supply in proportion to its weight, at least the
// indels asked for (as far as there are templates); a weight of 0 gives an infinite or undefined ratio, which
// never limits it. limiting is the bucket that set it.
template <typename TOptions>
unsigned shrinkSizeOf(unsigned & limiting, std::vector<BucketRun> const & runs, unsigned templateCount,
                      TOptions const & options)
{
    unsigned shrinkSize = templateCount;
    limiting = 0;
    for (unsigned u = 0; u < runs.size(); ++u)
    {
        double ratio = static_cast<double>(runs[u].count) / options.rangeProbs[u];
        if (static_cast<double>(shrinkSize) > ratio)
        {
            shrinkSize = ratio > 0 ? static_cast<unsigned>(ratio) : 0u;
            limiting = u;
        }
    }
    if (shrinkSize < options.numIndels)
        shrinkSize = std::min(options.numIndels, templateCount);
    return shrinkSize;
}

// Function keptPerBucket(): every bucket that holds templates and has a weight keeps at least one, and its
// weight's share of shrinkSize; a bucket of weight 0 keeps none.
template <typename TOptions>
std::vector<unsigned> keptPerBucket(std::vector<BucketRun> const & runs, unsigned shrinkSize, TOptions const & options)
{
    std::vector<unsigned> keep(runs.size());
    for (unsigned u = 0; u < runs.size(); ++u)
    {
        if (options.rangeProbs[u] <= 0)
            continue;
        double share = options.rangeProbs[u] * static_cast<double>(shrinkSize);
        uint64_t wanted = (share > 0 ? static_cast<uint64_t>(share) : 0u) + 1u;
        keep[u] = static_cast<unsigned>(std::min<uint64_t>(wanted, runs[u].count));
    }
    return keep;
}

// Function collectSurvivors(): drops the rest of each bucket's templates at random, bucket by bucket; the
// survivors take over the ID strings of their records instead of copying them.
template <typename TTemplateIndels>
void collectSurvivors(TTemplateIndels & survivors, TTemplateIndels & templateIndels,
                      std::vector<std::pair<int, unsigned> > const & order, std::vector<BucketRun> const & runs,
                      std::vector<unsigned> const & keep)
{
    typedef typename Value<TTemplateIndels>::Type TIndelInfo;
    uint64_t kept = 0;
    for (unsigned k : keep)
        kept += k;
    resize(survivors, kept, Exact());
    uint64_t w = 0;
    String<unsigned> dropped;
    for (unsigned u = 0; u < runs.size(); ++u)
    {
        unsigned const drop = runs[u].count - keep[u];
        generateRandomNumberString(dropped, 0, static_cast<int>(runs[u].count), static_cast<int>(drop));
        unsigned next = 0;
        for (unsigned c = 0; c < runs[u].count; ++c)
        {
            if (next < length(dropped) && dropped[next] == c)
            {
                ++next;
                continue;
            }
            TIndelInfo & source = templateIndels[order[runs[u].start + c].second];
            TIndelInfo & target = survivors[w++];
            CharString id;
            swap(id, source.id);
            target = source;  // every field; the ID is empty now and costs nothing to copy
            swap(target.id, id);
        }
    }
}

// Function reduceIndelSetAccordingToProbs(): keeps in each size bucket a random share of its templates that
// follows the bucket weights, drops the templates of no bucket, and leaves the survivors sorted by size, file
// order kept among equal sizes. Returns false, with the set unchanged, when the weights are unusable.
template <typename TTemplateIndels, typename TOptions>
bool reduceIndelSetAccordingToProbs(TTemplateIndels & templateIndels, TOptions & options)
{
    Trace const trace(options.verbosity);
    trace(1, [](std::ostream & out) { out << "Reducing indel set to fit desired range probablities." << std::endl; });
    if (!normaliseRangeProbs(options))
        return false;
    trace(2, [&](std::ostream & out) { printDoubles(out, "RangeProbs:", options.rangeProbs); });

    std::vector<std::pair<int, unsigned> > const order = orderBySize(templateIndels);
    std::vector<BucketRun> const runs = findBucketRuns(order, options.ranges);
    unsigned limiting = 0;
    unsigned const shrinkSize = shrinkSizeOf(limiting, runs, length(templateIndels), options);
    trace(1, [&](std::ostream & out) {
        out << "Mincount range " << options.ranges[limiting].i1 << " to " << options.ranges[limiting].i2 << ":"
            << runs[limiting].count << "\n";
        out << "Total shrink size " << shrinkSize << "\n";
    });

    TTemplateIndels survivors;
    collectSurvivors(survivors, templateIndels, order, runs, keptPerBucket(runs, shrinkSize, options));
    swap(templateIndels, survivors);
    trace(1, [&](std::ostream & out) { out << "IndelSet resized to " << length(templateIndels) << std::endl; });
    return true;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_TEMPLATE_THINNING_H_

// What the samplers share: finding a position's sequence, the N-free window, the trial budget, and the one
// placement loop that every sampler runs with rules of its own.
#ifndef TESSIRO_SIMULATION_PLACEMENT_H_
#define TESSIRO_SIMULATION_PLACEMENT_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "io/trace.h"
#include "model/run_options.h"
#include "simulation/random_draws.h"

namespace seqan {

// Function findSequence(): the index g with genomeOffsets[g] <= pos < genomeOffsets[g + 1]; the first
// offset above pos, so empty sequences are never chosen.
inline unsigned findSequence(TGenomeOffsets const & genomeOffsets, uint64_t pos)
{
    uint64_t const * first = begin(genomeOffsets, Standard());
    uint64_t const * above = std::upper_bound(first, end(genomeOffsets, Standard()), pos);
    return static_cast<unsigned>(above - first - 1);
}

// Function isNFreeWindow(): true when the 2 * margin bases center - margin ... center + margin - 1 of seq
// exist and none is N. A window that leaves the sequence fails; an empty window passes.
inline bool isNFreeWindow(Dna5String const & seq, int64_t center, int64_t margin)
{
    if (margin <= 0)
        return true;
    if (center < margin || center + margin > static_cast<int64_t>(length(seq)))
        return false;
    unsigned char const * bases = reinterpret_cast<unsigned char const *>(begin(seq, Standard()));
    return std::memchr(bases + (center - margin), 4, static_cast<size_t>(2 * margin)) == nullptr;
}

// Function trialCap(): how many trials a sampler of count variants may spend. count^3 as long as that stays
// within 10^8 trials; beyond that max(10^8, 10 * count), so that requests the genome cannot hold end in
// seconds instead of years.
inline uint64_t trialCap(uint64_t count)
{
    uint64_t const bound = std::max<uint64_t>(100000000ull, 10 * count);
    if (count >= 500)  // 500^3 > 10^8
        return bound;
    return std::min(count * count * count, bound);
}

// Class TrialBudget: the trials an indel sampler of count variants may spend: trialCap(count) in all, and at
// most 10^8 in a row without placing a variant, so that a request the genome has no room for ends within
// seconds whatever its count. Up to 10^8 trials in all (every count up to 464) the cap alone decides.
class TrialBudget
{
public:
    explicit TrialBudget(uint64_t count) : cap_(trialCap(count)) {}

    // Function next(): begins the next trial; false once the budget is spent.
    bool next(uint64_t /*placed*/ = 0)
    {
        ++trials_;
        return trials_ <= cap_ && trials_ - lastPlaced_ <= kMaxTrialsWithoutPlacing;
    }
    void placed() { lastPlaced_ = trials_; }
    uint64_t trials() const { return trials_; }

private:
    static constexpr uint64_t kMaxTrialsWithoutPlacing = 100000000;
    uint64_t cap_;
    uint64_t trials_ = 0;
    uint64_t lastPlaced_ = 0;
};

// Function inRegions(): whether an indel's span meets the region rules.
inline bool inRegions(PlacementRegions const & regions, IndelInfo const & indel)
{
    if (!regions.active())
        return true;
    Interval const span = indelRegionSpan(indel.originalPos, indel.size);
    return regions.allows(indel.genomeId, span.begin, span.end);
}

// Function placeVariants(): the placement loop. Each trial asks the sampler for a candidate, which the sampler
// draws and checks by its own rules in its own order of draws; a candidate that passes gets its genotype in a
// diploid run (see assignGenotype()), is announced to the sampler's trace, goes into the map and counts. Returns true once count
// variants are placed, false when the sampler's trials run out first.
template <typename TSampler, typename TMap, typename TOptions>
bool placeVariants(TMap & placed, uint64_t count, TSampler & sampler, TOptions const & options, Trace const & trace,
                   uint64_t * trialsUsed = nullptr)
{
    typename TSampler::TTrials trials = sampler.trials(count);
    uint64_t done = 0;
    auto const finish = [&](bool allPlaced) {
        if (trialsUsed != nullptr)
            *trialsUsed += trials.trials();
        return allPlaced;
    };
    while (trials.next(done))
    {
        int64_t key = 0;
        typename TMap::mapped_type variant;
        if (!sampler.candidate(key, variant, placed, trials))
            continue;
        assignGenotype(variant, options);
        sampler.placing(key);
        placed.insert(std::make_pair(key, variant));
        trials.placed();
        ++done;
        trace.progress(done);
        if (done >= count)
            return finish(true);
    }
    return finish(false);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_PLACEMENT_H_

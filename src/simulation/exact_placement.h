// Placing every template once, in file order, without a position draw: the replay of a known variant set.
#ifndef TESSIRO_SIMULATION_EXACT_PLACEMENT_H_
#define TESSIRO_SIMULATION_EXACT_PLACEMENT_H_

#include <cstdint>
#include <iterator>
#include <utility>

#include "simulation/placement.h"

namespace seqan {

// Function placesEveryTemplate(): whether a run places all its templates in file order: genotypes kept from
// the file and at least as many variants asked for as there are templates.
template <typename TOptions>
bool placesEveryTemplate(TOptions const & options, uint64_t asked, uint64_t templateCount)
{
    return options.keepGenotypes && asked >= templateCount;
}

// The draws a template moved to a novel position (--novel-fraction) may take to find one that passes, in a run
// that places every template.
constexpr unsigned kNovelTrials = 100000;

// Function movesToNovelPosition(): whether a sampled template goes to a drawn position (--novel-fraction); no
// draw without the option.
template <typename TOptions>
bool movesToNovelPosition(TOptions const & options)
{
    return options.novelFraction > 0 && drawFraction() < options.novelFraction;
}

// Function sharesHaplotype(): whether two variants meet in a haplotype; in a haploid run every two do.
inline bool sharesHaplotype(IndelInfo const & a, IndelInfo const & b, bool diploid)
{
    return !diploid || (a.inHaplotypeA && b.inHaplotypeA) || (a.inHaplotypeB && b.inHaplotypeB);
}

// Function overlapsPlacedIndel(): whether an indel at key would cut into a placed indel of a haplotype it shares:
// an indel starting inside a deletion, or a deletion reaching over a placed indel. The placed indels of one
// haplotype never overlap, so the nearest earlier one of each haplotype ends furthest.
inline bool overlapsPlacedIndel(TIndelInfos const & placed, int64_t key, IndelInfo const & indel, bool diploid)
{
    int64_t const end = key + (indel.size > 0 ? indel.size : 0);
    for (TIndelInfos::const_iterator it = placed.upper_bound(key); it != placed.end() && it->first < end; ++it)
        if (sharesHaplotype(indel, it->second, diploid))
            return true;
    bool seenA = !indel.inHaplotypeA || !diploid;
    bool seenB = !indel.inHaplotypeB || !diploid;
    bool seenAny = false;
    for (TIndelInfos::const_iterator it = placed.lower_bound(key); it != placed.begin();)
    {
        --it;
        IndelInfo const & before = it->second;
        if (sharesHaplotype(indel, before, diploid) && it->first + (before.size > 0 ? before.size : 0) > key)
            return true;
        seenAny = true;
        seenA = seenA || before.inHaplotypeA;
        seenB = seenB || before.inHaplotypeB;
        if (diploid ? seenA && seenB : seenAny)
            break;
    }
    return false;
}

// Function placeEveryTemplate(): the templates in file order, each placed once when the sampler's rules for a
// given position accept it (place(key, variant, placed), which also assigns the genotype). Returns how many
// were placed.
template <typename TMap, typename TTemplates, typename TPlace>
uint64_t placeEveryTemplate(TMap & placed, TTemplates const & templates, TPlace place)
{
    uint64_t done = 0;
    for (auto const & templateVariant : templates)
    {
        typename TMap::mapped_type variant = templateVariant;
        int64_t key = 0;
        if (!place(key, variant, placed))
            continue;
        placed.insert(std::make_pair(key, variant));
        ++done;
    }
    return done;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_EXACT_PLACEMENT_H_

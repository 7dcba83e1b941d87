// Choosing the indels of a run from template indels.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

#include <cstdint>
#include <iostream>
#include <iterator>

#include "simulation/exact_placement.h"
#include "simulation/indel_sampling_ranges.h"
#include "simulation/template_thinning.h"

namespace seqan {

// Function isTemplateTooClose(): true when a key of indelInfos lies less than minDistance from pos. The
// distances are unsigned, so a negative minDistance refuses every candidate that has a neighbour. The
// neighbours compared with are traced at level 2.
inline bool isTemplateTooClose(TIndelInfos const & indelInfos, int64_t pos, int minDistanceSetting, Trace const & trace)
{
    uint64_t const minDistance = static_cast<uint64_t>(static_cast<int64_t>(minDistanceSetting));
    TIndelInfos::const_iterator upper = indelInfos.upper_bound(pos);
    trace(2, [&](std::ostream & out) {
        out << "randPos=" << static_cast<uint64_t>(pos) << "\t" << "compare with upper it->first=";
        if (upper != indelInfos.end())
            out << upper->first;
        else
            out << "none";
        out << std::endl;
    });
    if (upper != indelInfos.end() && static_cast<uint64_t>(upper->first - pos) < minDistance)
        return true;
    if (upper != indelInfos.begin())
    {
        TIndelInfos::const_iterator lower = std::prev(upper);
        trace(2, [&](std::ostream & out) { out << "compare with lower it->first=" << lower->first << std::endl; });
        if (static_cast<uint64_t>(pos - lower->first) < minDistance)
            return true;
    }
    return false;
}

// Class TemplateSampler: the rules of indels drawn from templates. A trial draws a template (with
// replacement), which keeps its own position; the position must be free, at least minDistance from every
// placed indel, with an N-free window around it, and the indel must fit its sequence.
template <typename TGenome, typename TOptions>
class TemplateSampler
{
public:
    typedef TrialBudget TTrials;

    TemplateSampler(String<IndelInfo> const & templates, TGenome const & genomes, TGenomeOffsets const & genomeOffsets,
                    TOptions const & options, Trace const & trace) :
        templates_(templates), genomes_(genomes), genomeOffsets_(genomeOffsets), options_(options), trace_(trace),
        total_(back(genomeOffsets))
    {}

    TTrials trials(uint64_t count) const { return TrialBudget(count); }

    bool candidate(int64_t & key, IndelInfo & indel, TIndelInfos const & placed, TTrials const & trials)
    {
        trace_(2, [&](std::ostream & out) { out << "Trial" << trials.trials() << "\t" << std::flush; });
        trace_.keys(placed);
        IndelInfo const & drawn = templates_[drawBelow(length(templates_))];
        if (movesToNovelPosition(options_))
        {
            indel = drawn;
            return moveToDrawnPosition(key, indel, placed);
        }
        int64_t const pos = static_cast<int64_t>(genomeOffsets_[drawn.genomeId] + drawn.originalPos);
        if (placed.count(pos) != 0)
            return false;
        if (isTemplateTooClose(placed, pos, options_.minDistance, trace_))
            return false;
        if (!isNFreeWindow(genomes_[drawn.genomeId], drawn.originalPos, options_.nFreeMargin))
            return false;
        if (!fitsItsSequence(drawn, length(genomes_[drawn.genomeId])))
            return false;
        if (!inRegions(options_.regions, drawn))
            return false;
        indel = drawn;
        key = pos;
        return true;
    }

    void placing(int64_t key) const
    {
        trace_(2, [&](std::ostream & out) { out << "randPos = " << static_cast<uint64_t>(key) << std::endl; });
    }

    // Function moveToDrawnPosition(): the indel at a uniform position, checked as a drawn one is: the position
    // rules of the size buckets, an N-free window at a deletion's end, its sequence and the region rules. A
    // deletion keeps its size, an insertion its letters. Letters a known duplication brings copied the bases
    // before its own position, not those before the new one: there it is an insertion of those letters.
    bool moveToDrawnPosition(int64_t & key, IndelInfo & indel, TIndelInfos const & placed) const
    {
        if (indel.basesGiven)
            indel.duplication = false;
        int64_t const pos = static_cast<int64_t>(drawPosition(total_));
        unsigned const g = findSequence(genomeOffsets_, pos);
        int64_t const localPos = pos - static_cast<int64_t>(genomeOffsets_[g]);
        if (!isOpenIndelPosition(genomes_, options_, placed, pos, g, localPos, trace_))
            return false;
        indel.genomeId = g;
        indel.originalPos = static_cast<unsigned>(localPos);
        if (indel.size > 0 && !isNFreeWindow(genomes_[g], localPos + indel.size, options_.nFreeMargin))
            return false;
        if (!fitsItsSequence(indel, length(genomes_[g])) || !inRegions(options_.regions, indel))
            return false;
        key = pos;
        return true;
    }

    // Function placeInFileOrder(): the rules of a run that places every template: its own position (or a drawn
    // one, tried until one passes), which must be free, fit its sequence, have an N-free window, meet the
    // region rules and, with the genotype assigned there, not cut into a placed indel of its haplotypes.
    bool placeInFileOrder(int64_t & key, IndelInfo & indel, TIndelInfos const & placed) const
    {
        if (movesToNovelPosition(options_))
        {
            IndelInfo const kept = indel;
            for (unsigned trial = 0; trial < kNovelTrials; ++trial)
            {
                indel = kept;
                if (!moveToDrawnPosition(key, indel, placed))
                    continue;
                assignGenotype(indel, options_);
                if (!overlapsPlacedIndel(placed, key, indel, options_.diploid))
                    return true;
            }
            return false;
        }
        key = static_cast<int64_t>(genomeOffsets_[indel.genomeId] + indel.originalPos);
        if (placed.count(key) != 0 || !fitsItsSequence(indel, length(genomes_[indel.genomeId])))
            return false;
        if (!isNFreeWindow(genomes_[indel.genomeId], indel.originalPos, options_.nFreeMargin))
            return false;
        if (!inRegions(options_.regions, indel))
            return false;
        assignGenotype(indel, options_);
        return !overlapsPlacedIndel(placed, key, indel, options_.diploid);
    }

private:
    String<IndelInfo> const & templates_;
    TGenome const & genomes_;
    TGenomeOffsets const & genomeOffsets_;
    TOptions const & options_;
    Trace const & trace_;
    uint64_t total_;
};

// Function sampleIndelsFromTemplates(): thins the templates to the bucket weights when buckets are given, and
// places numIndels of them by the rules of TemplateSampler. Diploid runs draw the genotype of each placed
// indel. Returns false when there is no template to draw or the trial budget ran out first.
template <typename TOptions, typename TGenome>
bool sampleIndelsFromTemplates(TIndelInfos & indelInfos, String<IndelInfo> & templateIndels,
                               TGenomeOffsets const & genomeOffsets, TGenome const & genomes, TOptions & options)
{
    Trace const trace(options.verbosity);
    trace(1, [&](std::ostream & out) {
        out << "Number of indels to sample from: " << length(templateIndels) << std::endl;
    });
    if (!empty(options.ranges))
    {
        uint64_t const before = length(templateIndels);
        reduceIndelSetAccordingToProbs(templateIndels, options);
        if (options.summary != nullptr)
            options.summary->templates.thinnedAway = before - length(templateIndels);
    }
    if (options.numIndels == 0)
        return true;
    if (length(templateIndels) == 0)
        return false;
    TemplateSampler<TGenome, TOptions> sampler(templateIndels, genomes, genomeOffsets, options, trace);
    if (placesEveryTemplate(options, options.numIndels, length(templateIndels)))
    {
        uint64_t const placed = placeEveryTemplate(indelInfos, templateIndels,
            [&](int64_t & key, IndelInfo & indel, TIndelInfos const & map) {
                return sampler.placeInFileOrder(key, indel, map);
            });
        return placed >= options.numIndels;
    }
    return placeVariants(indelInfos, options.numIndels, sampler, options, trace,
                         options.summary != nullptr ? &options.summary->indelTrials : nullptr);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

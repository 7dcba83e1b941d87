// Choosing the indels of a run from template indels.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

#include <cstdint>
#include <iostream>
#include <iterator>

#include "simulation/placement.h"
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
        templates_(templates), genomes_(genomes), genomeOffsets_(genomeOffsets), options_(options), trace_(trace)
    {}

    TTrials trials(uint64_t count) const { return TrialBudget(count); }

    bool candidate(int64_t & key, IndelInfo & indel, TIndelInfos const & placed, TTrials const & trials)
    {
        trace_(2, [&](std::ostream & out) { out << "Trial" << trials.trials() << "\t" << std::flush; });
        trace_.keys(placed);
        IndelInfo const & drawn = templates_[drawBelow(length(templates_))];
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

private:
    String<IndelInfo> const & templates_;
    TGenome const & genomes_;
    TGenomeOffsets const & genomeOffsets_;
    TOptions const & options_;
    Trace const & trace_;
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
    return placeVariants(indelInfos, options.numIndels, sampler, options, trace,
                         options.summary != nullptr ? &options.summary->indelTrials : nullptr);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

// Choosing the indels of a run from template indels.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>

#include "simulation/random_draws.h"
#include "simulation/template_thinning.h"

namespace seqan {

// Function isTemplateTooClose(): true when a key of indelInfos lies less than minDistance from pos. The
// distances are unsigned, so a negative minDistance refuses every candidate that has a neighbour.
template <typename TOptions>
bool isTemplateTooClose(TIndelInfos const & indelInfos, int64_t pos, TOptions const & options)
{
    uint64_t const minDistance = static_cast<uint64_t>(static_cast<int64_t>(options.minDistance));
    TIndelInfos::const_iterator upper = indelInfos.upper_bound(pos);
    if (options.verbosity >= 2)
    {
        std::cout << "randPos=" << static_cast<uint64_t>(pos) << "\t" << "compare with upper it->first=";
        if (upper != indelInfos.end())
            std::cout << upper->first;
        else
            std::cout << "none";
        std::cout << std::endl;
    }
    if (upper != indelInfos.end() && static_cast<uint64_t>(upper->first - pos) < minDistance)
        return true;
    if (upper != indelInfos.begin())
    {
        TIndelInfos::const_iterator lower = std::prev(upper);
        if (options.verbosity >= 2)
            std::cout << "compare with lower it->first=" << lower->first << std::endl;
        if (static_cast<uint64_t>(pos - lower->first) < minDistance)
            return true;
    }
    return false;
}

// Function sampleIndelsFromTemplates(): thins the templates to the bucket weights when buckets are given, and
// places numIndels of them, drawn with replacement, at their own positions, each at least minDistance from the
// others and away from N. Diploid runs draw the genotype of each placed indel. Returns false when there is no
// template to draw or the trial cap ran out first.
template <typename TOptions, typename TGenomeSet>
bool sampleIndelsFromTemplates(TIndelInfos & indelInfos, String<IndelInfo> & templateIndels,
                               TGenomeOffsets const & genomeOffsets, TGenomeSet const & genomes, TOptions & options)
{
    if (options.verbosity >= 1)
        std::cout << "Number of indels to sample from: " << length(templateIndels) << std::endl;
    if (!empty(options.ranges))
        reduceIndelSetAccordingToProbs(templateIndels, options);
    uint64_t const templateCount = length(templateIndels);
    if (options.numIndels == 0)
        return true;
    if (templateCount == 0)
        return false;

    uint64_t placed = 0;
    for (TrialBudget budget(options.numIndels); budget.next();)
    {
        if (options.verbosity >= 2)
            std::cout << "Trial" << budget.trials() << "\t" << std::flush;
        if (options.verbosity >= 3)
            printMapKeys(indelInfos);
        // One draw per trial; templates are drawn with replacement.
        IndelInfo const & drawn = templateIndels[static_cast<uint64_t>(rand()) % templateCount];
        int64_t const pos = static_cast<int64_t>(genomeOffsets[drawn.genomeId] + drawn.originalPos);
        if (indelInfos.count(pos) != 0)
            continue;
        if (isTemplateTooClose(indelInfos, pos, options))
            continue;
        if (!isNFreeWindow(genomes[drawn.genomeId], drawn.originalPos, options.nFreeMargin))
            continue;
        if (!fitsItsSequence(drawn, length(genomes[drawn.genomeId])))
            continue;

        IndelInfo indel = drawn;
        if (options.diploid)
            drawGenotype(indel);
        if (options.verbosity >= 2)
            std::cout << "randPos = " << static_cast<uint64_t>(pos) << std::endl;
        indelInfos.insert(std::make_pair(pos, indel));
        budget.placed();

        ++placed;
        if (options.verbosity >= 2)
            printProgress(std::cout, placed);
        if (placed >= options.numIndels)
            return true;
    }
    return false;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

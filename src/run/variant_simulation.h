// The simulation of one run: the checks, the template file read at its point of the run, the samplers, and
// the implanting, settled for the streaming writers or built in memory.
#ifndef TESSIRO_RUN_VARIANT_SIMULATION_H_
#define TESSIRO_RUN_VARIANT_SIMULATION_H_

#include <iostream>

#include "annotation/template_reader.h"
#include "simulation/implanting.h"
#include "simulation/indel_sampling_ranges.h"
#include "simulation/indel_sampling_templates.h"
#include "simulation/placement_settings.h"
#include "simulation/snp_sampling.h"

namespace seqan {

// How a simulation ended.
enum class SimulationOutcome
{
    Done,           // the variant maps are complete (a shortfall is warned of, not fatal)
    NothingToDo,    // an empty genome, no source of indels, or no indel asked for
    TemplatesLost   // the template file cannot be read
};

// Function buildGenomeOffsets(): the start of every sequence in the concatenated coordinate, then the total.
template <typename TGenome>
void buildGenomeOffsets(TGenomeOffsets & genomeOffsets, TGenome const & genomes)
{
    resize(genomeOffsets, length(genomes) + 1, Exact());
    genomeOffsets[0] = 0;
    for (unsigned i = 0; i < length(genomes); ++i)
        genomeOffsets[i + 1] = genomeOffsets[i] + length(genomes[i]);
}

// Function nameSimulatedGenomes(): the source names followed by "simA", then (diploid) by "simB".
template <typename TNameSet>
void nameSimulatedGenomes(TNameSet & simGenomeNames, TNameSet const & genomeNames, bool diploid)
{
    unsigned const n = length(genomeNames);
    resize(simGenomeNames, diploid ? 2 * n : n);
    for (unsigned i = 0; i < n; ++i)
    {
        simGenomeNames[i] = genomeNames[i];
        append(simGenomeNames[i], "simA");
        if (diploid)
        {
            simGenomeNames[n + i] = genomeNames[i];
            append(simGenomeNames[n + i], "simB");
        }
    }
}

// Function hasWork(): false, after the message, when the run has nothing to simulate.
template <typename TOptions>
bool hasWork(unsigned sequenceCount, TOptions const & options)
{
    if (sequenceCount == 0)
    {
        std::cerr << "Nothing to do, genome empty.\n";
        return false;
    }
    if (empty(options.ranges) && empty(options.inputIndel))
    {
        std::cerr << "Nothing to do, neither ranges nor indel information given.\n";
        return false;
    }
    if (options.numIndels == 0)
    {
        std::cerr << "Nothing to do, number of indels is zero.\n";
        return false;
    }
    return true;
}

// Function readTemplates(): the template file of the run, and the least distance its sizes imply.
template <typename TGenome, typename TOptions>
bool readTemplates(String<IndelInfo> & templateIndels, TGenome const & genomes, TNameIndex const & indexByName,
                   TOptions & options)
{
    int64_t maxAbs = 1;
    TemplateTargets const targets = templateTargetsOf(genomes, indexByName);
    if (!readTemplateFile(templateIndels, maxAbs, toCString(options.inputIndel), targets, options.verbosity >= 2))
    {
        std::cerr << "Template indels " << options.inputIndel << " can't be loaded." << std::endl;
        return false;
    }
    applyTemplateSizes(options, maxAbs, length(templateIndels));
    return true;
}

// Function sampleVariants(): fills both variant maps: indels from the templates or the size buckets, then SNPs,
// with a warning for each kind that fell short.
template <typename TGenome, typename TOptions>
SimulationOutcome sampleVariants(TIndelInfos & indelInfos, TSnpInfos & snpInfos, TGenome const & genomes,
                                 TNameIndex const & indexByName, TOptions & options)
{
    if (!hasWork(length(genomes), options))
        return SimulationOutcome::NothingToDo;
    TGenomeOffsets genomeOffsets;
    buildGenomeOffsets(genomeOffsets, genomes);
    if (options.verbosity >= 1)
        std::cout << "Creating genome names." << std::endl;

    bool allIndels = false;
    if (!empty(options.inputIndel))
    {
        if (options.verbosity >= 1)
            std::cout << "Start generating positions." << std::endl;
        String<IndelInfo> templateIndels;
        if (!readTemplates(templateIndels, genomes, indexByName, options))
            return SimulationOutcome::TemplatesLost;  // a run without its templates is not the run asked for
        allIndels = sampleIndelsFromTemplates(indelInfos, templateIndels, genomeOffsets, genomes, options);
    }
    else
    {
        allIndels = simulateIndelsFromRanges(indelInfos, genomes, genomeOffsets, options);
    }
    if (!allIndels)
        std::cout << "WARNING! Only " << indelInfos.size() << " indels could be implanted.\n";
    if (!simulateSnps(snpInfos, genomes, genomeOffsets, options))
        std::cout << "WARNING! Only " << snpInfos.size() << " SNPs could be implanted.\n";
    return SimulationOutcome::Done;
}

// Function simulateIndels(): the whole simulation in memory: the variants sampled and implanted into simulated
// sequences built from the sources (which are written to during the implanting and restored, see
// implantVariants()). Returns 0 when the sequences and both maps are complete, 1 when the run has nothing to
// do, 2 when the template file cannot be loaded.
template <typename TOptions>
int simulateIndels(TGenomeSet & genomes, TNameSet const & genomeNames, TNameIndex const & genomeIndexByName,
                   TGenomeSet & simGenomes, TNameSet & simGenomeNames, TIndelInfos & indelInfos, TSnpInfos & snpInfos,
                   TOptions & options)
{
    SimulationOutcome outcome = sampleVariants(indelInfos, snpInfos, genomes, genomeIndexByName, options);
    if (outcome == SimulationOutcome::NothingToDo)
        return 1;
    if (outcome == SimulationOutcome::TemplatesLost)
        return 2;
    nameSimulatedGenomes(simGenomeNames, genomeNames, options.diploid);
    resize(simGenomes, length(simGenomeNames));
    implantVariants(simGenomes, indelInfos, snpInfos, genomes, options);
    return 0;
}

}  // namespace seqan

#endif  // TESSIRO_RUN_VARIANT_SIMULATION_H_

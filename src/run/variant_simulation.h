// The simulation of one run: checks, the concatenated coordinate, the samplers and the implanting.
#ifndef TESSIRO_SIMULATION_SIMULATION_DRIVER_H_
#define TESSIRO_SIMULATION_SIMULATION_DRIVER_H_

#include <iostream>

#include "simulation/implanting.h"
#include "simulation/indel_sampling_ranges.h"
#include "simulation/indel_sampling_templates.h"
#include "simulation/snp_sampling.h"

namespace seqan {

// Function buildGenomeOffsets(): the start of every sequence in the concatenated coordinate, then the total.
template <typename TGenomeSet>
void buildGenomeOffsets(TGenomeOffsets & genomeOffsets, TGenomeSet const & genomes)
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

// Function implantVariants(): builds every simulated sequence from stretches of its source, carrying the SNPs of
// its haplotype, with the indels implanted. The SNPs are written into the sources for the time of a pass and
// taken out again, so the sources are unchanged afterwards.
template <typename TGenomeSet, typename TOptions>
void implantVariants(TGenomeSet & simGenomes, TIndelInfos & indelInfos, TSnpInfos & snpInfos, TGenomeSet & genomes,
                     TOptions const & options)
{
    if (options.verbosity >= 1)
        std::cout << "Start implanting SNPs." << std::endl;
    if (options.verbosity >= 2)
        printSnpTrace(snpInfos);
    if (options.verbosity >= 1)
        std::cout << "Start implanting indels." << std::endl;
    typename ImplantingPass<TGenomeSet>::TSharedInsertions shared;
    std::vector<Haplotype> passes;
    if (options.diploid)
        passes = {Haplotype::A, Haplotype::B};
    else
        passes = {Haplotype::Haploid};
    for (Haplotype haplotype : passes)
    {
        std::vector<ReplacedBase> replaced = writeSnpsIntoSources(genomes, snpInfos, haplotype);
        ImplantingPass<TGenomeSet> pass(simGenomes, genomes, haplotype, options.verbosity);
        std::vector<int64_t> refused = pass.run(indelInfos, snpInfos, shared);
        restoreSources(genomes, replaced);
        dropRefusedIndels(indelInfos, refused, haplotype);
    }
    if (options.diploid && options.verbosity >= 2)
        std::cout << "Simulated diploid genome.\n";
}

// Function simulateIndels(): the sources are written to during the implanting and restored (see
// implantVariants()). Returns 0 when the simulated sequences and both variant maps are complete, 1 when
// the run has nothing to do, 2 when the template file cannot be loaded.
template <typename TGenomeSet, typename TNameSet, typename TNameIndex, typename TOptions>
int simulateIndels(TGenomeSet & genomes, TNameSet const & genomeNames, TNameIndex const & genomeIndexByName,
                   TGenomeSet & simGenomes, TNameSet & simGenomeNames, TIndelInfos & indelInfos,
                   TSnpInfos & snpInfos, TOptions & options)
{
    if (length(genomes) == 0)
    {
        std::cerr << "Nothing to do, genome empty.\n";
        return 1;
    }
    if (empty(options.ranges) && empty(options.inputIndel))
    {
        std::cerr << "Nothing to do, neither ranges nor indel information given.\n";
        return 1;
    }
    if (options.numIndels == 0)
    {
        std::cerr << "Nothing to do, number of indels is zero.\n";
        return 1;
    }

    TGenomeOffsets genomeOffsets;
    buildGenomeOffsets(genomeOffsets, genomes);
    if (options.verbosity >= 1)
        std::cout << "Creating genome names." << std::endl;
    nameSimulatedGenomes(simGenomeNames, genomeNames, options.diploid);
    resize(simGenomes, length(simGenomeNames));

    bool allIndels = false;
    if (!empty(options.inputIndel))
    {
        TemplateSampling sampling = sampleIndelsFromGff(indelInfos, genomeOffsets, genomes, genomeIndexByName,
                                                        options);
        if (sampling == TemplateSampling::NotLoaded)
            return 2;  // a run without its templates would be a different run than the one asked for
        allIndels = sampling == TemplateSampling::AllPlaced;
    }
    else
    {
        allIndels = simulateIndelsFromRanges(indelInfos, genomes, genomeOffsets, options);
    }
    if (!allIndels)
        std::cout << "WARNING! Only " << indelInfos.size() << " indels could be implanted.\n";
    if (!simulateSnps(snpInfos, genomes, genomeOffsets, options))
        std::cout << "WARNING! Only " << snpInfos.size() << " SNPs could be implanted.\n";

    implantVariants(simGenomes, indelInfos, snpInfos, genomes, options);
    return 0;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SIMULATION_DRIVER_H_

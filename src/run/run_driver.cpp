#include "run/run_driver.h"

#include <ctime>
#include <iostream>

#include "annotation/info_writers.h"
#include "annotation/vcf_writer.h"
#include "genome/fasta_writer.h"
#include "genome/genome_loading.h"
#include "run/command_line.h"
#include "io/output_names.h"
#include "annotation/ranges_reader.h"
#include "simulation/simulation_driver.h"

namespace seqan {

namespace {

void printSummary(TGenomeSet const & genomes, RunSettings const & settings)
{
    TessiroOptions<IndelCheck> const & options = settings.options;
    uint64_t totalBases = 0;
    for (unsigned i = 0; i < length(genomes); ++i)
        totalBases += length(genomes[i]);
    std::cout << "\n";
    std::cout << totalBases << " bps of " << length(genomes) << " source sequence loaded." << std::endl;
    std::cout << "Number of range buckets: " << length(options.ranges) << std::endl;
    if (options.verbosity >= 2)
        for (unsigned i = 0; i < length(options.ranges); ++i)
            std::cout << "[" << options.ranges[i].i1 << "," << options.ranges[i].i2 << ")" << std::endl;
    std::cout << "Random seed: " << settings.seed << (settings.seedGiven ? "" : " (from the clock)") << std::endl;
}

}  // namespace

int runTessiro(int argc, char const ** argv)
{
    RunSettings settings;
    settings.seed = static_cast<unsigned>(time(0));
    ParseOutcome parsed = parseCommandLine(settings, argc, argv);
    if (!parsed.run)
        return parsed.status;
    srand(settings.seed);

    TessiroOptions<IndelCheck> & options = settings.options;
    std::string const genomeFile = toCString(settings.genomeFile);
    if (!checkRunFiles(options, genomeFile, toCString(settings.rangesFile)))
        return 1;
    if (!readRanges(settings.rangesFile, options, settings.rangesGiven))
        return 1;

    TGenomeSet genomes;
    TNameSet genomeNames;
    TNameIndex genomeIndexByName;
    if (!loadGenomes(toCString(settings.genomeFile), genomes, genomeNames, genomeIndexByName, options))
    {
        std::cerr << "Reference file " << settings.genomeFile << " can't be loaded." << std::endl;
        return 1;
    }
    if (options.verbosity > 0)
        printSummary(genomes, settings);

    TGenomeSet simGenomes;
    TNameSet simGenomeNames;
    TIndelInfos indelInfos;
    TSnpInfos snpInfos;
    if (simulateIndels(genomes, genomeNames, genomeIndexByName, simGenomes, simGenomeNames, indelInfos, snpInfos,
                       options) > 0)
    {
        std::cerr << "Something went wrong.. Exiting..\n";
        return 1;
    }

    bool written = saveFasta(simGenomes, simGenomeNames, options, genomeFile);
    written = saveIndelInfos(indelInfos, genomeNames, options, genomeFile) && written;
    written = saveSnpInfos(snpInfos, genomeNames, options, genomeFile) && written;
    if (!empty(options.outputVcf))
    {
        VcfRunInfo run;
        run.reference = genomeFile;
        run.commandLine = settings.commandLine;
        run.seed = settings.seed;
        written = saveVcf(genomes, genomeNames, simGenomes, indelInfos, snpInfos, options, run) && written;
    }
    return written ? 0 : 1;
}

}  // namespace seqan

/*
 * Carries out one run from the command line to the exit status. runTessiro reads the small inputs
 * and checks the file names before it loads the genome, then places the SVs, samples the small
 * variants around them, settles both and writes the outputs. Most state travels in the options
 * record inside RunSettings: the helpers fill in its buckets, haploid flags and regions, and it
 * points to the SV catalog and the summary, which are locals of runTessiro. Names and BED
 * intervals can be resolved only once the genome is loaded, and the SV stretches must be excluded
 * before sampling starts.
 */
#include "run/run_driver.h"

#include <chrono>
#include <ctime>
#include <iostream>

#include "annotation/bed_reader.h"
#include "annotation/callable_bed.h"
#include "annotation/chain_writer.h"
#include "annotation/info_writers.h"
#include "annotation/ranges_reader.h"
#include "annotation/sv_library_reader.h"
#include "annotation/sv_table_reader.h"
#include "annotation/run_summary_writer.h"
#include "annotation/sv_bedpe_writer.h"
#include "annotation/sv_info_writer.h"
#include "annotation/vcf_writer.h"
#include "genome/fasta_writer.h"
#include "genome/genome_loading.h"
#include "io/interrupt_cleanup.h"
#include "io/output_names.h"
#include "run/command_line.h"
#include "run/haploid_sequences.h"
#include "run/variant_simulation.h"
#include "simulation/sv_placement.h"
#include "simulation/sv_positions.h"

namespace seqan {

namespace {

// Goes to standard output, and is called only at verbosity 1 or more; the single buckets are
// listed from verbosity 2.
void printSummary(PackedGenome const & genome, RunSettings const & settings)
{
    TessiroOptions<IndelCheck> const & options = settings.options;
    std::cout << "\n";
    std::cout << genome.totalLength() << " bps of " << genome.sequenceCount() << " source sequence loaded."
              << std::endl;
    std::cout << "Number of range buckets: " << length(options.ranges) << std::endl;
    if (options.verbosity >= 2)
        for (unsigned i = 0; i < length(options.ranges); ++i)
            std::cout << "[" << options.ranges[i].i1 << "," << options.ranges[i].i2 << ")" << std::endl;
    // Shown for a clock seed as well, so that the same seed can be given with --seed later.
    std::cout << "Random seed: " << settings.seed << (settings.seedGiven ? "" : " (from the clock)") << std::endl;
}

// Function readBuckets(): the ranges file (or the weighted one), read before the genome, and the placement rules
// it implies.
bool readBuckets(RunSettings & settings)
{
    RangesText ranges;
    // The weighted file wins when both options are given. runTessiro makes the same choice for the
    // name it passes to checkRunFiles, so the two have to change together.
    if (settings.weightedRangesGiven)
    {
        String<double> weights;
        if (!readWeightedRanges(ranges, weights, settings.weightedRangesFile))
            return false;
        applyBuckets(settings.options, ranges.ranges, ranges.maxAbsBound);
        settings.options.rangeProbs = weights;
        return true;
    }
    // The flag goes along with the path because an empty path alone does not tell whether the
    // option was given.
    if (!readRanges(ranges, settings.rangesFile, settings.rangesGiven))
        return false;
    applyBuckets(settings.options, ranges.ranges, ranges.maxAbsBound);
    return true;
}

// The SV table of --sv and the element libraries its lines name.
struct SvInputs
{
    std::vector<SvClass> classes;
    // Keyed by the path as written in the table, so two spellings of one path count as two
    // libraries. optionFiles uses the keys as file names.
    TSvLibraries libraries;
};

// Function readSvInputs(): the SV table and each library it names, read once each, before the genome.
bool readSvInputs(SvInputs & inputs, TessiroOptions<IndelCheck> const & options)
{
    if (options.svTable.empty())
        return true;
    if (!readSvTable(inputs.classes, options.svTable.c_str()))
        return false;
    for (SvClass const & svClass : inputs.classes)
    {
        // Two lines with the same library share one entry, and a line without a library needs
        // nothing read.
        if (svClass.library.empty() || inputs.libraries.count(svClass.library) != 0)
            continue;
        // The index operator creates the entry and the reader fills it in place. After a failed
        // read the entry stays in the map, which does no harm as the run then ends.
        if (!readSvLibrary(inputs.libraries[svClass.library], svClass.library.c_str()))
            return false;
    }
    return true;
}

// Function placeStructuralVariants(): the SVs placed before any small variant, whose stretches the small
// variants then keep clear of (as excluded regions, at least the least distance away). Returns whether every
// line placed all it asked for.
bool placeStructuralVariants(SvCatalog & catalog, SvInputs const & inputs, PackedGenome const & genome,
                             TessiroOptions<IndelCheck> & options)
{
    std::vector<SvLineOutcome> const outcomes = placeSvs(catalog, inputs.classes, inputs.libraries, genome, options);
    bool const fellShort = reportSvShortfalls(outcomes);
    // Null unless --summary was given.
    if (options.summary != nullptr)
    {
        options.summary->svRun = true;
        for (SvLineOutcome const & outcome : outcomes)
            options.summary->svLines.push_back(
                SvLineCount{outcome.line, svKindName(outcome.kind), outcome.asked, outcome.placed});
    }
    // The maximum is taken while the value is still signed: a least distance of 0 gives 1, and a
    // negative one gives 1 too and not a huge unsigned number. readRegions has to run before this,
    // since it replaces the exclude list as a whole. The callable BED is written later from these
    // same regions.
    excludeSvStretches(options.regions, catalog, genome, static_cast<uint64_t>(std::max(options.minDistance, 1)));
    // Only a pointer is kept, so the catalog must outlive every use of the options. Being set is
    // also the sign of an SV run for writeSvOutputs and for the step that places the SVs in the
    // haplotypes.
    options.svs = &catalog;
    return !fellShort;
}

// Function writeSvOutputs(): the SV info file and the translocation BEDPE file of an --sv run.
bool writeSvOutputs(PackedGenome const & genome, TessiroOptions<IndelCheck> const & options,
                    std::string const & genomeFile)
{
    if (options.svs == nullptr)
        return true;
    bool const written = saveSvInfos(*options.svs, genome.names(), options, genomeFile);
    // The call stands to the left of written so that the BEDPE file is still attempted when the
    // info file failed.
    return saveSvBedpe(*options.svs, genome.names(), options, genomeFile) && written;
}

// Function writeOutputs(): every output, each attempted even when an earlier one failed.
bool writeOutputs(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                  RunSettings const & settings, std::string const & genomeFile, ProgressBar & progress)
{
    TessiroOptions<IndelCheck> const & options = settings.options;
    bool written = saveHaplotypeFasta(genome, indelInfos, snpInfos, options, genomeFile, options.threads, &progress);
    // The save call comes first in each of these conjunctions. With written on the left, one
    // failed output would make the short circuit skip all the later ones, while the result would
    // still be false.
    written = saveIndelInfos(indelInfos, genome.names(), options, genomeFile) && written;
    written = saveSnpInfos(snpInfos, genome.names(), options, genomeFile) && written;
    if (!empty(options.outputVcf))
    {
        VcfRunInfo run;
        run.reference = genomeFile;
        run.commandLine = settings.commandLine;
        run.seed = settings.seed;
        written = saveVcf(genome, indelInfos, snpInfos, options, run) && written;
    }
    if (!settings.chainPrefix.empty())
        written = saveChains(genome, indelInfos, options, settings.chainPrefix) && written;
    if (!settings.callableBed.empty())
        written = saveCallableBed(genome, options.regions, settings.callableBed) && written;
    return writeSvOutputs(genome, options, genomeFile) && written;
}

// Function resolveHaploidSequences(): the --haploid names as flags of the loaded genome's sequences.
bool resolveHaploidSequences(RunSettings & settings, PackedGenome const & genome)
{
    if (!settings.haploidGiven)
        return true;
    std::vector<std::string> names;
    std::string error;
    // The names are looked up only when parsing succeeded, so error holds the message of the step
    // that failed. The flags go straight into the options; without --haploid they are left as they
    // were.
    if (parseHaploidNames(names, settings.haploidNames, error) &&
        markHaploidSequences(settings.options.haploidSequences, names, genome.indexByName(), genome.sequenceCount(),
                             error))
        return true;
    std::cerr << "tessiro: " << error << std::endl;
    return false;
}

// Class StageClock: the wall time of each stage of the run, kept in the summary.
class StageClock
{
public:
    // The steady clock does not jump when the system time is changed during a run. The first stage
    // starts here, at construction.
    explicit StageClock(RunSummary & summary) : summary_(summary), last_(std::chrono::steady_clock::now()) {}

    void endStage(char const * name)
    {
        // One reading both ends this stage and starts the next, so no time falls between stages.
        // Stages ended 2.0 and 5.5 seconds after construction are recorded as 2.0 and 3.5.
        auto const now = std::chrono::steady_clock::now();
        summary_.stages.push_back(StageTime{name, std::chrono::duration<double>(now - last_).count()});
        last_ = now;
    }

private:
    // A reference, so the summary has to be declared before the clock and outlive it.
    RunSummary & summary_;
    std::chrono::steady_clock::time_point last_;
};

// Function plannedOutputs(): every output of the run, in the order it is written.
std::vector<std::string> plannedOutputs(RunSettings const & settings, std::string const & genomeFile)
{
    // This list goes to installInterruptCleanup before anything is written, so it is worked out
    // from the settings alone. An output added to the run needs its name here as well as in the
    // check of the run's files.
    TessiroOptions<IndelCheck> const & options = settings.options;
    std::vector<std::string> outputs = fastaOutputNames(options, genomeFile);
    std::vector<std::string> const fastaIndexes = fastaIndexOutputNames(options, genomeFile);
    outputs.insert(outputs.end(), fastaIndexes.begin(), fastaIndexes.end());
    outputs.push_back(indelInfoOutputName(options, genomeFile));
    outputs.push_back(snpInfoOutputName(options, genomeFile));
    if (!empty(options.outputVcf))
        outputs.push_back(toCString(options.outputVcf));
    std::vector<std::string> const vcfIndexes = vcfIndexOutputNames(options);
    outputs.insert(outputs.end(), vcfIndexes.begin(), vcfIndexes.end());
    if (!settings.chainPrefix.empty())
        for (std::string const & chain : chainOutputNames(settings.chainPrefix, options.diploid))
            outputs.push_back(chain);
    if (!settings.callableBed.empty())
        outputs.push_back(settings.callableBed);
    // Tests the table's name and not options.svs, which is still null when this list is made.
    if (!options.svTable.empty())
    {
        outputs.push_back(svInfoOutputName(options, genomeFile));
        outputs.push_back(svBedpeOutputName(options, genomeFile));
    }
    // A summary to "-" goes to standard error and has no file name.
    if (!settings.summaryFile.empty() && settings.summaryFile != "-")
        outputs.push_back(settings.summaryFile);
    return outputs;
}

// Function optionFiles(): the inputs and outputs of the further options, for the check that no output replaces
// an input or another output.
std::vector<RunFile> optionFiles(RunSettings const & settings, SvInputs const & svInputs,
                                 std::string const & genomeFile)
{
    // The last field of each entry is true for an output and false for an input. The genome, the
    // FASTA and the info and VCF outputs of small variants are not listed; checkRunFiles gets the
    // options and the genome name beside this list.
    std::vector<RunFile> files;
    TessiroOptions<IndelCheck> const & options = settings.options;
    if (!options.svTable.empty())
    {
        files.push_back({options.svTable, "SV table", false});
        // Works only after readSvInputs has filled the map, since the library names stand inside
        // the table.
        for (auto const & library : svInputs.libraries)
            files.push_back({library.first, "element library", false});
        files.push_back({svInfoOutputName(options, genomeFile), "SV info output", true});
        files.push_back({svBedpeOutputName(options, genomeFile), "SV BEDPE output", true});
    }
    if (!settings.options.snpTemplates.empty())
        files.push_back({settings.options.snpTemplates, "SNP template file", false});
    if (!settings.includeBed.empty())
        files.push_back({settings.includeBed, "include BED file", false});
    if (!settings.excludeBed.empty())
        files.push_back({settings.excludeBed, "exclude BED file", false});
    // Only the @ form names a file: "@names.txt" adds names.txt, while "chrM,chrY" adds nothing.
    if (settings.haploidGiven && !settings.haploidNames.empty() && settings.haploidNames[0] == '@')
        files.push_back({settings.haploidNames.substr(1), "haploid names file", false});
    if (!settings.chainPrefix.empty())
        for (std::string const & chain : chainOutputNames(settings.chainPrefix, settings.options.diploid))
            files.push_back({chain, "chain output", true});
    if (!settings.callableBed.empty())
        files.push_back({settings.callableBed, "callable BED output", true});
    if (!settings.summaryFile.empty() && settings.summaryFile != "-")
        files.push_back({settings.summaryFile, "summary output", true});
    return files;
}

// Function readRegions(): the --include and --exclude intervals of the loaded genome.
bool readRegions(RunSettings & settings, PackedGenome const & genome)
{
    PlacementRegions & regions = settings.options.regions;
    TemplateTargets const targets = templateTargetsOf(genome, genome.indexByName());
    BedIntervals bed;
    if (!settings.includeBed.empty())
    {
        if (!readBedFile(bed, settings.includeBed.c_str(), "--include", targets))
            return false;
        // Set even when the file yields no intervals, so that an empty include list stays distinct
        // from no --include at all.
        regions.hasInclude = true;
        regions.include.swap(bed.intervals);
    }
    if (!settings.excludeBed.empty())
    {
        if (!readBedFile(bed, settings.excludeBed.c_str(), "--exclude", targets))
            return false;
        regions.exclude.swap(bed.intervals);
    }
    return true;
}

}  // namespace

// The status is the parser's own when parsing ends the run, 1 after a failure, 3 for a shortfall
// under --strict and 0 otherwise.
int runTessiro(int argc, char const ** argv)
{
    RunSettings settings;
    // Set before parsing, so that a seed given with --seed replaces it.
    settings.seed = static_cast<unsigned>(time(0));
    ParseOutcome parsed = parseCommandLine(settings, argc, argv);
    if (!parsed.run)
        return parsed.status;
    seedDraws(settings.seed);

    TessiroOptions<IndelCheck> & options = settings.options;
    std::string const genomeFile = toCString(settings.genomeFile);
    CharString const & rangesFile = settings.weightedRangesGiven ? settings.weightedRangesFile : settings.rangesFile;
    // The SV table and its libraries are read first, so that the check below knows every input.
    SvInputs svInputs;
    if (!readSvInputs(svInputs, options))
        return 1;
    // Comes before the first write, so a refused run has replaced no file.
    if (!checkRunFiles(options, genomeFile, toCString(rangesFile), optionFiles(settings, svInputs, genomeFile)))
        return 1;
    if (!readBuckets(settings))
        return 1;
    // Needs only names, so it can be in place before the long work of loading and sampling begins.
    installInterruptCleanup(plannedOutputs(settings, genomeFile));

    RunSummary summary;
    // The clock writes to the summary directly and runs in any case; the pointer is what tells the
    // other steps that a summary is wanted.
    if (!settings.summaryFile.empty())
        options.summary = &summary;
    StageClock clock(summary);

    // The bar is shown only at verbosity 0 and without --quiet, so it does not mix with the
    // verbose messages.
    ProgressBar progress(options.verbosity == 0 && !settings.quiet);
    PackedGenome genome;
    GenomeReading reading;
    reading.threads = options.threads;
    reading.progress = &progress;
    if (!loadGenomeFile(genome, genomeFile.c_str(), reading))
    {
        std::cerr << "Reference file " << settings.genomeFile << " can't be loaded." << std::endl;
        return 1;
    }
    if (options.verbosity > 0)
        printSummary(genome, settings);
    // Both steps turn sequence names into places in the genome, so they wait for the load. Their
    // time counts in the "load" stage.
    if (!resolveHaploidSequences(settings, genome) || !readRegions(settings, genome))
        return 1;
    clock.endStage("load");

    SvCatalog svCatalog;
    // Starts true so that a run without --sv has no SV shortfall.
    bool allSvs = true;
    if (!options.svTable.empty())
    {
        // An SV run without a source of indels places SVs (and SNPs) alone.
        if (empty(options.ranges) && empty(options.inputIndel))
            options.numIndels = 0;
        allSvs = placeStructuralVariants(svCatalog, svInputs, genome, options);
    }
    TIndelInfos indelInfos;
    TSnpInfos snpInfos;
    // Sampling is skipped only when an SV run asks for 0 indels and 0 SNPs. Without --sv it is
    // called even for 0 and 0, and its outcome decides whether the run goes on.
    bool const smallVariantsAsked = options.numIndels > 0 || options.numSnps > 0 || options.svTable.empty();
    if (smallVariantsAsked &&
        sampleVariants(indelInfos, snpInfos, genome, genome.indexByName(), options) != SimulationOutcome::Done)
    {
        std::cerr << "Something went wrong.. Exiting..\n";
        return 1;
    }
    clock.endStage("sample");
    settleVariants(indelInfos, snpInfos, genome, options);
    // Follows settleVariants because an SV's position in a haplotype depends on the indels that
    // lie before it.
    if (options.svs != nullptr)
        placeSvsInHaplotypes(svCatalog, indelInfos, snpInfos, genome.sequenceCount(), options.diploid);
    clock.endStage("implant");
    bool written = writeOutputs(genome, indelInfos, snpInfos, settings, genomeFile, progress);
    // Ended before the summary is saved, so that the summary can contain the time of this stage;
    // writing the summary itself is not timed.
    clock.endStage("write");
    if (!settings.summaryFile.empty())
    {
        SummaryRunInfo run;
        run.commandLine = settings.commandLine;
        run.seed = settings.seed;
        // Attempted even when another output failed, again by standing to the left of written.
        written = saveSummary(settings.summaryFile, genome, indelInfos, snpInfos, options, summary, run) && written;
    }
    if (!written)
        return 1;
    // Compares the final lists with the counts asked for. With -n 20 and 18 indels placed the
    // status is 3 under --strict and 0 without it. An SV run without a source of indels had
    // numIndels set to 0 above, so indels cannot fall short there.
    bool const shortfall = indelInfos.size() < options.numIndels || snpInfos.size() < options.numSnps || !allSvs;
    return settings.strict && shortfall ? 3 : 0;
}

}  // namespace seqan

/*
 * Turns the program's arguments into run settings, or into a refusal with an exit status. The
 * option table is registered first, with defaults taken from the options object, so help text and
 * starting values come from one source. After parsing, the values are copied into the settings and
 * rules that span several options are checked in turn: seed, variant model, name suffixes,
 * outputs. Each check hands back an empty string for acceptance or the text of its refusal, and
 * the first refusal ends the chain. The genome argument is counted and read last.
 */
#include "run/command_line.h"

#include <algorithm>
#include <cstdint>
#include <cctype>
#include <iostream>
#include <string>

#include "run/help_sections.h"

namespace seqan {

namespace {

// The seed goes to srand(), which takes an unsigned int.
int64_t const kLargestSeed = 4294967295;

// The NAME line of the man page, the html title and the CTD description.
char const * const kOneLineDescription = "implant simulated indels and SNPs into a genome and write their truth files";

// How an option shows its range and default: given with setMinValue(), setMaxValue() and setDefaultValue(),
// the parser checks them and ends the help text with " In range [min..max]." and " Default: value.". A range
// the parser cannot hold (a 64-bit maximum, checked after parsing) or a default that is no value (the clock,
// none) ends the help text with the same words through shownRange() and shownDefault().
std::string shownRange(std::string const & low, std::string const & high)
{
    // The leading space lets the result be appended straight to a help sentence: "0" and
    // "4294967295" give " In range [0..4294967295].". It is display text only; the check itself
    // has to be made elsewhere, as readSeed() does for the seed.
    return " In range [" + low + ".." + high + "].";
}

// This registers nothing with the parser, so an option described this way has no default value
// there. Whether it was given is found out later with isSet() or from the value left in the
// options.
std::string shownDefault(std::string const & what)
{
    return " Default: " + what + ".";
}

// Function asksForExportedHelp(): whether the command line asks for the man, html or txt page or the CTD.
bool asksForExportedHelp(int argc, char const ** argv)
{
    // The raw words are scanned because the answer is needed before parse() runs. Word 0 is the
    // program's own name and is skipped.
    for (int i = 1; i < argc; ++i)
    {
        std::string const word(argv[i]);
        // A word counts when it is the option itself or the option followed by "=".
        // "--export-help=man" matches because the character at index 13, right after the name, is
        // "="; "--export-helper" has an "e" there and does not. The size test comes first, so the
        // index is read only in a longer word.
        for (std::string const option : {"--export-help", "--write-ctd"})
            if (word.compare(0, option.size(), option) == 0 &&
                (word.size() == option.size() || word[option.size()] == '='))
                return true;
    }
    return false;
}

}  // namespace

// The options object supplies the defaults shown and used, so it must still hold its starting
// values when this is called. Limits that involve a second option, or that the parser cannot
// express, are left to the checks run after parsing.
void setupArgumentParser(ArgumentParser & parser, TessiroOptions<IndelCheck> const & options)
{
    addUsageLine(parser, "[\\fIOPTIONS\\fP] <\\fIGENOME FILE\\fP>");
    addDescription(parser,
                   "Tessiro simulates indels and optionally SNPs into the sequence(s) specified. SNPs are "
                   "simulated randomly, indels can be simulated either randomly (uniformly within specified "
                   "size ranges) or from a database of known indels (given as GFF file).");
    setVersion(parser, TESSIRO_VERSION);
    setDate(parser, "May 2011");

    // The last argument, true, makes this a list argument, so the parser itself takes more than
    // one genome file. parseCommandLine() counts the values afterwards and accepts exactly one.
    addArgument(parser, ArgParseArgument(ArgParseArgument::INPUT_FILE, "GENOME", true));

    addLine(parser, "");
    addLine(parser, "Main Options:");
    addOption(parser, ArgParseOption("ns", "num-snps", "Number of SNPs to simulate", ArgParseArgument::INTEGER));
    setMinValue(parser, "num-snps", "0");
    setDefaultValue(parser, "num-snps", options.numSnps);
    addOption(parser,
              ArgParseOption("n", "num-indels", "Number of indels to simulate", ArgParseArgument::INTEGER));
    setMinValue(parser, "num-indels", "0");
    setDefaultValue(parser, "num-indels", options.numIndels);
    addOption(parser, ArgParseOption("i", "input-indel", "GFF file that indels should be sampled from",
                                     ArgParseArgument::INPUT_FILE));
    addOption(parser, ArgParseOption("r", "ranges",
                                     "File containing ranges of indel sizes to simulate (specifying "
                                     "[rangeBegin,rangeEnd) intervals, see example file ranges.txt)",
                                     ArgParseArgument::INPUT_FILE));
    // The parser accepts this option together with -r; checkModelOptions() refuses the pair from
    // the two "given" flags.
    addOption(parser, ArgParseOption("", "weighted-ranges",
                                     "File of indel size buckets with weights, one \"begin end weight\" a line, in "
                                     "place of -r: a bucket is drawn by its weight instead of all alike." +
                                         shownDefault("none"),
                                     ArgParseArgument::INPUT_FILE));
    addOption(parser, ArgParseOption("d", "diploid", "Simulate two haplotypes"));
    // The type is 64-bit because the largest seed, 4294967295, does not fit a signed 32-bit
    // integer. The range in the text is enforced by readSeed(), so the two must change together;
    // both take the upper end from kLargestSeed.
    addOption(parser, ArgParseOption("s", "seed",
                                     "Seed of the random number generator; a run with the same seed and "
                                     "inputs is repeated exactly." +
                                         shownRange("0", std::to_string(kLargestSeed)) +
                                         shownDefault("taken from the clock"),
                                     ArgParseArgument::INT64));
    addOption(parser, ArgParseOption("t", "threads",
                                     "Threads for loading and writing; every output is the same for every number.",
                                     ArgParseArgument::INTEGER));
    setMinValue(parser, "threads", "1");
    setMaxValue(parser, "threads", "256");
    setDefaultValue(parser, "threads", options.threads);
    addLine(parser, "");
    addLine(parser, "Variant Model Options:");
    // No default value is set because leaving the option out is a model of its own, a third each,
    // which no single fraction given here stands for. The parser still checks the range 0 to 1 of
    // a given value.
    addOption(parser, ArgParseOption("", "hom-fraction",
                                     "Diploid: the share of variants on both haplotypes; the others go to A or B "
                                     "with equal chance." +
                                         shownDefault("a third each on A, on B and on both"),
                                     ArgParseArgument::DOUBLE));
    setMinValue(parser, "hom-fraction", "0");
    setMaxValue(parser, "hom-fraction", "1");
    addOption(parser, ArgParseOption("", "haploid",
                                     "Diploid: sequences with one haplotype, written once as simA (chrX and chrY of "
                                     "a male genome, chrM, plasmids): names separated by commas, or @FILE with one "
                                     "name a line." +
                                         shownDefault("none, every sequence has two haplotypes"),
                                     ArgParseArgument::STRING));
    // The lower bound is exclusive, which setMinValue() cannot say, so checkModelOptions() refuses
    // 0. The 0.5 in the text follows from the three other bases: one is a transition and two are
    // transversions, hence 1 / 2.
    addOption(parser, ArgParseOption("", "titv",
                                     "Transitions per transversion of the SNPs, greater than 0." +
                                         shownDefault("the new base drawn uniformly among the other three (0.5)"),
                                     ArgParseArgument::DOUBLE));
    addOption(parser, ArgParseOption("", "include",
                                     "BED file (gzip allowed): variants are placed only inside its intervals." +
                                         shownDefault("none, the whole genome"),
                                     ArgParseArgument::INPUT_FILE));
    addOption(parser, ArgParseOption("", "exclude",
                                     "BED file (gzip allowed): variants never touch its intervals." +
                                         shownDefault("none"),
                                     ArgParseArgument::INPUT_FILE));
    addLine(parser, "");
    addLine(parser, "Known Variant Options:");
    addOption(parser, ArgParseOption("", "snp-templates",
                                     "VCF or BCF file of known SNPs: the SNPs are drawn from its SNPs (those of "
                                     "merged and multi-allelic records too) instead of uniform positions; -ns says "
                                     "how many. -i may name the same file." +
                                         shownDefault("none, uniform positions"),
                                     ArgParseArgument::INPUT_FILE));
    addOption(parser, ArgParseOption("", "keep-genotypes",
                                     "Templates of a VCF or BCF file keep the haplotypes of the sample's GT (a missing "
                                     "GT is drawn); with -n (-ns) at least the number of indel (SNP) templates, every "
                                     "template is placed in file order: a run's VCF given back replays it"));
    addOption(parser, ArgParseOption("", "sample",
                                     std::string("With --keep-genotypes: the sample whose GT is kept.") +
                                         shownDefault("the first sample"),
                                     ArgParseArgument::STRING));
    addOption(parser, ArgParseOption("", "novel-fraction",
                                     "The share of sampled templates (-i, --snp-templates) moved to a drawn position, "
                                     "as novel variants.",
                                     ArgParseArgument::DOUBLE));
    setMinValue(parser, "novel-fraction", "0");
    setMaxValue(parser, "novel-fraction", "1");
    setDefaultValue(parser, "novel-fraction", options.novelFraction);
    addLine(parser, "");
    addLine(parser, "Structural Variant Options:");
    addOption(parser, ArgParseOption("", "sv",
                                     "SV table (tab-separated KIND COUNT MIN MAX [key=value ...], gzip allowed): "
                                     "structural variants (DEL, INS, DUP, DISDUP, INV, INVDEL, INVDUP, TRA) placed "
                                     "before the small variants, which keep clear of them." +
                                         shownDefault("none"),
                                     ArgParseArgument::INPUT_FILE));
    // Since this option has a default, its value cannot tell whether the user gave it.
    // parseCommandLine() therefore records that separately, and checkModelOptions() uses the
    // record to refuse a margin without an SV table.
    addOption(parser, ArgParseOption("", "sv-margin",
                                     "Least distance in bases of an SV from another SV and from a sequence end.",
                                     ArgParseArgument::INTEGER));
    setMinValue(parser, "sv-margin", "0");
    setMaxValue(parser, "sv-margin", "1000000000");
    setDefaultValue(parser, "sv-margin", options.svMargin);
    addOption(parser, ArgParseOption("", "sv-symbolic",
                                     "The VCF gives DEL, INS, DUP and INV as symbolic alleles (<DEL>, <INS>, <DUP>, "
                                     "<INV>) with END and SVLEN; the other kinds stay sequence-resolved"));
    addLine(parser, "");
    addLine(parser, "Output Options:");
    addOption(parser, ArgParseOption("o", "output", "Output filename for manipulated sequence",
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("oi", "output-indel", "Output filename for simulated indels",
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("os", "output-snp", "Output filename for simulated SNPs",
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("ov", "output-vcf", "Output filename for a VCF file of all implanted variants",
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("osv", "output-sv",
                                     "Output filename for the SV info file (with --sv)." +
                                         shownDefault("OUTPUT.sv.info"),
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("", "callable-bed",
                                     "Output filename for a BED file of the regions where variants could have been "
                                     "placed (no N, included, not excluded)." +
                                         shownDefault("none"),
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("", "chain",
                                     std::string("Prefix of the liftover chains from each source sequence to its "
                                                 "simulated records: PREFIX.A.chain and, diploid, PREFIX.B.chain "
                                                 "(UCSC chain format).") + shownDefault("none"),
                                     ArgParseArgument::OUTPUT_PREFIX));
    addOption(parser, ArgParseOption("", "hap-positions",
                                     "The info files give posA= and posB= after simPos: the variant's 1-based "
                                     "position in each haplotype that carries it"));
    addOption(parser, ArgParseOption("", "summary",
                                     "Output filename for a JSON summary of the run (what was asked, placed and "
                                     "counted); - prints the counts as a few lines on standard error." +
                                         shownDefault("none"),
                                     ArgParseArgument::OUTPUT_FILE));
    addOption(parser, ArgParseOption("", "split-haplotypes",
                                     "One FASTA per haplotype in place of the output: its letter before the FASTA "
                                     "extension (sim.fa gives sim.A.fa and, diploid, sim.B.fa)"));
    addOption(parser, ArgParseOption("", "line-width",
                                     "Letters per sequence line of the simulated FASTA; 0 writes each sequence on one "
                                     "line.",
                                     ArgParseArgument::INTEGER));
    setMinValue(parser, "line-width", "0");
    setMaxValue(parser, "line-width", "2147483647");
    setDefaultValue(parser, "line-width", options.lineWidth);
    // The default is part of the help text alone. Without the option, readNameSuffixes() is not
    // called and the suffixes already in the options stay, so a changed default has to be changed
    // here as well.
    addOption(parser, ArgParseOption("", "name-suffix",
                                     "The suffixes of the simulated sequence names, A,B (\"_1,_2\"; \",\" keeps the "
                                     "source names, with --split-haplotypes in a diploid run). Default: simA,simB.",
                                     ArgParseArgument::STRING));
    // This and --no-index are two separate switches for different outputs, stored in separate
    // fields. Giving both is refused by checkOutputOptions(), not by the parser.
    addOption(parser, ArgParseOption("", "index",
                                     "Also write the .fai of a plain FASTA output (a .gz or .bgz output gets its "
                                     ".fai and .gzi anyway)"));
    addOption(parser, ArgParseOption("", "no-index",
                                     "Write no index beside the .gz or .bgz outputs (else .fai and .gzi beside the "
                                     "FASTA, .csi beside the VCF)"));
    addOption(parser, ArgParseOption("", "strict",
                                     "End with status 3, after every file is written, when fewer variants were "
                                     "placed than asked."));
    addOption(parser, ArgParseOption("q", "quiet", "No progress bar (one is shown on a terminal otherwise)."));
    addOption(parser, ArgParseOption("v", "verbose", "verbose mode"));
    addOption(parser, ArgParseOption("vv", "vverbose", "very verbose mode"));

    // The further help sections are added after the last option so that they follow the option
    // list on the page.
    addHelpSections(parser);
}

namespace {

// Function checkModelOptions(): what the parser's ranges do not say about the variant model options.
std::string checkModelOptions(RunSettings const & settings, bool titvGiven)
{
    // The tests run from top to bottom and the first that fails supplies the message, so a command
    // line with several conflicts reports one of them at a time.
    TessiroOptions<IndelCheck> const & options = settings.options;
    if (settings.rangesGiven && settings.weightedRangesGiven)
        return "-r and --weighted-ranges exclude each other; give one of them.";
    // Written as "not greater than 0" rather than "at most 0" so that NaN is refused too, since
    // every ordered comparison with NaN is false. A value that was not given is left unjudged.
    if (titvGiven && !(options.titv > 0))
        return "the value of option --titv must be greater than 0.";
    // Zero is a valid share, meaning no variant on both haplotypes, so "given" is tested as >= 0.
    // This relies on homFraction starting out negative and being overwritten only when the option
    // is set; with a start value of 0 every haploid run would be refused.
    if (options.homFraction >= 0 && !options.diploid)
        return "--hom-fraction applies to diploid runs (-d).";
    if (settings.haploidGiven && !options.diploid)
        return "--haploid applies to diploid runs (-d).";
    // Either template file is enough for the options below, so --keep-genotypes with
    // --snp-templates alone passes.
    bool const templates = !empty(options.inputIndel) || !options.snpTemplates.empty();
    if (options.keepGenotypes && !templates)
        return "--keep-genotypes applies to template files (-i, --snp-templates).";
    if (!options.sample.empty() && !options.keepGenotypes)
        return "--sample applies with --keep-genotypes.";
    // The value is tested, not whether the option was given: an explicit 0 asks for nothing and
    // passes without templates. The starting value must likewise not exceed 0, or a run without
    // templates would be refused.
    if (options.novelFraction > 0 && !templates)
        return "--novel-fraction applies to template files (-i, --snp-templates).";
    bool const svs = !options.svTable.empty();
    // The symbolic switch and the output name show by their values that they were asked for, while
    // the margin needs its flag because it always has a value.
    if (!svs && (options.svSymbolic || !options.outputSv.empty() || settings.svMarginGiven))
        return "--sv-margin, --sv-symbolic and --output-sv apply with an SV table (--sv).";
    return std::string();
}

// Function readSeed(): the --seed value into settings, or why it is refused.
std::string readSeed(RunSettings & settings, ArgumentParser const & parser)
{
    // Without --seed the seed field is left as it was and seedGiven is false, which tells the two
    // cases apart even when the given seed equals the starting value.
    settings.seedGiven = isSet(parser, "seed");
    if (!settings.seedGiven)
        return std::string();
    // Read at 64 bits so that values outside the range survive until the test. Cast at once, -1
    // would become 4294967295 and 4294967296 would become 0, both looking like valid seeds where
    // unsigned int has 32 bits.
    int64_t seed = 0;
    getOptionValue(seed, parser, "seed");
    // The parser takes no maximum for 64-bit options, so the range is checked here (the words of 1.0's check
    // of the maximum, which scripts may compare).
    if (seed < 0 || seed > kLargestSeed)
        return "the value of option --seed must lie in [0.." + std::to_string(kLargestSeed) + "].";
    // Nothing is lost in this cast, because the test above has limited the value to 0..4294967295.
    settings.seed = static_cast<unsigned>(seed);
    return std::string();
}

// Function readNameSuffixes(): the two suffixes of --name-suffix A,B; a refusal, or the empty string.
std::string readNameSuffixes(TessiroOptions<IndelCheck> & options, std::string const & value)
{
    // Exactly one comma is required: "AB" has none and "a,b,c" has a second one, and both are
    // refused. Searching from comma + 1 is valid even when the comma is the last character; the
    // search then finds nothing.
    size_t const comma = value.find(',');
    if (comma == std::string::npos || value.find(',', comma + 1) != std::string::npos)
        return "the value of option --name-suffix must be two suffixes separated by one comma (A,B), not \"" + value +
               "\".";
    // The cast to unsigned char is needed because isspace() is undefined for negative values other
    // than EOF, which bytes above 127 become where char is signed.
    if (std::any_of(value.begin(), value.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
        return "the suffixes of --name-suffix must not hold white space, which ends a FASTA name.";
    // Both suffixes are stored only after every test has passed, so a refusal leaves the old pair
    // intact. "_1,_2" has its comma at index 2 and gives "_1" and "_2"; a lone "," gives two empty
    // suffixes.
    options.nameSuffixA = value.substr(0, comma);
    options.nameSuffixB = value.substr(comma + 1);
    return std::string();
}

// Function checkOutputOptions(): the output options that exclude each other.
std::string checkOutputOptions(RunSettings const & settings, bool indexGiven, bool noIndexGiven)
{
    TessiroOptions<IndelCheck> const & options = settings.options;
    if (indexGiven && noIndexGiven)
        return "--index and --no-index exclude each other; give one of them.";
    // The final suffixes are compared, so this must run after readNameSuffixes(). With -d,
    // "--name-suffix ," leaves both empty and is refused, but passes with --split-haplotypes,
    // where each haplotype has its own file. A haploid run is not tested.
    if (options.diploid && !options.splitHaplotypes && options.nameSuffixA == options.nameSuffixB)
        return "--name-suffix: a diploid run writes both haplotypes into one FASTA, which must not hold two records "
               "of one name; give two different suffixes, or --split-haplotypes.";
    return std::string();
}

}  // namespace

// Returns {true, 0} only when parsing, all checks and the genome count succeed; otherwise {false,
// status}, with a message on standard error. The settings are filled before the checks, so after a
// false result they may hold refused values and must not be used for a run.
ParseOutcome parseCommandLine(RunSettings & settings, int argc, char const ** argv)
{
    // The words are joined by single spaces, program name first, without restoring any shell
    // quoting. The text is appended, so commandLine has to be empty beforehand. Doing this before
    // parsing keeps the line available whatever the outcome.
    for (int i = 0; i < argc; ++i)
        settings.commandLine += (i == 0 ? "" : " ") + std::string(argv[i]);

    ArgumentParser parser("tessiro");
    // Must come before any value is copied into settings.options, since the defaults are read from
    // there.
    setupArgumentParser(parser, settings.options);
    // Only the exported pages get the one-line description: the help and the short help keep their first
    // line, the bare name, which scripts compare.
    if (asksForExportedHelp(argc, argv))
        setShortDescription(parser, kOneLineDescription);
    ArgumentParser::ParseResult result = parse(parser, argc, argv, std::cout, std::cerr);
    // Results other than PARSE_OK include requests the parser has already answered, such as the
    // help or the version, as well as real errors. Neither goes on to a run.
    if (result != ArgumentParser::PARSE_OK)
    {
        std::cerr << "Exiting ..." << std::endl;
        // No arguments at all is answered with the short help, but it is a usage error all the same.
        bool answered = result != ArgumentParser::PARSE_ERROR && argc > 1;
        // "tessiro --help" has argc 2 and no parse error, so the status is 0. A bare "tessiro" has
        // argc 1 and ends with 1, as does any parse error.
        return ParseOutcome{false, answered ? 0 : 1};
    }

    // A reference, so the values land directly in settings, where the check functions read them.
    TessiroOptions<IndelCheck> & options = settings.options;
    getOptionValue(options.numIndels, parser, "num-indels");
    getOptionValue(options.numSnps, parser, "num-snps");
    getOptionValue(options.output, parser, "output");
    getOptionValue(options.inputIndel, parser, "input-indel");
    getOptionValue(options.outputIndel, parser, "output-indel");
    getOptionValue(options.outputSnp, parser, "output-snp");
    getOptionValue(options.outputVcf, parser, "output-vcf");
    getOptionValue(options.threads, parser, "threads");
    getOptionValue(settings.rangesFile, parser, "ranges");
    // Copied only when set, so that the starting value remains as the sign that the option was
    // left out; checkModelOptions() depends on this.
    if (isSet(parser, "hom-fraction"))
        getOptionValue(options.homFraction, parser, "hom-fraction");
    if (isSet(parser, "titv"))
        getOptionValue(options.titv, parser, "titv");
    getOptionValue(options.snpTemplates, parser, "snp-templates");
    options.keepGenotypes = isSet(parser, "keep-genotypes");
    getOptionValue(options.sample, parser, "sample");
    getOptionValue(options.novelFraction, parser, "novel-fraction");
    getOptionValue(settings.includeBed, parser, "include");
    getOptionValue(settings.excludeBed, parser, "exclude");
    getOptionValue(settings.callableBed, parser, "callable-bed");
    getOptionValue(settings.summaryFile, parser, "summary");
    getOptionValue(settings.chainPrefix, parser, "chain");
    options.hapPositions = isSet(parser, "hap-positions");
    settings.strict = isSet(parser, "strict");
    settings.quiet = isSet(parser, "quiet");
    settings.haploidGiven = isSet(parser, "haploid");
    getOptionValue(settings.haploidNames, parser, "haploid");
    settings.rangesGiven = isSet(parser, "ranges");
    settings.weightedRangesGiven = isSet(parser, "weighted-ranges");
    getOptionValue(settings.weightedRangesFile, parser, "weighted-ranges");
    options.diploid = isSet(parser, "diploid");
    // The maximum only ever raises the level, so with both -v and -vv the result is at least 3,
    // and a higher starting level is kept.
    if (isSet(parser, "verbose"))
        options.verbosity = std::max(options.verbosity, 1);
    if (isSet(parser, "vverbose"))
        options.verbosity = std::max(options.verbosity, 3);
    options.splitHaplotypes = isSet(parser, "split-haplotypes");
    getOptionValue(options.lineWidth, parser, "line-width");
    options.plainFastaIndex = isSet(parser, "index");
    // The switch is negative and the field positive: indexes beside the compressed outputs are on
    // unless --no-index is given.
    options.bgzfIndexes = !isSet(parser, "no-index");
    getOptionValue(options.svTable, parser, "sv");
    getOptionValue(options.svMargin, parser, "sv-margin");
    settings.svMarginGiven = isSet(parser, "sv-margin");
    options.svSymbolic = isSet(parser, "sv-symbolic");
    getOptionValue(options.outputSv, parser, "output-sv");

    // From here on each step runs only while refusal is empty, so the earliest message is kept and
    // later checks do not overwrite it.
    std::string refusal = readSeed(settings, parser);
    if (refusal.empty())
        refusal = checkModelOptions(settings, isSet(parser, "titv"));
    // An empty value still counts as given and is refused for its missing comma, which is why
    // isSet() is asked and not whether the text is empty.
    if (refusal.empty() && isSet(parser, "name-suffix"))
    {
        std::string suffixes;
        getOptionValue(suffixes, parser, "name-suffix");
        refusal = readNameSuffixes(options, suffixes);
    }
    if (refusal.empty())
        refusal = checkOutputOptions(settings, isSet(parser, "index"), isSet(parser, "no-index"));
    if (!refusal.empty())
    {
        std::cerr << "tessiro: " << refusal << std::endl;
        std::cerr << "Exiting ..." << std::endl;
        return ParseOutcome{false, 1};
    }

    // Argument 0 is the genome list, so this counts the files named, not the words of the command
    // line.
    unsigned values = getArgumentValueCount(parser, 0);
    if (values >= 2)
    {
        std::cerr << "Too many arguments. Exiting... \n";
        return ParseOutcome{false, 1};
    }
    // With this test and the one above, exactly one value is left, so reading value 0 of argument
    // 0 below has something to read.
    if (values == 0)
    {
        std::cerr << "Not enough arguments. Exiting... \n";
        return ParseOutcome{false, 1};
    }
    getArgumentValue(settings.genomeFile, parser, 0, 0);
    return ParseOutcome{true, 0};
}

}  // namespace seqan

// The command line: declaring it on the argument parser and copying the parsed values into a run.
#ifndef TESSIRO_RUN_COMMAND_LINE_H_
#define TESSIRO_RUN_COMMAND_LINE_H_

#include <string>

#include <seqan/arg_parse.h>

#include "model/variant_records.h"
#include "model/run_options.h"

namespace seqan {

// Everything the command line says about one run.
struct RunSettings
{
    TessiroOptions<IndelCheck> options;
    CharString genomeFile;
    CharString rangesFile;
    bool rangesGiven = false;   // the ranges option was given, even with an empty path
    CharString weightedRangesFile;
    bool weightedRangesGiven = false;
    unsigned seed = 0;          // the seed in use: given with --seed, or taken from the clock
    bool seedGiven = false;
    std::string commandLine;    // the arguments as typed, joined by blanks
    std::string includeBed;     // --include; empty: none
    std::string excludeBed;     // --exclude; empty: none
    std::string callableBed;    // --callable-bed output; empty: none
    std::string chainPrefix;    // --chain: PREFIX.A.chain (and PREFIX.B.chain) outputs; empty: none
    std::string summaryFile;    // --summary output; "-": lines on standard error; empty: none
    bool strict = false;        // a shortfall ends with status 3
    bool quiet = false;         // no progress bar
    std::string haploidNames;   // --haploid as given: names separated by commas, or @FILE
    bool haploidGiven = false;
    bool svMarginGiven = false;
};

// How parsing ended: go on with the run, or end at once with the given status.
struct ParseOutcome
{
    bool run;
    int status;
};

// Function setupArgumentParser(): declares the tool, its argument and its options; the defaults of the
// numeric options come from the options record.
void setupArgumentParser(ArgumentParser & parser, TessiroOptions<IndelCheck> const & options);

// Function parseCommandLine(): parses argv into settings. Help, version and the other requests the parser
// answers end with status 0; a refused command line ends with status 1 after its message.
ParseOutcome parseCommandLine(RunSettings & settings, int argc, char const ** argv);

}  // namespace seqan

#endif  // TESSIRO_RUN_COMMAND_LINE_H_

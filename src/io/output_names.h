// Names of the output files, and the check that no output would replace an input or another output.
#ifndef TESSIRO_IO_OUTPUT_NAMES_H_
#define TESSIRO_IO_OUTPUT_NAMES_H_

#include <string>
#include <vector>

#include "model/variant_records.h"
#include "model/run_options.h"

namespace seqan {

// Function fastaOutputName(): output, or the genome path followed by ".indeled".
template <typename TOptions>
std::string fastaOutputName(TOptions const & options, std::string const & genomeFile)
{
    return !empty(options.output) ? toCString(options.output) : genomeFile + ".indeled";
}

// Function indelInfoOutputName(): outputIndel, else output + ".info", else genome + ".indeled.info".
template <typename TOptions>
std::string indelInfoOutputName(TOptions const & options, std::string const & genomeFile)
{
    if (!empty(options.outputIndel))
        return toCString(options.outputIndel);
    if (!empty(options.output))
        return std::string(toCString(options.output)) + ".info";
    return genomeFile + ".indeled.info";
}

// Function snpInfoOutputName(): outputSnp, else output + ".snp.info", else genome + ".snped.info".
template <typename TOptions>
std::string snpInfoOutputName(TOptions const & options, std::string const & genomeFile)
{
    if (!empty(options.outputSnp))
        return toCString(options.outputSnp);
    if (!empty(options.output))
        return std::string(toCString(options.output)) + ".snp.info";
    return genomeFile + ".snped.info";
}

// One file of the run, with the words that name its role in messages.
struct RunFile
{
    std::string path;
    char const * role;
    bool isOutput;
};

// Function findFileConflict(): returns a message when an output names an input or another output (the same
// path, or the same existing file), otherwise the empty string. Outputs may share a device such as /dev/null.
std::string findFileConflict(std::vector<RunFile> const & files);

// Function checkRunFiles(): lists the inputs and outputs of the run, with the files of the further options, and
// reports a conflict on standard error.
bool checkRunFiles(TessiroOptions<IndelCheck> const & options, std::string const & genomeFile,
                   std::string const & rangesFile, std::vector<RunFile> const & moreFiles = std::vector<RunFile>());

}  // namespace seqan

#endif  // TESSIRO_IO_OUTPUT_NAMES_H_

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

// Function svInfoOutputName(): outputSv, else the simulated FASTA's name followed by ".sv.info".
template <typename TOptions>
std::string svInfoOutputName(TOptions const & options, std::string const & genomeFile)
{
    return !options.outputSv.empty() ? options.outputSv : fastaOutputName(options, genomeFile) + ".sv.info";
}

// Function svBedpeOutputName(): the translocation BEDPE file, the simulated FASTA's name followed by ".sv.bedpe".
template <typename TOptions>
std::string svBedpeOutputName(TOptions const & options, std::string const & genomeFile)
{
    return fastaOutputName(options, genomeFile) + ".sv.bedpe";
}

// Function haplotypeFastaName(): name with the haplotype's letter before its FASTA extension (".fa", ".fasta",
// ".fna", each perhaps followed by ".gz" or ".bgz"), else before ".gz"/".bgz", else at the end: sim.fa.gz gives
// sim.A.fa.gz, sim gives sim.A.
std::string haplotypeFastaName(std::string const & name, char letter);

// Function fastaOutputNames(): the simulated FASTA files: the one of fastaOutputName(), or with
// --split-haplotypes one per haplotype, A (or the haploid one) first.
template <typename TOptions>
std::vector<std::string> fastaOutputNames(TOptions const & options, std::string const & genomeFile)
{
    std::string const joint = fastaOutputName(options, genomeFile);
    if (!options.splitHaplotypes)
        return {joint};
    if (!options.diploid)
        return {haplotypeFastaName(joint, 'A')};
    return {haplotypeFastaName(joint, 'A'), haplotypeFastaName(joint, 'B')};
}

// Function indexSuffixes(): the index files a FASTA (or, vcf, a VCF) named path gets: .fai and .gzi beside a
// BGZF FASTA, .fai beside a plain one with --index, .csi beside a BGZF VCF; none beside a file written in place
// (a device, a pipe).
std::vector<std::string> indexSuffixes(std::string const & path, bool vcf, bool bgzfIndexes, bool plainFastaIndex);

// Function fastaIndexOutputNames(): the index files of the FASTA outputs, in their order.
template <typename TOptions>
std::vector<std::string> fastaIndexOutputNames(TOptions const & options, std::string const & genomeFile)
{
    std::vector<std::string> names;
    for (std::string const & fasta : fastaOutputNames(options, genomeFile))
        for (std::string const & suffix : indexSuffixes(fasta, false, options.bgzfIndexes, options.plainFastaIndex))
            names.push_back(fasta + suffix);
    return names;
}

// Function vcfIndexOutputNames(): the index file of the VCF output, if it gets one.
template <typename TOptions>
std::vector<std::string> vcfIndexOutputNames(TOptions const & options)
{
    std::vector<std::string> names;
    std::string const vcf = toCString(options.outputVcf);
    if (!vcf.empty())
        for (std::string const & suffix : indexSuffixes(vcf, true, options.bgzfIndexes, false))
            names.push_back(vcf + suffix);
    return names;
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

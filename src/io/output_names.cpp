/*
 * Builds output names and stops a run whose files would collide. checkRunFiles gathers the inputs
 * and outputs into one list, taking derived names from the header's templates, and
 * findFileConflict compares that list pair by pair. Two files are matched by device and inode when
 * both exist, and otherwise by path with the directory resolved. The result depends on what is on
 * disk at the time of the call, since the index names and the comparison both use stat.
 */
#include "io/output_names.h"

#include "io/output_file.h"

#include <climits>
#include <cstring>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

namespace seqan {

namespace {

// The path with its directory resolved, so that "a" and "./a" compare equal before the file exists.
std::string comparablePath(std::string const & path)
{
    // A bare name such as "a" is looked up in ".", and "/a" in "/", because the text before its
    // slash is empty.
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    // realpath needs an existing directory; without one the path is compared as spelled.
    if (realpath(directory.c_str(), resolved) == nullptr)
        return path;
    return std::string(resolved) + "/" + base;
}

bool hasSuffix(std::string const & text, std::string const & suffix)
{
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// An existing target that is not a regular file is written in place and gets no index beside it.
bool writtenInPlace(std::string const & path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

std::string haplotypeFastaName(std::string const & name, char letter)
{
    // cut is where the letter goes: for "sim.fa.gz" it moves from 9 to 6 at ".gz" and to 3 at
    // ".fa", which gives "sim" + ".A" + ".fa.gz". An extension that is the whole name is not split
    // off, so ".gz" gives ".gz.A".
    size_t cut = name.size();
    for (char const * compression : {".gz", ".bgz"})
        if (hasSuffix(name, compression) && name.size() > std::strlen(compression))
            cut = name.size() - std::strlen(compression);
    std::string const stem = name.substr(0, cut);
    for (char const * extension : {".fa", ".fasta", ".fna"})
        if (hasSuffix(stem, extension) && stem.size() > std::strlen(extension))
            cut -= std::strlen(extension);
    return name.substr(0, cut) + "." + letter + name.substr(cut);
}

std::vector<std::string> indexSuffixes(std::string const & path, bool vcf, bool bgzfIndexes, bool plainFastaIndex)
{
    if (writtenInPlace(path))
        return {};
    bool const bgzf = isBgzfPath(path);
    if (vcf)
        return bgzf && bgzfIndexes ? std::vector<std::string>{".csi"} : std::vector<std::string>{};
    if (bgzf)
        return bgzfIndexes ? std::vector<std::string>{".fai", ".gzi"} : std::vector<std::string>{};
    return plainFastaIndex ? std::vector<std::string>{".fai"} : std::vector<std::string>{};
}

std::string findFileConflict(std::vector<RunFile> const & files)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            // Two inputs may be the same file, as neither is written.
            if (!files[i].isOutput && !files[j].isOutput)
                continue;
            struct stat a;
            struct stat b;
            bool bothExist = stat(files[i].path.c_str(), &a) == 0 && stat(files[j].path.c_str(), &b) == 0;
            // Device and inode also match through hard and symbolic links, where the paths differ.
            bool sameFile = bothExist ? (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
                                      : comparablePath(files[i].path) == comparablePath(files[j].path);
            if (!sameFile)
                continue;
            // Only two outputs may share; an input and an output on one FIFO still conflict.
            // Testing a is enough, since a and b are the same file here.
            bool sharedDevice = bothExist && files[i].isOutput && files[j].isOutput &&
                                (S_ISCHR(a.st_mode) || S_ISFIFO(a.st_mode));
            if (sharedDevice)
                continue;
            return "The " + std::string(files[i].role) + " " + files[i].path + " is the same file as the " +
                   files[j].role + " " + files[j].path + ". Exiting...";
        }
    }
    return std::string();
}

bool checkRunFiles(TessiroOptions<IndelCheck> const & options, std::string const & genomeFile,
                   std::string const & rangesFile, std::vector<RunFile> const & moreFiles)
{
    // Inputs are listed before outputs because a conflict names the later entry first: the output
    // is then reported as being the same file as the input.
    std::vector<RunFile> files;
    files.push_back({genomeFile, "genome file", false});
    if (!rangesFile.empty())
        files.push_back({rangesFile, "ranges file", false});
    if (!empty(options.inputIndel))
        files.push_back({toCString(options.inputIndel), "template file", false});
    for (RunFile const & file : moreFiles)
        if (!file.isOutput)
            files.push_back(file);
    for (std::string const & fasta : fastaOutputNames(options, genomeFile))
        files.push_back({fasta, "simulated genome output", true});
    files.push_back({indelInfoOutputName(options, genomeFile), "indel info output", true});
    files.push_back({snpInfoOutputName(options, genomeFile), "SNP info output", true});
    if (!empty(options.outputVcf))
        files.push_back({toCString(options.outputVcf), "VCF output", true});
    for (std::string const & index : fastaIndexOutputNames(options, genomeFile))
        files.push_back({index, "index output", true});
    for (std::string const & index : vcfIndexOutputNames(options))
        files.push_back({index, "index output", true});
    for (RunFile const & file : moreFiles)
        if (file.isOutput)
            files.push_back(file);
    std::string conflict = findFileConflict(files);
    if (conflict.empty())
        return true;
    std::cerr << conflict << std::endl;
    return false;
}

}  // namespace seqan

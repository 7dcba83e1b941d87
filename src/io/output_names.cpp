#include "io/output_names.h"

#include <climits>
#include <cstdlib>
#include <iostream>
#include <sys/stat.h>

namespace seqan {

namespace {

// The path with its directory resolved, so that "a" and "./a" compare equal before the file exists.
std::string comparablePath(std::string const & path)
{
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (realpath(directory.c_str(), resolved) == nullptr)
        return path;
    return std::string(resolved) + "/" + base;
}

}  // namespace

std::string findFileConflict(std::vector<RunFile> const & files)
{
    for (size_t i = 0; i < files.size(); ++i)
    {
        for (size_t j = 0; j < i; ++j)
        {
            if (!files[i].isOutput && !files[j].isOutput)
                continue;
            struct stat a;
            struct stat b;
            bool bothExist = stat(files[i].path.c_str(), &a) == 0 && stat(files[j].path.c_str(), &b) == 0;
            bool sameFile = bothExist ? (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
                                      : comparablePath(files[i].path) == comparablePath(files[j].path);
            if (!sameFile)
                continue;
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
    std::vector<RunFile> files;
    files.push_back({genomeFile, "genome file", false});
    if (!rangesFile.empty())
        files.push_back({rangesFile, "ranges file", false});
    if (!empty(options.inputIndel))
        files.push_back({toCString(options.inputIndel), "template file", false});
    for (RunFile const & file : moreFiles)
        if (!file.isOutput)
            files.push_back(file);
    files.push_back({fastaOutputName(options, genomeFile), "simulated genome output", true});
    files.push_back({indelInfoOutputName(options, genomeFile), "indel info output", true});
    files.push_back({snpInfoOutputName(options, genomeFile), "SNP info output", true});
    if (!empty(options.outputVcf))
        files.push_back({toCString(options.outputVcf), "VCF output", true});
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

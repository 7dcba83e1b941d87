#include "io/output_file.h"

#include "io/interrupt_cleanup.h"

#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/vcf.h>

namespace seqan {

namespace {

std::string directoryOf(std::string const & path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(std::string const & path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor of this process's standard output or error when the file is that stream, else -1: paths like
// /dev/stdout or /proc/self/fd/1 name it whatever file it is bound to.
int standardStreamOf(struct stat const & target)
{
    for (int fd = 1; fd <= 2; ++fd)
    {
        struct stat stream;
        if (fstat(fd, &stream) == 0 && stream.st_dev == target.st_dev && stream.st_ino == target.st_ino)
            return fd;
    }
    return -1;
}

// Class SignalsHeld: blocks the interrupt signals for its lifetime.
class SignalsHeld
{
public:
    SignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&set, signal);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

mode_t currentUmask()
{
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

bool endsWith(std::string const & text, char const * suffix)
{
    size_t const n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// Function createTemporaryBeside(): a hidden temporary file beside target (".NAME.tmp.XXXXXX"), noted for the
// interrupt handler under path; its descriptor, or -1 with errno set.
int createTemporaryBeside(std::string const & path, std::string const & target, mode_t mode, std::string & tempPath)
{
    tempPath = directoryOf(target) + "/." + baseNameOf(target) + ".tmp.XXXXXX";
    SignalsHeld held;  // an interrupt must find the temporary file noted as soon as it exists
    int fd = mkstemp(&tempPath[0]);
    if (fd < 0)
    {
        tempPath.clear();
        return -1;
    }
    noteTemporaryFile(path, tempPath);
    fchmod(fd, mode);
    return fd;
}

// Function resolvedTarget(): the file an existing path names, symbolic links resolved; else the path.
std::string resolvedTarget(std::string const & path)
{
    char resolved[PATH_MAX];
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    return path;
}

// The minimum shift of the CSI index bcftools index writes by default.
constexpr int kCsiMinShift = 14;

}  // namespace

bool isBgzfPath(std::string const & path)
{
    return endsWith(path, ".gz") || endsWith(path, ".bgz");
}

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (bgzf_ != nullptr)
        bgzf_close(bgzf_);  // closes fd_
    else if (fd_ >= 0)
        close(fd_);
    bgzf_ = nullptr;
    fd_ = -1;
    for (Companion const & companion : companions_)
    {
        if (companion.tempPath.empty())
            continue;
        SignalsHeld held;
        noteTemporaryFile(companion.path, std::string());
        unlink(companion.tempPath.c_str());
    }
    companions_.clear();
    if (!tempPath_.empty())
    {
        SignalsHeld held;
        noteTemporaryFile(path_, std::string());
        unlink(tempPath_.c_str());
    }
    tempPath_.clear();
}

bool OutputFile::open(std::string const & path, OutputSettings const & settings)
{
    discard();
    settings_ = settings;
    path_ = path;
    target_ = path;
    failed_ = false;
    writeFailed_ = false;
    writeError_ = 0;
    buffer_.clear();
    buffer_.reserve(kBufferSize);

    struct stat info;
    bool exists = stat(path.c_str(), &info) == 0;
    int const stream = exists ? standardStreamOf(info) : -1;
    sharesConsole_ = stream >= 0;
    if (sharesConsole_)
    {
        // Written through the stream itself, at its position and after what the console holds: opening it
        // anew would truncate it or write over it.
        fd_ = fcntl(stream, F_DUPFD_CLOEXEC, 0);
    }
    else if (exists && !S_ISREG(info.st_mode))
    {
        fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    }
    else if (exists && access(path.c_str(), W_OK) != 0)
    {
        // A file that may not be written is not replaced either, although its directory would allow it.
        fd_ = -1;
    }
    else
    {
        char resolved[PATH_MAX];
        if (exists && realpath(path.c_str(), resolved) != nullptr)
            target_ = resolved;
        fd_ = createTemporaryBeside(path_, target_, exists ? (info.st_mode & 07777) : (0666 & ~currentUmask()),
                                    tempPath_);
    }
    if (fd_ >= 0 && isBgzfPath(path_))
    {
        // Mode "w" is bgzip's default level; the index is set up before the threads start.
        bgzf_ = bgzf_dopen(fd_, "w");
        bool ready = bgzf_ != nullptr;
        if (ready && settings_.index == OutputIndex::Gzi && !tempPath_.empty())
            ready = bgzf_index_build_init(bgzf_) == 0;
        if (ready && settings_.threads > 1)
            ready = bgzf_mt(bgzf_, static_cast<int>(settings_.threads), 256) == 0;
        if (!ready)
        {
            std::cerr << "\nFailed to open output file " << path_ << ": cannot set up BGZF compression" << std::endl;
            failed_ = true;
            discard();
            return false;
        }
    }
    if (fd_ < 0)
    {
        int error = errno;
        std::cerr << "\nFailed to open output file " << path_ << ": " << std::strerror(error) << std::endl;
        failed_ = true;
        return false;
    }
    return true;
}

void OutputFile::reportWriteFailure(int error)
{
    // Told when the file is committed: a progress bar on the console is taken away by then.
    if (!failed_)
    {
        writeError_ = error;
        writeFailed_ = true;
    }
    failed_ = true;
}

bool OutputFile::writeAll(char const * data, size_t length)
{
    if (sharesConsole_)
    {
        std::cout.flush();
        std::cerr.flush();
    }
    if (bgzf_ != nullptr)
    {
        errno = 0;
        if (bgzf_write(bgzf_, data, length) == static_cast<ssize_t>(length))
            return true;
        reportWriteFailure(errno != 0 ? errno : EIO);
        return false;
    }
    while (length > 0)
    {
        ssize_t done = ::write(fd_, data, length);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            reportWriteFailure(done < 0 ? errno : ENOSPC);
            return false;
        }
        data += done;
        length -= static_cast<size_t>(done);
    }
    return true;
}

bool OutputFile::flushBuffer()
{
    if (failed_ || fd_ < 0)
        return false;
    bool ok = writeAll(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool OutputFile::write(char const * data, size_t length)
{
    if (failed_ || fd_ < 0)
        return false;
    if (buffer_.empty() && length >= kDirectWrite)
        return writeAll(data, length);
    if (buffer_.size() + length <= kBufferSize)
    {
        buffer_.insert(buffer_.end(), data, data + length);
        return true;
    }
    if (!flushBuffer())
        return false;
    if (length >= kBufferSize)
        return writeAll(data, length);
    buffer_.insert(buffer_.end(), data, data + length);
    return true;
}

void OutputFile::addCompanion(std::string const & suffix, std::string const & text)
{
    companions_.push_back(Companion{path_ + suffix, std::string(), std::string(), text});
}

// Function closeData(): flushes and closes the data file; a BGZF file's block offsets go into its .gzi companion
// first, as bgzip -i takes them before the end-of-file block.
bool OutputFile::closeData()
{
    int descriptor = fd_;
    fd_ = -1;
    bool ok = !failed_;
    if (bgzf_ == nullptr)
    {
        if (close(descriptor) != 0 && ok)
        {
            reportWriteFailure(errno);
            ok = false;
        }
        return ok;
    }
    BGZF * compressor = bgzf_;
    bgzf_ = nullptr;
    errno = 0;
    if (ok && bgzf_flush(compressor) != 0)
    {
        reportWriteFailure(errno != 0 ? errno : EIO);
        ok = false;
    }
    if (ok && settings_.index == OutputIndex::Gzi && !tempPath_.empty())
    {
        companions_.push_back(Companion{path_ + ".gzi", resolvedTarget(path_ + ".gzi"), std::string(), std::string()});
        Companion & gzi = companions_.back();
        int fd = createTemporaryBeside(gzi.path, gzi.target, 0666 & ~currentUmask(), gzi.tempPath);
        hFILE * index = fd >= 0 ? hdopen(fd, "w") : nullptr;
        errno = 0;
        bool dumped = index != nullptr && bgzf_index_dump_hfile(compressor, index, gzi.path.c_str()) == 0;
        int const error = errno != 0 ? errno : EIO;
        if (index != nullptr)
            dumped = hclose(index) == 0 && dumped;
        else if (fd >= 0)
            close(fd);
        if (!dumped)
        {
            std::cerr << "\nFailed to write output file " << gzi.path << ": " << std::strerror(error) << std::endl;
            ok = false;
        }
    }
    errno = 0;
    if (bgzf_close(compressor) != 0 && ok)
    {
        reportWriteFailure(errno != 0 ? errno : EIO);
        ok = false;
    }
    return ok;
}

// Function writeCompanionFile(): text into a temporary file beside path, kept for renameCompanions().
bool OutputFile::writeCompanionFile(std::string const & path, std::string const & text)
{
    Companion * companion = nullptr;
    for (Companion & c : companions_)
        if (c.path == path)
            companion = &c;
    companion->target = resolvedTarget(path);
    int fd = createTemporaryBeside(path, companion->target, 0666 & ~currentUmask(), companion->tempPath);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();)
    {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            errno = n < 0 ? errno : ENOSPC;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    int error = errno;
    if (fd >= 0 && close(fd) != 0 && ok)
    {
        error = errno;
        ok = false;
    }
    if (!ok)
        std::cerr << "\nFailed to write output file " << path << ": " << std::strerror(error) << std::endl;
    return ok;
}

// Function writeIndexes(): the companions into their temporary files; a VCF's CSI is built from the complete
// temporary file, as bcftools index builds it.
bool OutputFile::writeIndexes()
{
    for (size_t k = 0; k < companions_.size(); ++k)
        if (companions_[k].tempPath.empty() && !writeCompanionFile(companions_[k].path, companions_[k].text))
            return false;
    if (settings_.index != OutputIndex::Csi || !isBgzfPath(path_))
        return true;
    std::string const csiPath = path_ + ".csi";
    companions_.push_back(Companion{csiPath, std::string(), std::string(), std::string()});
    // An empty file first, so that the index is built into a temporary name the interrupt handler knows.
    if (!writeCompanionFile(csiPath, std::string()))
        return false;
    Companion const & csi = companions_.back();
    int const result = bcf_index_build3(tempPath_.c_str(), csi.tempPath.c_str(), kCsiMinShift,
                                        static_cast<int>(settings_.threads));
    if (result == 0)
        return true;
    std::cerr << "\nFailed to write output file " << csiPath << ": htslib could not index " << path_ << " (error "
              << result << ")" << std::endl;
    return false;
}

// Function renameCompanions(): each companion into place, before the file it indexes; false at the first that
// cannot be.
bool OutputFile::renameCompanions()
{
    for (Companion & companion : companions_)
    {
        if (rename(companion.tempPath.c_str(), companion.target.c_str()) != 0)
        {
            std::cerr << "\nFailed to write output file " << companion.path << ": " << std::strerror(errno)
                      << std::endl;
            return false;
        }
        noteTemporaryFile(companion.path, std::string());
        noteOutputWritten(companion.path);
        companion.tempPath.clear();
    }
    return true;
}

bool OutputFile::commit()
{
    if (fd_ < 0)
        return false;
    bool ok = flushBuffer();
    ok = closeData() && ok;
    bool const inPlace = tempPath_.empty();
    if (inPlace)
        companions_.clear();
    bool indexed = !ok || inPlace;
    if (!indexed)
    {
        indexed = writeIndexes();
    }
    {
        // Renamed and noted as written in one step, as an interrupt sees it; the indexes go first, so that the
        // file is never in place without them.
        SignalsHeld held;
        if (ok && indexed && !inPlace)
            indexed = renameCompanions();
        if (ok && indexed && !inPlace && rename(tempPath_.c_str(), target_.c_str()) != 0)
        {
            reportWriteFailure(errno);
            ok = false;
        }
        if (ok && indexed)
        {
            noteTemporaryFile(path_, std::string());
            noteOutputWritten(path_);
            tempPath_.clear();
        }
    }
    discard();
    if (!ok && writeFailed_)
        std::cerr << "\nFailed to write output file " << path_ << ": " << std::strerror(writeError_) << std::endl;
    return ok && indexed;
}

}  // namespace seqan

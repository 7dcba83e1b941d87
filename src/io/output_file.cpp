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

}  // namespace

OutputFile::~OutputFile()
{
    discard();
}

void OutputFile::discard()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    if (!tempPath_.empty())
    {
        SignalsHeld held;
        noteTemporaryFile(path_, std::string());
        unlink(tempPath_.c_str());
    }
    tempPath_.clear();
}

bool OutputFile::open(std::string const & path)
{
    discard();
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
        tempPath_ = directoryOf(target_) + "/." + baseNameOf(target_) + ".tmp.XXXXXX";
        SignalsHeld held;  // an interrupt must find the temporary file noted as soon as it exists
        fd_ = mkstemp(&tempPath_[0]);
        if (fd_ >= 0)
        {
            noteTemporaryFile(path_, tempPath_);
            fchmod(fd_, exists ? (info.st_mode & 07777) : (0666 & ~currentUmask()));
        }
        else
        {
            tempPath_.clear();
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

bool OutputFile::commit()
{
    if (fd_ < 0)
        return false;
    bool ok = flushBuffer();
    int descriptor = fd_;
    fd_ = -1;
    if (close(descriptor) != 0 && ok)
    {
        reportWriteFailure(errno);
        ok = false;
    }
    {
        SignalsHeld held;  // renamed and noted as written in one step, as an interrupt sees it
        if (ok && !tempPath_.empty() && rename(tempPath_.c_str(), target_.c_str()) != 0)
        {
            reportWriteFailure(errno);
            ok = false;
        }
        if (ok)
        {
            noteTemporaryFile(path_, std::string());
            noteOutputWritten(path_);
            tempPath_.clear();
        }
    }
    discard();
    if (!ok && writeFailed_)
        std::cerr << "\nFailed to write output file " << path_ << ": " << std::strerror(writeError_) << std::endl;
    return ok;
}

}  // namespace seqan

/*
 * Makes an input readable more than once: regular files, directories and paths that cannot be
 * examined keep their own path, while anything else is first drained to its end into a temporary
 * file. The object holds that file's descriptor until its destructor, so the path handed out for a
 * copy works only while the object lives.
 */
#include "io/input_spool.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seqan {

namespace {

// Function copyAll(): every byte of from into to; false, with errno set, on a failed read or write.
bool copyAll(int from, int to)
{
    std::vector<char> buffer(size_t(1) << 20);
    while (true)
    {
        ssize_t const got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // A write may take fewer bytes than asked, so the rest is offered again from done onward.
        for (ssize_t done = 0; done < got;)
        {
            ssize_t const put = ::write(to, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return false;
            done += put;
        }
    }
}

}  // namespace

InputSpool::~InputSpool()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool InputSpool::open(std::string const & path)
{
    readPath_ = path;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return true;
    int const from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return false;
    char const * directory = std::getenv("TMPDIR");
    std::string pattern = std::string(directory != nullptr && *directory != 0 ? directory : "/tmp") +
                          "/.tessiro-input-XXXXXX";
    int const to = ::mkstemp(&pattern[0]);
    if (to < 0)
    {
        // Closing may change errno, so the cause of the failure is kept across it.
        int const error = errno;
        ::close(from);
        errno = error;
        return false;
    }
    ::unlink(pattern.c_str());
    bool const copied = copyAll(from, to);
    int const error = errno;
    ::close(from);
    if (!copied)
    {
        ::close(to);
        errno = error;
        return false;
    }
    fd_ = to;
    // On Linux, opening this path anew starts at offset 0, although fd_ itself stands at the end
    // after the copying.
    readPath_ = "/proc/self/fd/" + std::to_string(fd_);
    return true;
}

}  // namespace seqan

/*
 * Reads a descriptor to its end into one string that grows as needed; readWholeFile opens and
 * closes the file around that.
 */
#include "io/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace seqan {

bool readWholeDescriptor(std::string & content, int fd)
{
    size_t const chunk = 1 << 20;
    struct stat info;
    size_t expected = chunk;
    // The size is only a first guess: a 1000-byte file gets 1001 bytes, so the read that returns 0
    // still has room and the buffer need not grow.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        expected = static_cast<size_t>(info.st_size) + 1;  // + 1: the read that sees the end
    content.assign(expected, '\0');
    size_t used = 0;
    while (true)
    {
        if (used == content.size())
            content.resize(std::max(content.size() * 2, used + chunk));
        ssize_t got = read(fd, &content[used], content.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 is the end and a negative value an error; either way content keeps just the bytes
        // read.
        if (got <= 0)
        {
            content.resize(used);
            return got == 0;
        }
        used += static_cast<size_t>(got);
    }
}

bool readWholeFile(std::string & content, char const * path)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = readWholeDescriptor(content, fd);
    // close may change errno, which must still tell why the read failed.
    int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

}  // namespace seqan

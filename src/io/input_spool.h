// An input that is read more than once (its format is told by its first bytes, then it is read whole), kept in
// an unlinked temporary file when it is a stream that cannot be read twice.
#ifndef TESSIRO_IO_INPUT_SPOOL_H_
#define TESSIRO_IO_INPUT_SPOOL_H_

#include <string>

namespace seqan {

// Class InputSpool: readPath() is the input's own path when it is a regular file (or cannot be examined,
// which its reader then reports); for a pipe, a terminal or another device it is a path to a copy of every byte
// the stream held, in a temporary file that no directory lists and that goes when the spool does.
class InputSpool
{
public:
    InputSpool() = default;
    InputSpool(InputSpool const &) = delete;
    InputSpool & operator=(InputSpool const &) = delete;
    ~InputSpool();

    // Function open(): false, with errno set, when a stream cannot be read or copied.
    bool open(std::string const & path);
    std::string const & readPath() const { return readPath_; }

private:
    int fd_ = -1;
    std::string readPath_;
};

}  // namespace seqan

#endif  // TESSIRO_IO_INPUT_SPOOL_H_

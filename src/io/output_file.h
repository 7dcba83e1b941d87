// Writing an output file so that it is either complete under its name or not there at all.
#ifndef TESSIRO_IO_OUTPUT_FILE_H_
#define TESSIRO_IO_OUTPUT_FILE_H_

#include <string>
#include <vector>

namespace seqan {

// Class OutputFile: writes into a temporary file beside the target and renames it over the target only when
// every byte was written and the file was closed. A target that exists and is not a regular file (a device,
// a named pipe, /dev/stdout) is written in place; a read-only file is not replaced. Every failure is reported
// once on standard error, naming the file.
class OutputFile
{
public:
    // Writes of this size or more bypass the buffer.
    static constexpr size_t kBufferSize = size_t(1) << 20;
    // Writes of this size or more into an empty buffer go out at once.
    static constexpr size_t kDirectWrite = size_t(64) << 10;

    OutputFile() = default;
    OutputFile(OutputFile const &) = delete;
    OutputFile & operator=(OutputFile const &) = delete;
    ~OutputFile();

    // Function open(): returns false, after the message, when the file cannot be created.
    bool open(std::string const & path);
    // Function write(): buffered; returns false once any write has failed.
    bool write(char const * data, size_t length);
    bool write(std::string const & text) { return write(text.data(), text.size()); }
    // Function commit(): flushes, closes and moves the file into place; false on any failure.
    bool commit();

    std::string const & path() const { return path_; }

private:
    bool flushBuffer();
    bool writeAll(char const * data, size_t length);
    void reportWriteFailure(int error);
    void discard();

    std::string path_;
    std::string target_;      // the file that is replaced: path_ with symbolic links resolved
    std::string tempPath_;    // empty when writing in place
    int fd_ = -1;
    bool failed_ = false;
    bool writeFailed_ = false;  // a write, the close or the rename failed; commit() tells it
    int writeError_ = 0;
    bool sharesConsole_ = false;  // the target is standard output or error
    std::vector<char> buffer_;
};

}  // namespace seqan

#endif  // TESSIRO_IO_OUTPUT_FILE_H_

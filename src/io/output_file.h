// Writing an output file so that it is either complete under its name or not there at all.
#ifndef TESSIRO_IO_OUTPUT_FILE_H_
#define TESSIRO_IO_OUTPUT_FILE_H_

#include <string>
#include <vector>

struct BGZF;

namespace seqan {

// Function isBgzfPath(): an output named so (".gz", ".bgz") is written BGZF compressed.
bool isBgzfPath(std::string const & path);

// The index files an output gets beside it, named after it.
enum class OutputIndex
{
    None,
    Gzi,  // a BGZF file: PATH.gzi, its block offsets, as bgzip -i writes it
    Csi   // a BGZF VCF: PATH.csi, as bcftools index writes it
};

// How an output is written beyond its name.
struct OutputSettings
{
    unsigned threads = 1;                   // threads that compress a BGZF file
    OutputIndex index = OutputIndex::None;  // made only for a BGZF file written under a temporary name
};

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
    bool open(std::string const & path, OutputSettings const & settings = OutputSettings());
    // Function write(): buffered; returns false once any write has failed.
    bool write(char const * data, size_t length);
    bool write(std::string const & text) { return write(text.data(), text.size()); }
    // Function commit(): flushes, closes and moves the file into place; false on any failure.
    bool commit();
    // Function addCompanion(): a file PATH + suffix holding text (an index the writer computed), written with
    // the file at commit(); not written when the file is written in place.
    void addCompanion(std::string const & suffix, std::string const & text);

    std::string const & path() const { return path_; }

private:
    bool flushBuffer();
    bool writeAll(char const * data, size_t length);
    void reportWriteFailure(int error);
    void discard();
    bool closeData();
    bool writeIndexes();
    bool writeCompanionFile(std::string const & path, std::string const & text);
    bool renameCompanions();

    // A file written beside the output and renamed into place after it.
    struct Companion
    {
        std::string path;
        std::string target;
        std::string tempPath;
        std::string text;
    };

    std::string path_;
    std::string target_;      // the file that is replaced: path_ with symbolic links resolved
    std::string tempPath_;    // empty when writing in place
    int fd_ = -1;
    bool failed_ = false;
    bool writeFailed_ = false;  // a write, the close or the rename failed; commit() tells it
    int writeError_ = 0;
    bool sharesConsole_ = false;  // the target is standard output or error
    std::vector<char> buffer_;
    BGZF * bgzf_ = nullptr;  // the compressor that owns fd_, for a BGZF file
    OutputSettings settings_;
    std::vector<Companion> companions_;
};

}  // namespace seqan

#endif  // TESSIRO_IO_OUTPUT_FILE_H_

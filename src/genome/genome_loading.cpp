#include "genome/genome_loading.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <libdeflate.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace seqan {

namespace {

char const kDamaged[] = "the compressed data is damaged or truncated";
char const kTrailingJunk[] = "the compressed data is followed by bytes that are not gzip data";

// Class RawInput: where the file's bytes come from.
class RawInput
{
public:
    virtual ~RawInput() = default;
    // Function read(): up to capacity bytes into buffer, 0 at the end; false with errno set on failure.
    virtual bool read(char * buffer, size_t capacity, size_t & got) = 0;
};

class DescriptorInput : public RawInput
{
public:
    explicit DescriptorInput(int fd) : fd_(fd) {}
    bool read(char * buffer, size_t capacity, size_t & got) override
    {
        while (true)
        {
            ssize_t n = ::read(fd_, buffer, capacity);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            got = static_cast<size_t>(n);
            return true;
        }
    }

private:
    int fd_;
};

class MemoryInput : public RawInput
{
public:
    MemoryInput(char const * data, size_t length) : data_(data), left_(length) {}
    bool read(char * buffer, size_t capacity, size_t & got) override
    {
        got = std::min(capacity, left_);
        std::memcpy(buffer, data_, got);
        data_ += got;
        left_ -= got;
        return true;
    }

private:
    char const * data_;
    size_t left_;
};

// Class BufferedInput: a window on the raw bytes that can be asked to hold at least a number of them. It reads
// into a buffer of its own, or walks a read-only mapping of the file and releases the pages it has passed, so
// that the file never becomes resident as a whole.
class BufferedInput
{
public:
    BufferedInput(RawInput & raw, size_t blockSize) : raw_(&raw), blockSize_(std::max<size_t>(blockSize, 1)) {}
    BufferedInput(char const * mapped, size_t length, size_t blockSize) :
        blockSize_(std::max<size_t>(blockSize, 1)), mapped_(mapped), end_(length), ended_(true)
    {}

    char const * data() const { return (mapped_ != nullptr ? mapped_ : buffer_.data()) + begin_; }
    size_t available() const { return end_ - begin_; }
    size_t blockSize() const { return blockSize_; }
    bool ended() const { return ended_; }
    int readError() const { return readError_; }

    // Function position(): the bytes of the input passed so far.
    uint64_t position() const { return consumed_ + begin_; }

    void consume(size_t n)
    {
        begin_ += n;
        if (mapped_ != nullptr && begin_ - released_ >= kReleaseStep)
        {
            size_t const upTo = begin_ / kReleaseStep * kReleaseStep;
            madvise(const_cast<char *>(mapped_) + released_, upTo - released_, MADV_DONTNEED);
            released_ = upTo;
        }
    }

    // Function fill(): reads until need bytes are held or the input ends; false on a read failure.
    bool fill(size_t need)
    {
        while (available() < need && !ended_)
        {
            if (begin_ > 0)
            {
                std::memmove(&buffer_[0], buffer_.data() + begin_, available());
                end_ -= begin_;
                consumed_ += begin_;
                begin_ = 0;
            }
            size_t const wanted = std::max(need, end_ + blockSize_);
            if (buffer_.size() < wanted)
                buffer_.resize(wanted);
            size_t got = 0;
            if (!raw_->read(&buffer_[end_], std::min(blockSize_, buffer_.size() - end_), got))
            {
                readError_ = errno;
                return false;
            }
            if (got == 0)
                ended_ = true;
            end_ += got;
        }
        return true;
    }

private:
    static constexpr size_t kReleaseStep = size_t(32) << 20;  // a multiple of every page size

    RawInput * raw_ = nullptr;
    size_t blockSize_;
    std::vector<char> buffer_;
    char const * mapped_ = nullptr;
    size_t released_ = 0;
    uint64_t consumed_ = 0;  // bytes moved out of the buffer before begin_
    size_t begin_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
    int readError_ = 0;
};

// Class TextSource: the genome's text in chunks, inflated where it is compressed.
class TextSource
{
public:
    virtual ~TextSource() = default;
    // Function next(): the next chunk, empty at the end; false with a description in error, or with error
    // empty and errno kept in readError() when reading failed.
    virtual bool next(char const *& data, size_t & length, std::string & error) = 0;
};

class PlainText : public TextSource
{
public:
    // Several threads pack a chunk of a block each.
    PlainText(BufferedInput & in, size_t blockSize, unsigned threads) :
        in_(in), blockSize_(std::max<size_t>(blockSize, 1)), chunkSize_(blockSize_ * std::max(threads, 1u))
    {}
    bool next(char const *& data, size_t & length, std::string & error) override
    {
        (void)error;
        in_.consume(taken_);
        taken_ = 0;
        if (in_.available() == 0 && !in_.fill(std::min<size_t>(blockSize_, 1)))
            return false;
        data = in_.data();
        length = taken_ = std::min(in_.available(), chunkSize_);
        return true;
    }

private:
    BufferedInput & in_;
    size_t blockSize_;
    size_t chunkSize_;
    size_t taken_ = 0;
};

// The size of a BGZF block starting at data (18 header bytes held), or 0 when the member is not shaped so. Its
// flags must be FEXTRA alone, as BGZF writes them: libdeflate does not check a header CRC, which zlib does.
size_t bgzfBlockSize(unsigned char const * b)
{
    bool const shaped = b[3] == 4 && (b[10] | (b[11] << 8)) >= 6 && b[12] == 'B' && b[13] == 'C' &&
                        b[14] == 2 && b[15] == 0;
    return shaped ? static_cast<size_t>(b[16] | (b[17] << 8)) + 1 : 0;
}

// Class GzipText: every gzip member in turn. BGZF blocks are inflated whole with libdeflate, a batch at a time
// and with several threads when given; other members stream through zlib.
class GzipText : public TextSource
{
public:
    GzipText(BufferedInput & in, size_t blockSize, unsigned threads) :
        in_(in), out_(std::max<size_t>(blockSize, 1)), threads_(std::max(threads, 1u))
    {
        std::memset(&stream_, 0, sizeof(stream_));
    }
    ~GzipText() override
    {
        if (streamReady_)
            inflateEnd(&stream_);
        for (libdeflate_decompressor * d : inflaters_)
            libdeflate_free_decompressor(d);
    }

    bool next(char const *& data, size_t & length, std::string & error) override
    {
        while (true)
        {
            if (!inMember_)
            {
                if (!in_.fill(2))
                    return false;
                if (in_.available() == 0)
                {
                    length = 0;
                    return true;
                }
                if (!isGzipData(in_.data(), in_.available()))
                {
                    error = kTrailingJunk;
                    return false;
                }
                if (!in_.fill(18))
                    return false;
                if (in_.available() >= 18 &&
                    bgzfBlockSize(reinterpret_cast<unsigned char const *>(in_.data())) != 0)
                {
                    size_t produced = 0;
                    bool handled = false;
                    if (!inflateBgzfBatch(produced, handled, error))
                        return false;
                    if (handled && produced > 0)
                    {
                        data = batch_.data();
                        length = produced;
                        return true;
                    }
                    if (handled)
                        continue;
                }
                if (!startMember(error))
                    return false;
            }
            size_t produced = 0;
            if (!inflateStream(produced, error))
                return false;
            if (produced > 0)
            {
                data = out_.data();
                length = produced;
                return true;
            }
        }
    }

private:
    bool startMember(std::string & error)
    {
        int result = streamReady_ ? inflateReset(&stream_) : inflateInit2(&stream_, 15 + 16);
        if (result != Z_OK)
        {
            error = "out of memory";
            return false;
        }
        streamReady_ = true;
        inMember_ = true;
        return true;
    }

    // Inflates the current member into out_ until it is full, the member ends or more input is needed.
    bool inflateStream(size_t & produced, std::string & error)
    {
        stream_.next_out = reinterpret_cast<Bytef *>(out_.data());
        stream_.avail_out = static_cast<uInt>(std::min<size_t>(out_.size(), UINT32_MAX));
        while (stream_.avail_out > 0)
        {
            if (in_.available() == 0)
            {
                if (!in_.fill(1))
                    return false;
                if (in_.available() == 0)
                {
                    error = kDamaged;
                    return false;
                }
            }
            size_t const offered = std::min<size_t>(in_.available(), UINT32_MAX);
            stream_.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in_.data()));
            stream_.avail_in = static_cast<uInt>(offered);
            int result = inflate(&stream_, Z_NO_FLUSH);
            in_.consume(offered - stream_.avail_in);
            if (result == Z_STREAM_END)
            {
                inMember_ = false;
                break;
            }
            if (result != Z_OK && result != Z_BUF_ERROR)
            {
                error = result == Z_MEM_ERROR ? "out of memory" : kDamaged;
                return false;
            }
        }
        produced = out_.size() - stream_.avail_out;
        return true;
    }

    // Inflates the whole BGZF blocks held in the input, up to a batch; a block that is cut short or claims more
    // than 64 KiB is left to the stream inflater, which tells its fault.
    bool inflateBgzfBatch(size_t & produced, bool & handled, std::string & error)
    {
        size_t const maxBlocks = 64 * threads_;
        if (!in_.fill(in_.available() + in_.blockSize() * threads_))
            return false;
        struct Block
        {
            size_t in;
            size_t inSize;
            size_t out;
            size_t outSize;
        };
        std::vector<Block> blocks;
        unsigned char const * base = reinterpret_cast<unsigned char const *>(in_.data());
        size_t offset = 0;
        size_t outTotal = 0;
        while (blocks.size() < maxBlocks && in_.available() - offset >= 18)
        {
            unsigned char const * b = base + offset;
            if (!isGzipData(reinterpret_cast<char const *>(b), 2))
                break;
            size_t const size = bgzfBlockSize(b);
            if (size < 26 || in_.available() - offset < size)
                break;
            uint32_t isize = 0;
            std::memcpy(&isize, b + size - 4, 4);
            if (isize > 65536)
                break;
            blocks.push_back(Block{offset, size, outTotal, isize});
            offset += size;
            outTotal += isize;
        }
        if (blocks.empty())
            return true;  // the stream inflater takes this member
        batch_.resize(std::max<size_t>(outTotal, 1));
        while (inflaters_.size() < std::min<size_t>(threads_, blocks.size()))
        {
            libdeflate_decompressor * d = libdeflate_alloc_decompressor();
            if (d == nullptr)
            {
                error = "out of memory";
                return false;
            }
            inflaters_.push_back(d);
        }
        std::vector<char> failed(blocks.size(), 0);
        auto work = [&](unsigned worker, std::atomic<size_t> & nextBlock) {
            for (size_t k = nextBlock++; k < blocks.size(); k = nextBlock++)
            {
                Block const & block = blocks[k];
                size_t got = 0;
                libdeflate_result r = libdeflate_gzip_decompress(inflaters_[worker], base + block.in, block.inSize,
                                                                 batch_.data() + block.out, block.outSize, &got);
                failed[k] = r != LIBDEFLATE_SUCCESS || got != block.outSize;
            }
        };
        std::atomic<size_t> nextBlock(0);
        unsigned const workers = static_cast<unsigned>(inflaters_.size());
        std::vector<std::thread> pool;
        for (unsigned w = 1; w < workers; ++w)
            pool.emplace_back(work, w, std::ref(nextBlock));
        work(0, nextBlock);
        for (std::thread & t : pool)
            t.join();
        for (size_t k = 0; k < blocks.size(); ++k)
        {
            if (failed[k])
            {
                error = kDamaged;
                return false;
            }
        }
        in_.consume(offset);
        produced = outTotal;
        handled = true;
        return true;
    }

    BufferedInput & in_;
    std::vector<char> out_;
    std::vector<char> batch_;
    unsigned threads_;
    z_stream stream_;
    bool streamReady_ = false;
    bool inMember_ = false;
    std::vector<libdeflate_decompressor *> inflaters_;
};

inline bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

inline bool endsName(char c)
{
    return c == ' ' || c == '\t' || c == '\b';
}

// Class FastaPacker: cuts FASTA text, fed in chunks of any size, into packed records.
class FastaPacker
{
public:
    FastaPacker(PackedGenome & genome, unsigned threads) : builder_(genome)
    {
        builder_.setThreads(threads);
        builder_.beginSequence(CharString());  // bytes before any record start, kept only if none follows
    }

    bool feed(char const * data, size_t length, std::string & error)
    {
        char const * p = data;
        char const * const end = data + length;
        while (p < end)
        {
            if (atLineStart_ && *p == '>')
            {
                if (preamble_)
                    builder_.dropSequence();
                else if (builder_.inSequence() && !builder_.endSequence(error))
                    return false;
                preamble_ = false;
                inHeader_ = true;
                nameDone_ = false;
                clear(name_);
                atLineStart_ = false;
                ++p;
                continue;
            }
            if (inHeader_)
            {
                p = readHeader(p, end);
                continue;
            }
            // Sequence text up to the next record start, line ends and all.
            char const * stop = findRecordStart(p + 1, end);
            if (!builder_.appendLines(p, static_cast<size_t>(stop - p), error))
                return false;
            atLineStart_ = isLineEnd(stop[-1]);
            p = stop;
        }
        return true;
    }

    bool finish(std::string & error)
    {
        if (inHeader_)
            builder_.beginSequence(name_);
        return builder_.endSequence(error);
    }

private:
    // The first '>' in [p, end) that follows a line end, or end; p must not be the first byte of the text.
    static char const * findRecordStart(char const * p, char const * end)
    {
        while (p < end)
        {
            char const * hit = static_cast<char const *>(std::memchr(p, '>', static_cast<size_t>(end - p)));
            if (hit == nullptr)
                return end;
            if (isLineEnd(hit[-1]))
                return hit;
            p = hit + 1;
        }
        return end;
    }

    static char const * findLineEnd(char const * p, char const * end)
    {
        for (; p < end; ++p)
            if (isLineEnd(*p))
                return p;
        return nullptr;
    }

    // Reads header bytes up to and including its line end; the name is the header up to the first blank.
    char const * readHeader(char const * p, char const * end)
    {
        char const * lineEnd = findLineEnd(p, end);
        char const * stop = lineEnd == nullptr ? end : lineEnd;
        if (!nameDone_)
        {
            char const * nameEnd = p;
            while (nameEnd < stop && !endsName(*nameEnd))
                ++nameEnd;
            size_t const old = length(name_);
            resize(name_, old + static_cast<size_t>(nameEnd - p));
            std::copy(p, nameEnd, begin(name_, Standard()) + old);
            nameDone_ = nameEnd < stop;
        }
        if (lineEnd == nullptr)
            return end;
        inHeader_ = false;
        atLineStart_ = true;
        builder_.beginSequence(name_);
        return lineEnd + 1;
    }

    PackedGenomeBuilder builder_;
    bool preamble_ = true;
    bool atLineStart_ = true;
    bool inHeader_ = false;
    bool nameDone_ = false;
    CharString name_;
};

// Function packText(): reads the whole input through the right text source into genome.
bool packText(PackedGenome & genome, BufferedInput & in, GenomeReading const & reading, std::string & error)
{
    genome.clear();
    bool ok = in.fill(2);
    std::unique_ptr<TextSource> source;
    if (ok && isGzipData(in.data(), in.available()))
        source.reset(new GzipText(in, reading.blockSize, reading.threads));
    else
        source.reset(new PlainText(in, reading.blockSize, reading.threads));
    FastaPacker packer(genome, reading.threads);
    while (ok)
    {
        char const * data = nullptr;
        size_t length = 0;
        if (!source->next(data, length, error))
        {
            ok = false;
            break;
        }
        if (length == 0)
            break;
        ok = packer.feed(data, length, error);
        if (reading.progress != nullptr)
            reading.progress->advance(in.position());
    }
    ok = ok && packer.finish(error);
    if (!ok)
        genome.clear();
    return ok;
}

// Class ReadOnlyMapping: a read-only mapping of a whole regular file, if the system grants one.
class ReadOnlyMapping
{
public:
    ReadOnlyMapping(int fd, size_t size)
    {
        if (size == 0)
            return;
        void * map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map == MAP_FAILED)
            return;
        madvise(map, size, MADV_SEQUENTIAL);
        data_ = static_cast<char const *>(map);
        size_ = size;
    }
    ~ReadOnlyMapping()
    {
        if (data_ != nullptr)
            munmap(const_cast<char *>(data_), size_);
    }
    char const * data() const { return data_; }

private:
    char const * data_ = nullptr;
    size_t size_ = 0;
};

}  // namespace

bool packGenomeBytes(PackedGenome & genome, char const * data, size_t length, std::string & error,
                     GenomeReading const & reading)
{
    // Bytes in memory need no buffers larger than they are (the fuzzers read many small inputs).
    GenomeReading sized = reading;
    sized.blockSize = std::min(reading.blockSize, std::max<size_t>(length, 64));
    MemoryInput raw(data, length);
    BufferedInput in(raw, sized.blockSize);
    return packText(genome, in, sized, error);
}

bool loadGenomeFile(PackedGenome & genome, char const * fileName, GenomeReading const & reading)
{
    genome.clear();
    int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    int openError = fd < 0 ? errno : 0;
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) != 0)
        openError = errno;
    else if (fd >= 0 && S_ISDIR(info.st_mode))
        openError = EISDIR;
    if (openError != 0)
    {
        if (fd >= 0)
            ::close(fd);
        std::cerr << "Open failed on file " << fileName << ": \"" << std::strerror(openError) << "\"" << std::endl;
        return false;
    }
    std::string error;
    bool ok = false;
    int readError = 0;
    size_t const size = S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0;
    if (reading.progress != nullptr)
        reading.progress->stage("Loading", size);
    ReadOnlyMapping mapping(fd, size);
    if (mapping.data() != nullptr)
    {
        BufferedInput in(mapping.data(), size, reading.blockSize);
        ok = packText(genome, in, reading, error);
    }
    else
    {
        DescriptorInput raw(fd);
        BufferedInput in(raw, reading.blockSize);
        ok = packText(genome, in, reading, error);
        readError = in.readError();
    }
    ::close(fd);
    if (reading.progress != nullptr)
        reading.progress->clear();
    if (ok)
        return true;
    if (readError != 0)
        std::cerr << "Open failed on file " << fileName << ": \"" << std::strerror(readError) << "\"" << std::endl;
    else
        std::cerr << "Reference file " << fileName << ": " << error << "." << std::endl;
    return false;
}

}  // namespace seqan

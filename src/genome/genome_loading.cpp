#include "genome/genome_loading.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <libdeflate.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/whole_file.h"

namespace seqan {

namespace {

// Byte to Dna5 ordinal: A, C, G, T (and U) in both cases; every other byte is N.
struct Dna5ByteTable
{
    unsigned char ordinal[256];
    Dna5ByteTable()
    {
        std::fill(ordinal, ordinal + 256, 4);
        char const * letters[4] = {"Aa", "Cc", "Gg", "TtUu"};
        for (unsigned value = 0; value < 4; ++value)
            for (char const * c = letters[value]; *c != '\0'; ++c)
                ordinal[static_cast<unsigned char>(*c)] = static_cast<unsigned char>(value);
    }
};

inline bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

inline bool endsName(char c)
{
    return c == ' ' || c == '\t' || c == '\b';
}

// Byte offsets of all record starts, in file order.
std::vector<size_t> findRecordStarts(char const * data, size_t length)
{
    std::vector<size_t> starts;
    char const * end = data + length;
    for (char const * p = data; p < end;)
    {
        char const * hit = static_cast<char const *>(std::memchr(p, '>', end - p));
        if (hit == nullptr)
            break;
        if (hit == data || isLineEnd(hit[-1]))
            starts.push_back(hit - data);
        p = hit + 1;
    }
    return starts;
}

// Converts a sequence stretch into seq, dropping line ends; seq is allocated once for the bases it gets.
// Without carriage returns the stretch is cut at line feeds and each line converted by table lookups alone.
void convertStretch(Dna5String & seq, char const * begin, char const * end, Dna5ByteTable const & table)
{
    size_t const size = static_cast<size_t>(end - begin);
    bool const hasCarriageReturn = std::memchr(begin, '\r', size) != nullptr;
    size_t lineEnds = static_cast<size_t>(std::count(begin, end, '\n'));
    if (hasCarriageReturn)
        lineEnds += static_cast<size_t>(std::count(begin, end, '\r'));
    resize(seq, size - lineEnds, Exact());
    if (empty(seq))
        return;
    unsigned char * out = reinterpret_cast<unsigned char *>(&seq[0]);
    unsigned char const * in = reinterpret_cast<unsigned char const *>(begin);
    unsigned char const * const stop = reinterpret_cast<unsigned char const *>(end);
    if (hasCarriageReturn)
    {
        for (; in < stop; ++in)
            if (!isLineEnd(static_cast<char>(*in)))
                *out++ = table.ordinal[*in];
        return;
    }
    while (in < stop)
    {
        unsigned char const * lineEnd = static_cast<unsigned char const *>(std::memchr(in, '\n', stop - in));
        if (lineEnd == nullptr)
            lineEnd = stop;
        for (; in < lineEnd; ++in)
            *out++ = table.ordinal[*in];
        in = lineEnd + 1;
    }
}

// Content of the genome file: a read-only mapping, or a buffer for pipes and compressed files.
class GenomeBytes
{
public:
    ~GenomeBytes() { unmap(); }

    char const * data() const
    {
        return mapped_ != nullptr ? mapped_ : inflated_.data ? inflated_.data.get() : buffer_.data();
    }
    size_t size() const { return mapped_ != nullptr ? mappedSize_ : inflated_.data ? inflated_.size : buffer_.size(); }

    // Returns false with errno set when the file can be neither mapped nor read.
    bool load(int fd)
    {
        struct stat info;
        if (fstat(fd, &info) != 0)
            return false;
        if (S_ISDIR(info.st_mode))
        {
            errno = EISDIR;
            return false;
        }
        if (S_ISREG(info.st_mode) && info.st_size > 0)
        {
            void * map = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED)
            {
                madvise(map, static_cast<size_t>(info.st_size), MADV_SEQUENTIAL);
                mapped_ = static_cast<char const *>(map);
                mappedSize_ = static_cast<size_t>(info.st_size);
                return true;
            }
        }
        return readWholeDescriptor(buffer_, fd);
    }

    // Replaces compressed content by its inflated bytes.
    bool inflate(std::string & error)
    {
        InflatedBytes inflated;
        if (!decompressGzip(inflated, data(), size(), error))
            return false;
        unmap();
        std::string().swap(buffer_);
        inflated_ = std::move(inflated);
        return true;
    }

private:
    void unmap()
    {
        if (mapped_ != nullptr)
            munmap(const_cast<char *>(mapped_), mappedSize_);
        mapped_ = nullptr;
    }

    char const * mapped_ = nullptr;
    size_t mappedSize_ = 0;
    std::string buffer_;
    InflatedBytes inflated_;
};

}  // namespace

bool cutGenomeRecords(TGenomeSet & genomes, TNameSet & genomeNames, TNameIndex & genomeIndexByName,
                      char const * data, size_t size, std::string & error)
{
    static Dna5ByteTable const table;
    std::vector<size_t> starts = findRecordStarts(data, size);
    if (starts.empty())
        starts.push_back(size);  // no record start: the whole content is one record without header
    size_t const count = starts.size();
    clear(genomes);
    clear(genomeNames);
    genomeIndexByName.clear();
    resize(genomes, count);
    resize(genomeNames, count);
    char const * const end = data + size;
    for (size_t i = 0; i < count; ++i)
    {
        char const * seqBegin = data;
        char const * recordEnd = end;
        if (starts[i] < size)  // a record that begins with '>'
        {
            char const * header = data + starts[i] + 1;
            recordEnd = i + 1 < count ? data + starts[i + 1] : end;
            char const * headerEnd = header;
            while (headerEnd < recordEnd && !isLineEnd(*headerEnd))
                ++headerEnd;
            char const * nameEnd = header;
            while (nameEnd < headerEnd && !endsName(*nameEnd))
                ++nameEnd;
            assign(genomeNames[i], CharString(std::string(header, nameEnd)));
            seqBegin = headerEnd < recordEnd ? headerEnd + 1 : recordEnd;
        }
        convertStretch(genomes[i], seqBegin, recordEnd, table);
        if (length(genomes[i]) >= (uint64_t(1) << 32))
        {
            error = "sequence " + std::string(toCString(genomeNames[i])) + " holds 2^32 bases or more";
            clear(genomes);
            clear(genomeNames);
            genomeIndexByName.clear();
            return false;
        }
        genomeIndexByName.insert(std::make_pair(genomeNames[i], static_cast<unsigned>(i)));
    }
    return true;
}

bool decompressGzip(InflatedBytes & content, char const * data, size_t length, std::string & error)
{
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> inflater(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    if (!inflater)
    {
        error = "out of memory";
        return false;
    }
    // The last four bytes hold the size of the last member modulo 2^32; DNA rarely compresses beyond 5:1. The
    // size is believed only up to what deflate can expand the data to (1032:1): a damaged trailer of a small
    // file must not reserve gigabytes.
    uint32_t lastSize = 0;
    if (length >= 4)
        std::memcpy(&lastSize, data + length - 4, 4);
    size_t const believedSize = std::min<size_t>(size_t(lastSize) + 1, length * 1032 + 1);
    size_t capacity = std::max<size_t>({believedSize, length * 5, size_t(1) << 16});
    std::unique_ptr<char, void (*)(void *)> out(static_cast<char *>(std::malloc(capacity)), std::free);
    if (!out)
    {
        error = "out of memory";
        return false;
    }
    size_t used = 0;
    size_t offset = 0;
    while (offset < length)
    {
        if (!isGzipData(data + offset, length - offset))
        {
            error = "the compressed data is followed by bytes that are not gzip data";
            return false;
        }
        size_t inUsed = 0;
        size_t outUsed = 0;
        libdeflate_result result = libdeflate_gzip_decompress_ex(
            inflater.get(), data + offset, length - offset, out.get() + used, capacity - used, &inUsed, &outUsed);
        if (result == LIBDEFLATE_INSUFFICIENT_SPACE)
        {
            capacity *= 2;
            char * grown = static_cast<char *>(std::realloc(out.get(), capacity));
            if (grown == nullptr)
            {
                error = "out of memory";
                return false;
            }
            out.release();
            out.reset(grown);
            continue;
        }
        if (result != LIBDEFLATE_SUCCESS)
        {
            error = "the compressed data is damaged or truncated";
            return false;
        }
        offset += inUsed;
        used += outUsed;
    }
    content.data = std::move(out);
    content.size = used;
    return true;
}

bool loadGenomeFile(TGenomeSet & genomes, TNameSet & genomeNames, TNameIndex & genomeIndexByName,
                    char const * fileName)
{
    GenomeBytes bytes;
    int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
    bool loaded = fd >= 0 && bytes.load(fd);
    int savedErrno = errno;
    if (fd >= 0)
        ::close(fd);
    if (!loaded)
    {
        std::cerr << "Open failed on file " << fileName << ": \"" << std::strerror(savedErrno) << "\""
                  << std::endl;
        return false;
    }
    std::string error;
    if (isGzipData(bytes.data(), bytes.size()) && !bytes.inflate(error))
    {
        std::cerr << "Reference file " << fileName << ": " << error << "." << std::endl;
        return false;
    }
    if (!cutGenomeRecords(genomes, genomeNames, genomeIndexByName, bytes.data(), bytes.size(), error))
    {
        std::cerr << "Reference file " << fileName << ": " << error << "; such sequences are not supported."
                  << std::endl;
        return false;
    }
    return true;
}

}  // namespace seqan

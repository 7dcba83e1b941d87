// Fuzz target: the genome loader. The low two bits of the first byte choose the path the rest of the input
// takes; its upper six bits give a small block size (1 to 64 bytes):
//   0  read as it stands: FASTA bytes, or gzip data when they start with its magic bytes;
//   1  read as gzip data as it stands (damaged headers, members and trailers), the magic bytes put in front when
//      they are missing;
//   2  three control bytes (two member ends, and which members are BGZF blocks), then the payload, compressed
//      into one to three gzip members that must read back as the payload;
//   3  as 2, with the size field of the last member's trailer overwritten by the four bytes after the control
//      bytes: the data must then be refused unless the forged size is the true one.
// Every reading is compared with a plain model: zlib inflating member after member (what it refuses must be
// refused), and the record rules of the README. Reading again in blocks of the small size, with 1 to 4 threads,
// must give the same genome or the same error.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <map>
#include <string>
#include <vector>
#include <zlib.h>

#include "genome/genome_loading.h"

using namespace seqan;

namespace {

char const kDamaged[] = "the compressed data is damaged or truncated";
char const kTrailingJunk[] = "the compressed data is followed by bytes that are not gzip data";

struct PlainRecord
{
    std::string name;
    std::string bases;
};

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

std::string plainBases(char const * first, char const * last)
{
    std::string bases;
    for (; first < last; ++first)
    {
        switch (*first)
        {
        case '\n':
        case '\r':
            break;
        case 'A':
        case 'a':
            bases += 'A';
            break;
        case 'C':
        case 'c':
            bases += 'C';
            break;
        case 'G':
        case 'g':
            bases += 'G';
            break;
        case 'T':
        case 't':
        case 'U':
        case 'u':
            bases += 'T';
            break;
        default:
            bases += 'N';
        }
    }
    return bases;
}

// A record starts at every '>' that is the first byte or follows a line end; bytes before the first record are
// ignored; without any record start the whole content is one record with the empty name. The name ends at the
// first blank, tab or backspace of the header line.
std::vector<PlainRecord> cutPlainly(char const * data, size_t size)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < size; ++i)
        if (data[i] == '>' && (i == 0 || isLineEnd(data[i - 1])))
            starts.push_back(i);
    std::vector<PlainRecord> records;
    if (starts.empty())
    {
        records.push_back({"", plainBases(data, data + size)});
        return records;
    }
    for (size_t k = 0; k < starts.size(); ++k)
    {
        size_t const end = k + 1 < starts.size() ? starts[k + 1] : size;
        size_t headerEnd = starts[k] + 1;
        while (headerEnd < end && !isLineEnd(data[headerEnd]))
            ++headerEnd;
        size_t nameEnd = starts[k] + 1;
        while (nameEnd < headerEnd && data[nameEnd] != ' ' && data[nameEnd] != '\t' && data[nameEnd] != '\b')
            ++nameEnd;
        size_t const seqBegin = headerEnd < end ? headerEnd + 1 : end;
        records.push_back({std::string(data + starts[k] + 1, data + nameEnd), plainBases(data + seqBegin, data + end)});
    }
    return records;
}

// Function inflatePlainly(): every gzip member in turn through zlib, as the README describes compressed input:
// a member that does not inflate, or ends early, is damaged; bytes after a member that do not start another
// one are trailing junk.
bool inflatePlainly(std::string & out, uint8_t const * data, size_t size, std::string & error)
{
    out.clear();
    size_t pos = 0;
    std::vector<unsigned char> buffer(1 << 16);
    while (pos < size)
    {
        if (size - pos < 2 || data[pos] != 0x1f || data[pos + 1] != 0x8b)
        {
            error = kTrailingJunk;
            return false;
        }
        z_stream stream;
        std::memset(&stream, 0, sizeof(stream));
        if (inflateInit2(&stream, 15 + 16) != Z_OK)
            abort();
        stream.next_in = const_cast<Bytef *>(data + pos);
        stream.avail_in = static_cast<uInt>(size - pos);
        int result = Z_OK;
        while (result == Z_OK)
        {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            result = inflate(&stream, Z_NO_FLUSH);
            out.append(reinterpret_cast<char const *>(buffer.data()), buffer.size() - stream.avail_out);
        }
        pos = size - stream.avail_in;
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
        {
            error = kDamaged;
            return false;
        }
    }
    return true;
}

struct Reading
{
    bool ok = false;
    std::string error;
    std::vector<PlainRecord> records;
    TNameIndex index;
};

Reading readBytes(uint8_t const * data, size_t size, GenomeReading const & how)
{
    PackedGenome genome;
    Reading reading;
    reading.ok = packGenomeBytes(genome, reinterpret_cast<char const *>(data), size, reading.error, how);
    if (length(genome.names()) != genome.sequenceCount())
        abort();
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        CharString const & name = genome.names()[g];
        std::string bases(genome.sequenceLength(g), '\0');
        genome.decodeLetters(g, 0, bases.size(), &bases[0]);
        reading.records.push_back({std::string(begin(name, Standard()), end(name, Standard())), bases});
    }
    reading.index = genome.indexByName();
    return reading;
}

bool sameReading(Reading const & a, Reading const & b)
{
    if (a.ok != b.ok || a.error != b.error || a.records.size() != b.records.size() || a.index != b.index)
        return false;
    for (size_t i = 0; i < a.records.size(); ++i)
        if (a.records[i].name != b.records[i].name || a.records[i].bases != b.records[i].bases)
            return false;
    return true;
}

// Function checkAgainstModel(): the reading holds the records of the text, and the index points at the first
// record of each name.
void checkAgainstModel(Reading const & reading, std::string const & text)
{
    if (!reading.ok)
        abort();
    std::vector<PlainRecord> expected = cutPlainly(text.data(), text.size());
    if (reading.records.size() != expected.size())
        abort();
    std::map<std::string, unsigned> firstOfName;
    for (unsigned i = 0; i < expected.size(); ++i)
    {
        if (reading.records[i].name != expected[i].name || reading.records[i].bases != expected[i].bases)
            abort();
        firstOfName.insert(std::make_pair(expected[i].name, i));
    }
    if (reading.index.size() != firstOfName.size())
        abort();
    for (auto const & entry : reading.index)
        if (firstOfName.at(std::string(begin(entry.first, Standard()), end(entry.first, Standard()))) != entry.second)
            abort();
}

// Function checkReadings(): the default reading against the model (text when it inflates or is plain, or the
// error expected), then the reading in small blocks with several threads against the default one.
void checkReadings(uint8_t const * data, size_t size, GenomeReading const & small)
{
    Reading const reading = readBytes(data, size, GenomeReading());
    bool const compressed = isGzipData(reinterpret_cast<char const *>(data), size);
    std::string text(reinterpret_cast<char const *>(data), size);
    std::string error;
    if (compressed && !inflatePlainly(text, data, size, error))
    {
        // Bytes inside a BGZF block past its member may be told as damage or as junk: either text will do.
        bool const told = reading.error == kDamaged || reading.error == kTrailingJunk;
        if (reading.ok || !told || !reading.records.empty())
            abort();
    }
    else
    {
        checkAgainstModel(reading, text);
    }
    if (!sameReading(readBytes(data, size, small), reading))
        abort();
}

void putLittleEndian32(std::string & out, uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xff);
}

// Function bgzfBlock(): one BGZF block of the bytes, or an empty string when they do not fit one.
std::string bgzfBlock(libdeflate_compressor * compressor, uint8_t const * bytes, size_t size)
{
    std::string deflated(libdeflate_deflate_compress_bound(compressor, size), '\0');
    size_t const used = libdeflate_deflate_compress(compressor, bytes, size, &deflated[0], deflated.size());
    if (used == 0)
        abort();
    size_t const blockSize = 18 + used + 8;
    if (blockSize > 65536)
        return std::string();
    std::string block("\x1f\x8b\x08\x04\0\0\0\0\0\xff\x06\0BC\x02\0", 16);
    block += static_cast<char>((blockSize - 1) & 0xff);
    block += static_cast<char>((blockSize - 1) >> 8);
    block.append(deflated, 0, used);
    putLittleEndian32(block, libdeflate_crc32(0, bytes, size));
    putLittleEndian32(block, static_cast<uint32_t>(size));
    return block;
}

// The payload as gzip members: splits holds the ends of all members but the last; bit k of shapes makes
// member k a BGZF block where it fits one.
std::string compressMembers(uint8_t const * payload, size_t size, std::vector<size_t> const & splits, unsigned shapes)
{
    libdeflate_compressor * compressor = libdeflate_alloc_compressor(1);
    if (compressor == nullptr)
        abort();
    std::string out;
    size_t begin = 0;
    for (size_t k = 0; k <= splits.size(); ++k)
    {
        size_t const end = k < splits.size() ? splits[k] : size;
        std::string member = (shapes >> k) & 1 ? bgzfBlock(compressor, payload + begin, end - begin) : std::string();
        if (member.empty())
        {
            size_t const bound = libdeflate_gzip_compress_bound(compressor, end - begin);
            member.assign(bound, '\0');
            size_t const used = libdeflate_gzip_compress(compressor, payload + begin, end - begin, &member[0], bound);
            if (used == 0)
                abort();
            member.resize(used);
        }
        out += member;
        begin = end;
    }
    libdeflate_free_compressor(compressor);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned const mode = data[0] % 4;
    GenomeReading small;
    small.blockSize = 1 + (data[0] >> 2);
    small.threads = 1 + static_cast<unsigned>(size % 4);
    ++data;
    --size;
    if (mode == 0)
    {
        checkReadings(data, size, small);
        return 0;
    }
    if (mode == 1)
    {
        std::string gzip(reinterpret_cast<char const *>(data), size);
        if (!isGzipData(gzip.data(), gzip.size()))
            gzip.insert(0, "\x1f\x8b");
        checkReadings(reinterpret_cast<uint8_t const *>(gzip.data()), gzip.size(), small);
        return 0;
    }

    // Modes 2 and 3: two bytes choose the member ends, one the member shapes, four more the trailer size of mode 3.
    size_t const control = mode == 2 ? 3 : 7;
    if (size < control)
        return 0;
    uint8_t const * payload = data + control;
    size_t const payloadSize = size - control;
    std::vector<size_t> splits;
    for (size_t k = 0; k < 2 && payloadSize > 0; ++k)
        if (data[k] & 1)
            splits.push_back((data[k] >> 1) * payloadSize / 127);
    if (splits.size() == 2 && splits[0] > splits[1])
        std::swap(splits[0], splits[1]);
    std::string compressed = compressMembers(payload, payloadSize, splits, data[2]);
    uint32_t trueSize = static_cast<uint32_t>(payloadSize - (splits.empty() ? 0 : splits.back()));
    bool forgedTrue = true;
    if (mode == 3)
    {
        std::memcpy(&compressed[compressed.size() - 4], data + 3, 4);
        uint32_t forged = 0;
        std::memcpy(&forged, data + 3, 4);
        forgedTrue = forged == trueSize;
    }
    Reading const reading = readBytes(reinterpret_cast<uint8_t const *>(compressed.data()), compressed.size(),
                                      GenomeReading());
    if (forgedTrue)
        checkAgainstModel(reading, std::string(reinterpret_cast<char const *>(payload), payloadSize));
    else if (reading.ok || reading.error != kDamaged || !reading.records.empty())
        abort();
    Reading const again = readBytes(reinterpret_cast<uint8_t const *>(compressed.data()), compressed.size(), small);
    if (!sameReading(again, reading))
        abort();
    return 0;
}

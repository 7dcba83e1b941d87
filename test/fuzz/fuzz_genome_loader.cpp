// Fuzz target: the genome loader. The first byte chooses the path the rest of the input takes:
//   0  cut as FASTA bytes;
//   1  inflated as gzip data as it stands (damaged headers, members and trailers), then cut;
//   2  compressed into one to three gzip members, inflated again (it must give back the bytes), then cut;
//   3  as 2, with the size field of the last member's trailer overwritten by four input bytes.
// Every cut is compared with a plain reading of the record rules of the README.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <libdeflate.h>
#include <map>
#include <string>
#include <vector>

#include "genome/genome_loading.h"

using namespace seqan;

namespace {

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

void checkCut(char const * data, size_t size)
{
    TGenomeSet genomes;
    TNameSet names;
    TNameIndex index;
    std::string error;
    if (!cutGenomeRecords(genomes, names, index, data, size, error))
        abort();  // only sequences of 2^32 bases are refused, and no input here is that long
    std::vector<PlainRecord> expected = cutPlainly(data, size);
    if (length(genomes) != expected.size() || length(names) != expected.size())
        abort();
    std::map<std::string, unsigned> firstOfName;
    for (unsigned i = 0; i < expected.size(); ++i)
    {
        if (std::string(begin(names[i], Standard()), end(names[i], Standard())) != expected[i].name)
            abort();
        if (length(genomes[i]) != expected[i].bases.size())
            abort();
        for (size_t k = 0; k < expected[i].bases.size(); ++k)
            if ("ACGTN"[ordValue(genomes[i][k])] != expected[i].bases[k])
                abort();
        firstOfName.insert(std::make_pair(expected[i].name, i));
    }
    if (index.size() != firstOfName.size())
        abort();
    for (auto const & entry : index)
        if (firstOfName.at(std::string(begin(entry.first, Standard()), end(entry.first, Standard()))) != entry.second)
            abort();
}

// The payload as gzip members: splits holds the ends of all members but the last.
std::string compressMembers(uint8_t const * payload, size_t size, std::vector<size_t> const & splits)
{
    libdeflate_compressor * compressor = libdeflate_alloc_compressor(1);
    if (compressor == nullptr)
        abort();
    std::string out;
    size_t begin = 0;
    for (size_t k = 0; k <= splits.size(); ++k)
    {
        size_t const end = k < splits.size() ? splits[k] : size;
        size_t const bound = libdeflate_gzip_compress_bound(compressor, end - begin);
        std::string member(bound, '\0');
        size_t const used = libdeflate_gzip_compress(compressor, payload + begin, end - begin, &member[0], bound);
        if (used == 0)
            abort();
        out.append(member, 0, used);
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
    ++data;
    --size;
    if (mode == 0)
    {
        checkCut(reinterpret_cast<char const *>(data), size);
        return 0;
    }
    if (mode == 1)
    {
        InflatedBytes inflated;
        std::string error;
        if (decompressGzip(inflated, reinterpret_cast<char const *>(data), size, error))
            checkCut(inflated.data.get(), inflated.size);
        else if (error.empty())
            abort();
        return 0;
    }

    // Modes 2 and 3: two bytes choose the member ends, four more the trailer size of mode 3.
    size_t const control = mode == 2 ? 2 : 6;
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
    std::string compressed = compressMembers(payload, payloadSize, splits);
    if (mode == 3)
        std::memcpy(&compressed[compressed.size() - 4], data + 2, 4);
    InflatedBytes inflated;
    std::string error;
    bool const ok = decompressGzip(inflated, compressed.data(), compressed.size(), error);
    if (mode == 2 && !ok)
        abort();  // what the compressor wrote must inflate
    if (ok)
    {
        if (inflated.size != payloadSize || (payloadSize > 0 && std::memcmp(inflated.data.get(), payload, payloadSize)))
            abort();
        checkCut(inflated.data.get(), inflated.size);
    }
    return 0;
}

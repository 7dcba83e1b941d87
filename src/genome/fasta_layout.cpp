#include "genome/fasta_layout.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace seqan {

uint64_t FastaLayout::lineLetters(Record const & record) const
{
    return lineWidth_ == 0 ? record.length : std::min<uint64_t>(lineWidth_, record.length);
}

void FastaLayout::addRecord(std::string const & name, uint64_t length)
{
    Record record;
    record.outStart = size();
    record.letterStart = records_.empty() ? 0 : records_.back().letterStart + records_.back().length;
    record.length = length;
    record.headerFrom = headers_.size();
    record.headerLength = static_cast<uint32_t>(name.size() + 2);
    headers_ += '>';
    headers_ += name;
    headers_ += '\n';
    uint64_t const perLine = lineLetters(record);
    uint64_t const lines = length == 0 ? 1 : (length + perLine - 1) / perLine;
    record.outEnd = record.outStart + record.headerLength + length + lines;
    records_.push_back(record);
}

// Function fillLetters(): count bytes of the record's lines, from position begin of its lines on. The letters
// they hold are decoded into the end of out and moved forward line by line: a byte never moves backwards, so
// each move reads bytes not yet overwritten.
void FastaLayout::fillLetters(Record const & record, uint64_t begin, size_t count, char * out) const
{
    if (record.length == 0)
    {
        out[0] = '\n';
        return;
    }
    uint64_t const perLine = lineLetters(record);
    uint64_t const length = record.length;
    // The letters before position at of the lines; the end of a short last line is past them all.
    auto const lettersBefore = [perLine, length](uint64_t at) {
        return std::min<uint64_t>(length, at / (perLine + 1) * perLine + std::min<uint64_t>(at % (perLine + 1), perLine));
    };
    uint64_t const first = lettersBefore(begin);
    size_t const letters = static_cast<size_t>(lettersBefore(begin + count) - first);
    char * source = out + (count - letters);
    letters_.fill(record.letterStart + first, letters, source);
    uint64_t letter = first;
    for (size_t done = 0; done < count;)
    {
        uint64_t const column = (begin + done) % (perLine + 1);
        uint64_t const inLine = std::min<uint64_t>(perLine - std::min<uint64_t>(column, perLine), record.length - letter);
        if (inLine == 0)
        {
            out[done++] = '\n';
            continue;
        }
        size_t const take = static_cast<size_t>(std::min<uint64_t>(inLine, count - done));
        if (source != out + done)
            std::memmove(out + done, source, take);
        source += take;
        done += take;
        letter += take;
    }
}

void FastaLayout::fill(uint64_t begin, size_t count, char * out) const
{
    auto it = std::upper_bound(records_.begin(), records_.end(), begin,
                               [](uint64_t pos, Record const & record) { return pos < record.outEnd; });
    for (; count > 0 && it != records_.end(); ++it)
    {
        uint64_t within = begin - it->outStart;
        size_t take = static_cast<size_t>(std::min<uint64_t>(count, it->outEnd - begin));
        size_t done = 0;
        if (within < it->headerLength)
        {
            done = static_cast<size_t>(std::min<uint64_t>(take, it->headerLength - within));
            std::memcpy(out, headers_.data() + it->headerFrom + within, done);
            within += done;
        }
        if (done < take)
            fillLetters(*it, within - it->headerLength, take - done, out + done);
        out += take;
        begin += take;
        count -= take;
    }
}

void FastaLayout::appendFaiLines(std::string & out, uint64_t fileOffset) const
{
    for (Record const & record : records_)
    {
        if (record.length == 0)
            continue;
        // faidx names a record by its header up to the first white space.
        char const * name = headers_.data() + record.headerFrom + 1;
        size_t nameLength = 0;
        while (nameLength + 2 < record.headerLength && !std::isspace(static_cast<unsigned char>(name[nameLength])))
            ++nameLength;
        uint64_t const perLine = lineLetters(record);
        out.append(name, nameLength);
        out += '\t' + std::to_string(record.length) + '\t' +
               std::to_string(fileOffset + record.outStart + record.headerLength) + '\t' + std::to_string(perLine) +
               '\t' + std::to_string(perLine + 1) + '\n';
    }
}

}  // namespace seqan

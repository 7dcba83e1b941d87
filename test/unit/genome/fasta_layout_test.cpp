// FASTA bytes filled in any range from a FastaLayout: lines of every width around record lengths, empty records,
// and the .fai lines, against a plain wrapping of whole strings.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genome/fasta_layout.h"

using namespace seqan;

namespace {

struct Record
{
    std::string name;
    std::string letters;
};

// The file as a plain loop writes it: header, lines of width letters (0: one), a newline after each line, one
// empty line for a record without letters.
std::string wrapped(std::vector<Record> const & records, unsigned width)
{
    std::string out;
    for (Record const & r : records)
    {
        out += ">" + r.name + "\n";
        if (r.letters.empty())
            out += "\n";
        size_t const step = width == 0 ? r.letters.size() : width;
        for (size_t at = 0; at < r.letters.size(); at += step)
            out += r.letters.substr(at, step) + "\n";
    }
    return out;
}

// The .fai of the same file, computed line by line as faidx reads it.
std::string faiOf(std::vector<Record> const & records, unsigned width, uint64_t offset)
{
    std::string fai;
    uint64_t at = offset;
    for (Record const & r : records)
    {
        at += r.name.size() + 2;
        size_t const perLine = width == 0 || width > r.letters.size() ? r.letters.size() : width;
        if (!r.letters.empty())
            fai += r.name.substr(0, r.name.find_first_of(" \t")) + "\t" + std::to_string(r.letters.size()) + "\t" +
                   std::to_string(at) + "\t" + std::to_string(perLine) + "\t" + std::to_string(perLine + 1) + "\n";
        size_t const lines = r.letters.empty() ? 1 : (r.letters.size() + perLine - 1) / perLine;
        at += r.letters.size() + lines;
    }
    return fai;
}

}  // namespace

TEST(FastaLayout, FillsEveryRangeOfWrappedRecords)
{
    PackedGenome genome;
    // Lengths around the widths: empty, one letter, a line short of, at and past a line, several lines.
    std::vector<Record> const records = {{"a", "ACGTACG"}, {"empty", ""},   {"b c", "A"},  {"d", "ACGTACGTACGTA"},
                                         {"e", "ACG"},     {"f", "ACGTAC"}, {"empty2", ""}, {"g", "ACGTACGTACGT"}};
    for (unsigned width : {0u, 1u, 2u, 3u, 4u, 6u, 7u, 100u})
    {
        SCOPED_TRACE("width " + std::to_string(width));
        HaplotypeLayout letters(genome);
        FastaLayout layout(letters, width);
        for (Record const & r : records)
        {
            letters.addLiteral(r.letters);
            layout.addRecord(r.name, r.letters.size());
        }
        std::string const expected = wrapped(records, width);
        ASSERT_EQ(layout.size(), expected.size());
        for (uint64_t begin = 0; begin < expected.size(); ++begin)
        {
            for (size_t count = 1; begin + count <= expected.size(); count += (count < 12 ? 1 : 7))
            {
                std::string got(count, '?');
                layout.fill(begin, count, &got[0]);
                ASSERT_EQ(got, expected.substr(begin, count)) << "from " << begin << ", " << count << " bytes";
            }
        }
        std::string fai;
        layout.appendFaiLines(fai, 1000);
        EXPECT_EQ(fai, faiOf(records, width, 1000));
    }
}

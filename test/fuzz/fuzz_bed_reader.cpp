// Fuzz target: the BED reader of --include and --exclude. The input is the text of a BED file, read against four
// sequences: chr1 (1000 bases), 2 (50), chrM (empty) and chrX (1). Besides not crashing:
// - accepted intervals are sorted, not empty, apart from each other, and inside their sequence;
// - a refusal names a line of the text;
// - a line end after the text, CRLF line ends, or a comment line in front change nothing but the line number of
//   a refusal;
// - the text cut at a line end reads as its two parts: the intervals of the whole are the merged intervals of
//   the parts, the unknown lines add up, and a refusal is the first part's, or the second part's at its line.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "annotation/bed_reader.h"

using namespace seqan;

namespace {

struct Genome
{
    Genome() : targets{index, {1000, 50, 0, 1}}
    {
        index[CharString("chr1")] = 0;
        index[CharString("2")] = 1;
        index[CharString("chrM")] = 2;
        index[CharString("chrX")] = 3;
    }
    TNameIndex index;
    TemplateTargets targets;
};

bool sameIntervals(TSequenceIntervals const & a, TSequenceIntervals const & b)
{
    if (a.size() != b.size())
        return false;
    for (size_t g = 0; g < a.size(); ++g)
    {
        if (a[g].size() != b[g].size())
            return false;
        for (size_t k = 0; k < a[g].size(); ++k)
            if (a[g][k].begin != b[g][k].begin || a[g][k].end != b[g][k].end)
                return false;
    }
    return true;
}

// The line number of a refusal "line N: ...", or 0.
uint64_t lineOf(std::string const & error)
{
    if (error.compare(0, 5, "line ") != 0)
        return 0;
    return std::strtoull(error.c_str() + 5, nullptr, 10);
}

// The refusal with its line number moved by delta.
std::string movedBy(std::string const & error, int64_t delta)
{
    size_t const colon = error.find(':');
    return "line " + std::to_string(static_cast<int64_t>(lineOf(error)) + delta) + error.substr(colon);
}

std::string parse(BedIntervals & bed, std::string const & text, TemplateTargets const & targets)
{
    return parseBedText(bed, text.data(), text.size(), targets);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    static Genome const genome;
    TemplateTargets const & targets = genome.targets;
    std::string const text(reinterpret_cast<char const *>(data), size);
    uint64_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    lines += !text.empty() && text.back() != '\n';

    BedIntervals whole;
    std::string const error = parse(whole, text, targets);
    if (error.empty())
    {
        if (whole.intervals.size() != targets.lengths.size())
            abort();
        for (size_t g = 0; g < whole.intervals.size(); ++g)
        {
            for (size_t k = 0; k < whole.intervals[g].size(); ++k)
            {
                Interval const & i = whole.intervals[g][k];
                if (i.begin >= i.end || i.end > targets.lengths[g])
                    abort();
                if (k > 0 && whole.intervals[g][k - 1].end >= i.begin)
                    abort();
            }
        }
        if (whole.unknownLines > lines)
            abort();
    }
    else if (lineOf(error) == 0 || lineOf(error) > lines)
    {
        abort();
    }

    // The same text with a line end after it, with CRLF line ends, and after a comment line.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct Variant
    {
        std::string text;
        int64_t lineDelta;
    };
    for (Variant const & variant : {Variant{text + "\n", 0}, Variant{crlf, 0}, Variant{"# comment\n" + text, 1}})
    {
        BedIntervals other;
        std::string const otherError = parse(other, variant.text, targets);
        if (error.empty() != otherError.empty())
            abort();
        if (error.empty() && (!sameIntervals(whole.intervals, other.intervals) ||
                              whole.unknownLines != other.unknownLines))
            abort();
        if (!error.empty() && otherError != movedBy(error, variant.lineDelta))
            abort();
    }

    // The text cut after the line end nearest its middle.
    size_t const cut = text.find('\n', text.size() / 2);
    if (cut == std::string::npos)
        return 0;
    std::string const first = text.substr(0, cut + 1);
    std::string const second = text.substr(cut + 1);
    int64_t const firstLines = static_cast<int64_t>(std::count(first.begin(), first.end(), '\n'));
    BedIntervals a, b;
    std::string const errorA = parse(a, first, targets);
    std::string const errorB = parse(b, second, targets);
    if (error.empty())
    {
        if (!errorA.empty() || !errorB.empty())
            abort();
        TSequenceIntervals merged = a.intervals;
        for (size_t g = 0; g < merged.size(); ++g)
        {
            merged[g].insert(merged[g].end(), b.intervals[g].begin(), b.intervals[g].end());
            mergeIntervals(merged[g]);
        }
        if (!sameIntervals(merged, whole.intervals) || a.unknownLines + b.unknownLines != whole.unknownLines)
            abort();
    }
    else if (static_cast<int64_t>(lineOf(error)) <= firstLines)
    {
        if (errorA != error)
            abort();
    }
    else if (!errorA.empty() || errorB != movedBy(error, -firstLines))
    {
        abort();
    }
    return 0;
}

/*
 * Turns BED text into one sorted-out interval list per genome sequence. readBedFile() loads the
 * text and reports on standard error, while parseBedText() does the work without printing and
 * hands a fault back as a string. Each line is cut into at most three columns, its bounds are
 * parsed, its name is resolved through NameLookup to a sequence number, and the clipped interval
 * joins that sequence's list. The lists are merged once the whole text has been read, so after a
 * fault the result holds unmerged intervals of the lines before it.
 */
#include "annotation/bed_reader.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "io/text_file.h"

namespace seqan {

namespace {

bool startsWith(char const * first, char const * last, char const * word)
{
    size_t const n = std::strlen(word);
    return static_cast<size_t>(last - first) >= n && std::memcmp(first, word, n) == 0;
}

// The columns of a line, split at tabs (and blanks, which some tools write).
size_t splitColumns(char const * first, char const * last, char const ** starts, char const ** ends, size_t most)
{
    size_t count = 0;
    char const * p = first;
    while (p < last && count < most)
    {
        // Skipping separators before each column makes a run of them count as one, and counting \r
        // among them keeps a CRLF line end out of the last column.
        while (p < last && (*p == '\t' || *p == ' ' || *p == '\r'))
            ++p;
        if (p == last)
            break;
        starts[count] = p;
        while (p < last && *p != '\t' && *p != ' ' && *p != '\r')
            ++p;
        ends[count++] = p;
    }
    return count;
}

bool parseBound(uint64_t & value, char const * first, char const * last)
{
    // At most 18 digits are taken, so the largest value, 10^18 - 1, fits in 64 bits and the sum
    // below cannot overflow.
    if (first == last || last - first > 18)
        return false;
    value = 0;
    for (char const * d = first; d < last; ++d)
    {
        if (*d < '0' || *d > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*d - '0');
    }
    return true;
}

// Class NameLookup: a name as written, then without a leading "chr"; the lines of one sequence usually follow
// one another, so the last lookup is kept.
class NameLookup
{
public:
    explicit NameLookup(TNameIndex const & index) : index_(index), last_(index.end()) {}

    TNameIndex::const_iterator find(char const * first, char const * last)
    {
        // A miss is kept too: last_ is then end(), so a run of lines on one unknown sequence is
        // looked up once.
        if (looked_ && lastText_.size() == static_cast<size_t>(last - first) &&
            std::equal(first, last, lastText_.begin()))
            return last_;
        lastText_.assign(first, last);
        looked_ = true;
        last_ = lookUp(first, last);
        // The name as written wins, so in a genome holding both chr1 and 1 each finds its own.
        // chr1 falls back to 1, but 1 is never tried as chr1.
        if (last_ == index_.end() && startsWith(first, last, "chr"))
            last_ = lookUp(first + 3, last);
        return last_;
    }

private:
    TNameIndex::const_iterator lookUp(char const * first, char const * last)
    {
        resize(name_, static_cast<size_t>(last - first));
        std::copy(first, last, begin(name_, Standard()));
        return index_.find(name_);
    }

    TNameIndex const & index_;
    TNameIndex::const_iterator last_;
    std::string lastText_;
    bool looked_ = false;
    CharString name_;
};

}  // namespace

std::string parseBedText(BedIntervals & result, char const * data, size_t length, TemplateTargets const & targets)
{
    NameLookup names(targets.indexByName);
    result.intervals.assign(targets.lengths.size(), std::vector<Interval>());
    result.unknownLines = 0;
    size_t lineNumber = 0;
    for (size_t start = 0; start < length;)
    {
        char const * first = data + start;
        char const * newline = static_cast<char const *>(std::memchr(first, '\n', length - start));
        char const * last = newline == nullptr ? data + length : newline;
        // Without a final newline last is data + length, so start becomes length + 1 and the loop
        // ends.
        start = static_cast<size_t>(last - data) + 1;
        ++lineNumber;
        char const * starts[3];
        char const * ends[3];
        size_t const columns = splitColumns(first, last, starts, ends, 3);
        if (columns == 0 || *starts[0] == '#' || startsWith(starts[0], ends[0], "track") ||
            startsWith(starts[0], ends[0], "browser"))
            continue;
        std::string const where = "line " + std::to_string(lineNumber) + ": ";
        if (columns < 3)
            return where + "it holds fewer than three columns";
        uint64_t begin = 0;
        uint64_t end = 0;
        if (!parseBound(begin, starts[1], ends[1]) || !parseBound(end, starts[2], ends[2]))
            return where + "a bound is not a non-negative integer";
        if (end < begin)
            return where + "the end lies before the start";
        // Looked up after the bounds are checked, so a malformed line is an error even on a
        // sequence the genome does not hold.
        TNameIndex::const_iterator found = names.find(starts[0], ends[0]);
        if (found == targets.indexByName.end())
        {
            ++result.unknownLines;
            continue;
        }
        uint64_t const seqLength = targets.lengths[found->second];
        // On a sequence of 1000 bases, 900-1200 becomes 900-1000, while 1000-1200 gets the end
        // 1000 and is dropped below as empty.
        end = std::min(end, seqLength);
        if (begin < end)
            result.intervals[found->second].push_back(Interval{begin, end});
    }
    // Waits for the last line, as BED lines may come in any order and overlap.
    for (std::vector<Interval> & intervals : result.intervals)
        mergeIntervals(intervals);
    return std::string();
}

bool readBedFile(BedIntervals & result, char const * path, char const * role, TemplateTargets const & targets)
{
    std::string text;
    std::string error;
    if (!readTextFile(text, path, error))
    {
        if (error.empty())
            std::cerr << "BED file " << path << " (" << role << ") can't be loaded." << std::endl;
        else
            std::cerr << "BED file " << path << " (" << role << "): " << error << "." << std::endl;
        return false;
    }
    error = parseBedText(result, text.data(), text.size(), targets);
    if (!error.empty())
    {
        std::cerr << "BED file " << path << " (" << role << "), " << error << "." << std::endl;
        return false;
    }
    if (result.unknownLines == 1)
        std::cerr << "BED file " << path << " (" << role
                  << "): 1 line names a sequence the genome does not hold; it is skipped." << std::endl;
    else if (result.unknownLines > 1)
        std::cerr << "BED file " << path << " (" << role << "): " << result.unknownLines
                  << " lines name sequences the genome does not hold; they are skipped." << std::endl;
    return true;
}

}  // namespace seqan

/*
 * Checks how BED text turns into merged intervals per sequence and how bad input is reported.
 * Three small target sequences serve as the genome; the parser runs on texts in memory, the file
 * reader on plain and gzip files written to a temporary directory. Results become plain pairs that
 * are compared with tables of cases. An empty error string means the text was accepted.
 */
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/compression.h"

#include "annotation/bed_reader.h"

using namespace seqan;

namespace {

typedef std::vector<std::pair<uint64_t, uint64_t>> TPairs;

// Sequences chr1 (1000 bases), 2 (500) and chrM (100).
struct Targets
{
    Targets() : targets{index, {1000, 500, 100}}
    {
        // The ids are the places in the length list above: chr1 has 1000 bases, 2 has 500, chrM
        // 100. One name lacks chr and two have it, so the cases can try both spellings.
        index[CharString("chr1")] = 0;
        index[CharString("2")] = 1;
        index[CharString("chrM")] = 2;
    }
    // Declared before targets because members are initialised in declaration order and targets is
    // built from it.
    TNameIndex index;
    TemplateTargets targets;
};

// Keeps an empty list for a sequence without intervals, so the place in the result stays the
// sequence's id.
std::vector<TPairs> pairsOf(BedIntervals const & bed)
{
    std::vector<TPairs> result;
    for (std::vector<Interval> const & intervals : bed.intervals)
    {
        result.emplace_back();
        for (Interval const & interval : intervals)
            result.back().emplace_back(interval.begin, interval.end);
    }
    return result;
}

}  // namespace

TEST(BedReader, ReadsMergedIntervalsPerSequence)
{
    struct Case
    {
        char const * label;
        char const * text;
        std::vector<TPairs> intervals;  // chr1, 2, chrM
        // Counts lines, not names: chrQ twice and M once give 3.
        uint64_t unknownLines;
    };
    // In the merging case 10-20, 12-14 and 20-25 become 10-25, since touching is enough to join;
    // 30-40 and 35-50 become 30-50, and 60-60 holds no base and goes. The end 18446744073 needs
    // more than 32 bits and is cut to the 1000 bases of chr1.
    Case const cases[] = {
        {"header, comment and blank lines are passed over",
         "track name=x\nbrowser position chr1:1-10\n# comment\n\n \t \nchr1\t10\t20\n", {{{10, 20}}, {}, {}}, 0},
        {"a name as written, then without chr", "chr2\t5\t15\n2\t20\t30\nchrM\t1\t2\n", {{}, {{5, 15}, {20, 30}}, {{1, 2}}},
         0},
        {"unknown names are counted, no chr is added", "chrQ\t1\t2\nchrQ\t3\t4\nM\t1\t2\nchr1\t0\t1\n",
         {{{0, 1}}, {}, {}}, 3},
        {"clipped to the sequence; past its end nothing is left", "chrM\t50\t500\nchrM\t100\t200\nchrM\t300\t400\n",
         {{}, {}, {{50, 100}}}, 0},
        {"overlapping and touching intervals merge, empty ones go",
         "chr1\t30\t40\nchr1\t10\t20\nchr1\t20\t25\nchr1\t35\t50\nchr1\t60\t60\nchr1\t12\t14\n",
         {{{10, 25}, {30, 50}}, {}, {}}, 0},
        {"more columns, blanks as separators, CRLF, no final newline",
         "chr1\t1\t2\tname\t0\t+\r\nchr1 5 7\r\n2\t0\t500", {{{1, 2}, {5, 7}}, {{0, 500}}, {}}, 0},
        {"the whole sequence and beyond", "chr1\t0\t18446744073\n", {{{0, 1000}}, {}, {}}, 0},
        {"empty text", "", {{}, {}, {}}, 0},
    };
    Targets t;
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        BedIntervals bed;
        bed.unknownLines = 7;  // a previous reading is replaced
        std::string const text(c.text);
        EXPECT_EQ(parseBedText(bed, text.data(), text.size(), t.targets), "");
        EXPECT_EQ(pairsOf(bed), c.intervals);
        EXPECT_EQ(bed.unknownLines, c.unknownLines);
    }
}

TEST(BedReader, RefusesMalformedLinesWithTheirNumber)
{
    struct Case
    {
        char const * label;
        char const * text;
        // Holds no path and no final full stop; readBedFile() adds both around it.
        char const * error;
    };
    // The line number counts comments and blank lines, and bounds are checked on unknown sequences
    // too: chrQ with 9 and 8 is an error, not a skipped line.
    Case const cases[] = {
        {"two columns", "chr1\t1\t2\nchr1\t5\n", "line 2: it holds fewer than three columns"},
        {"a name alone, after a comment and a blank line", "# c\n\nchr1\n", "line 3: it holds fewer than three columns"},
        {"a negative start", "chr1\t-1\t5\n", "line 1: a bound is not a non-negative integer"},
        {"a signed start", "chr1\t+1\t5\n", "line 1: a bound is not a non-negative integer"},
        {"a fraction as end", "chr1\t1\t5.5\n", "line 1: a bound is not a non-negative integer"},
        {"a word as end", "chr1\t1\tend\n", "line 1: a bound is not a non-negative integer"},
        {"a bound with a trailing letter", "chr1\t1k\t5\n", "line 1: a bound is not a non-negative integer"},
        {"end before start", "chr1\t1\t2\nchr1\t9\t8\n", "line 2: the end lies before the start"},
        {"malformed even on an unknown sequence", "chrQ\t9\t8\n", "line 1: the end lies before the start"},
        {"malformed after a clipped line", "chrM\t50\t5000\nchrM\t7\n", "line 2: it holds fewer than three columns"},
    };
    Targets t;
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        BedIntervals bed;
        std::string const text(c.text);
        EXPECT_EQ(parseBedText(bed, text.data(), text.size(), t.targets), c.error);
    }
}

TEST(BedReader, FilesArePlainOrGzipAndMessagesNameThem)
{
    // A writable array, since mkdtemp() puts the real name in place of the X's.
    char dir[] = "/tmp/tessiro-bed-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const base(dir);
    std::string const text = "chr1\t10\t20\nchrQ\t1\t2\n2\t0\t5\nchrZ\t1\t2\n";
    std::string const gzip = tessiro_test::gzipMember(text);
    // Seven bytes are chr1, a tab and 10, so the first member ends inside a line and the second
    // starts with the tab before 20. The text has to run on across the members for that line to
    // keep its three columns.
    std::string const halves =
        tessiro_test::gzipMember(text.substr(0, 7)) + tessiro_test::zlibGzipMember(text.substr(7));
    struct Case
    {
        char const * label;
        char const * name;
        std::string bytes;
        bool ok;
        std::string message;  // after "BED file PATH (--include)"
    };
    std::string const skipped = ": 2 lines name sequences the genome does not hold; they are skipped.\n";
    // A gzip member ends in eight bytes of checksum and length, so cutting nine also takes the
    // last byte of the compressed data.
    Case const cases[] = {
        {"plain", "a.bed", text, true, skipped},
        {"gzip", "a.bed.gz", gzip, true, skipped},
        {"gzip without its suffix", "b.bed", gzip, true, skipped},
        {"two gzip members, one cut inside a line", "c.bed.gz", halves, true, skipped},
        {"every name known: no message", "d.bed", "chr1\t10\t20\n2\t0\t5\n", true, ""},
        {"one unknown name", "u.bed", "chr1\t10\t20\nchrQ\t1\t2\n2\t0\t5\n", true,
         ": 1 line names a sequence the genome does not hold; it is skipped.\n"},
        {"gzip cut short", "e.bed.gz", gzip.substr(0, gzip.size() - 9), false,
         ": the compressed data is damaged or truncated.\n"},
        {"gzip followed by text", "f.bed.gz", gzip + "chr1\t1\t2\n", false,
         ": the compressed data is followed by bytes that are not gzip data.\n"},
        {"malformed", "g.bed", "chr1\t10\t20\nchr1\t5\t4\n", false, ", line 2: the end lies before the start.\n"},
        {"malformed inside gzip", "h.bed.gz", tessiro_test::gzipMember("chr1\t1\n"), false,
         ", line 1: it holds fewer than three columns.\n"},
    };
    Targets t;
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = base + "/" + c.name;
        FILE * f = std::fopen(path.c_str(), "wb");
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        BedIntervals bed;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readBedFile(bed, path.c_str(), "--include", t.targets), c.ok);
        std::string const err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err, c.message.empty() ? "" : "BED file " + path + " (--include)" + c.message);
        // The accepted texts all hold the same two known intervals, so one expectation serves
        // them; after a refusal the intervals are not looked at.
        if (c.ok)
        {
            EXPECT_EQ(pairsOf(bed), (std::vector<TPairs>{{{10, 20}}, {{0, 5}}, {}}));
        }
        // The files go one by one because rmdir() at the end removes an empty directory only.
        std::remove(path.c_str());
    }

    BedIntervals bed;
    // The second path is the directory itself: it exists but can't be read as a file, and must
    // give the same message as a missing one.
    for (std::string const & absent : {base + "/absent.bed", base})
    {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readBedFile(bed, absent.c_str(), "--exclude", t.targets));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "BED file " + absent + " (--exclude) can't be loaded.\n");
    }
    rmdir(dir);
}

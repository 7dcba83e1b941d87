/*
 * Checks two readers of bucket files: a lenient one that takes begin and end pairs from anywhere
 * in the text, and a strict one that wants a begin, an end and a weight on each bucket line. The
 * parsers are given bytes in memory and return an error text, which is empty on success. The file
 * readers are given paths in a fresh temporary directory, return false on failure and print a
 * message with the path to stderr. Both kinds fill a RangesText, whose buckets go through
 * bucketsOf for comparison and whose maxAbsBound must match the largest magnitude among all begins
 * and ends.
 */
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/ranges_reader.h"

using namespace seqan;

namespace {

// A text that must parse, with its buckets in order of appearance. maxAbs covers begins as well as
// ends and is 0 when there is no bucket.
struct RangesCase
{
    char const * label;
    char const * text;
    std::vector<std::pair<int, int>> buckets;
    int maxAbs;
};

// Copies the SeqAn pairs into standard ones, so that a whole result can be compared with a table
// row in one check.
std::vector<std::pair<int, int>> bucketsOf(RangesText const & text)
{
    std::vector<std::pair<int, int>> buckets;
    for (unsigned i = 0; i < length(text.ranges); ++i)
        buckets.emplace_back(text.ranges[i].i1, text.ranges[i].i2);
    return buckets;
}

}  // namespace

TEST(RangesReader, ReadsBucketsByteByByte)
{
    // Line breaks separate values just as blanks do, so a pair may span lines and a line may hold
    // several pairs. In "begin end" each of the eight letters becomes a 0 of its own, which makes
    // four buckets of 0 and 0 before the real one. Fractions lose their decimals: -2.5 becomes -2
    // and 2.9 becomes 2.
    RangesCase const cases[] = {
        {"two lines", "0 5\n5 10\n", {{0, 5}, {5, 10}}, 10},
        {"no final newline", "0 5\n5 10", {{0, 5}, {5, 10}}, 10},
        {"CRLF", "0 5\r\n5 10\r\n", {{0, 5}, {5, 10}}, 10},
        {"blank lines and trailing blanks", "\n0 5  \n\n5 10 \t\n\n", {{0, 5}, {5, 10}}, 10},
        {"one line, two pairs", "0 5 5 10", {{0, 5}, {5, 10}}, 10},
        {"pair split over lines", "0\n5\n", {{0, 5}}, 5},
        {"signs; an excluded end still counts", "-10 -1\n1 11\n", {{-10, -1}, {1, 11}}, 11},
        {"plus sign", "+7 +9\n", {{7, 9}}, 9},
        {"fractions truncate toward zero", "2.9 7.5\n-2.5 3\n", {{2, 7}, {-2, 3}}, 7},
        {"letters read as zeros", "begin end\n0 5\n", {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 5}}, 5},
        {"only whitespace", " \n\t\r\n", {}, 0},
        {"empty", "", {}, 0},
        {"largest bound below 2^30", "-1073741823 1\n", {{-1073741823, 1}}, 1073741823},
    };
    for (RangesCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RangesText text;
        std::string content(c.text);
        // An empty return value means that the text was accepted.
        EXPECT_EQ(parseRangesText(text, content.data(), content.size()), "");
        EXPECT_EQ(bucketsOf(text), c.buckets);
        EXPECT_EQ(text.maxAbsBound, c.maxAbs);
    }
}

TEST(RangesReader, RefusesFaultyFiles)
{
    struct FaultCase
    {
        char const * label;
        char const * text;
        // A fragment that the error must contain, not the whole message.
        char const * words;
    };
    // The count in the message is that of the values read, so "0 5x" has three: 0, 5 and the x. A
    // value past 2147483647 fails the 32-bit check, while 1073741824 fits in 32 bits but reaches
    // the limit of 2^30, one above the largest bound accepted in the test before.
    FaultCase const cases[] = {
        {"one value", "5", "odd number of values (1)"},
        {"one value and newline", "5\n", "odd number of values (1)"},
        {"three values", "1 2 3", "odd number of values (3)"},
        {"three values and newline", "1 2 3\n", "odd number of values (3)"},
        {"a trailing letter", "0 5x", "odd number of values (3)"},
        // The e starts a value of its own that runs over the 3: 1, e3 and a lone 4.
        {"an exponent", "1e3 4\n", "odd number of values (3)"},
        {"beyond 32 bits", "1 99999999999\n", "outside the signed 32-bit range"},
        {"magnitude 2^30", "-1073741824 1\n", "2^30"},
        {"magnitude 2^30 as an end", "1 1073741824\n", "2^30"},
    };
    for (FaultCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RangesText text;
        std::string content(c.text);
        std::string error = parseRangesText(text, content.data(), content.size());
        // This also fails when the text is wrongly accepted, because an empty error contains none
        // of the fragments.
        EXPECT_NE(error.find(c.words), std::string::npos) << error;
    }
}

TEST(RangesReader, ReadsTheNamedFileOnly)
{
    struct FileCase
    {
        char const * label;
        char const * text;
        std::vector<std::pair<int, int>> buckets;
        int maxAbs;
    };
    FileCase const cases[] = {
        {"0 5 / 5 10", "0 5\n5 10\n", {{0, 5}, {5, 10}}, 10},
        {"largest bound is a start", "-16 -1\n", {{-16, -1}}, 16},
        {"1 100", "1 100\n", {{1, 100}}, 100},
        {"empty file", "", {}, 0},
    };
    // mkdtemp overwrites the six X's in place, so this has to be a writable array. From then on
    // dir holds the real name of the directory.
    char dir[] = "/tmp/tessiro-ranges-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/ranges.txt";
    for (FileCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Every case rewrites the same path, and "wb" cuts off what the case before left there.
        // The file must be closed before readRanges runs, or the text could still sit in the
        // stream's buffer.
        FILE * f = std::fopen(path.c_str(), "wb");
        std::fputs(c.text, f);
        std::fclose(f);
        RangesText ranges;
        appendValue(ranges.ranges, Pair<int, int>(7, 8));  // a previous reading is replaced
        ranges.maxAbsBound = 99;
        // The last argument says whether the option was given; the calls below pass false to show
        // the other path.
        ASSERT_TRUE(readRanges(ranges, CharString(path.c_str()), true));
        EXPECT_EQ(bucketsOf(ranges), c.buckets);
        EXPECT_EQ(ranges.maxAbsBound, c.maxAbs);
    }

    // Without the option nothing is read, not even a file that exists, and no bucket is given.
    RangesText none;
    appendValue(none.ranges, Pair<int, int>(7, 8));
    none.maxAbsBound = 99;
    // Having no option is not an error: the call returns true, and both the old bucket and the old
    // bound of 99 must be gone.
    EXPECT_TRUE(readRanges(none, CharString(path.c_str()), false));
    EXPECT_TRUE(empty(none.ranges));
    EXPECT_EQ(none.maxAbsBound, 0);
    std::remove(path.c_str());

    RangesText missing;
    // GoogleTest allows one stderr capture at a time, so each capture is collected by
    // GetCapturedStderr before the next one starts.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString((std::string(dir) + "/absent.txt").c_str()), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ranges file " + std::string(dir) + "/absent.txt can't be loaded.\n");

    testing::internal::CaptureStderr();
    // On Linux a directory can be opened for reading and fails only once it is read, so this needs
    // a failing read to be reported like a failing open.
    EXPECT_FALSE(readRanges(missing, CharString(dir), true));  // a directory
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ranges file " + std::string(dir) + " can't be loaded.\n");

    testing::internal::CaptureStderr();
    // The two blanks in the expected message stand around the empty name.
    EXPECT_FALSE(readRanges(missing, CharString(""), true));  // named, but empty
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ranges file  can't be loaded.\n");

    // This file loads but its content is refused, so the message says "can't be used" with the
    // parser's reason rather than "can't be loaded".
    path = std::string(dir) + "/odd.txt";
    FILE * f = std::fopen(path.c_str(), "wb");
    std::fputs("1 2 3\n", f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString(path.c_str()), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ranges file " + path +
                  " can't be used: it holds an odd number of values (3); every bucket needs a begin and an end.\n");
    // rmdir removes only an empty directory, so this file has to go first, as ranges.txt did
    // above.
    std::remove(path.c_str());
    rmdir(dir);
}

namespace {

// The result is compared with exact equality, so the parsed weights must be the very doubles that
// the literals in the table give.
std::vector<double> weightsOf(String<double> const & weights)
{
    return std::vector<double>(begin(weights, Standard()), end(weights, Standard()));
}

}  // namespace

TEST(WeightedRangesReader, ReadsOneBucketALine)
{
    struct Case
    {
        char const * label;
        char const * text;
        std::vector<std::pair<int, int>> buckets;
        // Runs parallel to buckets: weights[i] belongs to buckets[i].
        std::vector<double> weights;
        int maxAbs;
    };
    // A line whose first character after blanks is # is skipped. Weights come back as written and
    // are not scaled to a sum of 1, so 1 and 3 stay 1 and 3. A single 0 is accepted as long as the
    // sum reaches 1e-8, which the last row meets exactly.
    Case const cases[] = {
        {"two lines", "1 5 1\n-5 -1 3\n", {{1, 5}, {-5, -1}}, {1, 3}, 5},
        {"comments, blank lines, tabs and no final newline", "# begin end weight\n\n1\t5\t0.25\n  # more\n-9 -2 2",
         {{1, 5}, {-9, -2}}, {0.25, 2}, 9},
        {"CRLF", "1 5 1\r\n6 8 2\r\n", {{1, 5}, {6, 8}}, {1, 2}, 8},
        {"signs and exponents", "+2 +4 1e2\n-3 -1 +5E-1\n", {{2, 4}, {-3, -1}}, {100, 0.5}, 4},
        {"a weight of 0 beside one that is not", "1 3 0\n3 6 2\n", {{1, 3}, {3, 6}}, {0, 2}, 6},
        {"the largest bound below 2^30", "-1073741823 1 1\n", {{-1073741823, 1}}, {1}, 1073741823},
        {"a weight of exactly 1e-8", "1 2 1e-8\n", {{1, 2}}, {1e-8}, 2},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RangesText text;
        String<double> weights;
        appendValue(text.ranges, Pair<int, int>(70, 80));  // a previous reading is replaced
        appendValue(weights, 9.0);
        std::string const content(c.text);
        EXPECT_EQ(parseWeightedRangesText(text, weights, content.data(), content.size()), "");
        EXPECT_EQ(bucketsOf(text), c.buckets);
        EXPECT_EQ(weightsOf(weights), c.weights);
        EXPECT_EQ(text.maxAbsBound, c.maxAbs);
    }
}

TEST(WeightedRangesReader, RefusesEveryFaultWithItsLine)
{
    // Unlike the fragments used for the unweighted parser, error is the complete text and must
    // match exactly.
    struct Case
    {
        char const * label;
        char const * text;
        char const * error;
    };
    Case const cases[] = {
        {"two values", "1 5 1\n1 5\n", "line 2: it holds 2 values; a bucket line holds a begin, an end and a weight"},
        {"four values", "# c\n1 5 1 2\n", "line 2: it holds 4 values; a bucket line holds a begin, an end and a weight"},
        {"a trailing comment is a value", "1 5 1 #x\n",
         "line 1: it holds 4 values; a bucket line holds a begin, an end and a weight"},
        {"a fraction as begin", "1.5 5 1\n", "line 1: the bound 1.5 is not an integer"},
        {"a fraction as end", "1 5.0 1\n", "line 1: the bound 5.0 is not an integer"},
        {"a word as bound", "one 5 1\n", "line 1: the bound one is not an integer"},
        {"an exponent as bound", "1e3 5 1\n", "line 1: the bound 1e3 is not an integer"},
        {"beyond 64 bits", "1 99999999999999999999 1\n", "line 1: the bound 99999999999999999999 is not an integer"},
        {"magnitude 2^30", "\n\n-1073741824 1 1\n",
         "line 3: the bound -1073741824 has a magnitude of 2^30 (1073741824) or more"},
        {"negative weight", "1 5 -1\n", "line 1: the weight -1 is not a finite number of 0 or more"},
        {"word as weight", "1 5 heavy\n", "line 1: the weight heavy is not a finite number of 0 or more"},
        {"weight with a unit", "1 5 2x\n", "line 1: the weight 2x is not a finite number of 0 or more"},
        {"hexadecimal weight", "1 5 0x10\n", "line 1: the weight 0x10 is not a finite number of 0 or more"},
        {"nan", "1 5 nan\n", "line 1: the weight nan is not a finite number of 0 or more"},
        {"inf", "1 5 inf\n", "line 1: the weight inf is not a finite number of 0 or more"},
        {"beyond a double", "1 5 1e400\n", "line 1: the weight 1e400 is not a finite number of 0 or more"},
        {"every weight 0", "1 5 0\n5 9 0\n", "its weights sum to less than 1e-8; at least one bucket needs a weight"},
        {"weights below 1e-8", "1 5 0.9e-8\n", "its weights sum to less than 1e-8; at least one bucket needs a weight"},
        {"only comments", "# nothing\n\n", "it holds no bucket"},
        {"empty", "", "it holds no bucket"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RangesText text;
        String<double> weights;
        std::string const content(c.text);
        EXPECT_EQ(parseWeightedRangesText(text, weights, content.data(), content.size()), c.error);
    }
    // A NUL byte inside a bound ends the C string a converter reads, not the bound.
    std::string const nul("1\0x 5 1\n", 9);
    RangesText text;
    String<double> weights;
    // The length of 3 is given because a std::string built from the literal alone would end at the
    // NUL. The message must repeat the bound with all three bytes, including the x after the NUL.
    EXPECT_EQ(parseWeightedRangesText(text, weights, nul.data(), nul.size()),
              "line 1: the bound " + std::string("1\0x", 3) + " is not an integer");
}

TEST(WeightedRangesReader, MessagesNameTheFile)
{
    char dir[] = "/tmp/tessiro-weighted-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const base(dir);
    struct Case
    {
        char const * label;
        char const * name;  // nullptr: a file that is not there
        // When this is null no file is written, so the path leads to nothing.
        char const * text;
        std::string message;  // after "Weighted ranges file PATH"
    };
    // The reader joins the path and the parser's error in two ways: a fault with a line follows
    // after a comma, and a fault of the whole file follows after "can't be used:". In both it ends
    // the sentence with a period and a newline, which the parser's own text lacks.
    Case const cases[] = {
        {"a fault at a line", "bad.txt", "1 5 1\n2 3 x\n",
         ", line 2: the weight x is not a finite number of 0 or more.\n"},
        {"a fault of the whole file", "zero.txt", "1 5 0\n",
         " can't be used: its weights sum to less than 1e-8; at least one bucket needs a weight.\n"},
        {"a missing file", "absent.txt", nullptr, " can't be loaded.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = base + "/" + c.name;
        if (c.text != nullptr)
        {
            FILE * f = std::fopen(path.c_str(), "wb");
            std::fputs(c.text, f);
            std::fclose(f);
        }
        RangesText ranges;
        String<double> weights;
        // The capture starts after the file is written and covers just the call under test.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readWeightedRanges(ranges, weights, CharString(path.c_str())));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Weighted ranges file " + path + c.message);
        // For the absent file this call simply fails, and its result is not looked at. For the
        // others it empties the directory again, which the rmdir after the loop depends on.
        std::remove(path.c_str());
    }
    rmdir(dir);
}

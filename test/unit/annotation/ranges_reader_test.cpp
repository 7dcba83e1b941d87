#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/ranges_reader.h"

using namespace seqan;

namespace {

struct RangesCase
{
    char const * label;
    char const * text;
    std::vector<std::pair<int, int>> buckets;
    int maxAbs;
};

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
        char const * words;
    };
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
    char dir[] = "/tmp/tessiro-ranges-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/ranges.txt";
    for (FileCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        FILE * f = std::fopen(path.c_str(), "wb");
        std::fputs(c.text, f);
        std::fclose(f);
        RangesText ranges;
        appendValue(ranges.ranges, Pair<int, int>(7, 8));  // a previous reading is replaced
        ranges.maxAbsBound = 99;
        ASSERT_TRUE(readRanges(ranges, CharString(path.c_str()), true));
        EXPECT_EQ(bucketsOf(ranges), c.buckets);
        EXPECT_EQ(ranges.maxAbsBound, c.maxAbs);
    }

    // Without the option nothing is read, not even a file that exists, and no bucket is given.
    RangesText none;
    appendValue(none.ranges, Pair<int, int>(7, 8));
    none.maxAbsBound = 99;
    EXPECT_TRUE(readRanges(none, CharString(path.c_str()), false));
    EXPECT_TRUE(empty(none.ranges));
    EXPECT_EQ(none.maxAbsBound, 0);
    std::remove(path.c_str());

    RangesText missing;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString((std::string(dir) + "/absent.txt").c_str()), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ranges file " + std::string(dir) + "/absent.txt can't be loaded.\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString(dir), true));  // a directory
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ranges file " + std::string(dir) + " can't be loaded.\n");

    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString(""), true));  // named, but empty
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Ranges file  can't be loaded.\n");

    path = std::string(dir) + "/odd.txt";
    FILE * f = std::fopen(path.c_str(), "wb");
    std::fputs("1 2 3\n", f);
    std::fclose(f);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readRanges(missing, CharString(path.c_str()), true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Ranges file " + path +
                  " can't be used: it holds an odd number of values (3); every bucket needs a begin and an end.\n");
    std::remove(path.c_str());
    rmdir(dir);
}

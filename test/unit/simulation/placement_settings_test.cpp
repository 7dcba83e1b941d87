/*
 * Checks how the placement options are derived: the smallest distance and the N-free margin from
 * size buckets or template sizes, and the weights of the buckets. The tests fill a fresh
 * TessiroOptions, call one function on it and compare the fields it leaves. Messages are read
 * through a capture of std::cout, which must be set up before the call.
 */
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "annotation/ranges_reader.h"
#include "simulation/placement_settings.h"

using namespace seqan;
using tessiro_test::StreamCapture;

namespace {

// Turns the standard pairs of a case table into the SeqAn string that TessiroOptions holds; an
// empty list gives a run without buckets.
String<Pair<int, int> > bucketsOf(std::vector<std::pair<int, int>> const & pairs)
{
    String<Pair<int, int> > buckets;
    for (auto const & p : pairs)
        appendValue(buckets, Pair<int, int>(p.first, p.second));
    return buckets;
}

}  // namespace

// The distance is twice the largest absolute bound, and the margin is the same value capped at 30.
// For "1 16" that is 32 and 30; for "-40 -1" the start counts, giving 80 and 30.
TEST(PlacementSettings, BucketsGiveDistanceAndMarginFromTheirLargestBound)
{
    struct Case
    {
        char const * label;
        char const * rangesText;
        int minDistance;
        int nFreeMargin;
    };
    Case const cases[] = {
        {"0 5 / 5 10", "0 5\n5 10\n", 20, 20},
        {"1 15: margin reaches 30", "1 15\n", 30, 30},
        {"1 16: margin capped at 30", "1 16\n", 32, 30},
        {"1 100", "1 100\n", 200, 30},
        {"a negative start is the largest bound", "-40 -1\n", 80, 30},
        {"no bucket", "", 0, 0},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RangesText ranges;
        std::string const text(c.rangesText);
        ASSERT_EQ(parseRangesText(ranges, text.data(), text.size()), "");
        TessiroOptions<IndelCheck> options;  // defaults 60 and 10 must not survive
        // This leftover bucket must be replaced: if applyBuckets() appended to the list, the
        // length check below would find one bucket too many.
        appendValue(options.ranges, Pair<int, int>(3, 4));
        applyBuckets(options, ranges.ranges, ranges.maxAbsBound);
        EXPECT_EQ(options.minDistance, c.minDistance);
        EXPECT_EQ(options.nFreeMargin, c.nFreeMargin);
        ASSERT_EQ(length(options.ranges), length(ranges.ranges));
        for (unsigned i = 0; i < length(ranges.ranges); ++i)
        {
            EXPECT_EQ(options.ranges[i].i1, ranges.ranges[i].i1);
            EXPECT_EQ(options.ranges[i].i2, ranges.ranges[i].i2);
        }
    }
}

// Once there are buckets, the largest template size no longer counts, and of the buckets just the
// second bound does. {1, 21} and {-30, -1} have the ends 21 and -1, hence 42 and not 60; the ends
// -20 and -10 fall back to the floor of 2.
TEST(PlacementSettings, TemplateDistanceFollowsSizesOrBucketEnds)
{
    struct Case
    {
        char const * label;
        // 64 bits wide because one case passes 2^31; its double, 2^32, has to be cut to INT_MAX
        // rather than wrap.
        int64_t maxAbs;
        std::vector<std::pair<int, int>> ranges;
        int minDistance;
    };
    Case const cases[] = {
        {"twice the largest |size|", 12, {}, 24},
        {"at least 2 without templates", 1, {}, 2},
        {"twice the last bucket end when it is the largest", 12, {{1, 21}}, 42},
        {"twice the largest bucket end when it is not last", 12, {{1, 21}, {-30, -1}}, 42},
        {"buckets win over larger templates", 500, {{1, 21}}, 42},
        {"at least 2 with insertion buckets only", 12, {{-30, -20}, {-20, -10}}, 2},
        {"bucket ends also without templates", 1, {{1, 21}}, 42},
        {"a size of 2^31 is capped at INT_MAX", int64_t(1) << 31, {}, INT_MAX},
        {"the largest bucket end allowed", 1, {{1, 1073741823}}, 2147483646},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        options.ranges = bucketsOf(c.ranges);
        EXPECT_EQ(templateMinDistance(c.maxAbs, options), c.minDistance);

        // applyTemplateSizes() stores the same distance, and tells it only when verbose.
        options.minDistance = 77;
        StreamCapture out(std::cout);
        applyTemplateSizes(options, c.maxAbs, 3);
        EXPECT_EQ(options.minDistance, c.minDistance);
        EXPECT_EQ(out.text(), "");
    }
}

TEST(PlacementSettings, VerboseTemplateSizesTellDistanceAndCount)
{
    TessiroOptions<IndelCheck> options;
    options.verbosity = 1;
    {
        StreamCapture out(std::cout);
        applyTemplateSizes(options, 5, 1);
        EXPECT_EQ(out.text(), "MinDistance = 10\nParsed 1 indels.\n");
    }
    StreamCapture out(std::cout);
    applyTemplateSizes(options, 1, 0);
    EXPECT_EQ(out.text(), "MinDistance = 2\nParsed 0 indels.\n");
}

// Weights are divided by their sum, so 2 and 6 become 2/8 and 6/8. A list whose length differs
// from the number of buckets gives way to equal shares.
TEST(PlacementSettings, NormalisesBucketWeights)
{
    struct Case
    {
        char const * label;
        unsigned buckets;
        std::vector<double> given;
        std::vector<double> expected;
    };
    Case const cases[] = {
        {"three buckets, no weights", 3, {}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"two weights for three buckets are discarded", 3, {0.9, 0.1}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
        {"weights 2 and 6", 2, {2, 6}, {0.25, 0.75}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        for (unsigned i = 0; i < c.buckets; ++i)
            appendValue(options.ranges, Pair<int, int>(1, 2));
        for (double w : c.given)
            appendValue(options.rangeProbs, w);
        ASSERT_TRUE(normaliseRangeProbs(options));
        ASSERT_EQ(length(options.rangeProbs), c.expected.size());
        for (unsigned i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(options.rangeProbs[i], c.expected[i], 1e-12);
    }

    TessiroOptions<IndelCheck> verbose;
    verbose.verbosity = 1;
    appendValue(verbose.ranges, Pair<int, int>(1, 2));
    {
        StreamCapture out(std::cout);
        ASSERT_TRUE(normaliseRangeProbs(verbose));
        EXPECT_EQ(out.text(), "No range probabilities given. Using same probability for each bucket.\n");
    }

    // A single 0 matches its one bucket in number, so it is not replaced by equal shares, yet its
    // sum cannot be divided by. Both faults return false and print the message even at the default
    // verbosity.
    struct FaultCase
    {
        char const * label;
        unsigned buckets;
        std::vector<double> given;
    };
    FaultCase const faults[] = {
        {"weights that sum to 0", 1, {0.0}},
        {"no bucket at all", 0, {}},
    };
    for (FaultCase const & c : faults)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        for (unsigned i = 0; i < c.buckets; ++i)
            appendValue(options.ranges, Pair<int, int>(1, 2));
        for (double w : c.given)
            appendValue(options.rangeProbs, w);
        StreamCapture out(std::cout);
        EXPECT_FALSE(normaliseRangeProbs(options));
        EXPECT_EQ(out.text(), "Something wrong with range probabilities.\nExiting...\n");
    }
}

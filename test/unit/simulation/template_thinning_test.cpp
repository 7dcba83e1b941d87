/*
 * Checks two randomised routines, a draw of distinct integers from a range and the thinning of a
 * template set to bucket shares, through exact results and the number of rand() calls they use.
 * The draw is compared with a slow reference run from the same seed. The thinning tests build
 * numbered templates from size/count blocks, fill an options object, call the reduction in place
 * and read back both the templates and the rewritten weights. Because each template carries its
 * starting position, order, record integrity and selection can be checked after the set has
 * changed.
 */
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "simulation/template_thinning.h"

using namespace seqan;
using tessiro_test::StreamCapture;
using tessiro_test::countRandCalls;

namespace {


// Function referenceRandomNumbers(): the draw as defined, with a pool that shifts on every removal.
std::vector<unsigned> referenceRandomNumbers(int first, int last, int count)
{
    // The pool holds first up to, but not including, last. The count must not exceed last - first,
    // because an emptied pool would make the modulo below divide by zero.
    std::vector<int> pool;
    for (int v = first; v < last; ++v)
        pool.push_back(v);
    std::vector<unsigned> result;
    for (int i = 0; i < count; ++i)
    {
        // One rand() call per number, reduced by the current pool size. With pool {5, 6, 7} and j
        // = 1 the draw takes 6 and leaves {5, 7}, so the next modulo is 2 and no value can repeat.
        unsigned j = static_cast<unsigned>(rand()) % static_cast<unsigned>(pool.size());
        result.push_back(static_cast<unsigned>(pool[j]));
        pool.erase(pool.begin() + j);
    }
    // The numbers are drawn in random order but compared in ascending order.
    std::sort(result.begin(), result.end());
    return result;
}

// Copies into a std::vector so that results can be compared and printed by EXPECT_EQ.
std::vector<unsigned> toVector(String<unsigned> const & values)
{
    return std::vector<unsigned>(begin(values, Standard()), end(values, Standard()));
}

// One draw of count distinct numbers from the half-open range [first, last).
struct DrawCase
{
    char const * label;
    int first;
    int last;
    int count;
};

TEST(RandomNumberString, MatchesTheShiftingPoolDraw)
{
    std::vector<DrawCase> const cases = {
        {"one of one", 0, 1, 1},          {"three of ten", 0, 10, 3},       {"half of an offset pool", 5, 105, 50},
        {"all but one", 0, 1000, 999},     {"non-power-of-two pool", 3, 40, 20}, {"large pool", 0, 70000, 3000},
    };
    for (DrawCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        srand(11);
        String<unsigned> result;
        generateRandomNumberString(result, c.first, c.last, c.count);
        // The next rand() value is taken before reseeding. It matches the one that follows the
        // reference draw only if both left the generator in the same state, so an extra or missing
        // call shows up here.
        int const after = rand();
        srand(11);
        std::vector<unsigned> expected = referenceRandomNumbers(c.first, c.last, c.count);
        EXPECT_EQ(toVector(result), expected);
        EXPECT_EQ(after, rand()) << "rand() calls differ";
    }
}

TEST(RandomNumberString, CountZeroAndWholePool)
{
    String<unsigned> result;
    // A leftover element proves that a draw of zero numbers empties the result instead of
    // appending to it.
    appendValue(result, 99u);
    EXPECT_EQ(countRandCalls(5, [&] { generateRandomNumberString(result, 0, 10, 0); }), 0u);
    EXPECT_EQ(length(result), 0u);

    // Taking the whole pool has only one possible outcome, yet it must still use one rand() call
    // per number, so that later draws from the same seed stay unchanged.
    EXPECT_EQ(countRandCalls(5, [&] { generateRandomNumberString(result, 3, 10, 7); }), 7u);
    EXPECT_EQ(toVector(result), (std::vector<unsigned>{3, 4, 5, 6, 7, 8, 9}));
}

IndelInfo makeTemplate(int size, unsigned index)
{
    IndelInfo t;
    t.size = size;
    t.originalPos = index;  // file position, to check the order of equal sizes
    t.id = std::to_string(index);
    return t;
}

struct Block
{
    int size;
    unsigned count;
};

// The index runs on across blocks, so originalPos equals the position in the returned string. For
// {{15, 100}, {5, 10}} the size 15 templates get 0 to 99 and the size 5 ones 100 to 109.
String<IndelInfo> makeTemplates(std::vector<Block> const & blocks)
{
    String<IndelInfo> templates;
    unsigned index = 0;
    for (Block const & b : blocks)
        for (unsigned i = 0; i < b.count; ++i)
            appendValue(templates, makeTemplate(b.size, index++));
    return templates;
}

// One reduction and its expected outcome. Ranges are half-open, and empty probs ask for equal
// weights.
struct ThinningCase
{
    char const * label;
    std::vector<Block> blocks;
    std::vector<Pair<int, int> > ranges;
    std::vector<double> probs;
    unsigned numIndels;
    std::vector<Block> survivors;  // survivors per size, ascending
    // One call per template dropped from within a bucket; templates that fall in no bucket go
    // without a call.
    size_t randCalls;
};

TEST(TemplateThinning, KeepsTheBucketShares)
{
    std::vector<Pair<int, int> > const two = {Pair<int, int>(1, 11), Pair<int, int>(11, 21)};
    // The expected counts follow from the limiting bucket, the smallest count / weight. In the
    // second case 10 / 0.5 gives a total of 20, and the large bucket keeps 20 * 0.5 + 1 = 11,
    // dropping 89. A larger numIndels raises the total, up to the set size: 500 becomes 110, so 56
    // stay. With weights 1 and 3, 100 / 0.75 gives 133, of which a quarter, rounded down, plus one
    // is 34.
    std::vector<ThinningCase> const cases = {
        {"10 and 100, numIndels 100", {{15, 100}, {5, 10}}, two, {}, 100, {{5, 10}, {15, 51}}, 49},
        {"10 and 100, numIndels 5", {{15, 100}, {5, 10}}, two, {}, 5, {{5, 10}, {15, 11}}, 89},
        {"10 and 100, numIndels above the set", {{15, 100}, {5, 10}}, two, {}, 500, {{5, 10}, {15, 56}}, 44},
        {"50 and 50 in proportion", {{3, 50}, {12, 50}}, two, {}, 100, {{3, 50}, {12, 50}}, 0},
        {"50 and 50, few indels", {{3, 50}, {12, 50}}, two, {}, 7, {{3, 50}, {12, 50}}, 0},
        {"weights 1 and 3: the heavier bucket limits", {{5, 100}, {15, 100}}, two, {1.0, 3.0}, 5, {{5, 34}, {15, 100}},
         66},
        {"weight 0 keeps none and does not limit", {{5, 10}, {15, 100}}, two, {0.0, 1.0}, 5, {{15, 100}}, 10},
        {"sizes outside every bucket are dropped", {{-4, 3}, {0, 2}, {5, 2}, {11, 3}, {14, 2}, {40, 3}},
         {Pair<int, int>(1, 11), Pair<int, int>(12, 21)}, {}, 100, {{5, 2}, {14, 2}}, 0},
        {"bucket below an earlier one counts nothing", {{5, 10}, {25, 10}},
         {Pair<int, int>(20, 30), Pair<int, int>(1, 10)}, {}, 100, {{25, 10}}, 0},
        {"overlapping bucket counts only what is left", {{5, 4}, {8, 4}},
         {Pair<int, int>(1, 7), Pair<int, int>(1, 10)}, {}, 100, {{5, 4}, {8, 4}}, 0},
        {"empty set", {}, two, {}, 100, {}, 0},
    };
    for (ThinningCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        String<IndelInfo> templates = makeTemplates(c.blocks);
        TessiroOptions<IndelCheck> options;
        options.numIndels = c.numIndels;
        for (Pair<int, int> const & range : c.ranges)
            appendValue(options.ranges, range);
        for (double p : c.probs)
            appendValue(options.rangeProbs, p);
        bool result = false;
        EXPECT_EQ(countRandCalls(3, [&] { result = reduceIndelSetAccordingToProbs(templates, options); }),
                  c.randCalls);
        EXPECT_TRUE(result);

        std::vector<Block> survivors;
        for (unsigned i = 0; i < length(templates); ++i)
        {
            // Whole records survive: the ID still belongs to the record's file position.
            EXPECT_EQ(std::string(toCString(templates[i].id)), std::to_string(templates[i].originalPos));
            // Collapses runs of equal size into blocks. This relies on the output being sorted by
            // size; a size that appeared in two separate runs would give an extra block and fail
            // the comparison below.
            if (survivors.empty() || survivors.back().size != templates[i].size)
                survivors.push_back({templates[i].size, 0});
            ++survivors.back().count;
        }
        // Must stop the test on a mismatch, since the loop below indexes both vectors with the
        // same counter.
        ASSERT_EQ(survivors.size(), c.survivors.size());
        for (unsigned i = 0; i < survivors.size(); ++i)
        {
            EXPECT_EQ(survivors[i].size, c.survivors[i].size) << "block " << i;
            EXPECT_EQ(survivors[i].count, c.survivors[i].count) << "block " << i;
        }
        // The reduction writes the normalised weights back into the options, one per range, even
        // for an empty set.
        double sum = 0;
        for (unsigned i = 0; i < length(options.rangeProbs); ++i)
            sum += options.rangeProbs[i];
        EXPECT_EQ(length(options.rangeProbs), length(options.ranges));
        EXPECT_NEAR(sum, 1.0, 1e-12);
    }
}

TEST(TemplateThinning, SortsBySizeKeepingFileOrderAmongEqualSizes)
{
    // Enough templates of few sizes that an unstable sort would reorder equal ones.
    String<IndelInfo> templates;
    // 7919 leaves 4 modulo 5, so the sizes cycle through 1, 5, 4, 3, 2 and each occurs 40 times,
    // spread over the whole input.
    for (unsigned i = 0; i < 200; ++i)
        appendValue(templates, makeTemplate(1 + static_cast<int>((i * 7919u) % 5u), i));
    TessiroOptions<IndelCheck> options;
    appendValue(options.ranges, Pair<int, int>(1, 21));
    // More than the 200 templates present and a single bucket covering all sizes, so nothing is
    // dropped and only the ordering is tested.
    options.numIndels = 1000;
    ASSERT_TRUE(reduceIndelSetAccordingToProbs(templates, options));
    ASSERT_EQ(length(templates), 200u);
    for (unsigned i = 1; i < 200; ++i)
    {
        IndelInfo const & a = templates[i - 1];
        IndelInfo const & b = templates[i];
        // The strict comparison of positions also rules out a duplicated record.
        EXPECT_TRUE(a.size < b.size || (a.size == b.size && a.originalPos < b.originalPos)) << "at " << i;
    }
}

TEST(TemplateThinning, DroppedTemplatesAreAnUnbiasedSubsetOfTheirBucket)
{
    // Over many seeds every template of the thinned bucket survives sometimes and is dropped sometimes.
    std::vector<unsigned> survived(20, 0);
    for (unsigned seed = 1; seed <= 200; ++seed)
    {
        String<IndelInfo> templates = makeTemplates({{5, 20}, {15, 2}});
        TessiroOptions<IndelCheck> options;
        appendValue(options.ranges, Pair<int, int>(1, 11));
        appendValue(options.ranges, Pair<int, int>(11, 21));
        options.numIndels = 2;
        srand(seed);
        ASSERT_TRUE(reduceIndelSetAccordingToProbs(templates, options));
        // The bucket of 2 limits the total to 2 / 0.5 = 4, so the other keeps 4 * 0.5 + 1 = 3.
        ASSERT_EQ(length(templates), 5u);  // 3 of size 5, both of size 15
        // Ascending order puts the three size 5 survivors first. Their positions are 0 to 19,
        // which fit the counter vector; those of size 15 are 20 and 21 and would not.
        for (unsigned i = 0; i < 3; ++i)
            ++survived[templates[i].originalPos];
    }
    for (unsigned i = 0; i < 20; ++i)
    {
        // Each template is expected to survive about 200 * 3 / 20 = 30 times. The wide limits
        // allow for random spread but catch a template that is nearly always kept or dropped.
        EXPECT_GT(survived[i], 5u) << "template " << i;
        EXPECT_LT(survived[i], 80u) << "template " << i;
    }
}

TEST(TemplateThinning, WeightsAreNormalisedOrReplaced)
{
    struct WeightCase
    {
        char const * label;
        std::vector<double> given;
        std::vector<double> expected;
    };
    // Weights 1 and 3 are divided by their sum of 4. Three weights for two buckets are discarded
    // in favour of equal ones.
    std::vector<WeightCase> const cases = {
        {"none given", {}, {0.5, 0.5}},
        {"one per bucket", {1.0, 3.0}, {0.25, 0.75}},
        {"wrong count", {1.0, 3.0, 4.0}, {0.5, 0.5}},
    };
    for (WeightCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        String<IndelInfo> templates = makeTemplates({{5, 4}, {15, 4}});
        TessiroOptions<IndelCheck> options;
        appendValue(options.ranges, Pair<int, int>(1, 11));
        appendValue(options.ranges, Pair<int, int>(11, 21));
        for (double p : c.given)
            appendValue(options.rangeProbs, p);
        ASSERT_TRUE(reduceIndelSetAccordingToProbs(templates, options));
        ASSERT_EQ(length(options.rangeProbs), c.expected.size());
        for (unsigned i = 0; i < c.expected.size(); ++i)
            EXPECT_DOUBLE_EQ(options.rangeProbs[i], c.expected[i]);
    }
}

TEST(TemplateThinning, UnusableWeightsLeaveTheSetAsItWas)
{
    // The sizes are out of order and 40 lies in no bucket, so sorting or dropping before the
    // weights are rejected would be visible in the positions checked at the end.
    String<IndelInfo> templates = makeTemplates({{15, 3}, {5, 2}, {40, 1}});
    TessiroOptions<IndelCheck> options;
    appendValue(options.ranges, Pair<int, int>(1, 11));
    appendValue(options.ranges, Pair<int, int>(11, 21));
    // Weights that sum to zero cannot be normalised, so the call must report failure.
    appendValue(options.rangeProbs, 0.0);
    appendValue(options.rangeProbs, 0.0);
    StreamCapture out(std::cout);
    EXPECT_FALSE(reduceIndelSetAccordingToProbs(templates, options));
    EXPECT_EQ(out.text(), "Something wrong with range probabilities.\nExiting...\n");
    ASSERT_EQ(length(templates), 6u);
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(templates[i].originalPos, i);
}

TEST(TemplateThinning, ReportsItsSteps)
{
    String<IndelInfo> templates = makeTemplates({{15, 100}, {5, 10}});
    TessiroOptions<IndelCheck> options;
    appendValue(options.ranges, Pair<int, int>(1, 11));
    appendValue(options.ranges, Pair<int, int>(11, 21));
    options.numIndels = 5;
    options.verbosity = 2;
    StreamCapture out(std::cout);
    ASSERT_TRUE(reduceIndelSetAccordingToProbs(templates, options));
    // The limiting count of 10 at weight 0.5 gives the shrink size 20, while the final size is 21
    // because the larger bucket keeps 11 beside those 10.
    EXPECT_EQ(out.text(), "Reducing indel set to fit desired range probablities.\n"
                          "No range probabilities given. Using same probability for each bucket.\n"
                          "RangeProbs:\n0.5\t0.5\t\n"
                          "Mincount range 1 to 11:10\n"
                          "Total shrink size 20\n"
                          "IndelSet resized to 21\n");
}

}  // namespace

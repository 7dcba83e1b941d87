/*
 * Checks interval lists against something simpler: random lists are spread into one flag per base,
 * and merging and subtracting must leave the flags that follow from the original lists. Fixed
 * tables then probe the edges of included and excluded intervals, sequence by sequence and with
 * lists missing, and the span that an indel takes up. Intervals are half-open, [begin, end), so
 * two that meet at a number share no base. Small helpers turn number pairs into intervals and
 * back, so that the tables can be written as plain pairs.
 */
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "model/placement_regions.h"

using namespace seqan;

namespace {

typedef std::vector<std::pair<uint64_t, uint64_t>> TPairs;

std::vector<Interval> intervalsOf(TPairs const & pairs)
{
    std::vector<Interval> intervals;
    for (auto const & p : pairs)
        intervals.push_back(Interval{p.first, p.second});
    return intervals;
}

TPairs pairsOf(std::vector<Interval> const & intervals)
{
    TPairs pairs;
    for (Interval const & i : intervals)
        pairs.emplace_back(i.begin, i.end);
    return pairs;
}

// The bases [0, len) an interval list covers, one flag each.
std::vector<bool> coverOf(std::vector<Interval> const & intervals, uint64_t len)
{
    std::vector<bool> cover(len, false);
    // An empty interval sets nothing and an overlap sets a flag twice, so lists that differ in
    // order or overlaps but cover the same bases give equal covers.
    for (Interval const & i : intervals)
        for (uint64_t p = i.begin; p < i.end && p < len; ++p)
            cover[p] = true;
    return cover;
}

// Function expectSortedApart(): sorted, non-empty, and neither overlapping nor touching.
void expectSortedApart(std::vector<Interval> const & intervals)
{
    for (size_t k = 0; k < intervals.size(); ++k)
    {
        EXPECT_LT(intervals[k].begin, intervals[k].end);
        if (k > 0)
        {
            // Strictly less, so [2, 5) followed by [5, 7) fails: merging has to join them into [2,
            // 7).
            EXPECT_LT(intervals[k - 1].end, intervals[k].begin);
        }
    }
}

}  // namespace

TEST(PlacementRegions, MergeAndSubtractCoverWhatTheBasesSay)
{
    // Random intervals over 200 bases, compared base by base with a plain cover.
    std::mt19937 rng(11);
    uint64_t const len = 200;
    for (unsigned round = 0; round < 500; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<Interval> from, cut;
        // From 0 to 11 intervals; the count is drawn once, as the loop starts. Starts come in any
        // order, and a length drawn as 0 gives an empty interval that merging has to drop.
        for (unsigned k = rng() % 12; k > 0; --k)
        {
            uint64_t const b = rng() % len;
            from.push_back(Interval{b, std::min(len, b + rng() % 30)});
        }
        for (unsigned k = rng() % 12; k > 0; --k)
        {
            uint64_t const b = rng() % len;
            cut.push_back(Interval{b, std::min(len, b + rng() % 30)});
        }
        // Both covers are taken before mergeIntervals() changes the lists in place, since the
        // merge and the difference are both judged by them.
        std::vector<bool> const fromCover = coverOf(from, len);
        std::vector<bool> const cutCover = coverOf(cut, len);
        mergeIntervals(from);
        mergeIntervals(cut);
        expectSortedApart(from);
        expectSortedApart(cut);
        EXPECT_EQ(coverOf(from, len), fromCover);
        EXPECT_EQ(coverOf(cut, len), cutCover);

        std::vector<Interval> const rest = subtractIntervals(from, cut);
        std::vector<bool> expected(len);
        for (uint64_t p = 0; p < len; ++p)
            expected[p] = fromCover[p] && !cutCover[p];
        EXPECT_EQ(coverOf(rest, len), expected);
        for (size_t k = 0; k < rest.size(); ++k)
        {
            EXPECT_LT(rest[k].begin, rest[k].end);
            if (k > 0)
            {
                // Looser than expectSortedApart(): pieces of the difference may meet, as long as
                // they don't overlap.
                EXPECT_LE(rest[k - 1].end, rest[k].begin);
            }
        }
    }
}

TEST(PlacementRegions, ASpanLiesInOneIncludedIntervalAndTouchesNoExcludedOne)
{
    PlacementRegions regions;
    regions.hasInclude = true;
    // Three sequences have an include entry, the last of them empty, but two have an exclude
    // entry. Sequence 2 thus lies past the exclude list and sequence 3 past both.
    regions.include = {intervalsOf({{10, 20}, {25, 30}}), intervalsOf({{0, 100}}), {}};
    regions.exclude = {intervalsOf({{14, 16}}), intervalsOf({{50, 51}, {70, 80}})};
    struct Case
    {
        char const * label;
        unsigned g;
        uint64_t begin;
        uint64_t end;
        bool allowed;
    };
    Case const cases[] = {
        {"inside, before the exclusion", 0, 10, 14, true},
        {"ends where the exclusion starts", 0, 12, 14, true},
        {"takes the first excluded base", 0, 12, 15, false},
        {"takes the last excluded base", 0, 15, 17, false},
        {"starts where the exclusion ends", 0, 16, 20, true},
        {"starts before the included interval", 0, 9, 12, false},
        {"runs past the included interval", 0, 25, 31, false},
        {"spans two included intervals", 0, 18, 27, false},
        {"in the gap between them", 0, 21, 23, false},
        {"inside the second included interval", 0, 25, 30, true},
        {"between the exclusions", 1, 51, 70, true},
        {"one base on an excluded base", 1, 50, 51, false},
        {"around an exclusion", 1, 40, 90, false},
        {"past the include", 1, 99, 101, false},
        {"a sequence without included intervals", 2, 0, 1, false},
        {"a sequence the lists do not reach", 3, 0, 1, false},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(regions.active());
        EXPECT_EQ(regions.allows(c.g, c.begin, c.end), c.allowed);
    }

    PlacementRegions excludeOnly;
    EXPECT_FALSE(excludeOnly.active());
    // With neither list a span is allowed. Once an exclude list is set and hasInclude is still
    // false, a span only has to avoid the excluded bases.
    EXPECT_TRUE(excludeOnly.allows(0, 5, 9));
    excludeOnly.exclude = {intervalsOf({{5, 6}})};
    EXPECT_TRUE(excludeOnly.active());
    EXPECT_FALSE(excludeOnly.allows(0, 5, 9));
    EXPECT_TRUE(excludeOnly.allows(0, 6, 9));
    EXPECT_TRUE(excludeOnly.allows(1, 5, 9)) << "a sequence without exclusions";

    // The bases a SNP may take: the included ones less the excluded ones, or the whole sequence without an
    // include list.
    EXPECT_EQ(pairsOf(regions.allowedIntervals(0, 40)), (TPairs{{10, 14}, {16, 20}, {25, 30}}));
    EXPECT_EQ(pairsOf(regions.allowedIntervals(1, 100)), (TPairs{{0, 50}, {51, 70}, {80, 100}}));
    EXPECT_EQ(pairsOf(regions.allowedIntervals(2, 100)), TPairs{});
    // With an include list in force, a sequence past its end gets nothing, like one whose entry is
    // empty. Without one, a sequence past the exclude list keeps its whole length.
    EXPECT_EQ(pairsOf(regions.allowedIntervals(5, 100)), TPairs{});
    EXPECT_EQ(pairsOf(excludeOnly.allowedIntervals(0, 10)), (TPairs{{0, 5}, {6, 10}}));
    EXPECT_EQ(pairsOf(excludeOnly.allowedIntervals(1, 10)), (TPairs{{0, 10}}));
    EXPECT_EQ(pairsOf(excludeOnly.allowedIntervals(1, 0)), TPairs{});
}

TEST(PlacementRegions, AnIndelSpansItsAnchorAndItsDeletedBases)
{
    struct Case
    {
        char const * label;
        uint64_t pos;
        // Negative for an insertion, positive for a deletion. The anchor is the base before pos:
        // ten bases deleted at 50 are 50 to 59, which with anchor 49 gives [49, 60). At position 0
        // there is no base before, so the span starts at 0.
        int size;
        uint64_t begin;
        uint64_t end;
    };
    Case const cases[] = {
        {"insertion: the anchor alone", 50, -7, 49, 50},
        {"deletion of one base", 50, 1, 49, 51},
        {"deletion of ten bases", 50, 10, 49, 60},
        {"insertion at the first base takes that base", 0, -3, 0, 1},
        {"deletion at the first base", 0, 4, 0, 4},
        {"insertion at the second base", 1, -3, 0, 1},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Interval const span = indelRegionSpan(c.pos, c.size);
        EXPECT_EQ(span.begin, c.begin);
        EXPECT_EQ(span.end, c.end);
    }
}

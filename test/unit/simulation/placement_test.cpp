/*
 * Checks the helpers that samplers need to place variants: the N-free window, the limit on trials
 * and the lookup of a sequence by its genome-wide position.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "simulation/placement.h"

using namespace seqan;

// The window is half open, [center - margin, center + margin), which is why an N at its lower end
// rejects and one at its upper end does not. Margin 0 looks at no base.
TEST(Placement, NFreeWindowStaysInsideTheSequence)
{
    //                 0123456789
    Dna5String seq = "ACGTNACGTA";
    struct Case
    {
        char const * label;
        int64_t center;
        int64_t margin;
        bool free;
    };
    Case const cases[] = {
        {"empty window passes on an N", 4, 0, true},
        {"window before the start fails", 1, 2, false},
        {"window 6..7 is free", 7, 1, true},
        {"N at center - margin rejects", 6, 2, false},
        {"N at center + margin does not", 2, 2, true},
        {"window reaching the last base passes", 8, 2, true},
        {"window past the last base fails", 9, 2, false},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(isNFreeWindow(seq, c.center, c.margin), c.free);
    }
}

// 464^3 is 99897344, still below 10^8, while 465^3 exceeds it. For 10^8 variants the cap grows to
// ten trials each.
TEST(Placement, TrialCapIsTheCubeUntilItIsHuge)
{
    EXPECT_EQ(trialCap(0), 0u);
    EXPECT_EQ(trialCap(2), 8u);
    EXPECT_EQ(trialCap(100), 1000000u);
    EXPECT_EQ(trialCap(464), 464u * 464u * 464u);
    EXPECT_EQ(trialCap(465), 100000000u);
    EXPECT_EQ(trialCap(1000000), 100000000u);
    EXPECT_EQ(trialCap(100000000), 1000000000u);
}

// Offsets 5 and 5 enclose the empty sequence 1, so position 5 belongs to sequence 2.
TEST(Placement, FindSequenceSkipsEmptySequences)
{
    TGenomeOffsets offsets;
    for (uint64_t v : {0, 5, 5, 12})  // lengths 5, 0, 7
        appendValue(offsets, v);
    EXPECT_EQ(findSequence(offsets, 0), 0u);
    EXPECT_EQ(findSequence(offsets, 4), 0u);
    EXPECT_EQ(findSequence(offsets, 5), 2u);
    EXPECT_EQ(findSequence(offsets, 11), 2u);
}

TEST(Placement, TrialBudgetEndsLongRunsWithoutPlacing)
{
    struct Case
    {
        char const * label;
        uint64_t count;
        uint64_t placeAt;   // the trial that places a variant, 0 for none
        uint64_t expected;  // trials granted
    };
    Case const cases[] = {
        {"the cube alone for small counts", 4, 0, 64},
        {"10^8 in a row without placing", 100000000, 0, 100000000},
        {"a placed variant grants 10^8 more", 100000000, 90000000, 190000000},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TrialBudget budget(c.count);
        uint64_t granted = 0;
        while (budget.next())
        {
            ++granted;
            // Trials count from 1, so placeAt 0 matches none. Placing at trial 90000000 restarts
            // the run of 10^8, hence 190000000 in total.
            if (budget.trials() == c.placeAt)
                budget.placed();
        }
        EXPECT_EQ(granted, c.expected);
    }
}

#include <cstdlib>

#include <gtest/gtest.h>

#include "simulation/random_draws.h"

using namespace seqan;

TEST(RandomDraws, GenotypeThresholds)
{
    struct Case
    {
        char const * label;
        double r;
        bool a;
        bool b;
        bool het;
    };
    Case const cases[] = {
        {"0.2: A alone", 0.2, true, false, true},
        {"0.5: both", 0.5, true, true, false},
        {"0.9: B alone", 0.9, false, true, true},
        {"lower bound included", 0.333333333, true, true, false},
        {"just below the lower bound", 0.3333333329, true, false, true},
        {"upper bound included", 0.666666666, true, true, false},
        {"one third lies above the lower constant", 1.0 / 3.0, true, true, false},
        {"two thirds lie above the upper constant", 2.0 / 3.0, false, true, true},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        SnpInfo snp;
        setGenotype(snp, c.r);
        EXPECT_EQ(snp.inHaplotypeA, c.a);
        EXPECT_EQ(snp.inHaplotypeB, c.b);
        EXPECT_EQ(snp.heterozygous, c.het);
    }
}

TEST(RandomDraws, PositionTakesTwoCallsBeyond2To31)
{
    uint64_t const small = 1000;
    uint64_t const exactly = uint64_t(1) << 31;
    uint64_t const large = (uint64_t(1) << 31) + 12345;
    srand(5);
    unsigned r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand();
    srand(5);
    EXPECT_EQ(drawPosition(small), r1 % small);
    EXPECT_EQ(drawPosition(exactly), r2 % exactly);
    EXPECT_EQ(drawPosition(large), ((uint64_t(r3) << 31) | r4) % large);
}

TEST(RandomDraws, BasesTakeOneCallEach)
{
    for (uint64_t count : {0u, 1u, 7u, 1000u})
    {
        SCOPED_TRACE(count);
        srand(9);
        std::string expected;
        for (uint64_t k = 0; k < count; ++k)
            expected += "ACGT"[rand() % 4];
        int const next = rand();
        srand(9);
        EXPECT_EQ(drawBases(count), expected);
        EXPECT_EQ(rand(), next) << "one rand() call per base";
    }
}

TEST(RandomDraws, RedrawsUntilTheValueIsAllowed)
{
    // Each value is what rand() gives, transformed, redrawn while it is refused; the calls are replayed to see
    // both the value and the number of calls.
    struct Case
    {
        char const * label;
        unsigned seed;
        int begin;
        int width;
    };
    Case const cases[] = {
        {"bucket [-1, 2) redraws 0", 3, -1, 3},
        {"bucket [0, 2) redraws 0", 4, 0, 2},
        {"reversed bucket [5, 2): C remainder of a negative width", 5, 5, -3},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        srand(c.seed);
        int expected = c.begin + rand() % c.width;
        while (expected == 0)
            expected = c.begin + rand() % c.width;
        int const next = rand();
        srand(c.seed);
        EXPECT_EQ(drawSizeInBucket(c.begin, c.width), expected);
        EXPECT_EQ(rand(), next);
    }
    for (unsigned source = 0; source < 4; ++source)
    {
        SCOPED_TRACE(source);
        for (unsigned seed = 1; seed <= 20; ++seed)
        {
            srand(seed);
            unsigned expected = static_cast<unsigned>(rand()) % 4;
            while (expected == source)
                expected = static_cast<unsigned>(rand()) % 4;
            int const next = rand();
            srand(seed);
            unsigned const drawn = drawOtherBase(source);
            EXPECT_EQ(drawn, expected);
            EXPECT_NE(drawn, source);
            EXPECT_EQ(rand(), next);
        }
    }
    srand(6);
    uint64_t const expected = static_cast<uint64_t>(rand()) % 7;
    srand(6);
    EXPECT_EQ(drawBelow(7), expected);
}

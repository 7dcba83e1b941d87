/*
 * Checks the functions that draw genotypes, positions, bases and sizes from rand(). Most tests
 * seed the generator, work out the expected value from the raw calls, seed it again and let the
 * function draw; a further rand() or countRandCalls() then shows whether it used the same number
 * of calls. The others draw many values from a fixed seed and compare shares with their
 * probabilities. All of them share the one global rand() state, so a stray call between seeding
 * and drawing would shift the results.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "model/run_options.h"
#include "model/variant_records.h"
#include "simulation/random_draws.h"

using namespace seqan;
using tessiro_test::countRandCalls;

namespace {

// Function expectShare(): hits of draws lie within six standard deviations of the share p (p of 0 or 1 exactly).
void expectShare(uint64_t hits, uint64_t draws, double p, char const * what)
{
    // The standard deviation of a share: for p = 0.5 and 100000 draws it is about 0.0016, so the
    // share may be off by about 0.0095. At p = 0 or 1 it is 0 and leaves no slack. draws must be
    // above 0, as it is a divisor.
    double const sd = std::sqrt(p * (1 - p) / static_cast<double>(draws));
    EXPECT_NEAR(static_cast<double>(hits) / static_cast<double>(draws), p, 6 * sd) << what;
}

}  // namespace

// The closed range from 0.333333333 to 0.666666666 gives both haplotypes, lower values give A
// alone and higher ones B alone. The constants have nine digits, so the exact fractions 1/3 and
// 2/3 both lie just above them, which puts 2/3 with B.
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
    // The largest size that one call of 31 random bits can cover; r2 % 2^31 is r2 itself.
    uint64_t const exactly = uint64_t(1) << 31;
    uint64_t const large = (uint64_t(1) << 31) + 12345;
    srand(5);
    // The four calls are made from left to right, so r1 to r4 are the stream in order. The three
    // draws below then use up one, one and two of them without a new seed.
    unsigned r1 = rand(), r2 = rand(), r3 = rand(), r4 = rand();
    srand(5);
    EXPECT_EQ(drawPosition(small), r1 % small);
    EXPECT_EQ(drawPosition(exactly), r2 % exactly);
    // The first call gives the high bits and the second the low 31; swapping them would change the
    // positions that a seed yields.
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
        // The value that follows the calls counted so far. If drawBases() made one call more or
        // less, the rand() after it would return a different place in the stream.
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
    // For [-1, 2) the width is 3 and the values are -1, 0 and 1. For the reversed bucket the
    // remainder takes the sign of rand(), not of the width, so rand() % -3 is 0 to 2 and the size
    // comes out as 5 to 7.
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
            // The draw is over all four bases, and a hit on the source is thrown away and
            // repeated. Adding an offset of 1 to 3 instead would be just as even, but would give
            // other bases for the same seed.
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
    // No value is refused here, so the result is one call modulo the bound.
    uint64_t const expected = static_cast<uint64_t>(rand()) % 7;
    srand(6);
    EXPECT_EQ(drawBelow(7), expected);
}

// The ratio compares transitions with both transversions together, so the share of transitions is
// titv / (titv + 1): a third for 0.5, two thirds for 2. At 1e9 nearly all changes are transitions.
TEST(RandomDraws, SubstitutionsFollowTheTransitionRatio)
{
    // A <-> G and C <-> T are the transitions; the other two changes of a base are its transversions.
    unsigned const transitionOf[4] = {2, 3, 0, 1};
    uint64_t const draws = 100000;
    for (double titv : {0.5, 2.0, 5.0, 1e9})
    {
        for (unsigned source = 0; source < 4; ++source)
        {
            SCOPED_TRACE("ratio " + std::to_string(titv) + ", source " + std::to_string(source));
            srand(40 + source);
            uint64_t counts[4] = {0, 0, 0, 0};
            for (uint64_t k = 0; k < draws; ++k)
                ++counts[drawSubstitution(source, titv)];
            EXPECT_EQ(counts[source], 0u);
            uint64_t const transitions = counts[transitionOf[source]];
            uint64_t const transversions = draws - transitions;
            expectShare(transitions, draws, titv / (titv + 1), "transitions");
            // One of the two transversions is enough to test that they are alike, since the other
            // takes the rest. For source 0 the transition is 2, so base 1 is counted against base
            // 3.
            unsigned const firstTransversion = (source + 1) % 4 == transitionOf[source] ? (source + 3) % 4
                                                                                        : (source + 1) % 4;
            // At a ratio of 1e9 there may be no transversion among the draws, and the share would
            // then divide by 0.
            if (transversions > 0)
                expectShare(counts[firstTransversion], transversions, 0.5, "the two transversions alike");
        }
    }
}

TEST(RandomDraws, ZygosityFollowsTheHomozygousShare)
{
    uint64_t const draws = 100000;
    for (double homFraction : {0.0, 0.3, 1.0})
    {
        SCOPED_TRACE(homFraction);
        srand(12);
        uint64_t homozygous = 0, onA = 0, onB = 0;
        for (uint64_t k = 0; k < draws; ++k)
        {
            SnpInfo snp;
            drawZygosity(snp, homFraction);
            // Heterozygous means that just one haplotype carries the variant; the next check rules
            // out a variant on neither.
            EXPECT_EQ(snp.heterozygous, !(snp.inHaplotypeA && snp.inHaplotypeB));
            ASSERT_TRUE(snp.inHaplotypeA || snp.inHaplotypeB);
            homozygous += !snp.heterozygous;
            onA += snp.heterozygous && snp.inHaplotypeA;
            onB += snp.heterozygous && snp.inHaplotypeB;
        }
        if (homFraction == 0)
            EXPECT_EQ(homozygous, 0u);
        else if (homFraction == 1)
            EXPECT_EQ(homozygous, draws);
        else
            expectShare(homozygous, draws, homFraction, "homozygous");
        // At a homozygous share of 1 there are no heterozygous draws to split between A and B.
        if (homFraction < 1)
            expectShare(onA, onA + onB, 0.5, "haplotype A among the heterozygous");
    }
}

TEST(RandomDraws, GenotypeRulesApplyInTheirOrder)
{
    // One haplotype for a listed sequence, whatever the homozygous share; then the share when given; then the
    // draw of a third each. Each rule makes the draws of its own function, so seeded runs replay.
    struct Case
    {
        char const * label;
        bool diploid;
        // A negative value means that no share was given, while 0 is a valid share.
        double homFraction;
        unsigned genomeId;
        int expected;  // 0: untouched, 1: A alone without a draw, 2: drawZygosity(), 3: drawGenotype()
    };
    Case const cases[] = {
        {"haploid run", false, -1, 1, 0},
        {"haploid run with a share", false, 0.4, 1, 0},
        {"a sequence of one haplotype", true, -1, 1, 1},
        {"a sequence of one haplotype with a share", true, 1.0, 1, 1},
        {"another sequence with a share", true, 0.4, 0, 2},
        {"a sequence past the list with a share", true, 0.4, 7, 2},
        {"another sequence without a share", true, -1, 2, 3},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        options.diploid = c.diploid;
        options.homFraction = c.homFraction;
        // Indexed by genomeId, with 1 marking a sequence of one haplotype. Id 7 lies past the end
        // and has to count as unmarked, not be read.
        options.haploidSequences = {0, 1, 0};
        for (unsigned seed = 1; seed <= 30; ++seed)
        {
            IndelInfo indel;
            indel.genomeId = c.genomeId;
            // Neither haplotype and heterozygous is a state that none of the rules leaves behind,
            // so an untouched variant can be told from a treated one.
            indel.inHaplotypeA = false;
            indel.inHaplotypeB = false;
            indel.heterozygous = true;
            IndelInfo expected = indel;
            size_t expectedCalls = 0;
            if (c.expected == 1)
            {
                expected.inHaplotypeA = true;
                // With a single haplotype there is no second copy to differ from, so the variant
                // is on A alone and still not heterozygous.
                expected.heterozygous = false;
            }
            else if (c.expected == 2)
            {
                // The same seed is used for the rule's own function and for assignGenotype(), so
                // equal rules give equal values and equal numbers of calls.
                expectedCalls = countRandCalls(seed, [&] { drawZygosity(expected, c.homFraction); });
            }
            else if (c.expected == 3)
            {
                expectedCalls = countRandCalls(seed, [&] { drawGenotype(expected); });
            }
            EXPECT_EQ(countRandCalls(seed, [&] { assignGenotype(indel, options); }), expectedCalls);
            EXPECT_EQ(indel.inHaplotypeA, expected.inHaplotypeA);
            EXPECT_EQ(indel.inHaplotypeB, expected.inHaplotypeB);
            EXPECT_EQ(indel.heterozygous, expected.heterozygous);
        }
    }
}

TEST(RandomDraws, LogUniformSizeIsTheFloorOfMinTimesTheRatioToTheDrawnPower)
{
    struct Case
    {
        uint64_t min;
        uint64_t max;
    };
    // Equal bounds make the ratio 1, so the size is 7 whatever is drawn. The last two cases reach
    // the top of 32 bits.
    Case const cases[] = {{50, 1000000}, {1, 2}, {7, 7}, {1, 4294967295u}, {4294967294u, 4294967295u}};
    for (Case const & c : cases)
    {
        SCOPED_TRACE(std::to_string(c.min) + "-" + std::to_string(c.max));
        for (unsigned seed = 1; seed <= 200; ++seed)
        {
            srand(seed);
            double const u = rand() / 2147483647.0;
            // u runs from 0 to 1 with both ends possible, giving min and max. For 50 to 1000000
            // and u = 0.5 the size is 50 * sqrt(20000), floored to 7071.
            uint64_t const expected = static_cast<uint64_t>(std::floor(c.min * std::pow(double(c.max) / c.min, u)));
            EXPECT_EQ(countRandCalls(seed, [&] { drawLogUniformSize(c.min, c.max); }), 1u);
            srand(seed);
            uint64_t const size = drawLogUniformSize(c.min, c.max);
            // Rounding in pow() can carry the product just past a bound, hence the clamp.
            EXPECT_EQ(size, std::min(std::max(expected, c.min), c.max));
            EXPECT_GE(size, c.min);
            EXPECT_LE(size, c.max);
        }
    }
}

TEST(RandomDraws, LogUniformSizesFillEachFactorOfTheRangeByItsLogShare)
{
    // 50 bp to 1 Mbp: the geometric mean splits the draws in halves, each decade from 50 holds
    // log(10) / log(20000) of them and the last factor of 2 the rest. Uniform sizes would put 95% in the
    // last two factors; u misplaced (min + (max - min) * u^k, min * max^u) moves the halves.
    uint64_t const min = 50, max = 1000000, draws = 400000;
    // Exclusive upper ends. The last one is max + 1, so a size equal to max stops the search at
    // index 4 and inDecade is not overrun.
    uint64_t const bounds[] = {500, 5000, 50000, 500000, max + 1};
    uint64_t inDecade[5] = {};
    uint64_t belowMean = 0, atMax = 0;
    srand(12);
    for (uint64_t k = 0; k < draws; ++k)
    {
        uint64_t const size = drawLogUniformSize(min, max);
        ASSERT_GE(size, min);
        ASSERT_LE(size, max);
        belowMean += size < 7071;  // sqrt(50 * 10^6) = 7071.07; floor moves the split by 1/(7071 ln 20000)
        atMax += size == max;
        unsigned decade = 0;
        while (size >= bounds[decade])
            ++decade;
        ++inDecade[decade];
    }
    expectShare(belowMean, draws, 0.5, "below the geometric mean");
    double const span = std::log(double(max) / min);
    for (unsigned d = 0; d < 5; ++d)
    {
        double const from = d == 0 ? double(min) : double(bounds[d - 1]);
        // The last bound goes back from max + 1 to max. The first four shares are then ln 10 / ln
        // 20000, about 0.2325 each, and the last ln 2 / ln 20000, about 0.07, which add up to 1.
        double const to = std::min(double(bounds[d]), double(max));
        expectShare(inDecade[d], draws, std::log(to / from) / span, ("decade " + std::to_string(d)).c_str());
    }
    EXPECT_LE(atMax, 3u) << "max comes only from u = 1";
}

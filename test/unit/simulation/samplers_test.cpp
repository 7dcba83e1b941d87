#include <cstdlib>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "simulation/indel_sampling_ranges.h"
#include "simulation/simulation_driver.h"
#include "simulation/snp_sampling.h"

using namespace seqan;

namespace {

TGenomeSet genomeOf(std::vector<std::string> const & sources)
{
    TGenomeSet genomes;
    for (std::string const & s : sources)
        appendValue(genomes, Dna5String(s.c_str()));
    return genomes;
}

TGenomeOffsets offsetsOf(TGenomeSet const & genomes)
{
    TGenomeOffsets offsets;
    buildGenomeOffsets(offsets, genomes);
    return offsets;
}

std::string repeat(std::string const & unit, unsigned times)
{
    std::string s;
    for (unsigned i = 0; i < times; ++i)
        s += unit;
    return s;
}

TessiroOptions<IndelCheck> optionsWith(std::vector<std::pair<int, int>> const & buckets, int minDistance, int margin)
{
    TessiroOptions<IndelCheck> options;
    for (auto const & b : buckets)
        appendValue(options.ranges, Pair<int, int>(b.first, b.second));
    options.minDistance = minDistance;
    options.nFreeMargin = margin;
    return options;
}

}  // namespace

TEST(RangeSampler, NormalisesBucketWeights)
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
    TessiroOptions<IndelCheck> zero;
    appendValue(zero.ranges, Pair<int, int>(1, 2));
    appendValue(zero.rangeProbs, 0.0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(normaliseRangeProbs(zero));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Something wrong with range probabilities.\nExiting...\n");
}

TEST(RangeSampler, DrawsSizesInsideTheirBucketsAndNeverZero)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 5000)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    TessiroOptions<IndelCheck> options = optionsWith({{-1, 2}}, 4, 4);
    options.numIndels = 500;
    TIndelInfos indels;
    srand(1);
    ASSERT_TRUE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    std::set<int> sizes;
    for (auto const & e : indels)
        sizes.insert(e.second.size);
    EXPECT_EQ(sizes, (std::set<int>{-1, 1}));
}

TEST(RangeSampler, DuplicationProbabilityEnds)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 5000)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    for (double p : {0.0, 1.0})
    {
        SCOPED_TRACE(p);
        TessiroOptions<IndelCheck> options = optionsWith({{-5, -1}, {1, 5}}, 10, 10);
        options.numIndels = 300;
        options.duplicationProb = p;
        TIndelInfos indels;
        srand(2);
        ASSERT_TRUE(simulateIndelsFromRanges(indels, genomes, offsets, options));
        for (auto const & e : indels)
        {
            if (e.second.size > 0)
                EXPECT_FALSE(e.second.duplication);
            else
                EXPECT_EQ(e.second.duplication, p == 1.0);
        }
    }
}

TEST(RangeSampler, BucketWithoutNonZeroSizeIsRefusedWithOneMessage)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 500)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    TessiroOptions<IndelCheck> options = optionsWith({{0, 1}, {3, 3}}, 2, 2);
    options.numIndels = 5;
    TIndelInfos indels;
    srand(3);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Size bucket [0,1) holds no indel size other than 0; trials that draw it are refused.\n"
                   "Size bucket [3,3) holds no indel size other than 0; trials that draw it are refused.\n");
    EXPECT_TRUE(indels.empty());
}

TEST(RangeSampler, ReversedBucketIsReportedAsOutside)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 500)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    TessiroOptions<IndelCheck> options = optionsWith({{5, 2}}, 10, 10);
    options.numIndels = 1;
    TIndelInfos indels;
    srand(4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.substr(0, 44), std::string("Simulated indelSize outside bucket!!! H\357\277\275?\n"));
}

TEST(Samplers, RequestsWithoutRoomEndWithAShortfall)
{
    struct Case
    {
        char const * label;
        std::vector<std::string> sources;
        unsigned indels;
        unsigned snps;
    };
    Case const cases[] = {
        {"sequences shorter than twice the distance", {repeat("A", 39), repeat("C", 20)}, 3, 0},
        {"all N", {repeat("N", 5000)}, 100, 100},
        {"more than the genome holds", {repeat("ACGT", 25)}, 30, 0},
        {"empty sequences", {"", ""}, 10, 10},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TGenomeSet genomes = genomeOf(c.sources);
        TGenomeOffsets offsets = offsetsOf(genomes);
        TessiroOptions<IndelCheck> options = optionsWith({{1, 11}}, 20, 20);
        options.numIndels = c.indels;
        options.numSnps = c.snps;
        TIndelInfos indels;
        TSnpInfos snps;
        srand(5);
        EXPECT_FALSE(simulateIndelsFromRanges(indels, genomes, offsets, options));
        if (c.snps > 0)
        {
            EXPECT_FALSE(simulateSnps(snps, genomes, offsets, options));
        }
        EXPECT_LT(indels.size(), c.indels);
    }
}

TEST(SnpSampler, PlacesEverySnpTheGenomeHasRoomFor)
{
    // One stretch of 40 bases in a million N: with a margin of 4 exactly 33 positions can hold a SNP, and
    // the draws go on until all 33 are placed, however many it takes; the 34th has no room.
    std::string genome(1000000, 'N');
    genome.replace(500000, 40, repeat("ACGT", 10));
    TGenomeSet genomes = genomeOf({genome});
    TGenomeOffsets offsets = offsetsOf(genomes);
    for (unsigned asked : {33u, 34u})
    {
        SCOPED_TRACE(asked);
        TessiroOptions<IndelCheck> options;
        options.nFreeMargin = 4;
        options.numSnps = asked;
        TSnpInfos snps;
        srand(5);
        EXPECT_EQ(simulateSnps(snps, genomes, offsets, options), asked == 33);
        EXPECT_EQ(snps.size(), 33u);
    }
}

TEST(SnpSampler, KeepsAwayFromNAndSequenceStartsAndChangesTheBase)
{
    //                           first 10 bases never take a SNP; an N at 50
    std::string a = repeat("ACGT", 25);
    a[50] = 'N';
    TGenomeSet genomes = genomeOf({a, repeat("G", 60)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    TessiroOptions<IndelCheck> options;
    options.nFreeMargin = 10;
    options.numSnps = 60;
    options.diploid = true;
    TSnpInfos snps;
    srand(6);
    ASSERT_TRUE(simulateSnps(snps, genomes, offsets, options));
    std::map<char, unsigned> newBaseOnG;
    for (auto const & e : snps)
    {
        SnpInfo const & s = e.second;
        EXPECT_GE(s.originalPos, 10u);
        EXPECT_LE(s.originalPos + 10, length(genomes[s.genomeId]));
        if (s.genomeId == 0)
        {
            EXPECT_TRUE(s.originalPos + 10 <= 50 || s.originalPos > 60) << s.originalPos;
        }
        EXPECT_NE(s.base, genomes[s.genomeId][s.originalPos]);
        EXPECT_TRUE(s.inHaplotypeA || s.inHaplotypeB);
        if (s.genomeId == 1)
            ++newBaseOnG[static_cast<char>(s.base)];
    }
    EXPECT_EQ(newBaseOnG.count('G'), 0u);

    TessiroOptions<IndelCheck> noMargin;
    noMargin.numSnps = 3;
    noMargin.nFreeMargin = 0;
    TGenomeSet ns = genomeOf({"NNN"});
    TGenomeOffsets nsOffsets = offsetsOf(ns);
    TSnpInfos nSnps;
    ASSERT_TRUE(simulateSnps(nSnps, ns, nsOffsets, noMargin));
    for (auto const & e : nSnps)
        EXPECT_NE(static_cast<char>(e.second.base), 'A') << "a source N counts as A and becomes C, G or T";
}

/*
 * Runs the indel and SNP samplers on small genomes and checks what they place, what they refuse
 * and how they end when there is no room. Helpers build the sequences, the offsets and the
 * options; a test then seeds rand(), calls a sampler and walks through the variants it filled in.
 * The functions that count SNP positions are checked against worked numbers and against a count
 * base by base. Offsets must come from the genome that is sampled, and rand() has to be seeded
 * just before sampling, as the results depend on its state. Random test data comes from a separate
 * std::mt19937, which leaves that state alone.
 */
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "genome/packed_genome.h"
#include "run/variant_simulation.h"
#include "simulation/indel_sampling_ranges.h"
#include "simulation/snp_sampling.h"

using namespace seqan;
using tessiro_test::StreamCapture;
using tessiro_test::countRandCalls;

namespace {

// The letters become Dna5 values, in which N is 4; the tests below rely on that number to
// recognise it.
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

// Sets distance and margin directly instead of deriving them from the buckets, so a test can
// choose values that applyBuckets() would not give.
TessiroOptions<IndelCheck> optionsWith(std::vector<std::pair<int, int>> const & buckets, int minDistance, int margin)
{
    TessiroOptions<IndelCheck> options;
    for (auto const & b : buckets)
        appendValue(options.ranges, Pair<int, int>(b.first, b.second));
    options.minDistance = minDistance;
    options.nFreeMargin = margin;
    return options;
}

// Packing takes a name for each sequence, so this makes up s0, s1 and so on, in the order of the
// genome.
TNameSet namesOf(TGenomeSet const & genomes)
{
    TNameSet names;
    for (unsigned i = 0; i < length(genomes); ++i)
        appendValue(names, CharString(("s" + std::to_string(i)).c_str()));
    return names;
}

// Writes out the key of each variant and its sampled fields, so that two results can be compared
// as one string and a failed test shows the variants that differ.
std::string describe(TIndelInfos const & indels, TSnpInfos const & snps)
{
    std::string text;
    for (auto const & e : indels)
        text += "indel " + std::to_string(e.first) + ": " + std::to_string(e.second.genomeId) + "/" +
                std::to_string(e.second.originalPos) + " " + std::to_string(e.second.size) + " dup" +
                std::to_string(e.second.duplication) + " A" + std::to_string(e.second.inHaplotypeA) + " B" +
                std::to_string(e.second.inHaplotypeB) + "\n";
    for (auto const & e : snps)
        text += "snp " + std::to_string(e.first) + ": " + std::to_string(e.second.genomeId) + "/" +
                std::to_string(e.second.originalPos) + " " + std::to_string(ordValue(e.second.base)) + " A" +
                std::to_string(e.second.inHaplotypeA) + " B" + std::to_string(e.second.inHaplotypeB) + "\n";
    return text;
}

// Function sampleBoth(): indels from the buckets, then SNPs, as a run samples them; the draws made, the result
// of both samplers and the variants, as text.
template <typename TGenome>
std::string sampleBoth(TGenome const & genomes, TessiroOptions<IndelCheck> options, unsigned seed)
{
    TGenomeOffsets offsets;
    buildGenomeOffsets(offsets, genomes);
    TIndelInfos indels;
    TSnpInfos snps;
    // Both flags go into the text, so two runs that fall short still have to agree on which
    // sampler did.
    bool indelsPlaced = false;
    bool snpsPlaced = false;
    std::string out;
    size_t draws = 0;
    {
        // Both streams are captured, since warnings belong to the behaviour that has to match.
        StreamCapture captured(std::cout);
        StreamCapture capturedErr(std::cerr);
        // One seed covers both samplers in a row. A single extra draw among the indels would
        // therefore shift the SNPs as well and show up in the text.
        draws = countRandCalls(seed, [&] {
            indelsPlaced = simulateIndelsFromRanges(indels, genomes, offsets, options);
            snpsPlaced = simulateSnps(snps, genomes, offsets, options);
        });
        out = captured.text() + capturedErr.text();
    }
    return "draws " + std::to_string(draws) + ", indels " + std::to_string(indelsPlaced) + ", SNPs " +
           std::to_string(snpsPlaced) + "\n" + describe(indels, snps) + out;
}

}  // namespace

TEST(Samplers, DrawTheSameVariantsFromThePackedGenome)
{
    // The run samples from the packed genome: every test that uses the sequences held a base a byte must hold
    // for it. Genomes with N runs at random places, a sequence of dense N (held plainly), empty sequences,
    // sequences shorter than the margins, and all N.
    std::mt19937 rng(17);
    // The fixed genomes hold the edge cases: nothing but N, empty sequences on both sides of a
    // short one, and sequences of 39 and 20 bases.
    std::vector<std::vector<std::string>> genomes = {
        {repeat("N", 3000)},
        {"", "ACGT", "", repeat("ACGTTGCA", 40)},
        {repeat("A", 39), repeat("C", 20)},
    };
    for (unsigned k = 0; k < 4; ++k)
    {
        std::vector<std::string> sources;
        for (unsigned i = 0; i < 3; ++i)
        {
            std::string s;
            // Lengths run from 100 to 4099. The middle sequence of the last genome draws from five
            // letters, so about every fifth base is an N.
            unsigned const len = 100 + rng() % 4000;
            for (unsigned p = 0; p < len; ++p)
                s += (k == 3 && i == 1) ? "ACGTN"[rng() % 5] : "ACGT"[rng() % 4];
            // start lies below len, so at least one base turns into N.
            unsigned const start = rng() % len;
            for (unsigned p = start; p < std::min(len, start + 1 + unsigned(rng() % 300)); ++p)
                s[p] = 'N';
            sources.push_back(s);
        }
        genomes.push_back(sources);
    }
    for (size_t k = 0; k < genomes.size(); ++k)
    {
        TGenomeSet sequences = genomeOf(genomes[k]);
        PackedGenome packed = packGenome(sequences, namesOf(sequences));
        // The margins include 0, where no window is looked at and the base alone decides.
        for (int margin : {0, 1, 5, 30})
        {
            SCOPED_TRACE("genome " + std::to_string(k) + ", margin " + std::to_string(margin));
            EXPECT_EQ(countSnpPositions(packed, margin), countSnpPositions(sequences, margin));
        }
        for (bool diploid : {false, true})
        {
            SCOPED_TRACE("genome " + std::to_string(k) + (diploid ? ", diploid" : ", haploid"));
            // The largest bound is 9, so distance and margin are both twice that, 18.
            TessiroOptions<IndelCheck> options = optionsWith({{-8, -1}, {1, 9}}, 18, 18);
            options.numIndels = 25;
            options.numSnps = 40;
            options.diploid = diploid;
            // A value between 0 and 1 lets duplicated and plain insertions both occur in the
            // comparison.
            options.duplicationProb = 0.4;
            // The two runs get the same seed and a copy of the same options, so the way the genome
            // is stored is the one difference between them.
            EXPECT_EQ(sampleBoth(packed, options, 21 + k), sampleBoth(sequences, options, 21 + k));
        }
    }
}

TEST(RangeSampler, DrawsSizesInsideTheirBucketsAndNeverZero)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 5000)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    // The bucket [-1, 2) contains -1, 0 and 1, of which 0 has to be drawn again.
    TessiroOptions<IndelCheck> options = optionsWith({{-1, 2}}, 4, 4);
    options.numIndels = 500;
    TIndelInfos indels;
    srand(1);
    ASSERT_TRUE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    std::set<int> sizes;
    for (auto const & e : indels)
        sizes.insert(e.second.size);
    // Comparing the whole set shows two things at once: nothing outside the bucket or equal to 0
    // was placed, and both remaining sizes do occur among the 500.
    EXPECT_EQ(sizes, (std::set<int>{-1, 1}));
}

// A positive size is a deletion and cannot be a duplication, whatever the probability. Negative
// sizes are insertions: at probability 0 none is a duplication, at 1 they all are.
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

// [0, 1) contains nothing but 0, and [3, 3) is empty. Redrawing until a size is allowed would not
// end for either, so such trials have to be refused before a size is drawn.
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
    // Each bucket is reported once, although many trials may draw it before the sampler gives up.
    EXPECT_EQ(err, "Size bucket [0,1) holds no indel size other than 0; trials that draw it are refused.\n"
                   "Size bucket [3,3) holds no indel size other than 0; trials that draw it are refused.\n");
    EXPECT_TRUE(indels.empty());
}

TEST(RangeSampler, ReversedBucketIsReportedAsOutside)
{
    TGenomeSet genomes = genomeOf({repeat("ACGT", 500)});
    TGenomeOffsets offsets = offsetsOf(genomes);
    // The width of [5, 2) is -3, so the sizes drawn are 5 to 7, as the test of the size draws
    // shows. None of them lies inside the bucket, so no indel can be placed.
    TessiroOptions<IndelCheck> options = optionsWith({{5, 2}}, 10, 10);
    options.numIndels = 1;
    TIndelInfos indels;
    srand(4);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    std::string err = testing::internal::GetCapturedStderr();
    // The first message with its line end takes 44 bytes; the comparison stops there and leaves
    // open what is printed after it.
    EXPECT_EQ(err.substr(0, 44), std::string("Simulated indelSize outside bucket!!! H\357\277\275?\n"));
}

// Samplers draw positions at random, so a request that cannot be met must end by itself and return
// false instead of looping for ever.
TEST(Samplers, RequestsWithoutRoomEndWithAShortfall)
{
    struct Case
    {
        char const * label;
        std::vector<std::string> sources;
        unsigned indels;
        unsigned snps;
    };
    // The sequences of 39 and 20 bases are shorter than 2 * 20. The 100 bases of the third case
    // have room for some indels at a distance of 20, but not for 30.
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
        // Cases that ask for no SNP are left out, as a request for none has nothing to fall short
        // of.
        if (c.snps > 0)
        {
            EXPECT_FALSE(simulateSnps(snps, genomes, offsets, options));
        }
        // Fewer than asked for, not necessarily none: what was placed before the sampler gave up
        // stays in the result.
        EXPECT_LT(indels.size(), c.indels);
    }
}

TEST(SnpSampler, PlacesEverySnpTheGenomeHasRoomFor)
{
    // One stretch of 40 bases in a million N: with a margin of 4 exactly 33 positions can hold a SNP, and
    // the draws go on until all 33 are placed, however many it takes; the 34th has no room.
    std::string genome(1000000, 'N');
    // The bases take positions 500000 to 500039. A window of [p - 4, p + 4) fits for p from 500004
    // to 500036, which makes the 33 positions.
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
        // Asking for 34 returns false but still has to deliver all 33, so a shortfall must not
        // come from giving up early.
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
    // In the first sequence this leaves positions 10 to 40 and 61 to 90, in the second 10 to 50.
    // That makes 61 + 41 = 102 places for the 60 SNPs.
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
        // The window ends before originalPos + 10, so that sum may equal the length.
        EXPECT_LE(s.originalPos + 10, length(genomes[s.genomeId]));
        if (s.genomeId == 0)
        {
            // Up to position 40 the window ends before the N at 50; from 61 on it starts after it.
            EXPECT_TRUE(s.originalPos + 10 <= 50 || s.originalPos > 60) << s.originalPos;
        }
        EXPECT_NE(s.base, genomes[s.genomeId][s.originalPos]);
        EXPECT_TRUE(s.inHaplotypeA || s.inHaplotypeB);
        // The second sequence is all G, so collecting its new bases shows directly whether G was
        // ever replaced by itself.
        if (s.genomeId == 1)
            ++newBaseOnG[static_cast<char>(s.base)];
    }
    EXPECT_EQ(newBaseOnG.count('G'), 0u);

    // Without a margin an N is still never a SNP's base: of "NNNACNN" and "NNN" only the A and the C can take
    // one, so two are placed and a third is a shortfall.
    TessiroOptions<IndelCheck> noMargin;
    // With an empty window the N check around a SNP passes everywhere, so the base itself has to
    // be tested separately.
    noMargin.nFreeMargin = 0;
    TGenomeSet ns = genomeOf({"NNNACNN", "NNN"});
    TGenomeOffsets nsOffsets = offsetsOf(ns);
    for (unsigned asked : {2u, 3u})
    {
        SCOPED_TRACE(std::to_string(asked) + " SNPs asked for");
        noMargin.numSnps = asked;
        TSnpInfos nSnps;
        srand(7);
        EXPECT_EQ(simulateSnps(nSnps, ns, nsOffsets, noMargin), asked == 2);
        ASSERT_EQ(nSnps.size(), 2u);
        // The A and the C of the first sequence are at 3 and 4. Both must be used even when a
        // third SNP is asked for in vain.
        std::set<unsigned> positions;
        for (auto const & e : nSnps)
        {
            EXPECT_EQ(e.second.genomeId, 0u);
            positions.insert(e.second.originalPos);
            EXPECT_NE(e.second.base, ns[0][e.second.originalPos]);
        }
        EXPECT_EQ(positions, (std::set<unsigned>{3, 4}));
    }
}

TEST(SnpSampler, CountsThePositionsThatCanHoldASnp)
{
    // A position can hold a SNP when it is no N and its window of 2 * margin bases lies in its sequence and
    // holds no N.
    struct Case
    {
        char const * label;
        std::vector<std::string> sources;
        int64_t margin;
        uint64_t count;
    };
    // For margin 2 in "ACGT" just p = 2 has its window [0, 4) inside the sequence. In "ACGTNACGTA"
    // the stretch before the N again gives p = 2, and the one after it gives 7 and 8, hence 1 + 2.
    Case const cases[] = {
        {"no margin: every base", {"ACGT"}, 0, 4},
        {"a negative margin is none", {"ACGT"}, -3, 4},
        {"margin 1 leaves out the first base", {"ACGT"}, 1, 3},
        {"margin 2", {"ACGT"}, 2, 1},
        {"a window longer than the sequence", {"ACGT"}, 3, 0},
        {"no margin: an N is no room", {"NNNACNN", "NNN"}, 0, 2},
        {"margin 1 between N runs", {"NNNACNN"}, 1, 1},
        {"empty and one-base sequences", {"", "N", "A"}, 0, 1},
        {"stretches on both sides of an N", {"ACGTNACGTA"}, 2, 1 + 2},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TGenomeSet const genomes = genomeOf(c.sources);
        EXPECT_EQ(countSnpPositions(genomes, c.margin), c.count);
        // The packed form has to give the same count, also for empty sequences and sequences
        // without a base other than N.
        EXPECT_EQ(countSnpPositions(packGenome(genomes, namesOf(genomes)), c.margin), c.count);
    }
}

TEST(SnpSampler, CountsTheRoomTheRegionsLeave)
{
    // Random genomes with N runs and random include and exclude lists, against a count base by base.
    std::mt19937 rng(23);
    for (unsigned round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<std::string> sources;
        PlacementRegions regions;
        // About one round in three has no include list in force; the lists are still filled, so
        // the flag alone must decide whether they count.
        regions.hasInclude = rng() % 3 != 0;
        for (unsigned g = rng() % 4 + 1; g > 0; --g)
        {
            std::string s;
            for (unsigned k = rng() % 300; k > 0; --k)
                s += rng() % 10 == 0 ? 'N' : "ACGT"[rng() % 4];
            std::vector<Interval> include, exclude;
            // An empty sequence gets no intervals, since its size is the divisor for the random
            // start.
            for (unsigned k = rng() % 6; k > 0 && !s.empty(); --k)
            {
                uint64_t const b = rng() % s.size();
                // Intervals are half open; the end is clipped to the sequence, and b + 1 keeps
                // each one at least one base long.
                include.push_back(Interval{b, std::min<uint64_t>(s.size(), b + 1 + rng() % 80)});
            }
            for (unsigned k = rng() % 6; k > 0 && !s.empty(); --k)
            {
                uint64_t const b = rng() % s.size();
                exclude.push_back(Interval{b, std::min<uint64_t>(s.size(), b + 1 + rng() % 20)});
            }
            // The random intervals come in no order and may overlap, so they are merged before
            // they go into the regions.
            mergeIntervals(include);
            mergeIntervals(exclude);
            // One list is added per sequence, even an empty one, so the index of a list stays the
            // index of its sequence.
            regions.include.push_back(include);
            regions.exclude.push_back(exclude);
            sources.push_back(s);
        }
        // Half of the rounds without inclusions drop the exclusions too, which leaves no region at
        // all and leads to the extra check at the end.
        if (!regions.hasInclude && rng() % 2 == 0)
            regions.exclude.clear();
        TGenomeSet const genomes = genomeOf(sources);
        PackedGenome const packed = packGenome(genomes, namesOf(genomes));
        for (int64_t margin : {0, 1, 4})
        {
            // The slow reference: a position adds 1 when its base is no N, its window is free and
            // the regions allow that one base.
            uint64_t expected = 0;
            for (unsigned g = 0; g < length(genomes); ++g)
                for (uint64_t p = 0; p < length(genomes[g]); ++p)
                    expected += ordValue(genomes[g][p]) != 4 && isNFreeWindow(genomes[g], p, margin) &&
                                regions.allows(g, p, p + 1);
            EXPECT_EQ(countSnpPositionsIn(genomes, margin, regions), expected) << "margin " << margin;
            EXPECT_EQ(countSnpPositionsIn(packed, margin, regions), expected) << "margin " << margin << ", packed";
            // Without active regions the count must equal that of the plain function, which knows
            // nothing of regions.
            if (!regions.active())
            {
                EXPECT_EQ(countSnpPositions(genomes, margin), expected);
            }
        }
    }
}

TEST(Samplers, VariantsKeepToTheRegions)
{
    // Five sequences of 4000 bases with a few N; include and exclude lists cut them up. Every indel's span and
    // every SNP's base lie in an included interval and touch no excluded one.
    std::mt19937 rng(31);
    std::vector<std::string> sources;
    PlacementRegions regions;
    regions.hasInclude = true;
    for (unsigned g = 0; g < 5; ++g)
    {
        std::string s;
        for (unsigned k = 0; k < 4000; ++k)
            s += rng() % 200 == 0 ? 'N' : "ACGT"[rng() % 4];
        sources.push_back(s);
        std::vector<Interval> include, exclude;
        // Starts lie 300 to 599 bases apart and lengths are 50 to 299, so there is a gap after
        // each included interval for a wrong placement to fall into.
        for (uint64_t b = rng() % 300; b < 4000; b += 300 + rng() % 300)
            include.push_back(Interval{b, std::min<uint64_t>(4000, b + 50 + rng() % 250)});
        // Short exclusions of 1 to 8 bases, dense enough that many included intervals are cut, so
        // a check of an indel's first base alone would not do.
        for (uint64_t b = rng() % 100; b < 4000; b += 40 + rng() % 100)
            exclude.push_back(Interval{b, b + 1 + rng() % 8});
        mergeIntervals(include);
        mergeIntervals(exclude);
        // An empty list while hasInclude is set means that nothing is allowed on this sequence,
        // not that everything is.
        regions.include.push_back(g == 4 ? std::vector<Interval>() : include);  // nothing on the last one
        regions.exclude.push_back(exclude);
    }
    TGenomeSet const genomes = genomeOf(sources);
    TGenomeOffsets const offsets = offsetsOf(genomes);
    for (bool excludeOnly : {false, true})
    {
        SCOPED_TRACE(excludeOnly ? "exclusions alone" : "inclusions and exclusions");
        // Distance and margin are smaller than the sizes would give, which leaves room for 150
        // indels in the cut-up intervals.
        TessiroOptions<IndelCheck> options = optionsWith({{-6, -1}, {1, 7}}, 4, 2);
        options.regions = regions;
        // In the second turn the include lists stay filled but are switched off, so the samplers
        // must ignore them.
        options.regions.hasInclude = !excludeOnly;
        options.numIndels = 150;
        options.numSnps = 1500;
        TIndelInfos indels;
        TSnpInfos snps;
        srand(8);
        {
            StreamCapture quiet(std::cout);
            EXPECT_TRUE(simulateIndelsFromRanges(indels, genomes, offsets, options));
            EXPECT_TRUE(simulateSnps(snps, genomes, offsets, options));
        }
        ASSERT_EQ(indels.size(), 150u);
        ASSERT_EQ(snps.size(), 1500u);
        std::set<unsigned> sequences;
        for (auto const & e : indels)
        {
            IndelInfo const & i = e.second;
            // The anchor before the indel, and the bases a deletion removes.
            uint64_t const first = i.originalPos - 1;
            // Size 3 at position 100 gives the span [99, 103), that is the anchor 99 and the
            // removed bases 100 to 102. An insertion removes nothing, so its span is the anchor
            // alone, [99, 100).
            uint64_t const end = i.originalPos + static_cast<uint64_t>(std::max(i.size, 0));
            // At position 0 there would be no anchor, and the unsigned subtraction above would
            // have wrapped to a huge value.
            ASSERT_GT(i.originalPos, 0u);
            EXPECT_TRUE(options.regions.allows(i.genomeId, first, end))
                << i.genomeId << "/" << i.originalPos << " size " << i.size;
            sequences.insert(i.genomeId);
        }
        for (auto const & e : snps)
        {
            SnpInfo const & s = e.second;
            EXPECT_TRUE(options.regions.allows(s.genomeId, s.originalPos, s.originalPos + 1))
                << s.genomeId << "/" << s.originalPos;
            EXPECT_NE(ordValue(genomes[s.genomeId][s.originalPos]), 4u);
            sequences.insert(s.genomeId);
        }
        // The last sequence has an empty include list, so it stays without variants while
        // inclusions count; with exclusions alone it is open like the others and must receive
        // some.
        EXPECT_EQ(sequences.count(4), excludeOnly ? 1u : 0u);
    }

    // Inclusions that leave no room: both samplers end with a shortfall and place nothing.
    TessiroOptions<IndelCheck> options = optionsWith({{1, 3}}, 4, 2);
    // Five empty lists under an active include flag close all five sequences, although the
    // sequences themselves have plenty of room.
    options.regions.hasInclude = true;
    options.regions.include.assign(5, std::vector<Interval>());
    options.numIndels = 3;
    options.numSnps = 3;
    TIndelInfos indels;
    TSnpInfos snps;
    srand(9);
    EXPECT_FALSE(simulateIndelsFromRanges(indels, genomes, offsets, options));
    EXPECT_FALSE(simulateSnps(snps, genomes, offsets, options));
    EXPECT_TRUE(indels.empty());
    EXPECT_TRUE(snps.empty());
}

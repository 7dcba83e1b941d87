/*
 * Checks which indel templates from a GFF file are accepted when indels are sampled from them, and
 * how many random draws that takes. A test writes its file with useTemplates(), sets the options
 * and samples through the fixture, which reads the file against two short sequences and adds
 * accepted indels to a map keyed by offset plus position. sampleCountingDraws() also repeats the
 * sampling on the packed genome and expects identical draws, output and placements. The map and
 * the options persist between the cases of a loop, so each loop resets what its cases change.
 */
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "genome/packed_genome.h"
#include "run/variant_simulation.h"
#include "simulation/indel_sampling_templates.h"

using namespace seqan;
using tessiro_test::StreamCapture;
using tessiro_test::countRandCalls;

namespace {

// How one sampling from a template file ended.
enum class Sampled
{
    AllPlaced,
    Shortfall,  // no template to draw, or the trial cap ran out first
    NotLoaded   // the template file cannot be read
};

// Lists the key, place, size, id and haplotypes of each placed indel in key order, so that two
// samplings can be compared as one text.
std::string describe(TIndelInfos const & indels)
{
    std::string text;
    for (auto const & e : indels)
        text += std::to_string(e.first) + ": " + std::to_string(e.second.genomeId) + "/" +
                std::to_string(e.second.originalPos) + " " + std::to_string(e.second.size) + " " +
                toCString(e.second.id) + " A" + std::to_string(e.second.inHaplotypeA) + " B" +
                std::to_string(e.second.inHaplotypeB) + "\n";
    return text;
}

// Function sampleFrom(): the template file of the options read against the genome, as the run reads it, and
// the indels sampled from it.
template <typename TGenome>
Sampled sampleFrom(TIndelInfos & indelInfos, TGenome const & genomes, TNameIndex const & indexByName,
                   TGenomeOffsets const & offsets, TessiroOptions<IndelCheck> & options)
{
    // The options are not const because the call replaces minDistance by a value derived from the
    // templates or the size ranges, and the tests read it back afterwards.
    String<IndelInfo> templates;
    if (!readTemplates(templates, genomes, indexByName, options))
        return Sampled::NotLoaded;
    // A false result covers both an empty template list and running out of trials, so a test tells
    // these apart by the number of draws.
    return sampleIndelsFromTemplates(indelInfos, templates, offsets, genomes, options) ? Sampled::AllPlaced
                                                                                        : Sampled::Shortfall;
}

size_t countOccurrences(std::string const & text, std::string const & word)
{
    size_t count = 0;
    // The search goes on one character after the last hit, so overlapping hits count too: "aa" is
    // found twice in "aaa".
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// Class TemplateSamplingTest: two source sequences "1" and "2" of 100 bases each, keys 0-99 and 100-199.
class TemplateSamplingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp() writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tessiro-templates-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        for (char const * name : {"1", "2"})
        {
            // The length is taken before the sequence is appended, which makes it the index the
            // new sequence will get.
            genomeIndexByName_[CharString(name)] = length(genomes_);
            appendValue(genomeNames_, CharString(name));
            // The sequences hold no N, so the window check around a position can fail on an N only
            // where a case puts one in.
            appendValue(genomes_, Dna5String(std::string(100, 'A')));
        }
        // Holds the start of each sequence and, as last entry, the total length: position 20 of
        // sequence "2" has the key 100 + 20 = 120.
        offsets_ = {0, 100, 200};
        options_.nFreeMargin = 5;
    }

    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    void useTemplates(std::string const & text)
    {
        std::string path = dir_ + "/templates.gff";
        // The stream is a temporary that closes at the end of this statement, so the whole text is
        // on disk before sampling opens the file. A later call in the same test replaces the
        // earlier text.
        std::ofstream(path, std::ios::binary) << text;
        options_.inputIndel = path;
    }

    TGenomeOffsets offsets() const
    {
        TGenomeOffsets result;
        for (uint64_t offset : offsets_)
            appendValue(result, offset);
        return result;
    }

    // Adds to what indelInfos_ already holds. The neighbour tests rely on this to put indels in
    // place first; other loops clear the map before each case.
    Sampled sample() { return sampleFrom(indelInfos_, genomes_, genomeIndexByName_, offsets(), options_); }

    // Function sampleCountingDraws(): samples after srand(seed) and returns the number of rand() calls made. The
    // same sampling from the genome packed, as the run holds it, must draw, print and place the same.
    size_t sampleCountingDraws(Sampled & result, unsigned seed = 1)
    {
        // Both copies must be taken before the first sampling, which adds to the map and changes
        // minDistance. Otherwise the packed run would start from a filled map and refuse its
        // templates.
        TIndelInfos packedInfos = indelInfos_;
        TessiroOptions<IndelCheck> packedOptions = options_;
        size_t draws = 0;
        std::string out, err;
        {
            StreamCapture capturedOut(std::cout);
            StreamCapture capturedErr(std::cerr);
            draws = countRandCalls(seed, [&] { result = sample(); });
            out = capturedOut.text();
            err = capturedErr.text();
        }
        // Packed anew on each call, so that an N a test has written into genomes_ is in the packed
        // form as well.
        PackedGenome packed = packGenome(genomes_, genomeNames_);
        Sampled packedResult = Sampled::NotLoaded;
        size_t packedDraws = 0;
        {
            StreamCapture capturedOut(std::cout);
            StreamCapture capturedErr(std::cerr);
            packedDraws = countRandCalls(seed, [&] {
                packedResult = sampleFrom(packedInfos, packed, packed.indexByName(), offsets(), packedOptions);
            });
            EXPECT_EQ(capturedOut.text(), out);
            EXPECT_EQ(capturedErr.text(), err);
        }
        EXPECT_EQ(packedDraws, draws) << "sampled from the packed genome";
        EXPECT_EQ(packedResult, result) << "sampled from the packed genome";
        EXPECT_EQ(describe(packedInfos), describe(indelInfos_)) << "sampled from the packed genome";
        EXPECT_EQ(packedOptions.minDistance, options_.minDistance);
        // The captured text is handed on, so that a capture opened by the calling test still sees
        // it. The packed run's text is compared but not passed on, which keeps each trial line
        // from appearing twice there.
        std::cout << out;
        std::cerr << err;
        return draws;
    }

    std::string dir_;
    TGenomeSet genomes_;
    TNameSet genomeNames_;
    TNameIndex genomeIndexByName_;
    std::vector<uint64_t> offsets_;
    TIndelInfos indelInfos_;
    TessiroOptions<IndelCheck> options_;
};

// A deletion of 15 bases at 1-based start s of sequence name: minDistance becomes 30.
std::string deletion15(char const * name, unsigned start)
{
    // GFF ends are inclusive, so start + 14 gives 15 bases. The 1-based start becomes a 0-based
    // position: start 21 is read as position 20.
    return std::string(name) + "\tsrc\tdeletion\t" + std::to_string(start) + "\t" + std::to_string(start + 14) +
           "\t.\t+\t.\tID=t\n";
}

struct NeighbourCase
{
    char const * label;
    std::vector<int64_t> present;  // keys already in the map
    std::string templates;
    bool placed;
};

// The distance is measured between keys, from start to start, and exactly minDistance is enough.
// With an indel at 50, start 21 gives key 20 and a gap of 30, which is placed; start 22 gives 29,
// which is refused. Keys run on across sequences, so an indel at 90 in "1" also blocks start 20 of
// "2", whose key is 119.
TEST_F(TemplateSamplingTest, KeepsMinDistanceToPlacedIndels)
{
    std::vector<NeighbourCase> const cases = {
        {"upper neighbour exactly minDistance away", {50}, deletion15("1", 21), true},
        {"upper neighbour one closer", {50}, deletion15("1", 22), false},
        {"lower neighbour exactly minDistance away", {50}, deletion15("1", 81), true},
        {"lower neighbour one closer", {50}, deletion15("1", 80), false},
        {"between two neighbours", {10, 90}, deletion15("1", 41), true},
        {"across the border, lower neighbour", {90}, deletion15("2", 21), true},
        {"across the border, lower neighbour one closer", {90}, deletion15("2", 20), false},
        {"across the border, upper neighbour", {110}, deletion15("1", 81), true},
        {"across the border, upper neighbour one closer", {110}, deletion15("1", 82), false},
        {"position taken", {40}, deletion15("1", 41), false},
    };
    for (NeighbourCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        indelInfos_.clear();
        // A default record will do, since the rule looks at the keys of the indels already placed.
        for (int64_t key : c.present)
            indelInfos_[key] = IndelInfo();
        useTemplates(c.templates);
        options_.numIndels = 1;
        Sampled result = Sampled::NotLoaded;
        // One indel asked for allows 1 * 1 * 1 = 1 trial, so a refused template ends the sampling
        // after a single draw.
        EXPECT_EQ(sampleCountingDraws(result), 1u);
        EXPECT_EQ(options_.minDistance, 30);
        EXPECT_EQ(result, c.placed ? Sampled::AllPlaced : Sampled::Shortfall);
        EXPECT_EQ(indelInfos_.size(), c.present.size() + (c.placed ? 1u : 0u));
    }
}

// The cases about size set nFreeMargin to 0, so that the window around the position cannot be what
// refuses them.
struct PlacementCase
{
    char const * label;
    std::string line;
    int nFreeMargin;
    int nAt;  // position of an N in sequence "1", or -1
    bool placed;
};

// The window runs from position - nFreeMargin to position + nFreeMargin - 1. With a margin of 10,
// start 91 is position 90 and its window 80..99 just fits; start 92 would need base 100. The
// window lies around the start alone, so an N inside a long deletion does not matter. A
// duplication also needs its source bases: five bases before position 3 would begin at -2, before
// position 5 they begin at 0.
TEST_F(TemplateSamplingTest, RefusesTemplatesThatDoNotFitTheirSequence)
{
    std::vector<PlacementCase> const cases = {
        {"deletion ending at the sequence end", "1\ts\tx\t91\t100\t.\t+\t.\tID=a", 0, -1, true},
        {"deletion running past the end", "1\ts\tx\t95\t100\t.\t+\t.\tID=a;size=10", 0, -1, false},
        {"start 0 wraps", "1\ts\tx\t0\t3\t.\t+\t.\tID=a", 0, -1, false},
        {"start beyond the end", "1\ts\tx\t150\t100\t.\t+\t.\tID=a", 0, -1, false},
        {"insertion at the end, outside the sequence", "1\ts\tx\t101\t100\t.\t+\t.\tID=a", 0, -1, false},
        {"duplication copying from before the start", "1\ts\tx\t4\t4\t.\t+\t.\tID=a;size=-5;duplication=1", 0, -1,
         false},
        {"duplication copying from the first base", "1\ts\tx\t6\t6\t.\t+\t.\tID=a;size=-5;duplication=1", 0, -1,
         true},
        {"random insertion near the start", "1\ts\tx\t4\t4\t.\t+\t.\tID=a;size=-5", 0, -1, true},
        {"position below nFreeMargin", "1\ts\tx\t10\t10\t.\t+\t.\tID=a", 10, -1, false},
        {"position at nFreeMargin", "1\ts\tx\t11\t11\t.\t+\t.\tID=a", 10, -1, true},
        {"window ending at the sequence end", "1\ts\tx\t91\t91\t.\t+\t.\tID=a", 10, -1, true},
        {"window reaching past the end", "1\ts\tx\t92\t92\t.\t+\t.\tID=a", 10, -1, false},
        {"N at position - nFreeMargin", "1\ts\tx\t51\t51\t.\t+\t.\tID=a", 5, 45, false},
        {"N at position + nFreeMargin - 1", "1\ts\tx\t51\t51\t.\t+\t.\tID=a", 5, 54, false},
        {"N at position + nFreeMargin", "1\ts\tx\t51\t51\t.\t+\t.\tID=a", 5, 55, true},
        {"N far past a deletion's start", "1\ts\tx\t51\t70\t.\t+\t.\tID=a", 5, 65, true},
    };
    for (PlacementCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        indelInfos_.clear();
        // Rebuilt for each case, because the N of an earlier case would otherwise stay in the
        // sequence and refuse later templates.
        genomes_[0] = Dna5String(std::string(100, 'A'));
        if (c.nAt >= 0)
            genomes_[0][c.nAt] = 'N';
        useTemplates(c.line + "\n");
        options_.numIndels = 1;
        options_.nFreeMargin = c.nFreeMargin;
        Sampled result = Sampled::NotLoaded;
        EXPECT_EQ(sampleCountingDraws(result), 1u);
        EXPECT_EQ(result, c.placed ? Sampled::AllPlaced : Sampled::Shortfall);
        EXPECT_EQ(indelInfos_.size(), c.placed ? 1u : 0u);
    }
}

TEST_F(TemplateSamplingTest, RefusesTemplatesOutsideTheRegions)
{
    // On sequence "1": a deletion of bases 50-54 (0-based) spans 49-54 with its anchor, an insertion before
    // base 50 spans its anchor 49 alone.
    std::string const deletion = "1\ts\tx\t51\t55\t.\t+\t.\tID=a";
    std::string const insertion = "1\ts\tx\t51\t51\t.\t+\t.\tID=a;size=-3";
    struct Case
    {
        char const * label;
        std::string line;
        std::vector<Interval> include;  // of sequence "1"; empty: no include list
        std::vector<Interval> exclude;  // of sequence "1"
        bool placed;
    };
    // The intervals are half open: {54, 55} covers base 54 alone, and {49, 55} covers exactly the
    // deletion with its anchor. An exclusion refuses a template as soon as it touches the span,
    // whereas an inclusion must contain the whole span.
    std::vector<Case> const cases = {
        {"exclusion right after the deletion", deletion, {}, {{55, 60}}, true},
        {"exclusion on its last deleted base", deletion, {}, {{54, 55}}, false},
        {"exclusion on its anchor", deletion, {}, {{49, 50}}, false},
        {"exclusion right before its anchor", deletion, {}, {{40, 49}}, true},
        {"inclusion of exactly its span", deletion, {{49, 55}}, {}, true},
        {"inclusion without its anchor", deletion, {{50, 60}}, {}, false},
        {"inclusion without its last base", deletion, {{40, 54}}, {}, false},
        {"insertion: exclusion of the base after it", insertion, {}, {{50, 51}}, true},
        {"insertion: exclusion of its anchor", insertion, {}, {{49, 50}}, false},
        {"insertion: inclusion of its anchor alone", insertion, {{49, 50}}, {}, true},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        indelInfos_.clear();
        useTemplates(c.line + "\n");
        options_.numIndels = 1;
        options_.regions = PlacementRegions();
        // The flag tells a run without an include list from one whose list is empty for a
        // sequence. Cases without inclusions leave it false, so they are limited by their
        // exclusions alone.
        options_.regions.hasInclude = !c.include.empty();
        // One list of intervals for each sequence, in genome order; the second, for sequence "2",
        // stays empty because the templates lie on "1".
        options_.regions.include = {c.include, {}};
        options_.regions.exclude = {c.exclude, {}};
        Sampled result = Sampled::NotLoaded;
        EXPECT_EQ(sampleCountingDraws(result), 1u);
        EXPECT_EQ(result, c.placed ? Sampled::AllPlaced : Sampled::Shortfall);
        EXPECT_EQ(indelInfos_.size(), c.placed ? 1u : 0u);
    }
}

TEST_F(TemplateSamplingTest, PlacedRecordEqualsItsTemplate)
{
    useTemplates("2\tsrc\tinsertion\t51\t50\t.\t+\t.\tID=tmpl;size=-4;duplication=1\n");
    options_.numIndels = 1;
    ASSERT_EQ(sample(), Sampled::AllPlaced);
    ASSERT_EQ(indelInfos_.size(), 1u);
    // Start 51 on "2" is position 50 there, and its key is 100 + 50 = 150.
    ASSERT_EQ(indelInfos_.count(150), 1u);
    IndelInfo const & placed = indelInfos_[150];
    EXPECT_EQ(placed.genomeId, 1u);
    EXPECT_EQ(placed.originalPos, 50u);
    EXPECT_EQ(placed.simPos, 0u);
    // The size comes from the attribute, not from the start and end columns, and its sign marks an
    // insertion.
    EXPECT_EQ(placed.size, -4);
    EXPECT_TRUE(placed.duplication);
    EXPECT_EQ(placed.id, CharString("tmpl"));
    // A haploid run draws no genotype, so these three flags keep the values they had in the
    // template.
    EXPECT_FALSE(placed.inHaplotypeA);
    EXPECT_FALSE(placed.inHaplotypeB);
    EXPECT_FALSE(placed.heterozygous);
}

TEST_F(TemplateSamplingTest, DiploidRunsDrawTheGenotypeAfterTheTemplate)
{
    useTemplates("2\tsrc\tinsertion\t51\t50\t.\t+\t.\tID=tmpl;size=-4\n");
    options_.numIndels = 1;
    options_.diploid = true;
    // The counters show that the 40 seeds reach all three genotypes; the comparisons in the loop
    // would also hold if one of them never came up.
    unsigned homozygous = 0, onlyA = 0, onlyB = 0;
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        indelInfos_.clear();
        Sampled result = Sampled::NotLoaded;
        // One draw picks the template and one the genotype. A further draw, or the two in another
        // order, would break the replay below.
        EXPECT_EQ(sampleCountingDraws(result, seed), 2u);
        ASSERT_EQ(result, Sampled::AllPlaced);
        // Replays the generator from the same seed to learn which number the genotype was drawn
        // from.
        srand(seed);
        rand();  // the template draw
        double r = rand() / 2147483647.0;
        IndelInfo const & placed = indelInfos_[150];
        // The two ranges overlap in the middle third, which gives homozygous indels: r = 0.5 sets
        // both haplotypes, 0.2 sets only A and 0.9 only B.
        EXPECT_EQ(placed.inHaplotypeA, r <= 0.666666666);
        EXPECT_EQ(placed.inHaplotypeB, r >= 0.333333333);
        EXPECT_EQ(placed.heterozygous, !(placed.inHaplotypeA && placed.inHaplotypeB));
        EXPECT_EQ(placed.size, -4);
        EXPECT_EQ(placed.id, CharString("tmpl"));
        homozygous += placed.inHaplotypeA && placed.inHaplotypeB;
        onlyA += placed.inHaplotypeA && !placed.inHaplotypeB;
        onlyB += !placed.inHaplotypeA && placed.inHaplotypeB;
    }
    EXPECT_GT(homozygous, 0u);
    EXPECT_GT(onlyA, 0u);
    EXPECT_GT(onlyB, 0u);
}

TEST_F(TemplateSamplingTest, GivesUpAfterNumIndelsCubedTrials)
{
    // Two deletions of 30 bases, 30 apart: minDistance 60 lets only one of them in.
    useTemplates("1\tsrc\tdeletion\t21\t50\t.\t+\t.\tID=a\n1\tsrc\tdeletion\t51\t80\t.\t+\t.\tID=b\n");
    // Two indels asked for allow 2 * 2 * 2 = 8 trials. The first trial places one template; after
    // it both are refused, one because its key is taken and the other because 30 is less than 60.
    options_.numIndels = 2;
    options_.nFreeMargin = 10;
    options_.verbosity = 2;
    Sampled result = Sampled::NotLoaded;
    size_t draws = 0;
    std::string out;
    {
        StreamCapture capture(std::cout);
        draws = sampleCountingDraws(result);
        out = capture.text();
    }
    EXPECT_EQ(result, Sampled::Shortfall);
    EXPECT_EQ(options_.minDistance, 60);
    EXPECT_EQ(indelInfos_.size(), 1u);
    // A refused trial costs one draw like an accepted one, and a haploid run adds none for
    // genotypes, so draws and trials are equal in number.
    EXPECT_EQ(draws, 8u);
    EXPECT_EQ(countOccurrences(out, "Trial"), 8u);
    EXPECT_NE(out.find("Trial8\t"), std::string::npos);
}

TEST_F(TemplateSamplingTest, TraceOfOneTrial)
{
    useTemplates("1\ts\tx\t51\t65\t.\t+\t.\tID=a\n");
    // The two present indels give the trace both an upper and a lower neighbour. The template at
    // 50 is 40 away from the one and 50 from the other, both at least 30, so it is placed.
    indelInfos_[0] = IndelInfo();
    indelInfos_[90] = IndelInfo();
    options_.numIndels = 1;
    options_.verbosity = 3;
    StreamCapture capture(std::cout);
    ASSERT_EQ(sample(), Sampled::AllPlaced);
    // Besides the wording this fixes the order of the steps: minDistance is known before the first
    // trial, the map is listed before the position is tested, and the upper neighbour is compared
    // before the lower one.
    EXPECT_EQ(capture.text(), "1\ts\tx\t50\t1000\tID\nmyID = a\n"
                              "MinDistance = 30\nParsed 1 indels.\n"
                              "Number of indels to sample from: 1\n"
                              "Trial1\tcurrently in map: 0\t90\t\n"
                              "randPos=50\tcompare with upper it->first=90\n"
                              "compare with lower it->first=0\n"
                              "randPos = 50\n");
}

struct NoDrawCase
{
    char const * label;
    std::string templates;
    unsigned numIndels;
    Sampled result;
};

// Asking for nothing counts as success, while having no template to draw from is a shortfall
// without a single trial. A template on an unknown sequence is left out when the file is read and
// does not make the reading fail, so the result is Shortfall and not NotLoaded.
TEST_F(TemplateSamplingTest, EndsWithoutDrawing)
{
    std::vector<NoDrawCase> const cases = {
        {"no indel asked for", deletion15("1", 21), 0, Sampled::AllPlaced},
        {"no template in the file", "# nothing here\n", 3, Sampled::Shortfall},
        {"no template of a known sequence", deletion15("7", 21), 3, Sampled::Shortfall},
    };
    for (NoDrawCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        useTemplates(c.templates);
        options_.numIndels = c.numIndels;
        Sampled result = Sampled::NotLoaded;
        EXPECT_EQ(sampleCountingDraws(result), 0u);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(indelInfos_.empty());
    }
}

// The templates have 5 and 50 bases, and the range from 1 to 11 keeps the first. The large one is
// removed before the draw: five seeds place the small one with a single draw each, where a draw
// from both could have picked the large one.
TEST_F(TemplateSamplingTest, ThinsToTheBucketsWhenRangesAreGiven)
{
    useTemplates("1\ts\tx\t21\t25\t.\t+\t.\tID=small\n1\ts\tx\t41\t90\t.\t+\t.\tID=large\n");
    appendValue(options_.ranges, Pair<int, int>(1, 11));
    options_.numIndels = 1;
    for (unsigned seed = 1; seed <= 5; ++seed)
    {
        SCOPED_TRACE(seed);
        indelInfos_.clear();
        Sampled result = Sampled::NotLoaded;
        EXPECT_EQ(sampleCountingDraws(result, seed), 1u);
        ASSERT_EQ(result, Sampled::AllPlaced);
        // With ranges given, the distance follows their upper end, 2 * 11 = 22, and not the
        // template sizes, which would give 10 or 100.
        EXPECT_EQ(options_.minDistance, 22);
        ASSERT_EQ(indelInfos_.size(), 1u);
        EXPECT_EQ(indelInfos_.begin()->second.id, CharString("small"));
    }
}

}  // namespace

// The run summary from hand-built variants: what each variant counts under (kind, genotype, size, bucket,
// transition or transversion, density window), bucket weights as the samplers use them, strings that stay
// JSON whatever bytes a name holds, and where saveSummary() puts the summary.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/json.h"
#include "support/stream_capture.h"

#include "annotation/run_summary_writer.h"
#include "genome/packed_genome.h"

using namespace seqan;
using tessiro_test::Json;
using tessiro_test::parseJson;
using tessiro_test::StreamCapture;

namespace {

// Packs small hand-built genomes, summarises hand-built variant tables over them, and checks the
// result. The tests call sources() and packGenome(), fill the indel and SNP maps, and mostly go
// through summaryOf(), which writes the JSON and parses it back, so that they compare values and
// not text. A map key is the variant's place counted across all sequences laid end to end, while
// the record under it holds the sequence number and the place within that sequence, and a test
// must keep the two in step. The last two tests check the plain lines and where saveSummary()
// sends its output.
struct Sources
{
    // Entry k here and entry k of names describe the same sequence, and k is the genomeId that
    // variant records refer to.
    TGenomeSet genomes;
    TNameSet names;
};

// An empty sequence still takes an index but adds no bases. In the density test "empty" is number
// 2, so "two" is genomeId 3 although both start at the same genome-wide place.
Sources sources(std::vector<std::pair<std::string, std::string>> const & named)
{
    Sources s;
    for (auto const & entry : named)
    {
        appendValue(s.names, CharString(entry.first.c_str()));
        appendValue(s.genomes, Dna5String(entry.second.c_str()));
    }
    return s;
}

// The sign of size gives the direction: 3 removes three bases, -4 adds four. An added stretch
// counts as an insertion unless duplication is set. The caller still has to store the record under
// the matching genome-wide key.
IndelInfo indel(unsigned genomeId, unsigned pos, int size, bool duplication = false)
{
    IndelInfo i;
    i.genomeId = genomeId;
    i.originalPos = pos;
    i.size = size;
    i.duplication = duplication;
    // Both haplotypes carry the variant, which suits the tests that do not look at genotypes.
    // Those that do pass the record through inHaplotypes().
    i.inHaplotypeA = i.inHaplotypeB = true;
    return i;
}

// The record holds only the new base. The base it replaces comes from the packed genome, so the
// sequence a test builds decides whether the SNP is a transition.
SnpInfo snp(unsigned genomeId, unsigned pos, char base)
{
    SnpInfo s;
    s.genomeId = genomeId;
    s.originalPos = pos;
    s.base = Dna5(base);
    s.inHaplotypeA = s.inHaplotypeB = true;
    return s;
}

// Genotypes as the diploid draw leaves them.
template <typename TVariant>
TVariant inHaplotypes(TVariant variant, bool a, bool b)
{
    variant.inHaplotypeA = a;
    variant.inHaplotypeB = b;
    // Derived from the two flags so that the three fields cannot disagree: A only or B only gives
    // true, both gives false.
    variant.heterozygous = a != b;
    return variant;
}

// Callers use the returned value without checking it. Text that does not parse fails the test and
// gives an empty Json, and the message includes the text because the parser's error alone would
// not show what was written.
Json summaryOf(PackedGenome const & genome, TIndelInfos const & indels, TSnpInfos const & snps,
               TessiroOptions<IndelCheck> const & options, RunSummary const & summary = RunSummary(),
               SummaryRunInfo const & run = SummaryRunInfo())
{
    std::string const text = summaryJson(genome, indels, snps, options, summary, run);
    try
    {
        return parseJson(text);
    }
    catch (std::exception const & e)
    {
        // ADD_FAILURE records the failure and lets the function go on to return a value. The
        // ASSERT macros return without one, so they do not compile in a function that is not void.
        ADD_FAILURE() << e.what() << "\n" << text;
        return Json();
    }
}

// The end is left out: a bucket of 3 to 4 holds size 3 alone, and one of -5 to 0 holds -5 up to
// -1.
void addBucket(TessiroOptions<IndelCheck> & options, int begin, int end)
{
    appendValue(options.ranges, Pair<int, int>(begin, end));
}

}  // namespace

TEST(RunSummaryJson, HoldsEveryKeyInOrder)
{
    Sources s = sources({{"chr1", std::string(500, 'A')}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TessiroOptions<IndelCheck> options;
    RunSummary summary;
    // The stages are a list, and the JSON object must keep their order. The times are sums of
    // powers of two, so they are exact as doubles.
    summary.stages = {{"load", 0.5}, {"sample", 0.25}, {"implant", 0.125}, {"write", 1.0}};
    Json json = summaryOf(genome, TIndelInfos(), TSnpInfos(), options, summary);
    std::vector<std::string> const keys = {"version", "command", "seed",   "genome",    "diploid", "asked",
                                           "placed",  "buckets", "genotypes", "titv",   "trials",  "templates",
                                           "vcf",     "seconds", "sizes",  "density"};
    // Comparing the whole vectors fails on a missing key, an extra key or a changed order, so a
    // new top-level key has to be entered in this list as well.
    EXPECT_EQ(json.keys, keys);
    EXPECT_EQ(json.at("seconds").keys, (std::vector<std::string>{"load", "sample", "implant", "write"}));
    EXPECT_DOUBLE_EQ(json.at("seconds").at("implant").number(), 0.125);
    EXPECT_EQ(json.at("templates").at("dropped").keys,
              (std::vector<std::string>{"unknown_sequence", "past_sequence_end", "cut_short", "thinned"}));
    EXPECT_EQ(json.at("vcf").kind, Json::Null) << "no VCF written";
    // A kind with no variants is left out instead of being listed with zeros, so an empty run
    // gives empty objects here and under sizes.
    EXPECT_EQ(json.at("genotypes").keys.size(), 0u);
    EXPECT_EQ(json.at("sizes").keys.size(), 0u);

    // This flag, and not the counts, turns the null into an object. The two counts differ so that
    // swapping them would show.
    summary.vcfWritten = true;
    summary.vcfRecords = 7;
    summary.vcfChanges = 9;
    json = summaryOf(genome, TIndelInfos(), TSnpInfos(), options, summary);
    EXPECT_EQ(json.at("vcf").at("records").count(), 7u);
    EXPECT_EQ(json.at("vcf").at("changes").count(), 9u);
}

// The same variants are summarised under three sets of options. The haplotype flags stay as they
// are, so a change in the genotype counts can come only from the options.
TEST(RunSummaryJson, CountsEachVariantUnderItsKindGenotypeAndSize)
{
    Sources s = sources({{"chr1", std::string(5000, 'C')}, {"chrM", std::string(800, 'G')}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TIndelInfos indels;
    TSnpInfos snps;
    indels[100] = inHaplotypes(indel(0, 100, 3), true, false);
    indels[300] = inHaplotypes(indel(0, 300, 3), false, true);
    indels[500] = inHaplotypes(indel(0, 500, -4), true, true);
    // A negative size with the duplication flag: this must raise the duplication count and leave
    // the insertion count at 1.
    indels[700] = inHaplotypes(indel(0, 700, -4, true), false, true);
    indels[900] = inHaplotypes(indel(0, 900, -1, true), true, true);
    // chr1 has 5000 bases, so place 50 of chrM has the key 5050. The variants on chrM are the ones
    // that change genotype in the third case.
    indels[5000 + 50] = inHaplotypes(indel(1, 50, 2), true, false);
    snps[10] = inHaplotypes(snp(0, 10, 'A'), true, false);
    snps[20] = inHaplotypes(snp(0, 20, 'A'), true, true);
    snps[5000 + 60] = inHaplotypes(snp(1, 60, 'T'), true, false);

    struct Case
    {
        char const * label;
        bool diploid;
        bool chrMHaploid;
        char const * genotypes;  // kind: genotype count ..., as compact text
    };
    // Deletions show the rule. Those at 100 and on chrM are on A and the one at 300 is on B, which
    // gives het_a 2 and het_b 1 in a diploid run. When chrM has one haplotype its deletion moves
    // to one_haplotype, leaving het_a 1. A haploid run ignores the flags and counts all three as
    // haploid.
    Case const cases[] = {
        {"haploid run", false, false,
         "deletion: haploid 3; duplication: haploid 2; insertion: haploid 1; snp: haploid 3; "},
        {"diploid run", true, false,
         "deletion: het_a 2 het_b 1; duplication: het_b 1 hom 1; insertion: hom 1; snp: het_a 2 hom 1; "},
        {"diploid run, chrM with one haplotype", true, true,
         "deletion: het_a 1 het_b 1 one_haplotype 1; duplication: het_b 1 hom 1; insertion: hom 1; "
         "snp: het_a 1 hom 1 one_haplotype 1; "},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        options.diploid = c.diploid;
        // One flag per sequence, in genomeId order: 0 for chr1 and 1 for chrM.
        if (c.chrMHaploid)
            options.haploidSequences = {0, 1};
        Json json = summaryOf(genome, indels, snps, options);
        // The nested object is flattened into one string, so a single comparison covers names,
        // order and counts, and a genotype listed with a count of 0 would fail too.
        std::string genotypes;
        for (std::string const & kind : json.at("genotypes").keys)
        {
            genotypes += kind + ":";
            for (std::string const & genotype : json.at("genotypes").at(kind).keys)
                genotypes += " " + genotype + " " + std::to_string(json.at("genotypes").at(kind).at(genotype).count());
            genotypes += "; ";
        }
        EXPECT_EQ(genotypes, c.genotypes);
        EXPECT_EQ(json.at("diploid").boolean, c.diploid);

        Json const & placed = json.at("placed");
        EXPECT_EQ(placed.at("snp").count(), 3u);
        EXPECT_EQ(placed.at("insertion").count(), 1u);
        EXPECT_EQ(placed.at("duplication").count(), 2u);
        EXPECT_EQ(placed.at("deletion").count(), 3u);
        // Sizes without their sign: the kind tells insertions from deletions.
        Json const & sizes = json.at("sizes");
        // The deletions have sizes 3, 3 and 2. Equal sizes share one key, and the keys run upwards
        // whatever the order of the variants.
        EXPECT_EQ(sizes.at("deletion").keys, (std::vector<std::string>{"2", "3"}));
        EXPECT_EQ(sizes.at("deletion").at("3").count(), 2u);
        EXPECT_EQ(sizes.at("deletion").at("2").count(), 1u);
        EXPECT_EQ(sizes.at("duplication").keys, (std::vector<std::string>{"1", "4"}));
        EXPECT_EQ(sizes.at("insertion").at("4").count(), 1u);
        EXPECT_FALSE(sizes.has("snp"));
        EXPECT_EQ(json.at("genome").at("bases").count(), 5800u);
        EXPECT_EQ(json.at("genome").at("sequences").count(), 2u);
    }
}

TEST(RunSummaryJson, TellsTransitionsFromTransversionsForEveryPairOfBases)
{
    // The packed genome keeps its own codes (A 0, C 1, T 2, G 3); the summary must read the bases as bases.
    std::string const bases = "ACGT";
    // The sequence is the alphabet itself, so place `from` holds bases[from], and the two loops
    // reach the 12 changes from one base to another.
    Sources s = sources({{"s", bases}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TessiroOptions<IndelCheck> options;
    for (unsigned from = 0; from < 4; ++from)
    {
        for (char to : bases)
        {
            if (to == bases[from])
                continue;
            SCOPED_TRACE(std::string(1, bases[from]) + ">" + to);
            TSnpInfos snps;
            // A mix-up of codes would show here. SeqAn orders the bases A, C, G, T, so G's packed
            // code 3 read as a SeqAn code would be T, and the transition G>A would count as the
            // transversion T>A.
            snps[from] = snp(0, from, to);
            Json titv = summaryOf(genome, TIndelInfos(), snps, options).at("titv");
            bool const transition = (bases[from] == 'A' && to == 'G') || (bases[from] == 'G' && to == 'A') ||
                                    (bases[from] == 'C' && to == 'T') || (bases[from] == 'T' && to == 'C');
            EXPECT_EQ(titv.at("transitions").count(), transition ? 1u : 0u);
            EXPECT_EQ(titv.at("transversions").count(), transition ? 0u : 1u);
        }
    }
}

TEST(RunSummaryJson, DensityWindowsOfOneHundredThousandBasesCoverEachSequence)
{
    // The lengths sit on the window borders: 250001 bases need three windows, the last of one
    // base, 100000 fill exactly one, 0 need none, and 100001 need two.
    Sources s = sources({{"long", std::string(250001, 'A')},
                         {"one", std::string(100000, 'C')},
                         {"empty", ""},
                         {"two", std::string(100001, 'G')}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    // The genome-wide starts of "one" and "two", 250001 and 350001. "empty" lies between them and
    // adds nothing to the second sum.
    uint64_t const one = 250001, two = 250001 + 100000;
    TIndelInfos indels;
    TSnpInfos snps;
    // The first and last base of each window of "long": 0 and 99999 fall in window 0, 100000 and
    // 199999 in window 1, 200000 and 250000 in window 2, hence two SNPs in each.
    for (unsigned pos : {0u, 99999u, 100000u, 199999u, 200000u, 250000u})
        snps[pos] = snp(0, pos, 'C');
    indels[99999] = indel(0, 99999, 1);
    indels[250000] = indel(0, 250000, -2);
    // The last base of "one" must count in that sequence's window 0. Its genome-wide place is
    // 350000, so windows cut across the whole genome would put it in window 3.
    snps[one + 99999] = snp(1, 99999, 'A');
    indels[two + 100000] = indel(3, 100000, -1, true);
    snps[two + 100000] = snp(3, 100000, 'A');

    Json density = summaryOf(genome, indels, snps, TessiroOptions<IndelCheck>()).at("density");
    EXPECT_EQ(density.at("window").count(), 100000u);
    struct Expected
    {
        char const * name;
        std::vector<uint64_t> snp;
        std::vector<uint64_t> indel;
    };
    std::vector<Expected> const expected = {
        {"long", {2, 2, 2}, {1, 0, 1}},
        {"one", {1}, {0}},
        {"empty", {}, {}},
        {"two", {0, 1}, {0, 1}},
    };
    Json const & sequences = density.at("sequences");
    // An ASSERT, because the loop below indexes sequences by the expected count and must not run
    // past a shorter list.
    ASSERT_EQ(sequences.items.size(), expected.size());
    for (size_t g = 0; g < expected.size(); ++g)
    {
        SCOPED_TRACE(expected[g].name);
        EXPECT_EQ(sequences[g].at("name").string(), expected[g].name);
        for (auto const & kind : {std::make_pair("snp", expected[g].snp), std::make_pair("indel", expected[g].indel)})
        {
            std::vector<uint64_t> actual;
            for (Json const & window : sequences[g].at(kind.first).items)
                actual.push_back(window.count());
            EXPECT_EQ(actual, kind.second) << kind.first;
        }
    }
}

TEST(RunSummaryJson, BucketsCountTheirSizesAndCarryWeightsSummingToOne)
{
    Sources s = sources({{"s", std::string(2000, 'A')}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TIndelInfos indels;
    unsigned pos = 10;
    // Sizes 4 and 9 lie in no bucket and -1 lies in two, so the bucket counts need not add up to
    // the number of indels: here they give 6 for 7 indels.
    for (int size : {-5, -1, 0, 1, 3, 4, 9})
    {
        indels[pos] = indel(0, pos, size);
        pos += 100;
    }
    struct Case
    {
        char const * label;
        std::vector<double> weights;  // as the run holds them: given, or scaled by the samplers
        std::vector<double> expected;
    };
    // Weights are divided by their sum: 1, 3, 0 and 4 add up to 8 and give 0.125, 0.375, 0 and
    // 0.5. Scaling them a second time changes nothing. A list whose length is not the bucket count
    // is ignored and each of the four gets 1/4. A sum of 0 must not be divided by, so those
    // weights stay 0.
    Case const cases[] = {
        {"no weights: equal", {}, {0.25, 0.25, 0.25, 0.25}},
        {"weights as given in a file, not yet scaled (a run without indels)", {1, 3, 0, 4}, {0.125, 0.375, 0, 0.5}},
        {"weights scaled by the samplers", {0.125, 0.375, 0, 0.5}, {0.125, 0.375, 0, 0.5}},
        {"weights that do not match the buckets: equal", {1, 2}, {0.25, 0.25, 0.25, 0.25}},
        {"weights of 0 stay 0", {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TessiroOptions<IndelCheck> options;
        addBucket(options, -5, 0);   // -5 -1
        addBucket(options, -1, 2);   // -1 0 1, overlapping the first
        addBucket(options, 3, 4);    // 3
        addBucket(options, 10, 20);  // none
        for (double w : c.weights)
            appendValue(options.rangeProbs, w);
        Json buckets = summaryOf(genome, indels, TSnpInfos(), options).at("buckets");
        ASSERT_EQ(buckets.items.size(), 4u);
        std::vector<int64_t> const begins = {-5, -1, 3, 10}, ends = {0, 2, 4, 20};
        // From the sizes above: -5 and -1 in the first bucket, -1, 0 and 1 in the second, 3 in the
        // third, none in the last.
        std::vector<uint64_t> const placed = {2, 3, 1, 0};
        for (size_t b = 0; b < 4; ++b)
        {
            EXPECT_EQ(buckets[b].at("begin").integer(), begins[b]);
            EXPECT_EQ(buckets[b].at("end").integer(), ends[b]);
            EXPECT_EQ(buckets[b].at("placed").count(), placed[b]) << "bucket " << b;
            EXPECT_NEAR(buckets[b].at("weight").number(), c.expected[b], 1e-6) << "bucket " << b;
        }
    }
}

TEST(RunSummaryJson, StringsStayJsonWhateverBytesTheyHold)
{
    struct Case
    {
        char const * label;
        std::string raw;
        std::string decoded;  // what a JSON reader gets back
    };
    // Well-formed UTF-8 passes through. Otherwise each byte of the broken sequence stands for the
    // code point of the same value, which takes two bytes in UTF-8: E9 becomes C3 A9, and the
    // overlong pair C0 AF becomes C3 80 C2 AF. The explicit length 8 keeps the bytes after the
    // NUL, where a string built from the bare literal would end.
    std::vector<Case> const cases = {
        {"quote and backslash", "a\"b\\c", "a\"b\\c"},
        {"tab, newline, NUL and another control byte", std::string("a\tb\nc\0d\x01", 8),
         std::string("a\tb\nc\0d\x01", 8)},
        {"well-formed UTF-8 is kept", "chr\xc3\xa9\xe2\x82\xac\xf0\x9f\xa7\xac",
         "chr\xc3\xa9\xe2\x82\xac\xf0\x9f\xa7\xac"},
        {"a Latin-1 byte becomes its code point", "chr\xe9", "chr\xc3\xa9"},
        {"a stray continuation byte", "x\x80y", "x\xc2\x80y"},
        {"an overlong form", "\xc0\xaf", "\xc3\x80\xc2\xaf"},
        {"an encoded surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
        {"a sequence cut short at the end", "a\xe2\x82", "a\xc3\xa2\xc2\x82"},
        {"a sequence cut short by an ASCII byte", "\xe2\x82z", "\xc3\xa2\xc2\x82z"},
        {"DEL is no control character in JSON", "\x7f", "\x7f"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TGenomeSet genomes;
        TNameSet names;
        appendValue(genomes, Dna5String("ACGT"));
        appendValue(names, CharString(c.raw.c_str()));
        // CharString(const char *) stops at a NUL: the name is set byte by byte.
        resize(names[0], c.raw.size());
        for (size_t k = 0; k < c.raw.size(); ++k)
            names[0][k] = c.raw[k];
        PackedGenome genome = packGenome(genomes, names);
        SummaryRunInfo run;
        // The same bytes also go in as part of the command line, since the name and the command
        // reach the JSON by different ways and both must be escaped.
        run.commandLine = "tessiro -o '" + c.raw + "' g.fa";
        Json json = summaryOf(genome, TIndelInfos(), TSnpInfos(), TessiroOptions<IndelCheck>(), RunSummary(), run);
        EXPECT_EQ(json.at("density").at("sequences")[0].at("name").string(), c.decoded);
        EXPECT_EQ(json.at("command").string(), "tessiro -o '" + c.decoded + "' g.fa");
    }
}

TEST(RunSummaryLines, NameTheCountsOfTheRun)
{
    Sources s = sources({{"s", "ACGTACGTACGTACGTACGTACGTACGTACGT"}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TIndelInfos indels;
    TSnpInfos snps;
    indels[4] = inHaplotypes(indel(0, 4, 2), true, false);
    indels[12] = inHaplotypes(indel(0, 12, -3, true), true, true);
    // Place 0 holds A, so this is the transition A>G. The next SNP changes the C at place 1 to A,
    // a transversion.
    snps[0] = inHaplotypes(snp(0, 0, 'G'), false, true);
    snps[1] = inHaplotypes(snp(0, 1, 'A'), true, true);
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    options.numIndels = 5;
    options.numSnps = 2;
    RunSummary summary;
    summary.indelTrials = 40;
    summary.snpTrials = 2;
    summary.stages = {{"load", 1.5}, {"write", 0.25}};

    std::ostringstream plain;
    printSummaryLines(plain, genome, indels, snps, options, summary);
    // Asked counts come from the options and placed counts from the maps, so 5 and 2 may differ.
    // The Indels line names insertions even at 0, but a kind with none placed gets no genotype
    // line. Without templates or a VCF their lines are left out.
    EXPECT_EQ(plain.str(), "Summary: 32 bases in 1 sequences.\n"
                           "Indels: 5 asked, 2 placed (0 insertions, 1 duplications, 1 deletions) in 40 trials.\n"
                           "SNPs: 2 asked, 2 placed in 2 trials; 1 transitions, 1 transversions.\n"
                           "Genotypes of deletions: het_a 1.\n"
                           "Genotypes of duplications: hom 1.\n"
                           "Genotypes of snps: het_b 1 hom 1.\n"
                           "Seconds: load 1.5 write 0.25.\n");

    // Templates and a VCF add a line each.
    summary.templates.read = true;
    summary.templates.accepted = 9;
    summary.templates.unknownSequence = 1;
    summary.templates.pastEnd = 2;
    summary.templates.cutShort = 1;
    summary.templates.thinnedAway = 3;
    summary.vcfWritten = true;
    summary.vcfRecords = 3;
    summary.vcfChanges = 4;
    std::ostringstream more;
    printSummaryLines(more, genome, indels, snps, options, summary);
    // The line breaks in the searched text pin both lines directly before the seconds. "9 read" is
    // the accepted count alone: the 7 dropped ones (1 + 2 + 1 + 3) are not added to it.
    EXPECT_NE(more.str().find("\nTemplates: 9 read; dropped 1 of unknown sequences, 2 past their sequence's end, 1 cut "
                              "short, 3 thinned.\nVCF: 3 records holding 4 changes.\nSeconds:"),
              std::string::npos)
        << more.str();
}

TEST(RunSummarySave, WritesTheJsonOrTheLinesOnStandardError)
{
    // mkdtemp() writes the final name over the X characters, so this must be an array of its own
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tessiro-summary-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    Sources s = sources({{"s", "ACGTACGT"}});
    PackedGenome genome = packGenome(s.genomes, s.names);
    TSnpInfos snps;
    snps[2] = snp(0, 2, 'T');
    TessiroOptions<IndelCheck> options;
    RunSummary summary;
    SummaryRunInfo run;
    // The largest 32-bit unsigned value, which would come out as -1 if it passed through a signed
    // int on its way to the JSON.
    run.seed = 4294967295u;
    run.commandLine = "tessiro x";

    {
        StreamCapture err(std::cerr);
        ASSERT_TRUE(saveSummary(dir + "/s.json", genome, TIndelInfos(), snps, options, summary, run));
        EXPECT_EQ(err.text(), "");
    }
    std::ifstream in(dir + "/s.json", std::ios::binary);
    std::string const written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The file must hold exactly the text of summaryJson(), with nothing before or after it.
    EXPECT_EQ(written, summaryJson(genome, TIndelInfos(), snps, options, summary, run));
    EXPECT_EQ(parseJson(written).at("seed").count(), 4294967295u);

    {
        StreamCapture err(std::cerr);
        // With "-" the readable lines go to standard error in place of the JSON, so the expected
        // text comes from printSummaryLines().
        ASSERT_TRUE(saveSummary("-", genome, TIndelInfos(), snps, options, summary, run));
        std::ostringstream lines;
        printSummaryLines(lines, genome, TIndelInfos(), snps, options, summary);
        EXPECT_EQ(err.text(), lines.str());
    }
    struct stat info;
    EXPECT_NE(stat("-", &info), 0) << "\"-\" names standard error, not a file";

    {
        StreamCapture err(std::cerr);
        // On Linux this device can be opened, but writing to it fails for lack of space. A small
        // text may sit in the stream's buffer until it is flushed, so the failure shows only if
        // the stream is checked after that.
        EXPECT_FALSE(saveSummary("/dev/full", genome, TIndelInfos(), snps, options, summary, run));
        EXPECT_NE(err.text().find("Failed to write output file /dev/full"), std::string::npos) << err.text();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

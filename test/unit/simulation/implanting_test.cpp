/*
 * Pins down how indels and SNPs are put into source sequences, using examples small enough to work
 * out by hand. All tests but the last go through implant(), which builds the sequences with
 * implantVariants(), then settles the same input against the packed sources with settleVariants()
 * and expects equal fields and equal printed text. Both walks may draw bases from rand(), so
 * implant() seeds it alike before each. The tests then read the built sequences, the surviving
 * variants and their simPos from the returned Implanted. The last test calls both walks itself,
 * because it needs a higher verbosity.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "simulation/implanting.h"

using namespace seqan;
using tessiro_test::StreamCapture;

namespace {

// A positive size deletes that many bases from pos on; a negative one inserts that many before
// pos. With duplication the inserted bases repeat those just before pos, otherwise they are drawn
// at random.
IndelInfo makeIndel(unsigned genomeId, unsigned pos, int size, bool duplication = false, bool a = false,
                    bool b = false)
{
    IndelInfo indel;
    indel.genomeId = genomeId;
    indel.originalPos = pos;
    indel.size = size;
    indel.duplication = duplication;
    indel.inHaplotypeA = a;
    indel.inHaplotypeB = b;
    // Haploid cases leave both flags false, which sets heterozygous to true; it is false only when
    // both haplotypes are given.
    indel.heterozygous = !(a && b);
    return indel;
}

std::string text(Dna5String const & seq)
{
    // toCString() points into the temporary CharString, which lives until the end of this
    // statement, so the returned std::string has copied the letters by then.
    return toCString(CharString(seq));
}

// Holds the variants as implantVariants() left them: refused ones are gone from the maps, and
// simPos and insertedBases are filled in.
struct Implanted
{
    TGenomeSet sim;
    TIndelInfos indels;
    TSnpInfos snps;
    std::string out;  // what the implanting printed
};

// Function describe(): every field the implanting settles, so that two walks compare in one expectation.
std::string describe(TIndelInfos const & indels, TSnpInfos const & snps)
{
    std::string text;
    // The maps are walked in key order, so the text does not depend on the order in which a test
    // entered its variants.
    for (auto const & e : indels)
    {
        IndelInfo const & i = e.second;
        text += "indel " + std::to_string(e.first) + ": " + std::to_string(i.genomeId) + "/" +
                std::to_string(i.originalPos) + " size " + std::to_string(i.size) + " sim " + std::to_string(i.simPos) +
                " A" + std::to_string(i.inHaplotypeA) + " B" + std::to_string(i.inHaplotypeB) + " het" +
                std::to_string(i.heterozygous) + " dup" + std::to_string(i.duplication) + " [" + i.insertedBases +
                "]\n";
    }
    for (auto const & e : snps)
    {
        SnpInfo const & s = e.second;
        text += "snp " + std::to_string(e.first) + ": " + std::to_string(s.genomeId) + "/" +
                std::to_string(s.originalPos) + " sim " + std::to_string(s.simPos) + " base " +
                std::to_string(ordValue(s.base)) + "\n";
    }
    return text;
}

// Function implant(): builds the simulated sequences in memory, and checks that settling the same variants
// against the packed sources, as a streaming run does, gives the same positions, insertions and refusals, and
// that the sources are left as they were.
Implanted implant(std::vector<std::string> const & sources, TIndelInfos indels, TSnpInfos snps, bool diploid,
                  unsigned seed = 1)
{
    TGenomeSet genomes;
    TNameSet names;
    for (std::string const & s : sources)
    {
        appendValue(genomes, Dna5String(s.c_str()));
        appendValue(names, CharString("s"));
    }
    TessiroOptions<IndelCheck> options;
    options.diploid = diploid;
    Implanted result;
    // Haplotype A of all sources comes first, then haplotype B in the same order: with two
    // sources, sim[0] and sim[1] are A and sim[2] and sim[3] are B.
    resize(result.sim, diploid ? 2 * sources.size() : sources.size());
    result.indels = indels;
    result.snps = snps;
    srand(seed);
    {
        StreamCapture out(std::cout);
        implantVariants(result.sim, result.indels, result.snps, genomes, options);
        result.out = out.text();
    }
    for (unsigned g = 0; g < sources.size(); ++g)
        EXPECT_EQ(std::string(toCString(CharString(genomes[g]))), sources[g]) << "source " << g << " changed";

    PackedGenome packed = packGenome(genomes, names);
    // Copied from the untouched arguments and not from result, whose maps the first walk has
    // already changed.
    TIndelInfos settledIndels = indels;
    TSnpInfos settledSnps = snps;
    // Without the same seed again, a random insertion would get other letters here and the two
    // descriptions would differ.
    srand(seed);
    {
        StreamCapture out(std::cout);
        settleVariants(settledIndels, settledSnps, packed, options);
        EXPECT_EQ(out.text(), result.out);
    }
    EXPECT_EQ(describe(settledIndels, settledSnps), describe(result.indels, result.snps));
    return result;
}

}  // namespace

TEST(Implanting, WorkedExampleOnOneSource)
{
    //                       0123456789
    std::string const src = "ACGTACGTAC";
    // simPos lists the expected positions in key order, one for each indel that should survive.
    struct Case
    {
        char const * label;
        std::vector<IndelInfo> indels;
        std::string expected;
        std::vector<unsigned> simPos;
    };
    // In the third case the deletion takes bases 2..4, so the duplication at 7 lands at 7 - 3 = 4.
    // It repeats source bases 5..6, "CG", which gives AC + CG + CG + TAC.
    Case const cases[] = {
        {"deletion of 3 at 2", {makeIndel(0, 2, 3)}, "ACCGTAC", {2}},
        {"duplication of 2 at 4", {makeIndel(0, 4, -2, true)}, "ACGTGTACGTAC", {4}},
        {"deletion shifts the later duplication", {makeIndel(0, 2, 3), makeIndel(0, 7, -2, true)}, "ACCGCGTAC", {2, 4}},
        {"size 0 inserts nothing", {makeIndel(0, 3, 0)}, "ACGTACGTAC", {3}},
        {"deletion of every base", {makeIndel(0, 0, 10)}, "", {0}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TIndelInfos indels;
        for (IndelInfo const & indel : c.indels)
            indels[indel.originalPos] = indel;
        Implanted r = implant({src}, indels, TSnpInfos(), false);
        EXPECT_EQ(text(r.sim[0]), c.expected);
        ASSERT_EQ(r.indels.size(), c.simPos.size());
        unsigned k = 0;
        for (auto const & entry : r.indels)
            EXPECT_EQ(entry.second.simPos, c.simPos[k++]);
    }
}

TEST(Implanting, RandomInsertionDrawsOneBasePerCall)
{
    // The expected letters are drawn before implant() runs, which seeds with 11 again and so meets
    // the same five draws. This fixes both the number of rand() calls and the mapping of a draw to
    // a letter.
    srand(11);
    std::string expected = "ACGT";
    for (int k = 0; k < 5; ++k)
        expected += "ACGT"[rand() % 4];
    expected += "ACGTAC";
    TIndelInfos indels;
    indels[4] = makeIndel(0, 4, -5);
    Implanted r = implant({"ACGTACGTAC"}, indels, TSnpInfos(), false, 11);
    EXPECT_EQ(text(r.sim[0]), expected);
    EXPECT_EQ(r.indels[4].insertedBases, expected.substr(4, 5)) << "the insertion keeps the bases it put in";
}

TEST(Implanting, DiploidHaplotypesTakeOnlyTheirVariants)
{
    // Sources chr1 = ACGTACGTAC (offset 0) and chr2 = TTTTGGGGCC (offset 10).
    TIndelInfos indels;
    // The map keys are the source's offset plus the position in it: position 3 of chr2 has the key
    // 10 + 3 = 13.
    indels[2] = makeIndel(0, 2, 3, false, true, false);   // A only
    indels[13] = makeIndel(1, 3, 2, false, false, true);  // B only
    indels[17] = makeIndel(1, 7, -3, false, true, true);  // both: one allele
    TSnpInfos snps;
    SnpInfo snp;
    snp.genomeId = 0;
    snp.originalPos = 8;
    snp.base = Dna5('G');
    snp.inHaplotypeB = true;
    snp.heterozygous = true;
    snps[8] = snp;
    Implanted r = implant({"ACGTACGTAC", "TTTTGGGGCC"}, indels, snps, true, 3);
    ASSERT_EQ(length(r.sim), 4u);
    EXPECT_EQ(text(r.sim[0]), "ACCGTAC");
    EXPECT_EQ(text(r.sim[2]), "ACGTACGTGC");
    std::string a = text(r.sim[1]);
    std::string b = text(r.sim[3]);
    // A gains the three inserted bases, 10 + 3 = 13; B also loses two, 10 - 2 + 3 = 11. For the
    // same reason the insertion before base 7 starts at 7 in A and at 5 in B.
    ASSERT_EQ(a.size(), 13u);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(a.substr(7, 3), b.substr(5, 3)) << "a homozygous insertion is one allele";
    EXPECT_EQ(r.indels[17].insertedBases, a.substr(7, 3));
    // Cutting the inserted letters out again must leave the plain source in A, and the source
    // without bases 3 and 4 in B. The letters themselves are random, so they are compared between
    // the haplotypes and not with a fixed text.
    EXPECT_EQ(a.substr(0, 7) + a.substr(10), "TTTTGGGGCC");
    EXPECT_EQ(b.substr(0, 5) + b.substr(8), "TTTGGGCC");
    EXPECT_EQ(r.indels[17].simPos, 5u) << "an indel in both haplotypes reports its B position";
    EXPECT_EQ(r.snps[8].simPos, 8u);
}

TEST(Implanting, SnpPositionsFollowTheIndelsBeforeThem)
{
    //                        01234567890123456789
    std::string const src = "ACGTACGTACGTACGTACGT";
    TIndelInfos indels;
    indels[5] = makeIndel(0, 5, -3, true);  // inserts bases 2..4 before base 5
    indels[10] = makeIndel(0, 10, 4);       // removes bases 10..13
    TSnpInfos snps;
    // The positions lie before, at, between, inside, directly behind and well behind the two
    // indels, so each shift is met at its border.
    for (unsigned p : {1u, 5u, 9u, 11u, 14u, 19u})
    {
        SnpInfo snp;
        snp.originalPos = p;
        // Picks a letter that differs from the source base, so that the SNP is a real change.
        snp.base = Dna5(src[p] == 'A' ? 'C' : 'A');
        snps[p] = snp;
    }
    Implanted r = implant({src}, indels, snps, false);
    // 1 before everything; 5 and 9 after the 3 inserted bases; 11 inside the deletion takes its simPos 13;
    // 14 and 19 after +3 - 4.
    std::map<unsigned, unsigned> expected = {{1, 1}, {5, 8}, {9, 12}, {11, 13}, {14, 13}, {19, 18}};
    for (auto const & entry : r.snps)
        EXPECT_EQ(entry.second.simPos, expected[entry.second.originalPos]) << "SNP at " << entry.second.originalPos;
    EXPECT_EQ(r.indels[10].simPos, 13u);
}

TEST(Implanting, OverlappingIndelIsReportedAndDropped)
{
    TIndelInfos indels;
    indels[2] = makeIndel(0, 2, 5);
    indels[4] = makeIndel(0, 4, -2, true);  // starts inside the deleted stretch 2..6
    indels[8] = makeIndel(0, 8, 5);         // runs past the end of the sequence
    Implanted r = implant({"ACGTACGTAC"}, indels, TSnpInfos(), false);
    // The one line comes from the indel at 4. The deletion at 8 would reach 8 + 5 = 13 in a
    // sequence of 10 bases and is dropped without a message.
    EXPECT_EQ(r.out, "lastOriPos > chromosomalPos ! darf nicht\n");
    // Bases 0..1 and 7..9 remain, so neither of the dropped indels left a trace in the sequence.
    EXPECT_EQ(text(r.sim[0]), "ACTAC");
    ASSERT_EQ(r.indels.size(), 1u);
    EXPECT_EQ(r.indels.begin()->first, 2);
}

TEST(Implanting, SequencesWithoutIndelsKeepTheirSnps)
{
    TIndelInfos indels;
    indels[12] = makeIndel(1, 2, 1);
    TSnpInfos snps;
    SnpInfo snp;
    snp.originalPos = 1;
    snp.base = Dna5('T');
    snps[1] = snp;
    // The middle source alone has an indel. The first must still get its SNP and the last must
    // still be copied whole, although the walk over the indels has nothing to do in either.
    Implanted r = implant({"AAAA", "CCCCC", "GG"}, indels, snps, false);
    EXPECT_EQ(text(r.sim[0]), "ATAA");
    EXPECT_EQ(text(r.sim[1]), "CCCC");
    EXPECT_EQ(text(r.sim[2]), "GG");
}

TEST(Implanting, IndelRefusedByOneHaplotypeStaysInTheOther)
{
    // Haplotype A deletes 2..6, so it refuses the homozygous random insertion at 4; B takes it, and as A put no
    // bases in, B draws its own.
    TIndelInfos indels;
    indels[2] = makeIndel(0, 2, 5, false, true, false);
    indels[4] = makeIndel(0, 4, -3, false, true, true);
    Implanted r = implant({"ACGTACGTAC"}, indels, TSnpInfos(), true, 5);
    EXPECT_EQ(r.out, "lastOriPos > chromosomalPos ! darf nicht\n");
    ASSERT_EQ(r.indels.size(), 2u);
    IndelInfo const & insertion = r.indels[4];
    EXPECT_FALSE(insertion.inHaplotypeA);
    EXPECT_TRUE(insertion.inHaplotypeB);
    EXPECT_TRUE(insertion.heterozygous);
    // The deletion is on A only, so nothing shifts the insertion in B and it keeps position 4.
    EXPECT_EQ(insertion.simPos, 4u);
    EXPECT_EQ(text(r.sim[0]), "ACTAC");
    std::string const b = text(r.sim[1]);
    ASSERT_EQ(b.size(), 13u);
    EXPECT_EQ(b.substr(0, 4) + b.substr(7), "ACGTACGTAC");
    EXPECT_EQ(insertion.insertedBases, b.substr(4, 3));
}

TEST(Implanting, AnnouncementsAndTraceAreTheSameForBothWalks)
{
    TGenomeSet genomes;
    TNameSet names;
    appendValue(genomes, Dna5String("ACGTACGTAC"));
    appendValue(names, CharString("s"));
    TIndelInfos indels;
    indels[2] = makeIndel(0, 2, 3, false, true, true);
    TSnpInfos snps;
    SnpInfo snp;
    snp.originalPos = 8;
    snp.base = Dna5('G');
    snp.inHaplotypeA = true;
    snps[8] = snp;
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    // At this level the SNP is traced and the steps are announced; implant() leaves the verbosity
    // at its default, so this test does not use it.
    options.verbosity = 2;

    TGenomeSet sim;
    resize(sim, 2);
    // The first walk works on copies, because the second one below needs the variants as they were
    // entered.
    TIndelInfos builtIndels = indels;
    TSnpInfos builtSnps = snps;
    std::string built;
    {
        StreamCapture out(std::cout);
        implantVariants(sim, builtIndels, builtSnps, genomes, options);
        built = out.text();
    }
    // The order of the lines is part of the check: the SNPs are handled before the indels, and the
    // closing line depends on the diploid option.
    EXPECT_EQ(built, "Start implanting SNPs.\nbase = G\tchromosome = 0\tpos = 8\nStart implanting indels.\n"
                     "Simulated diploid genome.\n");
    PackedGenome packed = packGenome(genomes, names);
    StreamCapture out(std::cout);
    settleVariants(indels, snps, packed, options);
    EXPECT_EQ(out.text(), built);
}

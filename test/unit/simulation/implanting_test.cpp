#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "simulation/simulation_driver.h"

using namespace seqan;

namespace {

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
    indel.heterozygous = !(a && b);
    return indel;
}

std::string text(Dna5String const & seq)
{
    return toCString(CharString(seq));
}

struct Implanted
{
    TGenomeSet sim;
    TIndelInfos indels;
    TSnpInfos snps;
};

Implanted implant(std::vector<std::string> const & sources, TIndelInfos indels, TSnpInfos snps, bool diploid)
{
    TGenomeSet genomes;
    for (std::string const & s : sources)
        appendValue(genomes, Dna5String(s.c_str()));
    TessiroOptions<IndelCheck> options;
    options.diploid = diploid;
    Implanted result;
    resize(result.sim, diploid ? 2 * sources.size() : sources.size());
    result.indels = indels;
    result.snps = snps;
    implantVariants(result.sim, result.indels, result.snps, genomes, options);
    return result;
}

}  // namespace

TEST(Implanting, WorkedExampleOnOneSource)
{
    //                       0123456789
    std::string const src = "ACGTACGTAC";
    struct Case
    {
        char const * label;
        std::vector<IndelInfo> indels;
        std::string expected;
        std::vector<unsigned> simPos;
    };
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
    srand(11);
    std::string expected = "ACGT";
    for (int k = 0; k < 5; ++k)
        expected += "ACGT"[rand() % 4];
    expected += "ACGTAC";
    srand(11);
    TIndelInfos indels;
    indels[4] = makeIndel(0, 4, -5);
    Implanted r = implant({"ACGTACGTAC"}, indels, TSnpInfos(), false);
    EXPECT_EQ(text(r.sim[0]), expected);
}

TEST(Implanting, DiploidHaplotypesTakeOnlyTheirVariants)
{
    // Sources chr1 = ACGTACGTAC (offset 0) and chr2 = TTTTGGGGCC (offset 10).
    TIndelInfos indels;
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
    srand(3);
    Implanted r = implant({"ACGTACGTAC", "TTTTGGGGCC"}, indels, snps, true);
    ASSERT_EQ(length(r.sim), 4u);
    EXPECT_EQ(text(r.sim[0]), "ACCGTAC");
    EXPECT_EQ(text(r.sim[2]), "ACGTACGTGC");
    std::string a = text(r.sim[1]);
    std::string b = text(r.sim[3]);
    ASSERT_EQ(a.size(), 13u);
    ASSERT_EQ(b.size(), 11u);
    EXPECT_EQ(a.substr(7, 3), b.substr(5, 3)) << "a homozygous insertion is one allele";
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
    for (unsigned p : {1u, 5u, 9u, 11u, 14u, 19u})
    {
        SnpInfo snp;
        snp.originalPos = p;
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
    testing::internal::CaptureStdout();
    Implanted r = implant({"ACGTACGTAC"}, indels, TSnpInfos(), false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "lastOriPos > chromosomalPos ! darf nicht\n");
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
    Implanted r = implant({"AAAA", "CCCCC", "GG"}, indels, snps, false);
    EXPECT_EQ(text(r.sim[0]), "ATAA");
    EXPECT_EQ(text(r.sim[1]), "CCCC");
    EXPECT_EQ(text(r.sim[2]), "GG");
}

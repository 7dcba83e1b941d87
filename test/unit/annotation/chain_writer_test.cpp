// The chain of one sequence in one haplotype, built from hand-made indels and written as text, and the info
// lines' haplotype positions.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/chain_writer.h"
#include "annotation/info_writers.h"

using namespace seqan;

namespace {

// An indel of sequence 1 (20 bases, keys 30..49 after a sequence 0 of 30 bases) on the haplotypes marked.
struct Change
{
    unsigned pos;
    int size;  // > 0: deletion; < 0: insertion
    bool a;
    bool b;
};

TIndelInfos indelsOf(std::vector<Change> const & changes)
{
    TIndelInfos indels;
    for (Change const & c : changes)
    {
        IndelInfo indel;
        indel.genomeId = 1;
        indel.originalPos = c.pos;
        indel.size = c.size;
        indel.inHaplotypeA = c.a;
        indel.inHaplotypeB = c.b;
        indels[30 + c.pos] = indel;
    }
    return indels;
}

// A deletion of sequence 0 up to its last base, and an insertion at the first base of sequence 2: neither belongs
// to sequence 1, although the second has the key just past its last base.
void addNeighbours(TIndelInfos & indels)
{
    IndelInfo before;
    before.genomeId = 0;
    before.originalPos = 25;
    before.size = 5;
    before.inHaplotypeA = before.inHaplotypeB = true;
    indels[25] = before;
    IndelInfo after;
    after.genomeId = 2;
    after.originalPos = 0;
    after.size = -4;
    after.inHaplotypeA = after.inHaplotypeB = true;
    indels[50] = after;
}

}  // namespace

TEST(ChainWriter, ChainOfOneSequenceInOneHaplotype)
{
    struct Case
    {
        char const * label;
        Haplotype haplotype;
        std::vector<Change> changes;
        char const * expected;  // empty: no chain
    };
    //                 0         1
    // source ruler:   01234567890123456789
    Case const cases[] = {
        {"no change: one ungapped block", Haplotype::A, {}, "chain 20 s 20 + 0 20 q 20 + 0 20 7\n20\n\n"},
        {"deletion of 5..7", Haplotype::A, {{5, 3, true, false}}, "chain 17 s 20 + 0 20 q 17 + 0 17 7\n5 3 0\n12\n\n"},
        {"insertion of 2 before 5", Haplotype::A, {{5, -2, true, true}},
         "chain 20 s 20 + 0 20 q 22 + 0 22 7\n5 0 2\n15\n\n"},
        {"deletion of the first two bases moves tStart", Haplotype::A, {{0, 2, true, false}},
         "chain 18 s 20 + 2 20 q 18 + 0 18 7\n18\n\n"},
        {"insertion before the first base moves qStart", Haplotype::B, {{0, -3, false, true}},
         "chain 20 s 20 + 0 20 q 23 + 3 23 7\n20\n\n"},
        {"deletion of the last three bases ends the chain early", Haplotype::A, {{17, 3, true, true}},
         "chain 17 s 20 + 0 17 q 17 + 0 17 7\n17\n\n"},
        {"insertion before the last base", Haplotype::A, {{19, -1, true, false}},
         "chain 20 s 20 + 0 20 q 21 + 0 21 7\n19 0 1\n1\n\n"},
        {"a deletion meeting an insertion makes one double-sided gap", Haplotype::A,
         {{5, 3, true, false}, {8, -1, true, false}}, "chain 17 s 20 + 0 20 q 18 + 0 18 7\n5 3 1\n12\n\n"},
        {"a gap as long on both sides is aligned", Haplotype::A, {{5, 2, true, false}, {7, -2, true, false}},
         "chain 20 s 20 + 0 20 q 20 + 0 20 7\n20\n\n"},
        {"adjacent deletions make one gap", Haplotype::A, {{5, 2, true, false}, {7, 3, true, false}},
         "chain 15 s 20 + 0 20 q 15 + 0 15 7\n5 5 0\n10\n\n"},
        {"one aligned base between two gaps", Haplotype::A, {{5, 2, true, false}, {8, -4, true, false}},
         "chain 18 s 20 + 0 20 q 22 + 0 22 7\n5 2 0\n1 0 4\n12\n\n"},
        {"the other haplotype's indels are passed over", Haplotype::A, {{5, 3, false, true}, {9, -2, false, true}},
         "chain 20 s 20 + 0 20 q 20 + 0 20 7\n20\n\n"},
        {"the haploid one takes every indel", Haplotype::Haploid, {{5, 3, false, false}, {12, -2, false, false}},
         "chain 17 s 20 + 0 20 q 19 + 0 19 7\n5 3 0\n4 0 2\n8\n\n"},
        {"every base deleted: no chain", Haplotype::A, {{0, 20, true, false}}, ""},
        {"a gap as long on both sides at the start is aligned", Haplotype::B,
         {{0, 2, false, true}, {2, -2, false, true}}, "chain 20 s 20 + 0 20 q 20 + 0 20 7\n20\n\n"},
        {"an insertion before the first base, then a deletion of the rest", Haplotype::A,
         {{0, -3, true, false}, {3, 17, true, false}}, "chain 3 s 20 + 0 3 q 6 + 3 6 7\n3\n\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TIndelInfos indels = indelsOf(c.changes);
        addNeighbours(indels);
        SequenceChain chain;
        bool const built = buildSequenceChain(chain, indels, c.haplotype, 1, 30, 20);
        std::string text;
        if (built)
            appendChain(text, chain, "s", "q", 7);
        EXPECT_EQ(built, std::string(c.expected) != "");
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ChainWriter, OutputNamesPerHaplotype)
{
    EXPECT_EQ(chainOutputNames("out/sim", false), (std::vector<std::string>{"out/sim.A.chain"}));
    EXPECT_EQ(chainOutputNames("sim", true), (std::vector<std::string>{"sim.A.chain", "sim.B.chain"}));
}

TEST(InfoWriters, HaplotypePositionsFollowSimPosForTheHaplotypesThatCarryTheVariant)
{
    TNameSet names;
    appendValue(names, "chr1");
    struct Case
    {
        char const * label;
        HaplotypePositions positions;
        bool a;
        bool b;
        char const * indelAttributes;
        char const * snpAttributes;
    };
    // simPosA holds 0-based 41, simPos 0-based 51 (the B pass writes last).
    Case const cases[] = {
        {"without the option nothing changes", HaplotypePositions::None, true, true,
         "ID=3;size=-2;simPos=52;duplication=1;geno=homo\n", "ID=3;simPos=52;geno=homo\n"},
        {"haploid: posA only", HaplotypePositions::Haploid, false, false,
         "ID=3;size=-2;simPos=52;posA=42;duplication=1;geno=homo\n", "ID=3;simPos=52;posA=42;geno=homo\n"},
        {"diploid, both haplotypes", HaplotypePositions::Diploid, true, true,
         "ID=3;size=-2;simPos=52;posA=42;posB=52;duplication=1;geno=homo\n",
         "ID=3;simPos=52;posA=42;posB=52;geno=homo\n"},
        {"diploid, A only", HaplotypePositions::Diploid, true, false,
         "ID=3;size=-2;simPos=52;posA=42;duplication=1;geno=het\n", "ID=3;simPos=52;posA=42;geno=het\n"},
        {"diploid, B only", HaplotypePositions::Diploid, false, true,
         "ID=3;size=-2;simPos=52;posB=52;duplication=1;geno=het\n", "ID=3;simPos=52;posB=52;geno=het\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        IndelInfo indel;
        indel.originalPos = 40;
        indel.size = -2;
        indel.duplication = true;
        indel.simPosA = 41;
        indel.simPos = 51;
        indel.inHaplotypeA = c.a;
        indel.inHaplotypeB = c.b;
        indel.heterozygous = c.a != c.b;
        SnpInfo snp;
        snp.originalPos = 40;
        snp.simPosA = 41;
        snp.simPos = 51;
        snp.inHaplotypeA = c.a;
        snp.inHaplotypeB = c.b;
        snp.heterozygous = c.a != c.b;
        EXPECT_EQ(formatIndelInfoLine(indel, names, 3, c.positions),
                  std::string("chr1\tsimulated\tinsertion\t41\t41\t.\t+\t.\t") + c.indelAttributes);
        EXPECT_EQ(formatSnpInfoLine(snp, names, 3, c.positions),
                  std::string("chr1\tsimulated\tsnv\t41\t41\t.\t+\t.\t") + c.snpAttributes);
    }
}

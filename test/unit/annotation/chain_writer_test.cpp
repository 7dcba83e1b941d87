// The chain of one sequence in one haplotype, built from hand-made indels and written as text; the chains of
// structural variants, lifted base by base against records built by hand; and the info lines' haplotype
// positions.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/chain_writer.h"
#include "annotation/info_writers.h"
#include "support/chain_lift.h"
#include "support/sv_catalogs.h"

using namespace seqan;
using namespace tessiro_test;

namespace {

// An indel of sequence 1 (20 bases, keys 30..49 after a sequence 0 of 30 bases) on the haplotypes marked.
struct Change
{
    // 0-based within sequence 1; an insertion goes in before this base.
    unsigned pos;
    int size;  // > 0: deletion; < 0: insertion
    bool a;
    bool b;
};

// The key is the place in the whole genome, so a change at base 5 gets key 35. Two changes at the
// same pos would share a key and the later one would replace the earlier, which is why the cases
// put a deletion and the insertion that meets it at different places, such as 5 and 8.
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
    // On both haplotypes, so that the haplotype alone can't keep this indel out of a chain.
    before.inHaplotypeA = before.inHaplotypeB = true;
    indels[25] = before;
    IndelInfo after;
    after.genomeId = 2;
    after.originalPos = 0;
    after.size = -4;
    after.inHaplotypeA = after.inHaplotypeB = true;
    // Key 50 is 30 + 20, the first one past sequence 1; a range check that took its end as
    // inclusive would add four inserted bases to the chain.
    indels[50] = after;
}

}  // namespace

// In the header the score is the number of aligned bases, and each line below gives a block, then
// the source bases and the record bases skipped after it. Deleting 5..7 leaves blocks of 5 and 12,
// so the score is 17 and the lines are "5 3 0" and "12". Gaps at either end move the start or end
// instead: three bases inserted before the first give qStart 3 of 23. A gap of equal length on
// both sides, such as two deleted at 5 and two inserted at 7, is written as aligned, which leaves
// one block of 20.
TEST(ChainWriter, ChainOfOneSequenceInOneHaplotype)
{
    struct Case
    {
        char const * label;
        // Haplotype A and B pick the indels marked for them; the haploid case takes indels that
        // carry neither mark.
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
        // Added in each case, even the one without changes, so a neighbour that leaks in shows
        // against the plainest chain.
        addNeighbours(indels);
        SequenceChain chain;
        // The last three arguments are the sequence's id, its first key and its length.
        bool const built = buildSequenceChain(chain, indels, c.haplotype, 1, 30, 20);
        // Stays empty when no chain is built, so the empty expectation of the fully deleted
        // sequence covers both the return value and the text.
        std::string text;
        if (built)
            appendChain(text, chain, "s", "q", 7);
        EXPECT_EQ(built, std::string(c.expected) != "");
        EXPECT_EQ(text, c.expected);
    }
}

// The prefix keeps its directory part, and a haploid run still gets the A in its file name.
TEST(ChainWriter, OutputNamesPerHaplotype)
{
    EXPECT_EQ(chainOutputNames("out/sim", false), (std::vector<std::string>{"out/sim.A.chain"}));
    EXPECT_EQ(chainOutputNames("sim", true), (std::vector<std::string>{"sim.A.chain", "sim.B.chain"}));
}

// Positions are stored 0-based and printed 1-based: simPosA 41 becomes posA=42, and simPos 51
// becomes both simPos=52 and posB=52. simPos is printed even when A alone carries the variant,
// while posA and posB follow the haplotype marks. A haploid line has posA although neither mark is
// set.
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
        // The ninth column alone; the eight before it are the same in each case and are put in
        // front where the lines are compared.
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
        // Gives geno=het when one haplotype carries the variant; two equal marks give geno=homo,
        // also when both are false as in the haploid case.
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

namespace {

// Class ExpectedRecord: a haplotype record written out by hand as its pieces in order, and the lifts its chains
// must give: every source base it holds, where it holds it.
class ExpectedRecord
{
public:
    explicit ExpectedRecord(std::string qName) : qName_(std::move(qName)) {}

    // Function keep(): source bases [begin, end) of sequence g, forward.
    ExpectedRecord & keep(unsigned g, uint64_t begin, uint64_t end) { return piece(g, begin, end, false); }
    // Function reversed(): the same bases reverse-complemented.
    ExpectedRecord & reversed(unsigned g, uint64_t begin, uint64_t end) { return piece(g, begin, end, true); }
    // Function novel(): count bases of no source (an insertion).
    ExpectedRecord & novel(uint64_t count)
    {
        // Adds no lift but moves the pieces that follow: after novel(6) the next kept base lies
        // six places further on.
        length_ += count;
        return *this;
    }

    std::vector<ChainLift> const & lifts() const { return lifts_; }
    uint64_t length() const { return length_; }

private:
    // Lifts the source bases one at a time to places on the record's forward strand, also for a
    // reversed piece. With 30 bases already in the record, reversed(0, 24, 28) puts source base 27
    // at 30 and base 24 at 33. The pieces must be added in record order, since each starts where
    // the last one ended.
    ExpectedRecord & piece(unsigned g, uint64_t begin, uint64_t end, bool reverse)
    {
        std::string const tName = SvGenome().names[g];
        for (uint64_t t = begin; t < end; ++t)
            lifts_.push_back(ChainLift{tName, t, qName_, reverse ? length_ + (end - 1 - t) : length_ + (t - begin),
                                       reverse});
        // Grows after the loop, because the places above are counted from the length before this
        // piece.
        length_ += end - begin;
        return *this;
    }

    std::string qName_;
    std::vector<ChainLift> lifts_;
    uint64_t length_ = 0;
};

// An indel of the SV genome (chr1 keys 0..59, chr2 60..109) on the haplotypes marked.
struct GenomeIndel
{
    unsigned g;
    unsigned pos;
    int size;  // > 0: deletion; < 0: insertion
    bool a;
    bool b;
};

// Indels between the SVs of allKindsCatalog(), each a base or more from every SV stretch; a deletion at the
// start of chr1 and at its end, an insertion before chr2's first base.
//   chr1: del [0,2) AB, del 7 A, ins 2 before 16 B, ins 3 before 29 AB, del 37 B, del [57,60) A
//   chr2: ins 2 before 0 A, del 7 AB, ins 1 before 17 B, del 23 A, ins 1 before 34 B, ins 2 before 48 AB
TIndelInfos genomeIndels()
{
    // Kept in step with the records written out in the SV test below: changing an entry here
    // changes the pieces expected there, on the haplotypes it marks.
    GenomeIndel const list[] = {
        {0, 0, 2, true, true},    {0, 7, 1, true, false},   {0, 16, -2, false, true}, {0, 29, -3, true, true},
        {0, 37, 1, false, true},  {0, 57, 3, true, false},  {1, 0, -2, true, false},  {1, 7, 1, true, true},
        {1, 17, -1, false, true}, {1, 23, 1, true, false},  {1, 34, -1, false, true}, {1, 48, -2, true, true},
    };
    TIndelInfos indels;
    for (GenomeIndel const & c : list)
    {
        IndelInfo indel;
        indel.genomeId = c.g;
        indel.originalPos = c.pos;
        indel.size = c.size;
        indel.inHaplotypeA = c.a;
        indel.inHaplotypeB = c.b;
        // chr2 starts at key 60, so its deletion at 7 gets key 67. The insertion before its first
        // base has key 60, right after the chr1 deletion that covers 57..59.
        indels[(c.g == 0 ? 0 : 60) + c.pos] = indel;
    }
    return indels;
}

// Names and sequences are appended in the same order, so the ids 0 and 1 mean chr1 and chr2 here,
// in genomeIndels() and in the expected records.
PackedGenome svPackedGenome()
{
    SvGenome const genome;
    TGenomeSet sequences;
    TNameSet names;
    for (size_t g = 0; g < genome.names.size(); ++g)
    {
        appendValue(names, CharString(genome.names[g].c_str()));
        appendValue(sequences, Dna5String(genome.sources[g].c_str()));
    }
    return packGenome(sequences, names);
}

std::string readText(std::string const & path)
{
    // A file that can't be opened reads as an empty text, which then fails the comparison with the
    // expected chains.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Function checkChainFile(): the file's chains lift exactly the bases the records hold, where they hold them;
// each sequence's own chain comes first, in genome order, each chain's sizes are its sequences' lengths.
void checkChainFile(std::string const & text, std::vector<ExpectedRecord> const & records)
{
    ChainFile const file = readChainFile(text);
    ASSERT_EQ(file.error, "");
    std::vector<ChainLift> expected;
    for (ExpectedRecord const & record : records)
        expected.insert(expected.end(), record.lifts().begin(), record.lifts().end());
    std::vector<ChainLift> lifted = file.lifts;
    // Both lists are sorted because set_difference() needs it, and because the file lists lifts by
    // chain while the records list them by place.
    std::sort(expected.begin(), expected.end());
    std::sort(lifted.begin(), lifted.end());
    std::vector<ChainLift> missing;
    std::vector<ChainLift> wrong;
    std::set_difference(expected.begin(), expected.end(), lifted.begin(), lifted.end(), std::back_inserter(missing));
    // Copies count: a lift the file gives twice and the records hold once leaves one entry here. A
    // duplicated source base is no such case, as its copies lie at different record places.
    std::set_difference(lifted.begin(), lifted.end(), expected.begin(), expected.end(), std::back_inserter(wrong));
    EXPECT_EQ(lifted.size(), expected.size());
    for (ChainLift const & l : missing)
        ADD_FAILURE() << "not lifted: " << l.tName << ":" << l.tPos << " -> " << l.qName << ":" << l.qPos
                      << (l.reverse ? " -" : " +");
    for (ChainLift const & l : wrong)
        ADD_FAILURE() << "lifted wrongly: " << l.tName << ":" << l.tPos << " -> " << l.qName << ":" << l.qPos
                      << (l.reverse ? " -" : " +");

    SvGenome const genome;
    ASSERT_GE(file.chains.size(), records.size());
    for (size_t k = 0; k < file.chains.size(); ++k)
    {
        ChainHeader const & chain = file.chains[k];
        // An unknown name gives names.size(), which the next check stops before it is used as an
        // index.
        size_t const g = std::find(genome.names.begin(), genome.names.end(), chain.tName) - genome.names.begin();
        ASSERT_LT(g, genome.names.size());
        EXPECT_EQ(chain.tSize, genome.sources[g].size());
        // Tells the record by the first four letters of its name, so chr1simA and chr1simB both
        // mean the first entry of records.
        size_t const r = chain.qName.compare(0, 4, "chr1") == 0 ? 0 : 1;
        EXPECT_EQ(chain.qSize, records[std::min(r, records.size() - 1)].length()) << chain.qName;
        // A chain is a sequence's own when the record's name starts with the source's name, as
        // chr1simA does with chr1. A chr2 piece moved into chr1simA fails that test, so it must
        // come after the own chains.
        if (k < records.size())
        {
            EXPECT_TRUE(chain.qName.compare(0, chain.tName.size(), chain.tName) == 0 && !chain.reverse && g == k)
                << "chain " << chain.id << " is a sequence's own";
        }
    }
}

}  // namespace

// Runs one catalog of SVs together with small indels, first haploid, then diploid. The expected
// records are written out piece by piece and not derived from the catalog, so the chains are held
// against an independent reading of it.
TEST(ChainWriter, SvChainsLiftEveryBaseOntoWhereTheRecordHoldsIt)
{
    char pattern[] = "/tmp/tessiro-svchain-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    PackedGenome const genome = svPackedGenome();
    TIndelInfos const indels = genomeIndels();
    {
        SCOPED_TRACE("haploid");
        SvCatalog const catalog = allKindsCatalog(false);
        TessiroOptions<IndelCheck> options;
        options.svs = &catalog;
        ASSERT_TRUE(saveChains(genome, indels, options, dir + "/h"));
        // Read along chr1: [3,6) is missing, six bases go in before 9, [12,15) stands three times,
        // [24,28) is inverted, and [31,34) is inverted with [34,36) gone. An inverted copy of
        // [39,42) goes in before 45, chr2 [10,15) takes the place of [48,52), and a copy of chr2
        // [25,28) goes in before 55. The remaining cuts and novel bases are the small indels.
        ExpectedRecord chr1("chr1simA");
        chr1.keep(0, 2, 3).keep(0, 6, 7).keep(0, 8, 9).novel(6).keep(0, 9, 15).keep(0, 12, 15).keep(0, 12, 15);
        chr1.keep(0, 15, 16).novel(2).keep(0, 16, 24).reversed(0, 24, 28).keep(0, 28, 29).novel(3).keep(0, 29, 31);
        chr1.reversed(0, 31, 34).keep(0, 36, 37).keep(0, 38, 45).reversed(0, 39, 42).keep(0, 45, 48);
        chr1.keep(1, 10, 15).keep(0, 52, 55).keep(1, 25, 28).keep(0, 55, 57);
        ExpectedRecord chr2("chr2simA");
        chr2.novel(2).keep(1, 0, 5).reversed(0, 18, 21).keep(1, 5, 7).keep(1, 8, 10).keep(0, 48, 52);
        // On chr2, [30,33) and [35,38) change places while 33 and 34 stay between them, with an
        // inserted base before 34.
        chr2.keep(1, 15, 17).novel(1).keep(1, 17, 20).novel(4).keep(1, 20, 23).keep(1, 24, 30).keep(1, 35, 38);
        chr2.keep(1, 33, 34).novel(1).keep(1, 34, 35).keep(1, 30, 33).keep(1, 38, 41).reversed(1, 43, 46);
        chr2.keep(1, 46, 48).novel(2).keep(1, 48, 50);
        // The records are given in genome order, since the check expects the k-th chain to be the
        // own chain of sequence k.
        checkChainFile(readText(dir + "/h.A.chain"), {chr1, chr2});
    }
    {
        SCOPED_TRACE("diploid");
        SvCatalog const catalog = allKindsCatalog(true);
        TessiroOptions<IndelCheck> options;
        options.diploid = true;
        options.svs = &catalog;
        ASSERT_TRUE(saveChains(genome, indels, options, dir + "/d"));
        // A lacks the repeats of [12,15) and the inversion at [31,34), so those stretches run
        // through unbroken, but it has the inverted copy before 45 and the copy from chr2 before
        // 55.
        ExpectedRecord a1("chr1simA");
        a1.keep(0, 2, 3).keep(0, 6, 7).keep(0, 8, 9).novel(6).keep(0, 9, 24).reversed(0, 24, 28).keep(0, 28, 29);
        a1.novel(3).keep(0, 29, 45).reversed(0, 39, 42).keep(0, 45, 48).keep(1, 10, 15).keep(0, 52, 55);
        a1.keep(1, 25, 28).keep(0, 55, 57);
        ExpectedRecord a2("chr2simA");
        a2.novel(2).keep(1, 0, 5).reversed(0, 18, 21).keep(1, 5, 7).keep(1, 8, 10).keep(0, 48, 52);
        a2.keep(1, 15, 23).keep(1, 24, 41).reversed(1, 43, 46).keep(1, 46, 48).novel(2).keep(1, 48, 50);
        // B keeps 3..5 and 7, which A loses, and runs on to base 60 because the deletion at the
        // end of chr1 is marked for A alone.
        ExpectedRecord b1("chr1simB");
        b1.keep(0, 2, 9).novel(6).keep(0, 9, 15).keep(0, 12, 15).keep(0, 12, 15).keep(0, 15, 16).novel(2);
        b1.keep(0, 16, 24).reversed(0, 24, 28).keep(0, 28, 29).novel(3).keep(0, 29, 31).reversed(0, 31, 34);
        b1.keep(0, 36, 37).keep(0, 38, 48).keep(1, 10, 15).keep(0, 52, 60);
        ExpectedRecord b2("chr2simB");
        b2.keep(1, 0, 7).keep(1, 8, 10).keep(0, 48, 52).keep(1, 15, 17).novel(1).keep(1, 17, 20).novel(4);
        b2.keep(1, 20, 30).keep(1, 35, 38).keep(1, 33, 34).novel(1).keep(1, 34, 35).keep(1, 30, 33);
        b2.keep(1, 38, 48).novel(2).keep(1, 48, 50);
        {
            SCOPED_TRACE("A");
            checkChainFile(readText(dir + "/d.A.chain"), {a1, a2});
        }
        {
            SCOPED_TRACE("B");
            checkChainFile(readText(dir + "/d.B.chain"), {b1, b2});
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// With no indels the records are as long as their sources, so the numbers in the chains come from
// the inversions alone.
TEST(ChainWriter, PieceChainsFollowTheOwnChainsOnTheReverseStrandWhenInverted)
{
    char pattern[] = "/tmp/tessiro-svchain-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    PackedGenome const genome = svPackedGenome();
    // INV chr1 [4,8) on both haplotypes and chr2 [4,8) on A; chr2 has one haplotype, so B holds no record of it.
    SvCatalog catalog;
    catalog.svs.push_back(svOf(SvKind::Inversion, svSite(0, 4, 8)));
    catalog.svs.back().inHaplotypeB = true;
    catalog.svs.push_back(svOf(SvKind::Inversion, svSite(1, 4, 8)));
    catalog.index(2);
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    // Lists both chr1 and chr2 by haplotype count: entry 1 marks chr2, whose chains are expected
    // in the A file alone.
    options.haploidSequences = {0, 1};
    options.svs = &catalog;
    ASSERT_TRUE(saveChains(genome, TIndelInfos(), options, dir + "/inv"));
    // On the reverse strand of a record of n bases, the forward bases [4,8) are [n-8, n-4).
    EXPECT_EQ(readText(dir + "/inv.A.chain"), "chain 56 chr1 60 + 0 60 chr1simA 60 + 0 60 1\n4 4 4\n52\n\n"
                                              "chain 46 chr2 50 + 0 50 chr2simA 50 + 0 50 2\n4 4 4\n42\n\n"
                                              "chain 4 chr1 60 + 4 8 chr1simA 60 - 52 56 3\n4\n\n"
                                              "chain 4 chr2 50 + 4 8 chr2simA 50 - 42 46 4\n4\n\n");
    // The inverted bases stay a gap of 4 on both sides in the own chain, unlike the equal gap of
    // two indels, which is aligned; so the score is 4 + 52 = 56. Their own chain runs on the
    // reverse strand from 60 - 8 = 52 to 60 - 4 = 56. Ids count through each file, so this piece
    // is 2 here and 3 in A, where chr2's own chain comes before it.
    EXPECT_EQ(readText(dir + "/inv.B.chain"), "chain 56 chr1 60 + 0 60 chr1simB 60 + 0 60 1\n4 4 4\n52\n\n"
                                              "chain 4 chr1 60 + 4 8 chr1simB 60 - 52 56 2\n4\n\n");
    std::system(("rm -rf '" + dir + "'").c_str());
}

/*
 * Feeds small lists of known changes to knownIndelTemplates and knownSnpTemplates and checks which
 * templates come back, with which genotype, haplotypes and letters. Genotypes are written as text,
 * which changeWith turns into the flags of a KnownChange, while a GenotypeUse sets whether
 * genotypes are kept, the ploidy and the haploid sequences. The size of a change routes it: 0
 * gives a SNP template and any other size an indel template. The haplotype tests without a ploidy
 * loop vary one thing at a time, such as the letters of an insertion or a repeated position.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/known_variants.h"

using namespace seqan;

namespace {

// A change with the GT given as text: "1|0", "0/1", "1", "./.", "" (no genotype).
KnownChange changeWith(int size, std::string const & gt)
{
    KnownChange c;
    c.genomeId = 0;
    c.pos = 10;
    c.size = size;
    // The sign of the size picks the payload: 0 gets a new base, a negative size gets that many
    // inserted letters, so -2 gives "TT" for both alleles, and a positive size gets no letters.
    if (size == 0)
        c.base = 'G';
    if (size < 0)
        c.insertedFirst = c.insertedSecond = std::string(-size, 'T');
    // With a missing genotype the four allele flags below are not set here, so they keep what
    // KnownChange starts with.
    c.genotypeMissing = gt.empty() || gt == "./." || gt == ".";
    if (!c.genotypeMissing)
    {
        // Alleles are read by position as single characters, and just '1' counts as holding the
        // change. A text of one character is haploid, and that test comes first so that gt[1] and
        // gt[2] are not read past its end.
        c.onFirst = gt[0] == '1';
        c.haploidGenotype = gt.size() == 1;
        c.onSecond = !c.haploidGenotype && gt[2] == '1';
        c.phased = !c.haploidGenotype && gt[1] == '|';
    }
    return c;
}

// One genotype text, the run it is read in and the expected template. The values of onA and onB
// are compared only in rows whose genotype is Given.
struct GenotypeCase
{
    char const * gt;
    bool diploid;
    bool haploidSequence;
    // False means that the change is dropped and neither function returns a template for it.
    bool isTemplate;
    KeptGenotype genotype;
    bool onA;
    bool onB;
};

TEST(KnownVariantsTest, KeptGenotypesGiveTheHaplotypesOfTheAllelesThatHoldTheChange)
{
    // An unphased 0/1 leaves the haplotype open, while 1/1 is Given without phase because both
    // haplotypes hold the change. A missing genotype still yields a template, in contrast to 0|0,
    // which yields none.
    GenotypeCase const cases[] = {
        {"1|0", true, false, true, KeptGenotype::Given, true, false},
        {"0|1", true, false, true, KeptGenotype::Given, false, true},
        {"1|1", true, false, true, KeptGenotype::Given, true, true},
        {"1/1", true, false, true, KeptGenotype::Given, true, true},
        {"0/1", true, false, true, KeptGenotype::EitherHaplotype, false, false},
        {"1/0", true, false, true, KeptGenotype::EitherHaplotype, false, false},
        {"0|0", true, false, false, KeptGenotype::None, false, false},
        {"1", true, false, true, KeptGenotype::Given, true, false},
        {"0", true, false, false, KeptGenotype::None, false, false},
        {"./.", true, false, true, KeptGenotype::None, false, false},
        {"", true, false, true, KeptGenotype::None, false, false},
        // One haplotype: the first allele alone counts.
        {"1|0", false, false, true, KeptGenotype::Given, true, false},
        {"0|1", false, false, false, KeptGenotype::None, false, false},
        {"0|1", true, true, false, KeptGenotype::None, false, false},
        {"1/1", true, true, true, KeptGenotype::Given, true, false},
        {"./.", false, false, true, KeptGenotype::None, false, false},
        {"", false, false, true, KeptGenotype::None, false, false},
    };
    for (GenotypeCase const & c : cases)
    {
        // The single entry belongs to sequence 0, the genomeId that changeWith sets. GenotypeUse
        // holds just a pointer to this vector, so it has to outlive both calls below.
        std::vector<char> haploid{c.haploidSequence ? char(1) : char(0)};
        GenotypeUse use;
        use.keep = true;
        use.diploid = c.diploid;
        use.haploidSequences = &haploid;
        for (int size : {3, -2, 0})
        {
            SCOPED_TRACE(std::string(c.gt) + (c.diploid ? " diploid" : " haploid") +
                         (c.haploidSequence ? " haploid sequence" : "") + " size " + std::to_string(size));
            std::vector<KnownChange> const changes{changeWith(size, c.gt)};
            String<IndelInfo> indels;
            std::vector<SnpInfo> snps;
            // Both functions get the same list, and the one whose kind does not match the size
            // must return nothing.
            knownIndelTemplates(indels, changes, use);
            knownSnpTemplates(snps, changes, use);
            // These stop the test on a wrong count, since element 0 is read right after them.
            ASSERT_EQ(size != 0 && c.isTemplate ? 1u : 0u, length(indels));
            ASSERT_EQ(size == 0 && c.isTemplate ? 1u : 0u, snps.size());
            if (!c.isTemplate)
                continue;
            KeptGenotype const genotype = size == 0 ? snps[0].genotype : indels[0].genotype;
            bool const onA = size == 0 ? snps[0].inHaplotypeA : indels[0].inHaplotypeA;
            bool const onB = size == 0 ? snps[0].inHaplotypeB : indels[0].inHaplotypeB;
            EXPECT_EQ(c.genotype, genotype);
            if (genotype == KeptGenotype::Given)
            {
                EXPECT_EQ(c.onA, onA);
                EXPECT_EQ(c.onB, onB);
                // A change in the only haplotype of a haploid run or sequence is homozygous (geno=homo), as
                // every variant there; het only where a diploid sequence has it on one of two.
                bool const heterozygous = size == 0 ? snps[0].heterozygous : indels[0].heterozygous;
                // In a diploid sequence 0|1 differs between A and B and is heterozygous, while 1|1
                // is not. In a haploid sequence 1/1 has onA alone, yet must not count as
                // heterozygous.
                EXPECT_EQ(c.diploid && !c.haploidSequence && c.onA != c.onB, heterozygous);
            }
            if (genotype == KeptGenotype::None)  // drawn when placed; a haploid run draws none
            {
                EXPECT_FALSE(size == 0 ? snps[0].heterozygous : indels[0].heterozygous);
            }
        }
    }
}

TEST(KnownVariantsTest, WithoutKeptGenotypesEveryChangeIsATemplateWithItsOwnLetters)
{
    // With genotypes kept, 0|0 would drop all three changes. Here keep stays at its default, so
    // they must all come through.
    std::vector<KnownChange> changes{changeWith(4, "0|0"), changeWith(-3, "0|0"), changeWith(0, "0|0")};
    changes[1].insertedFirst = "ACG";
    changes[1].insertedSecond = "ACG";
    String<IndelInfo> indels;
    std::vector<SnpInfo> snps;
    GenotypeUse use;
    use.diploid = true;
    knownIndelTemplates(indels, changes, use);
    knownSnpTemplates(snps, changes, use);
    ASSERT_EQ(2u, length(indels));
    EXPECT_EQ(4, indels[0].size);
    EXPECT_FALSE(indels[0].basesGiven);
    EXPECT_EQ(-3, indels[1].size);
    EXPECT_TRUE(indels[1].basesGiven);
    EXPECT_EQ("ACG", indels[1].insertedBases);
    // Both alleles insert ACG, so the second set of letters stays empty and the first serves both.
    EXPECT_EQ("", indels[1].insertedBasesB);
    EXPECT_EQ(KeptGenotype::None, indels[1].genotype);
    ASSERT_EQ(1u, snps.size());
    EXPECT_EQ(Dna5('G'), snps[0].base);
    EXPECT_EQ(10u, snps[0].originalPos);
}

TEST(KnownVariantsTest, InsertionsOfDifferentLettersAtOnePlaceGiveEachHaplotypeItsAllelesLetters)
{
    // A ATA,AGA: the first allele inserts TA, the second GA.
    KnownChange c = changeWith(-2, "1|1");
    // These replace the T's from changeWith and keep to the length of 2 that the size of -2
    // states.
    c.insertedFirst = "TA";
    c.insertedSecond = "GA";
    GenotypeUse use;
    use.keep = true;
    use.diploid = true;
    String<IndelInfo> indels;
    knownIndelTemplates(indels, {c}, use);
    ASSERT_EQ(1u, length(indels));
    EXPECT_EQ("TA", insertedLetters(indels[0], Haplotype::A));
    EXPECT_EQ("GA", insertedLetters(indels[0], Haplotype::B));

    // 0/2, unphased: whichever haplotype it goes to, it inserts the second allele's letters.
    c.onFirst = false;
    // onSecond is still true from "1|1", so the change now sits on the second allele alone, with
    // no phase to tell its haplotype.
    c.phased = false;
    clear(indels);
    knownIndelTemplates(indels, {c}, use);
    ASSERT_EQ(1u, length(indels));
    EXPECT_EQ(KeptGenotype::EitherHaplotype, indels[0].genotype);
    EXPECT_EQ("GA", insertedLetters(indels[0], Haplotype::A));
    EXPECT_EQ("GA", insertedLetters(indels[0], Haplotype::B));
}

TEST(KnownVariantsTest, SnpTemplatesAreOnePerPositionAndNewBase)
{
    // Five changes go in: G, G and C at position 10, G at 11, and G at position 10 of sequence 1.
    // Only the second G repeats both place and base, which leaves four templates.
    std::vector<KnownChange> changes;
    for (char base : {'G', 'G', 'C'})
    {
        changes.push_back(changeWith(0, "1|1"));
        changes.back().base = base;
    }
    changes.push_back(changeWith(0, "1|1"));
    changes.back().pos = 11;
    changes.push_back(changeWith(0, "1|1"));
    changes.back().genomeId = 1;
    std::vector<SnpInfo> snps;
    knownSnpTemplates(snps, changes, GenotypeUse());
    ASSERT_EQ(4u, snps.size());
    // The templates keep the order of the changes, so finding C at index 1 shows that the repeated
    // G was merged into the first.
    EXPECT_EQ(Dna5('G'), snps[0].base);
    EXPECT_EQ(Dna5('C'), snps[1].base);
    EXPECT_EQ(11u, snps[2].originalPos);
    EXPECT_EQ(1u, snps[3].genomeId);
}

}  // namespace

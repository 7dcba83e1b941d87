// The names of the per-haplotype FASTA files and of the index files beside the outputs.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "io/output_names.h"

using namespace seqan;

// The letter goes before .fa, .fasta or .fna and before a compression suffix, so sim.gz gives
// sim.A.gz. Any other name takes it at the very end, and so does a bare .fa, which has no stem to
// split from.
TEST(OutputNames, HaplotypeLetterGoesBeforeTheFastaExtension)
{
    struct Case
    {
        char const * name;
        char const * a;
    };
    Case const cases[] = {
        {"sim.fa", "sim.A.fa"},           {"sim.fa.gz", "sim.A.fa.gz"},   {"sim.fasta.bgz", "sim.A.fasta.bgz"},
        {"d/sim.fna", "d/sim.A.fna"},     {"sim", "sim.A"},               {"sim.gz", "sim.A.gz"},
        {"sim.txt", "sim.txt.A"},         {"g.fa.indeled", "g.fa.indeled.A"}, {".fa", ".fa.A"},
        {"sim.fa.gz.fa", "sim.fa.gz.A.fa"}, {"a.b.fasta", "a.b.A.fasta"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(haplotypeFastaName(c.name, 'A'), c.a);
        std::string b = c.a;
        // The B name is made from the expected A name, so one column serves both letters: rfind()
        // gives the dot of the last .A, and the added 1 steps to the letter.
        b[b.rfind(".A") + 1] = 'B';
        EXPECT_EQ(haplotypeFastaName(c.name, 'B'), b);
    }
}

TEST(OutputNames, IndexFilesFollowTheCompressionAndTheOptions)
{
    struct Case
    {
        char const * path;
        bool vcf;
        bool bgzfIndexes;
        bool plainFastaIndex;
        // Compared as a vector, so the order counts too: .fai comes before .gzi.
        std::vector<std::string> suffixes;
    };
    // The plain index flag adds .fai for an uncompressed FASTA file but nothing for v.vcf.
    Case const cases[] = {
        {"sim.fa", false, true, false, {}},
        {"sim.fa", false, true, true, {".fai"}},
        {"sim.fa.gz", false, true, false, {".fai", ".gzi"}},
        {"sim.fa.bgz", false, true, true, {".fai", ".gzi"}},
        {"sim.fa.gz", false, false, true, {}},
        {"v.vcf", true, true, true, {}},
        {"v.vcf.gz", true, true, false, {".csi"}},
        {"v.vcf.gz", true, false, false, {}},
        {"/dev/null", false, true, true, {}},  // written in place
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(indexSuffixes(c.path, c.vcf, c.bgzfIndexes, c.plainFastaIndex), c.suffixes);
    }
}

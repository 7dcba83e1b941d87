#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genome/genome_loading.h"

using namespace seqan;

namespace {

struct Loaded
{
    std::vector<std::string> names;
    std::vector<std::string> sequences;
    TNameIndex index;
};

Loaded cut(std::string const & content)
{
    TGenomeSet genomes;
    TNameSet names;
    Loaded loaded;
    std::string error;
    EXPECT_TRUE(cutGenomeRecords(genomes, names, loaded.index, content.data(), content.size(), error)) << error;
    for (unsigned i = 0; i < length(genomes); ++i)
    {
        loaded.names.push_back(toCString(names[i]));
        std::string letters;
        for (unsigned k = 0; k < length(genomes[i]); ++k)
            letters += static_cast<char>(genomes[i][k]);
        loaded.sequences.push_back(letters);
    }
    return loaded;
}

}  // namespace

TEST(GenomeLoading, CutsRecordsByTheByteRules)
{
    struct Case
    {
        char const * label;
        std::string content;
        std::vector<std::string> names;
        std::vector<std::string> sequences;
    };
    Case const cases[] = {
        {"two records, description, lower case, empty second",
         ">chr1 Homo sapiens\nACGT\nacgtn\n>chr2\n", {"chr1", "chr2"}, {"ACGTACGTN", ""}},
        {"tab ends the name", ">chr1\tx\nAC\n", {"chr1"}, {"AC"}},
        {"backspace ends the name", ">chr1\bx\nAC\n", {"chr1"}, {"AC"}},
        {"leading blank: empty name", "> chr1\nAC\n", {""}, {"AC"}},
        {"pipe and vertical tab stay in the name", ">a|b\vc d\nA\n", {"a|b\vc"}, {"A"}},
        {"blank in a sequence line becomes N", ">s\nAC GT\n", {"s"}, {"ACNGT"}},
        {"U, IUPAC, gap and star", ">s\nUuRY-*\n", {"s"}, {"TTNNNN"}},
        {"no record start: one unnamed record", "ACGT\nAC\n", {""}, {"ACGTAC"}},
        {"junk before the first record is ignored", "junk text\n>chr1\nAC\n", {"chr1"}, {"AC"}},
        {"empty content", "", {""}, {""}},
        {"header without line end", ">chr1", {"chr1"}, {""}},
        {"CRLF equals LF", ">chr1 x\r\nAC\r\nGT\r\n>chr2\r\nT\r\n", {"chr1", "chr2"}, {"ACGT", "T"}},
        {"CR only", ">chr1\rAC\rGT\r>chr2\rT", {"chr1", "chr2"}, {"ACGT", "T"}},
        {"> inside a line is an N", ">s\nA>C\n", {"s"}, {"ANC"}},
        {"NUL byte is an N", std::string(">s\nA\0C\n", 7), {"s"}, {"ANC"}},
        {"only headers", ">a\n>b\n>c\n", {"a", "b", "c"}, {"", "", ""}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Loaded loaded = cut(c.content);
        EXPECT_EQ(loaded.names, c.names);
        EXPECT_EQ(loaded.sequences, c.sequences);
    }
}

TEST(GenomeLoading, RepeatedNameMapsToFirstRecord)
{
    Loaded loaded = cut(">x\nA\n>y\nC\n>x\nG\n");
    ASSERT_EQ(loaded.sequences.size(), 3u);
    EXPECT_EQ(loaded.sequences[2], "G");
    EXPECT_EQ(loaded.index.at("x"), 0u);
    EXPECT_EQ(loaded.index.at("y"), 1u);
}

TEST(GenomeLoading, ReadsFilesPipesAndGzip)
{
    char dir[] = "/tmp/tessiro-load-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const base(dir);
    std::string const fasta = ">chr1 a\nACGTN\nac\n>chr2\nTTTT\n";
    {
        FILE * f = std::fopen((base + "/g.fa").c_str(), "wb");
        std::fwrite(fasta.data(), 1, fasta.size(), f);
        std::fclose(f);
    }
    ASSERT_EQ(std::system(("gzip -c " + base + "/g.fa > " + base + "/g.fa.gz").c_str()), 0);
    ASSERT_EQ(std::system(("(gzip -c " + base + "/g.fa; gzip -c " + base + "/g.fa) > " + base + "/two.gz").c_str()), 0);
    ASSERT_EQ(std::system(("head -c 30 " + base + "/g.fa.gz > " + base + "/cut.gz").c_str()), 0);

    struct Case
    {
        char const * label;
        std::string path;
        bool loads;
        unsigned records;
        char const * error;
    };
    Case const cases[] = {
        {"plain file", base + "/g.fa", true, 2, ""},
        {"gzip file", base + "/g.fa.gz", true, 2, ""},
        {"two gzip members", base + "/two.gz", true, 4, ""},
        {"truncated gzip", base + "/cut.gz", false, 0, "damaged or truncated"},
        {"missing file", base + "/absent.fa", false, 0, "Open failed on file"},
        {"directory", base, false, 0, "Is a directory"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TGenomeSet genomes;
        TNameSet names;
        TNameIndex index;
        testing::internal::CaptureStderr();
        bool loaded = loadGenomeFile(genomes, names, index, c.path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(length(genomes), c.records);
        EXPECT_NE(err.find(c.error), std::string::npos) << err;
        if (c.loads)
        {
            EXPECT_EQ(toCString(names[1]), std::string("chr2"));
            EXPECT_EQ(CharString(genomes[0]), CharString("ACGTNAC"));
        }
    }
    std::system(("rm -rf " + base).c_str());
}

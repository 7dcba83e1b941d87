/*
 * Checks the two steps that turn the --haploid value into one flag per sequence.
 * parseHaploidNames() splits a list at commas, or reads a file when the value starts with @, and
 * markHaploidSequences() looks the names up in the index of the genome. Both return true and leave
 * the error empty, or return false with a message that is compared word for word.
 */
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "run/haploid_sequences.h"

using namespace seqan;

TEST(HaploidSequences, NamesByCommasOrFromAFile)
{
    char dir[] = "/tmp/tessiro-haploid-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const file = std::string(dir) + "/names.txt";
    FILE * f = std::fopen(file.c_str(), "wb");
    // An empty line, blanks around a name, a carriage return and a last line without a newline:
    // three names must come out.
    std::fputs("chrX\n\n  chrY \r\nchrM,1", f);
    std::fclose(f);
    struct Case
    {
        char const * label;
        std::string given;
        std::vector<std::string> names;
        std::string error;
    };
    Case const cases[] = {
        {"one name", "chrM", {"chrM"}, ""},
        {"commas, blanks around names, empty pieces", " chrX, chrY ,,chrM,", {"chrX", "chrY", "chrM"}, ""},
        {"a file: one name a line, commas kept", "@" + file, {"chrX", "chrY", "chrM,1"}, ""},
        {"commas alone", ",,", {}, "--haploid names no sequence."},
        {"empty", "", {}, "--haploid names no sequence."},
        {"a missing file", "@" + std::string(dir) + "/absent", {},
         "the file of --haploid names " + std::string(dir) + "/absent can't be read."},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // The entry already in the list must be gone after a successful parse, since names are
        // replaced and not added to.
        std::vector<std::string> names = {"stale"};
        std::string error;
        EXPECT_EQ(parseHaploidNames(names, c.given, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty())
        {
            EXPECT_EQ(names, c.names);
        }
    }
    std::remove(file.c_str());
    rmdir(dir);
}

TEST(HaploidSequences, NamesAreLookedUpAsWrittenThenWithoutChr)
{
    // Three names are indexed but the calls pass 4 sequences, so the flags must be sized by that
    // count. chrX finds X, while 1 does not find chr1.
    TNameIndex index;
    index[CharString("chr1")] = 0;
    index[CharString("X")] = 1;
    index[CharString("chrM")] = 2;
    struct Case
    {
        char const * label;
        std::vector<std::string> names;
        std::vector<char> flags;
        std::string error;
    };
    Case const cases[] = {
        {"as written", {"chrM"}, {0, 0, 1, 0}, ""},
        {"without chr", {"chrX"}, {0, 1, 0, 0}, ""},
        {"twice", {"chr1", "chr1", "X"}, {1, 1, 0, 0}, ""},
        {"no chr is added", {"1"}, {}, "--haploid names the sequence 1, which the genome does not hold."},
        {"an unknown name after known ones", {"chr1", "chrQ"}, {},
         "--haploid names the sequence chrQ, which the genome does not hold."},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<char> flags;
        std::string error;
        EXPECT_EQ(markHaploidSequences(flags, c.names, index, 4, error), c.error.empty());
        EXPECT_EQ(error, c.error);
        if (c.error.empty())
        {
            EXPECT_EQ(flags, c.flags);
        }
    }
}

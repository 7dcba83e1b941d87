/*
 * Checks the reading of FASTA element libraries on two levels. parseSvLibraryText works on text in
 * memory and returns its error message, or an empty string on success; readSvLibrary takes a path,
 * accepts plain or gzip files, prints the message with the path to standard error and returns a
 * bool. Tables of cases drive both: namedBases() flattens what was read so that one comparison
 * covers names, bases and order. A refused library must leave the output vector empty.
 */
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/compression.h"

#include "annotation/sv_library_reader.h"

using namespace seqan;

namespace {

// Pairs keep the order of the file, so an EXPECT_EQ on two lists also fails when elements are
// swapped.
typedef std::vector<std::pair<std::string, std::string>> TNamedBases;

TNamedBases namedBases(std::vector<SvElement> const & elements)
{
    TNamedBases result;
    for (SvElement const & e : elements)
        result.emplace_back(e.name, e.bases);
    return result;
}

// The size is passed beside the pointer, so a NUL byte in the text reaches the parser instead of
// ending it; the NUL case below relies on this.
std::string parse(std::vector<SvElement> & elements, std::string const & text)
{
    return parseSvLibraryText(elements, text.data(), text.size());
}

}  // namespace

TEST(SvLibraryReader, ReadsNamedElementsInFileOrder)
{
    struct Case
    {
        char const * label;
        std::string text;
        TNamedBases elements;
    };
    // A line end inside a record is not part of its bases: acg, TtG and c on three lines become
    // the one string ACGTTGC. The name stops at the first blank or tab, so family=LINE is dropped.
    Case const cases[] = {
        {"one element on one line", ">Alu\nACGT\n", {{"Alu", "ACGT"}}},
        {"no final line end", ">Alu\nACGT", {{"Alu", "ACGT"}}},
        {"wrapped lines join; lower case is upper-cased", ">L1 family=LINE\nacg\nTtG\nc\n", {{"L1", "ACGTTGC"}}},
        {"the name ends at a blank or a tab", ">SVA\tdesc\nA\n>Alu desc\tx\nC\n", {{"SVA", "A"}, {"Alu", "C"}}},
        {"file order, names differing only in case", ">b\nAA\n>a\nCC\n>B\nGG\n",
         {{"b", "AA"}, {"a", "CC"}, {"B", "GG"}}},
        {"CRLF, trailing blanks and tabs, blank lines anywhere", "\r\n\n>x\r\nAC \r\n\t\r\n\nGT\t\n\n>y \r\nT\r\n",
         {{"x", "ACGT"}, {"y", "T"}}},
        {"a header with only a name and a trailing CR", ">Alu_synthetic\r\nA\r\n", {{"Alu_synthetic", "A"}}},
        {"a long element", ">long\n" + std::string(100000, 'g') + "\n", {{"long", std::string(100000, 'G')}}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<SvElement> elements;
        EXPECT_EQ(parse(elements, c.text), "");
        EXPECT_EQ(namedBases(elements), c.elements);
    }
}

TEST(SvLibraryReader, RefusesFaultsNamingTheLine)
{
    struct Case
    {
        char const * label;
        // A std::string, not a char pointer: the NUL case is built with its length of 7, which a
        // pointer alone would lose at the NUL.
        std::string text;
        char const * error;
    };
    Case const cases[] = {
        {"empty", "", "it holds no element"},
        {"only blank lines", "\n \r\n\t\n", "it holds no element"},
        {"not FASTA: text", "chr1\t5\t9\n", "line 1: the file is not FASTA: its first line that is not blank does not start with '>'"},
        {"not FASTA: FASTQ", "@read\nACGT\n+\nIIII\n",
         "line 1: the file is not FASTA: its first line that is not blank does not start with '>'"},
        {"bases before the first record", "\nACGT\n>a\nA\n",
         "line 2: the file is not FASTA: its first line that is not blank does not start with '>'"},
        {"a header indented", " >a\nA\n",
         "line 1: the file is not FASTA: its first line that is not blank does not start with '>'"},
        {"no name", ">\nACGT\n", "line 1: a record without a name; a name follows '>' directly"},
        {"a blank before the name", ">a\nA\n> b\nC\n", "line 3: a record without a name; a name follows '>' directly"},
        {"no bases, then another record", ">a\nA\n>b\n\n>c\nG\n", "line 3: the element b holds no bases"},
        {"no bases at the end", ">a\nA\n>b\n\n", "line 3: the element b holds no bases"},
        {"only a header", ">a", "line 1: the element a holds no bases"},
        {"a name given twice", ">a\nA\n>b\nC\n>a x\nG\n", "line 5: the element a is named on line 1 already"},
        {"N", ">a\nACGT\nACNT\n",
         "line 3: the element a holds 'N' at column 3; an element holds only the bases A, C, G and T"},
        {"IUPAC code", ">Alu\nr\n",
         "line 2: the element Alu holds 'r' at column 1; an element holds only the bases A, C, G and T"},
        {"U", ">a\nACGU\n",
         "line 2: the element a holds 'U' at column 4; an element holds only the bases A, C, G and T"},
        {"a gap", ">a\nAC-GT\n",
         "line 2: the element a holds '-' at column 3; an element holds only the bases A, C, G and T"},
        {"a blank inside a line", ">a\nAC GT\n",
         "line 2: the element a holds the byte 0x20 at column 3; an element holds only the bases A, C, G and T"},
        {"a NUL byte", std::string(">a\nA\0C\n", 7),
         "line 2: the element a holds the byte 0x00 at column 2; an element holds only the bases A, C, G and T"},
        {"a lone CR inside a line", ">a\nA\rC\n",
         "line 2: the element a holds the byte 0x0d at column 2; an element holds only the bases A, C, G and T"},
        {"a long name is cut in the message", ">" + std::string(50, 'n') + "\n",
         "line 1: the element nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn... (50 characters) holds no bases"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<SvElement> elements;
        EXPECT_EQ(parse(elements, c.text), c.error);
        // Elements parsed before the fault must go too: when b holds no bases, the good element a
        // is not kept either.
        EXPECT_TRUE(elements.empty());
    }
}

TEST(SvLibraryReader, FilesArePlainOrGzipAndMessagesNameFileAndLine)
{
    // mkdtemp() writes the directory's real name over the X characters, so this has to be a
    // writable array.
    char dir[] = "/tmp/tessiro-svlib-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const base(dir);
    std::string const text = ">Alu_synthetic\nACGT\n>L1_synthetic\nTTGCA\n";
    std::string const gzip = tessiro_test::gzipMember(text);
    struct Case
    {
        char const * label;
        char const * name;
        std::string bytes;
        std::string message;  // after "Element library PATH"; empty for a library that is read
    };
    Case const cases[] = {
        {"plain", "me.fa", text, ""},
        {"gzip", "me.fa.gz", gzip, ""},
        {"gzip of two members", "me2.fa.gz",
         tessiro_test::gzipMember(text.substr(0, 17)) + tessiro_test::zlibGzipMember(text.substr(17)), ""},
        {"gzip followed by text", "tail.fa.gz", gzip + ">x\nA\n",
         ": the compressed data is followed by bytes that are not gzip data.\n"},
        {"a fault inside gzip", "bad.fa.gz", tessiro_test::gzipMember(">a\nACGT\n>b\nNNNN\n"),
         ", line 4: the element b holds 'N' at column 1; an element holds only the bases A, C, G and T.\n"},
        {"empty", "empty.fa", "", ": it holds no element.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = base + "/" + c.name;
        FILE * f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);
        std::fclose(f);
        std::vector<SvElement> elements;
        testing::internal::CaptureStderr();
        EXPECT_EQ(readSvLibrary(elements, path.c_str()), c.message.empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  c.message.empty() ? "" : "Element library " + path + c.message);
        // The cases without a message hold the same text, so one expected list serves them.
        if (c.message.empty())
            EXPECT_EQ(namedBases(elements), (TNamedBases{{"Alu_synthetic", "ACGT"}, {"L1_synthetic", "TTGCA"}}));
        else
            EXPECT_TRUE(elements.empty());
        // rmdir() at the end works on an empty directory alone, so each file goes after its case.
        std::remove(path.c_str());
    }
    // Two ways to fail before any text is parsed: nothing at the path, and a directory there. The
    // reason is the system's error text, and no line is named.
    for (std::pair<std::string, char const *> const & absent :
         {std::make_pair(base + "/absent.fa", "No such file or directory"), std::make_pair(base, "Is a directory")})
    {
        std::vector<SvElement> elements;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readSvLibrary(elements, absent.first.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "Element library " + absent.first + " can't be loaded: " + absent.second + ".\n");
    }
    rmdir(dir);
}

/*
 * Checks the reading of SV tables, lines of KIND COUNT MIN MAX with key=value fields, from the
 * text parser up to files on disk. parseSvTableText turns text into SvClass values or returns an
 * error message; readSvTable does the same for a path, plain or gzip, and prints the message to
 * standard error. describe() renders a class as one string, so expected results are written as
 * text and a wrong default shows as well as a wrong value. The last test reads the table in the
 * examples folder and hands the library paths found there to readSvLibrary.
 */
#include <cerrno>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/compression.h"

#include "annotation/sv_library_reader.h"
#include "annotation/sv_table_reader.h"

using namespace seqan;

namespace {

// Function describe(): every field of a class on one line, so that a key landing in the wrong field shows.
std::string describe(SvClass const & c)
{
    // Default stream formatting sets the expected texts: a bool prints as 0 or 1, and a share
    // prints without trailing zeros, so intra=1.000 and intra=1. both give 1 and .5 gives 0.5.
    std::ostringstream out;
    out << svKindName(c.kind) << " " << c.count << " " << c.minSize << "-" << c.maxSize << " lib=" << c.library
        << " both=" << c.bothStrands << " copies=" << c.minCopies << "-" << c.maxCopies
        << " inverted=" << c.invertedShare << " flank=" << c.minFlank << "-" << c.maxFlank
        << " intra=" << c.intraShare << " @" << c.line;
    return out.str();
}

// One string per class in vector order; a missing or extra class therefore shows as a difference
// in length.
std::vector<std::string> describeAll(std::vector<SvClass> const & classes)
{
    std::vector<std::string> lines;
    for (SvClass const & c : classes)
        lines.push_back(describe(c));
    return lines;
}

// The default folder t/ makes path handling visible: library=me.fa must come back as t/me.fa,
// while /lib/me.fa.gz keeps its own path.
std::string parse(std::vector<SvClass> & classes, std::string const & text, std::string const & folder = "t/")
{
    return parseSvTableText(classes, text.data(), text.size(), folder);
}

// Returns void because ASSERT_NE leaves the function with a plain return. A failure ends this
// helper alone; the calling test runs on, marked as failed.
void writeFile(std::string const & path, std::string const & bytes)
{
    FILE * f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace

TEST(SvTableReader, ReadsEveryKindWithItsKeysAndDefaults)
{
    struct Case
    {
        char const * label;
        char const * text;
        std::vector<std::string> classes;
    };
    // The number after @ is the line in the text, counted from 1 with comments and blank lines
    // included: in the second case the DEL lines are 3 and 6. Fields whose key is absent keep
    // their defaults, copies=2-2 and shares of 0. The flank is the exception: for INVDEL and
    // INVDUP it falls back to MIN-MAX of the line, 50-900 here, and for the other kinds it stays
    // 0-0. A single number fills both ends of a range, so copies=3 reads as 3-3.
    Case const cases[] = {
        {"one line of each key-less kind, tabs",
         "DEL\t3000\t50\t1000000\nINV\t7\t1\t1\n",
         {"DEL 3000 50-1000000 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1",
          "INV 7 1-1 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @2"}},
        {"runs of blanks and tabs, comments, blank lines, CRLF, no final line end",
         "# KIND COUNT MIN MAX\r\n\r\n  \t DEL  \t 5 10   20 \r\n   # indented comment\n\nDEL 1 2 3",
         {"DEL 5 10-20 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @3",
          "DEL 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @6"}},
        {"a comment glued to its hash and a line of a lone hash", "#DEL x\n#\nDEL 1 1 1\n",
         {"DEL 1 1-1 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @3"}},
        {"INS of random bases, of a relative and of an absolute library",
         "INS 1 50 100\nINS 2 50 300 library=me.fa\nINS 3 50 300 strand=both library=/lib/me.fa.gz\n"
         "INS 4 5 6 library=sub/me.fa strand=forward\n",
         {"INS 1 50-100 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1",
          "INS 2 50-300 lib=t/me.fa both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @2",
          "INS 3 50-300 lib=/lib/me.fa.gz both=1 copies=2-2 inverted=0 flank=0-0 intra=0 @3",
          "INS 4 5-6 lib=t/sub/me.fa both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @4"}},
        {"DUP: default, a range, a single number, the largest",
         "DUP 1 50 60\nDUP 1 50 60 copies=2-5\nDUP 1 50 60 copies=3\nDUP 1 1 1 copies=1000000\n",
         {"DUP 1 50-60 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1",
          "DUP 1 50-60 lib= both=0 copies=2-5 inverted=0 flank=0-0 intra=0 @2",
          "DUP 1 50-60 lib= both=0 copies=3-3 inverted=0 flank=0-0 intra=0 @3",
          "DUP 1 1-1 lib= both=0 copies=1000000-1000000 inverted=0 flank=0-0 intra=0 @4"}},
        {"shares of DISDUP and TRA as written",
         "DISDUP 1 2 3\nDISDUP 1 2 3 inverted=0.25\nDISDUP 1 2 3 inverted=1\nTRA 1 2 3 intra=.5\n"
         "TRA 1 2 3 intra=1.000\nTRA 1 2 3 intra=0\nTRA 1 2 3 intra=1.\n",
         {"DISDUP 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1",
          "DISDUP 1 2-3 lib= both=0 copies=2-2 inverted=0.25 flank=0-0 intra=0 @2",
          "DISDUP 1 2-3 lib= both=0 copies=2-2 inverted=1 flank=0-0 intra=0 @3",
          "TRA 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0.5 @4",
          "TRA 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=1 @5",
          "TRA 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @6",
          "TRA 1 2-3 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=1 @7"}},
        {"flanks: the line's sizes without the key, a range, a single number",
         "INVDEL 1 50 900\nINVDUP 1 50 900\nINVDEL 1 50 900 flank=1-20\nINVDUP 1 50 900 flank=30\n",
         {"INVDEL 1 50-900 lib= both=0 copies=2-2 inverted=0 flank=50-900 intra=0 @1",
          "INVDUP 1 50-900 lib= both=0 copies=2-2 inverted=0 flank=50-900 intra=0 @2",
          "INVDEL 1 50-900 lib= both=0 copies=2-2 inverted=0 flank=1-20 intra=0 @3",
          "INVDUP 1 50-900 lib= both=0 copies=2-2 inverted=0 flank=30-30 intra=0 @4"}},
        {"extremes: counts 0 and 10^9, sizes 1 and 2^32 - 1, leading zeros",
         "DEL 0 1 4294967295\nDEL 1000000000 0004294967295 04294967295\nINVDEL 1 1 1 flank=1-4294967295\n",
         {"DEL 0 1-4294967295 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1",
          "DEL 1000000000 4294967295-4294967295 lib= both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @2",
          "INVDEL 1 1-1 lib= both=0 copies=2-2 inverted=0 flank=1-4294967295 intra=0 @3"}},
        {"a value holding '=' and '-'", "INS 1 1 2 library=a=b-c.fa\n",
         {"INS 1 1-2 lib=t/a=b-c.fa both=0 copies=2-2 inverted=0 flank=0-0 intra=0 @1"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<SvClass> classes;
        EXPECT_EQ(parse(classes, c.text), "");
        EXPECT_EQ(describeAll(classes), c.classes);
    }
}

TEST(SvTableReader, RefusesAMalformedLineNamingItAndItsFault)
{
    struct Case
    {
        char const * text;
        char const * error;
    };
    std::string const longWord(100, 'x');
    // Has to outlive the table of cases, whose entry holds only the pointer from c_str().
    std::string const longField = "DEL 1 1 1 " + longWord;
    // The literal after \xa0 is split because a hex escape would take the digit 1 into itself; the
    // two bytes, a no-break space in UTF-8, do not separate fields, which leaves 3. A CR inside a
    // line separates nothing either, so MAX becomes 6, CR, DEL. 18446744073709551616 is 2^64,
    // which would wrap to 0 in 64 bits, yet must be reported as too large. A MIN beyond its limit
    // is reported as such, even when it is also larger than MAX.
    Case const cases[] = {
        // Fields and kinds.
        {"DEL 1 5\n", "line 1: it holds 3 fields; a line holds KIND COUNT MIN MAX and then key=value fields"},
        {"# c\n\nDEL\n", "line 3: it holds 1 field; a line holds KIND COUNT MIN MAX and then key=value fields"},
        {"del 1 5 6\n", "line 1: unknown kind del; the kinds are DEL, INS, DUP, DISDUP, INV, INVDEL, INVDUP, TRA"},
        {"CNV 1 5 6\n", "line 1: unknown kind CNV; the kinds are DEL, INS, DUP, DISDUP, INV, INVDEL, INVDUP, TRA"},
        {"DEL 1 5 6\nDEL 1 5 6 # trailing comment\n", "line 2: the field # is not a key=value pair"},
        {"DEL\xc2\xa0" "1 5 6\n", "line 1: it holds 3 fields; a line holds KIND COUNT MIN MAX and then key=value fields"},
        {"DEL 1 5 6\rDEL 1 5 6\n", "line 1: MAX 6\rDEL is not a plain decimal integer"},
        // Counts and sizes.
        {"DEL -1 5 6\n", "line 1: the count -1 is not a plain decimal integer"},
        {"DEL +1 5 6\n", "line 1: the count +1 is not a plain decimal integer"},
        {"DEL 1e3 5 6\n", "line 1: the count 1e3 is not a plain decimal integer"},
        {"DEL 1.0 5 6\n", "line 1: the count 1.0 is not a plain decimal integer"},
        {"DEL 0x10 5 6\n", "line 1: the count 0x10 is not a plain decimal integer"},
        {"DEL 1000000001 5 6\n", "line 1: the count 1000000001 is larger than 1000000000"},
        {"DEL 99999999999999999999999 5 6\n", "line 1: the count 99999999999999999999999 is larger than 1000000000"},
        {"DEL 1 0 6\n", "line 1: MIN 0 is below 1"},
        {"DEL 1 5 0\n", "line 1: MAX 0 is below 1"},
        {"DEL 1 5k 6\n", "line 1: MIN 5k is not a plain decimal integer"},
        {"DEL 1 5 6.5\n", "line 1: MAX 6.5 is not a plain decimal integer"},
        {"DEL 1 5 4294967296\n", "line 1: MAX 4294967296 is larger than 4294967295"},
        {"DEL 1 18446744073709551616 1\n", "line 1: MIN 18446744073709551616 is larger than 4294967295"},
        {"DEL 1 500 50\n", "line 1: MIN 500 is larger than MAX 50"},
        // Keys: form, kind, repetition, value.
        {"DUP 1 5 6 copies\n", "line 1: the field copies is not a key=value pair"},
        {"DUP 1 5 6 =3\n", "line 1: the field =3 is not a key=value pair"},
        {"DUP 1 5 6 copies=\n", "line 1: the key copies= has no value"},
        {"DUP 1 5 6 copies=2 copies=3\n", "line 1: the key copies= is given twice"},
        {"DUP 1 5 6 Copies=2\n", "line 1: unknown key Copies= (DUP takes copies=)"},
        {"DEL 1 5 6 size=3\n", "line 1: unknown key size= (DEL takes no key)"},
        {"INS 1 5 6 seq=ACGT\n", "line 1: unknown key seq= (INS takes library= and strand=)"},
        {"DEL 1 5 6 copies=2\n", "line 1: the key copies= does not apply to DEL, which takes no key"},
        {"INV 1 5 6 flank=2\n", "line 1: the key flank= does not apply to INV, which takes no key"},
        {"DUP 1 5 6 library=a.fa\n", "line 1: the key library= does not apply to DUP, which takes copies="},
        {"INS 1 5 6 copies=2\n",
         "line 1: the key copies= does not apply to INS, which takes library= and strand="},
        {"DISDUP 1 5 6 intra=0.5\n", "line 1: the key intra= does not apply to DISDUP, which takes inverted="},
        {"TRA 1 5 6 inverted=0.5\n", "line 1: the key inverted= does not apply to TRA, which takes intra="},
        {"INVDUP 1 5 6 copies=2\n", "line 1: the key copies= does not apply to INVDUP, which takes flank="},
        {"INS 1 5 6 library=a.fa library=b.fa\n", "line 1: the key library= is given twice"},
        {"INS 1 5 6 strand=both\n",
         "line 1: strand=both applies to the elements of a library, and the line names no library="},
        {"INS 1 5 6 library=a.fa strand=reverse\n", "line 1: strand=reverse is neither forward nor both"},
        {"INS 1 5 6 library=a.fa strand=\n", "line 1: the key strand= has no value"},
        // Ranges.
        {"DUP 1 5 6 copies=1-3\n", "line 1: copies=1-3 is below 2 copies (the original counts)"},
        {"DUP 1 5 6 copies=1\n", "line 1: copies=1 is below 2 copies (the original counts)"},
        {"DUP 1 5 6 copies=0\n", "line 1: copies=0 is below 2 copies (the original counts)"},
        {"DUP 1 5 6 copies=5-3\n", "line 1: copies=5-3 has LO larger than HI"},
        {"DUP 1 5 6 copies=2-1000001\n", "line 1: copies=2-1000001 is above 1000000 copies (the original counts)"},
        {"DUP 1 5 6 copies=2-\n", "line 1: copies=2- is neither a range LO-HI nor a single number of decimal integers"},
        {"DUP 1 5 6 copies=-3\n", "line 1: copies=-3 is neither a range LO-HI nor a single number of decimal integers"},
        {"DUP 1 5 6 copies=2-3-4\n",
         "line 1: copies=2-3-4 is neither a range LO-HI nor a single number of decimal integers"},
        {"DUP 1 5 6 copies=2..3\n",
         "line 1: copies=2..3 is neither a range LO-HI nor a single number of decimal integers"},
        {"INVDEL 1 5 6 flank=0-3\n", "line 1: flank=0-3 is below 1 bases"},
        {"INVDEL 1 5 6 flank=9-3\n", "line 1: flank=9-3 has LO larger than HI"},
        {"INVDUP 1 5 6 flank=1-4294967296\n", "line 1: flank=1-4294967296 is above 4294967295 bases"},
        // Shares.
        {"DISDUP 1 5 6 inverted=1.5\n", "line 1: inverted=1.5 is not a decimal number from 0 to 1"},
        {"DISDUP 1 5 6 inverted=-0.1\n", "line 1: inverted=-0.1 is not a decimal number from 0 to 1"},
        {"DISDUP 1 5 6 inverted=1e-1\n", "line 1: inverted=1e-1 is not a decimal number from 0 to 1"},
        {"DISDUP 1 5 6 inverted=.\n", "line 1: inverted=. is not a decimal number from 0 to 1"},
        {"TRA 1 5 6 intra=0.5.1\n", "line 1: intra=0.5.1 is not a decimal number from 0 to 1"},
        {"TRA 1 5 6 intra=nan\n", "line 1: intra=nan is not a decimal number from 0 to 1"},
        {"TRA 1 5 6 intra=1.0000001\n", "line 1: intra=1.0000001 is not a decimal number from 0 to 1"},
        // The first fault wins; long fields are cut in the message.
        {"DEL 1 5 6\nINV 0 1 x\nDEL -1 1 1\n", "line 2: MAX x is not a plain decimal integer"},
        {longField.c_str(), "line 1: the field xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (100 characters) is not a key=value pair"},
        // No line at all.
        {"", "it holds no SV line"},
        {"# only a comment\n\n \t\r\n", "it holds no SV line"},
    };
    for (Case const & c : cases)
    {
        // The table text itself labels a failure, since these cases carry no label.
        SCOPED_TRACE(c.text);
        std::vector<SvClass> classes;
        EXPECT_EQ(parse(classes, c.text), c.error);
        EXPECT_TRUE(classes.empty());
    }
}

// svTableFolder() keeps the path up to and including its last slash, so a relative library name
// can be appended directly: a/b/sv.tsv gives a/b/ and then a/b/me.fa. Without a slash the folder
// is empty and the name stays relative to the working directory.
TEST(SvTableReader, LibraryPathsAreTakenFromTheTablesFolder)
{
    struct Case
    {
        char const * table;
        char const * folder;
    };
    Case const cases[] = {
        {"sv.tsv", ""}, {"./sv.tsv", "./"}, {"a/b/sv.tsv", "a/b/"}, {"/abs/sv.tsv.gz", "/abs/"}, {"/sv", "/"},
        {"dir/", "dir/"},
    };
    for (Case const & c : cases)
        EXPECT_EQ(svTableFolder(c.table), c.folder) << c.table;
}

TEST(SvTableReader, FilesArePlainOrGzipAndMessagesNameFileAndLine)
{
    // The X characters are replaced in place by mkdtemp(), hence an array and not a pointer to a
    // literal.
    char dir[] = "/tmp/tessiro-svtable-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string const base(dir);
    std::string const text = "# table\nINS 2 50 300 library=me.fa strand=both\nDUP 1 50 60 copies=2-4\n";
    std::string const gzip = tessiro_test::gzipMember(text);
    struct Case
    {
        char const * label;
        char const * name;
        std::string bytes;
        std::string message;  // after "SV table PATH"; empty for a table that is read
    };
    // Gzip is recognised by content: sv2.tsv holds compressed bytes under a plain name. The split
    // at 20 characters falls right after INS 2 50 300, so the library and strand keys of that line
    // come from the second member. Cutting 5 bytes removes part of the 8-byte trailer that ends a
    // gzip member, so the compressed text itself is still complete and the damage lies in the
    // trailer alone.
    Case const cases[] = {
        {"plain", "sv.tsv", text, ""},
        {"gzip without its suffix", "sv2.tsv", gzip, ""},
        {"gzip in two members", "sv.tsv.gz", tessiro_test::gzipMember(text.substr(0, 20)) +
                                                  tessiro_test::gzipMember(text.substr(20)), ""},
        {"gzip cut short", "cut.tsv.gz", gzip.substr(0, gzip.size() - 5),
         ": the compressed data is damaged or truncated.\n"},
        {"a fault inside gzip", "bad.tsv.gz", tessiro_test::gzipMember("DEL 1 1 1\nDUP 1 9 8\n"),
         ", line 2: MIN 9 is larger than MAX 8.\n"},
        {"empty", "empty.tsv", "", ": it holds no SV line.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = base + "/" + c.name;
        writeFile(path, c.bytes);
        std::vector<SvClass> classes;
        // Capture starts right before the call and is read after it, so that standard error of
        // other steps cannot enter the comparison.
        testing::internal::CaptureStderr();
        EXPECT_EQ(readSvTable(classes, path.c_str()), c.message.empty());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message.empty() ? "" : "SV table " + path + c.message);
        if (c.message.empty())
        {
            // No me.fa exists in the directory, yet the table reads: readSvTable builds the path
            // from the table's folder and does not need the library to be there.
            EXPECT_EQ(describeAll(classes),
                      (std::vector<std::string>{
                          "INS 2 50-300 lib=" + base + "/me.fa both=1 copies=2-2 inverted=0 flank=0-0 intra=0 @2",
                          "DUP 1 50-60 lib= both=0 copies=2-4 inverted=0 flank=0-0 intra=0 @3"}));
        }
        std::remove(path.c_str());
    }

    struct Absent
    {
        std::string path;
        char const * reason;
    };
    // Failures to load carry the system's reason and no line number, unlike faults in the text.
    for (Absent const & a : {Absent{base + "/absent.tsv", "No such file or directory"}, Absent{base, "Is a directory"}})
    {
        std::vector<SvClass> classes;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(readSvTable(classes, a.path.c_str()));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "SV table " + a.path + " can't be loaded: " + a.reason + ".\n");
    }
    // Succeeds on an empty directory alone, which the remove() after each case provides.
    rmdir(dir);
}

TEST(SvTableReader, TheExampleTableAndItsLibraryRead)
{
    // TESSIRO_TEST_DATA is a macro that gives the test data folder; the examples are reached from
    // there by relative steps.
    std::string const table = std::string(TESSIRO_TEST_DATA) + "/../../examples/sv.tsv";
    std::vector<SvClass> classes;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(readSvTable(classes, table.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    bool seen[kSvKindCount] = {};
    bool library = false;
    for (SvClass const & c : classes)
    {
        // The kind serves as an index, which needs enumerators from 0 to kSvKindCount - 1. A kind
        // added together with a larger kSvKindCount makes the loop below demand a line for it in
        // the example.
        seen[static_cast<unsigned>(c.kind)] = true;
        // Holds the example to sizes from 50 to 1000000 bases; on a failure the message ends with
        // the table line.
        EXPECT_GE(c.minSize, 50u) << c.line;
        EXPECT_LE(c.maxSize, 1000000u) << c.line;
        if (c.library.empty())
            continue;
        library = true;
        std::vector<SvElement> elements;
        // The path already contains the table's folder, put there by readSvTable, and can be
        // opened as it is.
        EXPECT_TRUE(readSvLibrary(elements, c.library.c_str())) << c.library;
        EXPECT_FALSE(elements.empty());
    }
    for (unsigned k = 0; k < kSvKindCount; ++k)
        EXPECT_TRUE(seen[k]) << svKindName(static_cast<SvKind>(k));
    // Without this, an example that names no library would pass with the library checks above not
    // run at all.
    EXPECT_TRUE(library);
}

/*
 * Checks how GFF text becomes indel templates: which lines give a record, how position and size
 * are derived, what is dropped, counted or reported, and when a whole file is refused. The fixture
 * gives each test two short sequences and a fresh directory; tests write their text to
 * templates.gff there and parse it, often through read(), which parses it against the plain and
 * the packed genome and demands the same outcome. Tables of cases pair a text with what it must
 * give. Console output is captured because the messages, and their absence, are part of the
 * behaviour checked.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "annotation/template_reader.h"
#include "annotation/info_writers.h"
#include "genome/packed_genome.h"

using namespace seqan;
using tessiro_test::StreamCapture;

namespace {

// The fields that a template line decides. Sequences are numbered from 0 in the order they were
// added, and positions are 0-based, so they are one less than the start column.
struct Expected
{
    unsigned genomeId;
    unsigned originalPos;
    // Positive for a deletion, negative for an insertion. Without a size attribute it is end -
    // start + 1, so columns 11 and 15 give 5.
    int size;
    bool duplication;
    char const * id;
};

// Everything one call of readTemplateFile returns, stores and prints. maxAbs starts at -1, which a
// successful read does not give, since its result is at least 1.
struct ReadOutcome
{
    bool read = false;
    String<IndelInfo> templates;
    int64_t maxAbs = -1;
    std::string out;
    std::string err;
};

// Compares, in order, just the fields that come from the file. The simulation fields, such as
// simPos and the haplotype flags, are left to expectTemplates.
bool sameTemplates(String<IndelInfo> const & a, String<IndelInfo> const & b)
{
    if (length(a) != length(b))
        return false;
    for (unsigned i = 0; i < length(a); ++i)
        if (a[i].genomeId != b[i].genomeId || a[i].originalPos != b[i].originalPos || a[i].size != b[i].size ||
            a[i].duplication != b[i].duplication || a[i].id != b[i].id)
            return false;
    return true;
}

// Class GffReaderTest: two source sequences, "1" of 20 bases and "2" of 30 bases, and a fresh directory for the
// template files.
class GffReaderTest : public ::testing::Test
{
protected:
    // Sequence "1" gets index 0 and "2" gets index 1; the genomeId values expected throughout the
    // tests rest on this order.
    void SetUp() override
    {
        char pattern[] = "/tmp/tessiro-gff-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        addSequence("1", 20);
        addSequence("2", 30);
    }

    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // The set, the names and the index must grow together, because a genomeId stands for the same
    // sequence in each of them.
    void addSequence(char const * name, unsigned len)
    {
        // Taken before the append, when the current length is still the index the new sequence
        // will get. After the append it would be one too high.
        genomeIndexByName_[CharString(name)] = length(genomes_);
        // The bases are all A because the expectations depend on names and lengths, not on the
        // sequence itself.
        appendValue(genomes_, Dna5String(std::string(len, 'A')));
        appendValue(genomeNames_, CharString(name));
    }

    // Each call overwrites the same templates.gff, so a path returned earlier then leads to the
    // new text.
    std::string writeTemplates(std::string const & text)
    {
        std::string path = dir_ + "/templates.gff";
        // Binary mode keeps line ends and arbitrary bytes as given. The temporary stream is
        // destroyed at the end of the statement, which flushes and closes the file before anyone
        // reads it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Function read(): the file read against the sequences; read against the same genome packed, as the run
    // holds it, it must give the same records and messages.
    ReadOutcome read(std::string const & text, bool trace = false)
    {
        std::string path = writeTemplates(text);
        ReadOutcome outcome;
        {
            // The captures get a block of their own and their text is taken before it ends, so
            // this read's output stays apart from that of the second read below.
            StreamCapture out(std::cout);
            StreamCapture err(std::cerr);
            outcome.read = readTemplateFile(outcome.templates, outcome.maxAbs, path.c_str(),
                                            templateTargetsOf(genomes_, genomeIndexByName_), trace);
            outcome.out = out.text();
            outcome.err = err.text();
        }
        // The packed genome brings its own name index. The comparison of genomeId below therefore
        // also shows that both forms number the sequences alike.
        PackedGenome packed = packGenome(genomes_, genomeNames_);
        ReadOutcome fromPacked;
        {
            StreamCapture out(std::cout);
            StreamCapture err(std::cerr);
            fromPacked.read = readTemplateFile(fromPacked.templates, fromPacked.maxAbs, path.c_str(),
                                               templateTargetsOf(packed, packed.indexByName()), trace);
            fromPacked.out = out.text();
            fromPacked.err = err.text();
        }
        // These are EXPECT checks because ASSERT macros work only in functions returning void, and
        // this one returns the outcome.
        EXPECT_EQ(fromPacked.read, outcome.read);
        EXPECT_TRUE(sameTemplates(fromPacked.templates, outcome.templates)) << "read against the packed genome";
        EXPECT_EQ(fromPacked.maxAbs, outcome.maxAbs);
        EXPECT_EQ(fromPacked.out, outcome.out);
        EXPECT_EQ(fromPacked.err, outcome.err);
        return outcome;
    }

    // Compares the records one by one with the expected ones, and also requires the fields that a
    // template line does not decide to hold their defaults.
    static void expectTemplates(String<IndelInfo> const & templates, std::vector<Expected> const & expected)
    {
        // Must be fatal: with fewer records than expected, the loop would index past the end of
        // templates. It leaves only this function, so the calling test goes on.
        ASSERT_EQ(length(templates), expected.size());
        for (unsigned i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(i);
            IndelInfo const & t = templates[i];
            EXPECT_EQ(t.genomeId, expected[i].genomeId);
            EXPECT_EQ(t.originalPos, expected[i].originalPos);
            EXPECT_EQ(t.size, expected[i].size);
            EXPECT_EQ(t.duplication, expected[i].duplication);
            EXPECT_EQ(std::string(toCString(t.id)), expected[i].id);
            // Stays 0 even for a line that carries simPos=7, as one of the layout cases does.
            EXPECT_EQ(t.simPos, 0u);
            EXPECT_FALSE(t.inHaplotypeA);
            EXPECT_FALSE(t.inHaplotypeB);
            EXPECT_FALSE(t.heterozygous);
            EXPECT_EQ(t.insertedBases, "");
        }
    }

    std::string dir_;
    TGenomeSet genomes_;
    TNameSet genomeNames_;
    // Maps a name to its index in genomes_. The two are passed together to templateTargetsOf, so
    // they have to agree.
    TNameIndex genomeIndexByName_;
};

struct ReadCase
{
    char const * label;
    std::string text;
    std::vector<Expected> expected;
};

TEST_F(GffReaderTest, ReadsTheRecordsOfEachLayout)
{
    // Start 11 and end 15 are 1-based and inclusive, giving position 10 and size 15 - 11 + 1 = 5.
    std::string const line1 = "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n";
    // The columns alone would give size 1; the attribute makes it -3, an insertion at position 3.
    std::string const line2 = "2\tsrc\tinsertion\t4\t4\t.\t+\t.\tID=b;size=-3\n";
    // Some results are worth tracing. Start 0 minus one wraps in the unsigned position to
    // 4294967295, while the size is 3 - 0 + 1 = 4. Start 10 with end 5 gives 5 - 10 + 1 = -4.
    // After one prefix is removed, chrchr2 is still chr2, which is no known name, so the line is
    // dropped. The key duplication marks the record by being there, whatever its value. On the 20
    // bases of sequence "1", end 20 is kept and end 21 is dropped. An identifier ends at the first
    // character outside its set, here the blank before h.
    std::vector<ReadCase> const cases = {
        {"columns give the size", line1, {{0, 10, 5, false, "a"}}},
        {"chr prefix is removed", "chr2\tsrc\tdeletion\t3\t4\t.\t+\t.\tID=c\n", {{1, 2, 2, false, "c"}}},
        {"only one chr prefix is removed", "chrchr2\tsrc\tdeletion\t3\t4\t.\t+\t.\tID=c\n", {}},
        {"unknown sequence is dropped", "3\tsrc\tdeletion\t3\t4\t.\t+\t.\tID=c\n" + line1, {{0, 10, 5, false, "a"}}},
        {"size attribute wins over the columns", "1\tsrc\tx\t11\t15\t.\t+\t.\tID=a;size=-6\n",
         {{0, 10, -6, false, "a"}}},
        {"duplication=0 still marks a duplication", "1\tsrc\tx\t11\t11\t.\t+\t.\tID=b;duplication=0;size=2\n",
         {{0, 10, 2, true, "b"}}},
        {"attributes in another order", "1\tsrc\tx\t11\t11\t.\t+\t.\tID=b;size=-2;simPos=7;duplication=1\n",
         {{0, 10, -2, true, "b"}}},
        {"last size attribute counts, a second ID is ignored",
         "1\tsrc\tx\t11\t11\t.\t+\t.\tID=b;size=4;ID=z;size=-9\n", {{0, 10, -9, false, "b"}}},
        {"keys are matched in full and by case", "1\tsrc\tx\t11\t15\t.\t+\t.\tID=b;sizes=9;Size=8;duplicationX=1\n",
         {{0, 10, 5, false, "b"}}},
        {"Windows line ends", "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\r\n2\tsrc\tx\t4\t4\t.\t+\t.\tID=b;size=-3\r\n",
         {{0, 10, 5, false, "a"}, {1, 3, -3, false, "b"}}},
        {"Windows line ends with a trailing attribute separator",
         "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a;\r\n" + line2, {{0, 10, 5, false, "a"}, {1, 3, -3, false, "b"}}},
        {"comments before, between and after records",
         "# header\n#second header\n" + line1 + "# between\n" + line2 + "#after\n",
         {{0, 10, 5, false, "a"}, {1, 3, -3, false, "b"}}},
        {"blank lines and blanks as separators", "\n\n  1 src deletion 11 15 . + . ID=a\n\n\n" + line2 + "\n \n",
         {{0, 10, 5, false, "a"}, {1, 3, -3, false, "b"}}},
        {"last line without a line end", "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a", {{0, 10, 5, false, "a"}}},
        {"decimal score and other strand", "1\tsrc\tdeletion\t11\t15\t12.5\t-\t0\tID=a\n", {{0, 10, 5, false, "a"}}},
        {"end equal to the sequence length is kept", "1\tsrc\tdeletion\t16\t20\t.\t+\t.\tID=e\n",
         {{0, 15, 5, false, "e"}}},
        {"end one past the sequence is dropped", "1\tsrc\tdeletion\t17\t21\t.\t+\t.\tID=e\n" + line2,
         {{1, 3, -3, false, "b"}}},
        {"start 0 wraps", "1\tsrc\tdeletion\t0\t3\t.\t+\t.\tID=w\n", {{0, 4294967295u, 4, false, "w"}}},
        {"start after end", "1\tsrc\tx\t10\t5\t.\t+\t.\tID=s\n", {{0, 9, -4, false, "s"}}},
        {"identifier stops at its set", "1\tsrc\tx\t11\t15\t.\t+\t.\tID=a.b|c:d/e_f-g h\n",
         {{0, 10, 5, false, "a.b|c:d/e_f-g"}}},
        {"empty file", "", {}},
        {"comments only", "# one\n# two\n", {}},
    };
    for (ReadCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        ReadOutcome outcome = read(c.text);
        EXPECT_TRUE(outcome.read);
        expectTemplates(outcome.templates, c.expected);
        // Both streams must be empty, so lines of unknown sequences and lines past the sequence
        // end are dropped without a message.
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, "");
    }
}

TEST_F(GffReaderTest, ChrPrefixedSourceNameMatchesItselfFirst)
{
    // An info file written for a genome named chr5 must read back onto that genome.
    addSequence("chr5", 40);
    // With "5" present as well, removing the prefix before the first lookup would find index 3
    // instead of 2.
    addSequence("5", 40);
    ReadOutcome outcome = read("chr5\tsrc\tdeletion\t3\t4\t.\t+\t.\tID=c\n");
    ASSERT_EQ(length(outcome.templates), 1u);
    EXPECT_EQ(outcome.templates[0].genomeId, 2u);
}

// The record is kept: the value of the first attribute becomes the identifier whatever its key,
// and size=3 still replaces the 5 from the columns. The notice goes to standard output even with
// tracing off.
TEST_F(GffReaderTest, FirstAttributeOtherThanIdIsReportedAndUsedAsId)
{
    ReadOutcome outcome = read("1\tsrc\tx\t11\t15\t.\t+\t.\tName=x;size=3\n");
    expectTemplates(outcome.templates, {{0, 10, 3, false, "x"}});
    EXPECT_EQ(outcome.out, "first feature field should be 'ID'\n");
}

// A label and the text that ends the file. It serves both the lines that are dropped and those
// that still count as complete.
struct CutShortCase
{
    char const * label;
    std::string lastLine;
};

// A cut line does not fail the read: the record before it is kept and the call returns true.
TEST_F(GffReaderTest, LastLineCutShortIsDroppedWithItsLineNumber)
{
    std::string const first = "# header\n1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n";
    // A line end does not help a line that stops after its end column. In the last case the ID is
    // complete, but size= has no value, so the whole record is dropped rather than kept with the
    // size 2 from its columns.
    std::vector<CutShortCase> const cases = {
        {"name only", "2 "},
        {"ends after the end column", "2\tsrc\tx\t3\t4"},
        {"ends after the end column with a blank", "2\tsrc\tx\t3\t4 \n"},
        {"ends after the strand", "2\tsrc\tx\t3\t4\t.\t+"},
        {"ends after the attribute key", "2\tsrc\tx\t3\t4\t.\t+\t.\tID"},
        {"ends after the equals sign", "2\tsrc\tx\t3\t4\t.\t+\t.\tID="},
        {"ends inside the size attribute", "2\tsrc\tx\t3\t4\t.\t+\t.\tID=b;size="},
    };
    for (CutShortCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        ReadOutcome outcome = read(first + c.lastLine);
        EXPECT_TRUE(outcome.read);
        expectTemplates(outcome.templates, {{0, 10, 5, false, "a"}});
        EXPECT_EQ(outcome.err,
                  "Template indels " + dir_ + "/templates.gff: line 3 ends inside its columns and is dropped.\n");
    }
}

// The blank makes the difference to the "name only" case above: "2 " is reported as cut short, a
// bare "2" is not.
TEST_F(GffReaderTest, LastCharacterAloneIsNotRead)
{
    // After a record, a current character that nothing follows ends the reading: no record, no message.
    ReadOutcome outcome = read("1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n2");
    expectTemplates(outcome.templates, {{0, 10, 5, false, "a"}});
    EXPECT_EQ(outcome.err, "");
}

// The counterpart of the cut lines: once the ID has a value, the file may end there, after a
// separator, or after a key without an equals sign. Only a key followed by an equals sign and
// nothing else makes the line incomplete.
TEST_F(GffReaderTest, LastLineEndingRightAfterAnAttributeIsComplete)
{
    std::vector<CutShortCase> const cases = {
        {"after the ID", "2\tsrc\tx\t3\t4\t.\t+\t.\tID=b"},
        {"after a separator", "2\tsrc\tx\t3\t4\t.\t+\t.\tID=b;"},
        {"after a key without value", "2\tsrc\tx\t3\t4\t.\t+\t.\tID=b;duplication"},
    };
    for (CutShortCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        ReadOutcome outcome = read(c.lastLine);
        ASSERT_EQ(length(outcome.templates), 1u);
        EXPECT_EQ(outcome.templates[0].id, CharString("b"));
        EXPECT_EQ(outcome.err, "");
    }
}

struct MaxAbsCase
{
    char const * label;
    std::string text;
    // 64 bits wide because the size -2147483648 has the absolute value 2147483648, one more than a
    // 32-bit int can hold.
    int64_t maxAbs;
};

// Only records that are kept take part, by absolute value, and the result does not fall below 1,
// not even for an empty file or a size of 0.
TEST_F(GffReaderTest, MaxAbsIsTheLargestSizeRead)
{
    // The first text has sizes 5, -12 and 3, so 12 wins although it belongs to an insertion. The
    // dropped line would give 50, but its end lies past the 20 bases of sequence "1", so 1
    // remains. In the cut line's case the 5 comes from the complete record before it.
    std::vector<MaxAbsCase> const cases = {
        {"largest |size|, an insertion", "1\ts\tx\t1\t5\t.\t+\t.\tID=a\n"
                                         "2\ts\tx\t2\t2\t.\t+\t.\tID=b;size=-12\n"
                                         "2\ts\tx\t5\t7\t.\t+\t.\tID=c\n", 12},
        {"a deletion", "2\ts\tx\t1\t30\t.\t+\t.\tID=a\n", 30},
        {"at least 1 without templates", "", 1},
        {"dropped lines do not count", "1\ts\tx\t1\t50\t.\t+\t.\tID=a\n", 1},
        {"lines of unknown sequences do not count", "9\ts\tx\t1\t5\t.\t+\t.\tID=a;size=-40\n", 1},
        {"a line cut short does not count", "1\ts\tx\t1\t5\t.\t+\t.\tID=a\n2\ts\tx\t2\t2\t.\t+\t.\tID=b;size=", 5},
        {"size 0 gives 1", "1\ts\tx\t3\t3\t.\t+\t.\tID=a;size=0\n", 1},
        {"the most negative size", "1\ts\tx\t3\t3\t.\t+\t.\tID=a;size=-2147483648\n", int64_t(1) << 31},
    };
    for (MaxAbsCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(read(c.text).maxAbs, c.maxAbs);
    }
}

// A path that cannot be read, here a missing file and a directory, returns false and leaves both
// outputs as they were: the one record and the 77 survive. Nothing is printed even with tracing
// on, so the caller has to report the failure.
TEST_F(GffReaderTest, UnreadableFileChangesNothing)
{
    std::vector<std::string> const paths = {dir_ + "/missing.gff", dir_};
    for (std::string const & path : paths)
    {
        SCOPED_TRACE(path);
        String<IndelInfo> templates;
        appendValue(templates, IndelInfo());
        int64_t maxAbs = 77;
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        EXPECT_FALSE(readTemplateFile(templates, maxAbs, path.c_str(), templateTargetsOf(genomes_, genomeIndexByName_),
                                      true));
        EXPECT_EQ(length(templates), 1u);
        EXPECT_EQ(maxAbs, 77);
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(err.text(), "");
    }
}

// The earlier record is gone and 77 becomes 5 although it is larger, so neither output accumulates
// over calls.
TEST_F(GffReaderTest, ReplacesPreviousTemplates)
{
    std::string path = writeTemplates("1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n");
    String<IndelInfo> templates;
    appendValue(templates, IndelInfo());
    int64_t maxAbs = 77;
    EXPECT_TRUE(readTemplateFile(templates, maxAbs, path.c_str(), templateTargetsOf(genomes_, genomeIndexByName_),
                                 false));
    expectTemplates(templates, {{0, 10, 5, false, "a"}});
    EXPECT_EQ(maxAbs, 5);
}

// Unlike readTemplateFile, parseGffText keeps the records already in the string and adds its own
// behind them. It returns the largest absolute size, here 3 for size=-3, instead of storing it.
TEST_F(GffReaderTest, ParsingBytesAppendsToTheRecordsGiven)
{
    std::string const text = "2\tsrc\tinsertion\t4\t4\t.\t+\t.\tID=b;size=-3\n";
    String<IndelInfo> templates;
    appendValue(templates, IndelInfo());
    // An identifier of its own lets the check below tell the earlier record from the one parsed.
    back(templates).id = "kept";
    StreamCapture err(std::cerr);
    EXPECT_EQ(parseGffText(templates, text.data(), text.size(), templateTargetsOf(genomes_, genomeIndexByName_), false,
                           "x.gff"),
              3);
    ASSERT_EQ(length(templates), 2u);
    EXPECT_EQ(templates[0].id, CharString("kept"));
    EXPECT_EQ(templates[1].id, CharString("b"));

    // The path given names the file in the message of a line cut short.
    std::string const cut = "2\tsrc\tx\t3\t4";
    // The dropped line adds nothing, so the two records from before remain. Numbering starts again
    // at 1 for each text passed in.
    parseGffText(templates, cut.data(), cut.size(), templateTargetsOf(genomes_, genomeIndexByName_), false, "x.gff");
    EXPECT_EQ(length(templates), 2u);
    EXPECT_EQ(err.text(), "Template indels x.gff: line 1 ends inside its columns and is dropped.\n");
}

// Tracing prints values as the reader holds them: the name without its chr prefix and the start
// already 0-based, 10 for column value 11. For the unknown sequence 7 the output stops after the
// name, so none of its later columns is traced.
TEST_F(GffReaderTest, TraceOfTheTokensRead)
{
    std::string const text = "chr1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a;size=5;duplication=1\n"
                             "7\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n";
    ReadOutcome traced = read(text, true);
    EXPECT_EQ(traced.out, "1\tsrc\tdeletion\t10\t1000\tID\nmyID = a\nsize in features\n5 indel size\n"
                          "duplication in features\n7\t");
    // The same text without tracing must give the same records and no output.
    ReadOutcome quiet = read(text, false);
    EXPECT_EQ(quiet.out, "");
    EXPECT_TRUE(sameTemplates(traced.templates, quiet.templates));
    expectTemplates(quiet.templates, {{0, 10, 5, true, "a"}});
}

// Lines written by formatIndelInfoLine must be valid templates: sequence, position, size and
// duplication mark come back unchanged, and the running number passed to it returns as the
// identifier.
TEST_F(GffReaderTest, IndelInfoLinesReadBackAsTemplates)
{
    TNameSet names;
    appendValue(names, CharString("1"));
    appendValue(names, CharString("2"));
    std::vector<IndelInfo> written(3);
    written[0].genomeId = 0;
    written[0].originalPos = 4;
    written[0].size = 3;
    written[0].simPos = 4;
    written[1].genomeId = 1;
    written[1].originalPos = 10;
    written[1].size = -2;
    written[1].duplication = true;
    // simPos and heterozygous get values other than their defaults on purpose. expectTemplates
    // requires 0 and false after reading, so the round trip drops them.
    written[1].simPos = 8;
    written[1].heterozygous = true;
    written[2].genomeId = 1;
    written[2].originalPos = 20;
    written[2].size = -4;
    std::string text;
    for (unsigned i = 0; i < written.size(); ++i)
        text += formatIndelInfoLine(written[i], names, static_cast<int>(i));

    ReadOutcome outcome = read(text);
    expectTemplates(outcome.templates, {{0, 4, 3, false, "0"}, {1, 10, -2, true, "1"}, {1, 20, -4, false, "2"}});
}

struct CountsCase
{
    char const * label;
    std::string text;
    // Each template line falls under one of these four outcomes; comment lines count under none.
    uint64_t accepted, unknownSequence, pastEnd, cutShort;
};

TEST_F(GffReaderTest, CountsWhatBecameOfTheLines)
{
    std::string const good = "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n";
    // In the first case the two good lines are accepted, 9 and chr9 are unknown, 25 to 31 runs
    // past the 30 bases of sequence "2", and the last line stops after its end column, giving 2,
    // 2, 1, 1. The line "9\tsrc" counts as an unknown sequence and not as cut short, although it
    // lacks most of its columns.
    std::vector<CountsCase> const cases = {
        {"every outcome", good + "9\tsrc\tdeletion\t1\t2\t.\t+\t.\tID=u\n" +
                              "chr9\tsrc\tdeletion\t1\t2\t.\t+\t.\tID=v\n" +
                              "2\tsrc\tdeletion\t25\t31\t.\t+\t.\tID=p\n" + good + "2\tsrc\tx\t3\t4",
         2, 2, 1, 1},
        {"comment lines name no sequence, however many follow one another",
         "# one\n# two\n# three\n# four\n" + good + "#five\n", 1, 0, 0, 0},
        {"an unknown sequence on a last line without its end", good + "9\tsrc", 1, 1, 0, 0},
        {"an end one past the sequence", "1\ts\tx\t20\t21\t.\t+\t.\tID=a\n1\ts\tx\t20\t20\t.\t+\t.\tID=b\n", 1, 0,
         1, 0},
        {"empty file", "", 0, 0, 0, 0},
    };
    for (CountsCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = writeTemplates(c.text);
        String<IndelInfo> templates;
        int64_t maxAbs = 0;
        TemplateCounts counts;
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        ASSERT_TRUE(readTemplateFile(templates, maxAbs, path.c_str(), templateTargetsOf(genomes_, genomeIndexByName_),
                                     false, &counts));
        EXPECT_TRUE(counts.read);
        EXPECT_EQ(counts.accepted, c.accepted);
        // Holds because the string was empty before the call and readTemplateFile stores just the
        // accepted records.
        EXPECT_EQ(counts.accepted, length(templates));
        EXPECT_EQ(counts.unknownSequence, c.unknownSequence);
        EXPECT_EQ(counts.pastEnd, c.pastEnd);
        EXPECT_EQ(counts.cutShort, c.cutShort);
        EXPECT_EQ(counts.thinnedAway, 0u) << "thinning is not the reader's";
    }
}

// One file and whether reading it must succeed.
struct MendCase
{
    char const * label;
    std::string text;
    bool read;
    // Compared only when the read succeeds. For a refused file the test checks instead that the
    // outputs are unchanged.
    size_t templates;
};

// A file that yields no template fails when not one of its lines reads as a template line (nine tab-separated
// columns, integer start and end); files of templates of other sequences, and files without lines, still read.
TEST_F(GffReaderTest, FilesWithoutATemplateLineAreRefused)
{
    std::string binary;
    // Runs through each byte value twice, so the text also holds NUL bytes, tabs and line ends.
    // std::string keeps its length apart from its content, so the whole of it reaches the file.
    for (int k = 0; k < 512; ++k)
        binary += static_cast<char>(k % 256);
    // The shape of a line decides, not whether its record is kept: lines of unknown sequences or
    // past the sequence end still make the file a template file. The cut line names a known
    // sequence but has only five columns, so it does not count. Signed numbers such as +5 and -5
    // pass as integers, 5.5 does not. Files holding nothing but comments or blanks have no line to
    // judge and read as empty.
    std::vector<MendCase> const cases = {
        {"binary", binary, false, 0},
        {"JSON", "{\"indels\": [{\"chrom\": \"1\", \"start\": 5, \"end\": 7}]}\n", false, 0},
        {"a BED table", "1\t4\t9\n1\t12\t15\tname\n", false, 0},
        {"a VCF", "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n1\t3\t.\tAA\tA\t.\t.\t.\n",
         false, 0},
        {"nine columns without integer start", "9\ts\tx\tfive\t5\t.\t+\t.\tID=a\n", false, 0},
        {"nine columns without integer end", "9\ts\tx\t5\t5.5\t.\t+\t.\tID=a\n", false, 0},
        {"eight columns", "9\ts\tx\t5\t5\t.\t+\t.\n", false, 0},
        {"a line cut short alone", "1\ts\tx\t3\t4", false, 0},
        {"templates of unknown sequences", "chrUn\ts\tx\t5\t5\t.\t+\t.\tID=a\n7\ts\tx\t1\t2\t.\t+\t.\tID=b\n", true,
         0},
        {"one template line among others", "junk\n9\ts\tx\t+5\t-5\t.\t+\t.\tID=a;size=3\r\n", true, 0},
        {"a template past its sequence end", "1\ts\tx\t19\t25\t.\t+\t.\tID=a\n", true, 0},
        {"empty", "", true, 0},
        {"comments only", "# a\n#b\n\n", true, 0},
        {"blank lines only", "\n \t\n\r\n", true, 0},
        {"templates read, whatever else the file holds", "junk\n1\ts\tx\t3\t4\t.\t+\t.\tID=a\n", true, 1},
    };
    for (MendCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path = writeTemplates(c.text);
        String<IndelInfo> templates;
        // This record and the 77 below show whether a refused file left the outputs alone. A
        // successful read replaces the record, so it does not disturb the expected count.
        appendValue(templates, IndelInfo());
        int64_t maxAbs = 77;
        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        EXPECT_EQ(readTemplateFile(templates, maxAbs, path.c_str(), templateTargetsOf(genomes_, genomeIndexByName_),
                                   false),
                  c.read);
        std::string const message = "Template file " + path + " holds no template line: a template line has nine "
                                    "tab-separated columns with integer start and end (columns 4 and 5).\n";
        if (c.read)
        {
            EXPECT_EQ(length(templates), c.templates);
            EXPECT_EQ(err.text().find("holds no template line"), std::string::npos);
        }
        else
        {
            EXPECT_EQ(length(templates), 1u) << "nothing changed";
            EXPECT_EQ(maxAbs, 77);
            std::string const text = err.text();
            // Guards the subtraction below: with a shorter text the unsigned difference would wrap
            // and substr would throw.
            ASSERT_GE(text.size(), message.size());
            // Only the end of the text is compared, because other messages may come first, such as
            // the one about a line cut short.
            EXPECT_EQ(text.substr(text.size() - message.size()), message);
        }
    }
}

// Gzip and BGZF files read as their text does; a damaged one fails naming the file.
TEST_F(GffReaderTest, CompressedFilesReadAsTheirText)
{
    std::string const text = "1\tsrc\tdeletion\t11\t15\t.\t+\t.\tID=a\n2\tsrc\tinsertion\t4\t4\t.\t+\t.\tID=b;size=-3\n";
    std::string const plain = writeTemplates(text);
    // The first 30 bytes hold the gzip header and just the beginning of the compressed data, so
    // cut.gz is recognised as gzip but cannot be inflated to its end.
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && gzip -c templates.gff > t.gz && bgzip -c templates.gff > t.bgz && "
                           "head -c 30 t.gz > cut.gz")
                              .c_str()),
              0);
    // The plain text sets the standard. read() writes templates.gff again, but the compressed
    // files are already made and stay as they are.
    ReadOutcome const expected = read(text);
    for (char const * name : {"t.gz", "t.bgz"})
    {
        SCOPED_TRACE(name);
        String<IndelInfo> templates;
        int64_t maxAbs = 0;
        ASSERT_TRUE(readTemplateFile(templates, maxAbs, (dir_ + "/" + name).c_str(),
                                     templateTargetsOf(genomes_, genomeIndexByName_), false));
        EXPECT_TRUE(sameTemplates(templates, expected.templates));
        EXPECT_EQ(maxAbs, expected.maxAbs);
    }
    String<IndelInfo> templates;
    int64_t maxAbs = 0;
    StreamCapture err(std::cerr);
    std::string const cut = dir_ + "/cut.gz";
    EXPECT_FALSE(readTemplateFile(templates, maxAbs, cut.c_str(), templateTargetsOf(genomes_, genomeIndexByName_),
                                  false));
    // A missing file fails silently, as tested above, whereas here the reader itself names the
    // file and the reason.
    EXPECT_EQ(err.text(), "Template file " + cut + ": the compressed data is damaged or truncated.\n");
}

}  // namespace

// scripts/compare_sv_calls.py on a hand-written truth VCF of every SV kind and a caller's VCF whose matches are
// known call by call (test/data/sv_compare/): the counts per type, the pairs it makes, and its options; and on
// the VCFs of a real --sv run, which must match themselves and their symbolic form one to one.
#include <string>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

std::string const kRoot = TESSIRO_TEST_DATA "/../..";
std::string const kData = TESSIRO_TEST_DATA "/sv_compare";
std::string const kPython = "/usr/bin/python3";

}  // namespace

class CompareSvCallsTest : public CliTest
{
protected:
    // Function compare(): the script on the truth and the calls with the arguments; its status, its table in
    // out, its messages in err.
    int compare(std::string const & files, std::string const & arguments, std::string & out, std::string & err) const
    {
        std::string const command = "cd '" + dir_ + "' && " + kPython + " '" + kRoot +
                                    "/scripts/compare_sv_calls.py' " + files + " " + arguments + " >.cmp-out 2>.cmp-err";
        int const raw = std::system(command.c_str());
        out = read(".cmp-out");
        err = read(".cmp-err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    // Function line(): the line of the table that begins with the word, or "" when there is none.
    static std::string line(std::string const & table, std::string const & word)
    {
        size_t at = 0;
        while (at < table.size())
        {
            size_t const end = table.find('\n', at);
            std::string const row = table.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (row.compare(0, word.size() + 1, word + "\t") == 0)
                return row;
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        return "";
    }
};

// Of the calls near sv1, the closer (c2) is taken and the other (c1) stays a false positive; c3 lies 700 bases
// from sv2 but inside its CIPOS; c4 sits on the copy of the tandem DUP sv3 (END = POS in the truth); c5 on the
// insertion point of the DISDUP sv4; c8 on the DUPSRC of the INVDUP sv7; c9 is twice the size of sv8; c15 has
// the wrong type for sv5; c12 (0/0) and c14 (30 bases) are left out, c13 (FILTER GT) too with --pass-only.
TEST_F(CompareSvCallsTest, CountsAndPairsFollowTheWindowSizeAndTypeRules)
{
    struct Case
    {
        char const * arguments;
        char const * all;     // the "all" line: truth, matched, calls, matched, precision, recall, F1
        char const * byType;  // one line per type, joined by '|'
        char const * pairs;   // "truth call" pairs, joined by ' '
    };
    Case const cases[] = {
        {"", "all\t9\t7\t12\t7\t0.583\t0.778\t0.667",
         "DEL\t2\t1\t5\t1\t0.200\t0.500\t0.286|INS\t2\t2\t3\t2\t0.667\t1.000\t0.800|DUP\t3\t2\t2\t2\t1.000\t0.667\t0.800",
         "sv1:c2 sv2:c3 sv3:c4 sv4:c5 sv5:c6 sv6:c7 sv7:c8 sv8:. sv10:."},
        {"--bnd --map DUP=DUP,INS --pass-only", "all\t10\t9\t12\t9\t0.750\t0.900\t0.818",
         "BND\t1\t1\t1\t1\t1.000\t1.000\t1.000|DEL\t2\t1\t4\t1\t0.250\t0.500\t0.333",
         "sv9_1:c10 sv10:c11 sv8:."},
        {"--window 50", "all\t9\t3\t12\t3\t0.250\t0.333\t0.286", "INV\t2\t0\t2\t0\t0.000\t0.000\t0.000",
         "sv1:. sv2:c3 sv3:c4 sv4:. sv7:c8"},
        {"--size-tolerance 0.05", "all\t9\t5\t12\t5\t0.417\t0.556\t0.476", "DUP\t3\t1\t2\t1\t0.500\t0.333\t0.400",
         "sv1:c2 sv6:. sv7:."},
        {"--map INVDEL=DEL --map INV=DEL", "all\t9\t6\t12\t6\t0.500\t0.667\t0.571", "INV\t0\t0\t2\t0\t0.000\t-\t-",
         "sv5:c15 sv6:."},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.arguments);
        std::string out, err;
        ASSERT_EQ(compare("'" + kData + "/truth.vcf' '" + kData + "/calls.vcf'",
                          std::string(c.arguments) + " --pairs pairs.tsv", out, err), 0) << err;
        EXPECT_EQ(line(out, "all"), c.all) << out;
        std::string const byType = c.byType;
        for (size_t at = 0; at < byType.size();)
        {
            size_t const bar = std::min(byType.find('|', at), byType.size());
            std::string const want = byType.substr(at, bar - at);
            EXPECT_EQ(line(out, want.substr(0, want.find('\t'))), want) << out;
            at = bar + 1;
        }
        std::string const pairs = read("pairs.tsv");
        std::string const wanted = c.pairs;
        for (size_t at = 0; at < wanted.size();)
        {
            size_t const blank = std::min(wanted.find(' ', at), wanted.size());
            std::string pair = wanted.substr(at, blank - at);
            pair[pair.find(':')] = '\t';
            EXPECT_EQ(line(pairs, pair.substr(0, pair.find('\t'))), pair) << pairs;
            at = blank + 1;
        }
    }
}

// The recall of each of tessiro's kinds, and the count of calls left out.
TEST_F(CompareSvCallsTest, ReportsEachKindAndTheCallsLeftOut)
{
    std::string out, err;
    ASSERT_EQ(compare("'" + kData + "/truth.vcf' '" + kData + "/calls.vcf'", "", out, err), 0) << err;
    EXPECT_EQ(line(out, "DUP"), "DUP\t3\t2\t2\t2\t1.000\t0.667\t0.800");  // the type row comes first
    EXPECT_NE(out.find("\nDUP\t2\t1\t0.500\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nDISDUP\t1\t1\t1.000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nINVDUP\t1\t1\t1.000\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nTRA\t"), std::string::npos) << "translocations are compared only with --bnd\n" << out;
    EXPECT_NE(out.find("3 call records left out"), std::string::npos) << out;
}

// Gzip VCFs read as plain ones; faulty options and files end with a message and a status other than 0.
TEST_F(CompareSvCallsTest, ReadsGzipAndRefusesFaultyInput)
{
    ASSERT_EQ(std::system(("gzip -c '" + kData + "/calls.vcf' >'" + path("calls.vcf.gz") + "'").c_str()), 0);
    std::string out, err;
    ASSERT_EQ(compare("'" + kData + "/truth.vcf' calls.vcf.gz", "", out, err), 0) << err;
    EXPECT_EQ(line(out, "all"), "all\t9\t7\t12\t7\t0.583\t0.778\t0.667") << out;

    write("short.vcf", "##fileformat=VCFv4.2\nchr1\t100\tx\tA\n");
    struct Case
    {
        char const * arguments;
        char const * message;
    };
    Case const cases[] = {
        {"--map FOO=DEL", "--map takes KIND=TYPE"},
        {"--map DEL=", "--map takes KIND=TYPE"},
        {"--size-tolerance 1", "--size-tolerance"},
        {"--window -1", "--window"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.arguments);
        EXPECT_NE(compare("'" + kData + "/truth.vcf' calls.vcf.gz", c.arguments, out, err), 0);
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    EXPECT_NE(compare("short.vcf calls.vcf.gz", "", out, err), 0);
    EXPECT_NE(err.find("short.vcf: line 2: fewer than 8 columns"), std::string::npos) << err;
}

// A diploid --sv run of every kind (two copies per DUP, so that the symbolic <DUP>'s END is the copy's end)
// scored against itself and against the same run written with --sv-symbolic: every SV and every
// translocation adjacency is matched, and by its own record.
TEST_F(CompareSvCallsTest, ARunsVcfMatchesItselfAndItsSymbolicForm)
{
    write("sv.tsv", "DEL\t2\t50\t200\nINS\t2\t50\t200\nINS\t1\t50\t200\tlibrary=" + kRoot +
                        "/examples/mobile-elements.fa\tstrand=both\nDUP\t2\t50\t200\nDISDUP\t2\t50\t200\t"
                        "inverted=0.5\nINV\t2\t50\t200\nINVDEL\t1\t50\t200\tflank=50-100\nINVDUP\t1\t50\t200\t"
                        "flank=50-100\nTRA\t1\t50\t200\tintra=0.5\n");
    std::string const genome = "'" + kRoot + "/examples/genome.fa'";
    RunResult r = run("-d --sv sv.tsv -n 0 -ns 20 -s 1 -o r.fa -ov r.vcf " + genome);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.find("WARNING"), std::string::npos) << r.out;
    r = run("-d --sv sv.tsv --sv-symbolic -n 0 -ns 20 -s 1 -o y.fa -ov y.vcf " + genome);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_NE(read("y.vcf").find("<DUP>"), std::string::npos);

    for (char const * calls : {"r.vcf", "y.vcf"})
    {
        SCOPED_TRACE(calls);
        std::string out, err;
        ASSERT_EQ(compare(std::string("r.vcf ") + calls, "--bnd --pairs pairs.tsv", out, err), 0) << err;
        // 13 SVs and the 4 adjacencies of the translocation.
        EXPECT_EQ(line(out, "all"), "all\t17\t17\t17\t17\t1.000\t1.000\t1.000") << out;
        for (char const * kind : {"DEL", "INS", "DUP", "DISDUP", "INV", "INVDEL", "INVDUP", "TRA"})
            EXPECT_NE(out.find(std::string("\n") + kind + "\t"), std::string::npos) << kind << "\n" << out;
        std::string const pairs = read("pairs.tsv");
        size_t lines = 0;
        for (size_t at = pairs.find('\n') + 1; at < pairs.size(); at = pairs.find('\n', at) + 1)
        {
            std::string const row = pairs.substr(at, pairs.find('\n', at) - at);
            EXPECT_EQ(row.substr(0, row.find('\t')), row.substr(row.find('\t') + 1)) << "matched another record";
            ++lines;
        }
        EXPECT_EQ(lines, 17u) << pairs;
    }
}

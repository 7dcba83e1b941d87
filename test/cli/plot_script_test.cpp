// scripts/plot_summary.py on summaries of real runs: the bundled example, a run of SNPs alone, a template run
// without buckets, and a genome with an empty sequence each give a PNG page of 1200 x 800 pixels. Needs the
// system Python with matplotlib (Debian's python3-matplotlib); skipped without it.
#include <cstdint>
#include <string>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// The macro expands to a string literal, so the two join at compile time; the root is two levels
// above the test data.
std::string const kRoot = TESSIRO_TEST_DATA "/../..";
std::string const kPython = "/usr/bin/python3";

// True only when the import exits with 0, so a missing interpreter and a missing module both lead
// to the skip in SetUp().
bool hasMatplotlib()
{
    return std::system((kPython + " -c 'import matplotlib' >/dev/null 2>&1").c_str()) == 0;
}

// Shifts four bytes in, most significant first: 00 00 04 B0 gives 4 * 256 + 176 = 1200. The cast
// keeps bytes from 0x80 up from being sign-extended where char is signed; at() throws past the
// end.
uint32_t bigEndian(std::string const & bytes, size_t at)
{
    uint32_t value = 0;
    for (size_t k = 0; k < 4; ++k)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + k));
    return value;
}

}  // namespace

class PlotScriptTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        if (!hasMatplotlib())
            GTEST_SKIP() << kPython << " has no matplotlib (Debian: python3-matplotlib)";
    }

    // Function plot(): the script on a summary; its status, and its messages in err.
    int plot(std::string const & arguments, std::string & err) const
    {
        // The cd lets arguments name files in the test's directory, and MPLCONFIGDIR keeps
        // matplotlib's own files there too. The arguments are unquoted, so the shell splits them
        // at spaces.
        std::string const command = "cd '" + dir_ + "' && MPLCONFIGDIR='" + dir_ + "/.mpl' " + kPython + " '" +
                                    kRoot + "/scripts/plot_summary.py' " + arguments + " 2>'" + dir_ + "/.plot-err'";
        int const raw = std::system(command.c_str());
        err = read(".plot-err");
        // system() returns a wait status, not an exit code; an end by signal becomes -1, which no
        // expected status matches.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

TEST_F(PlotScriptTest, DrawsAPageOfEverySummary)
{
    write("t.gff", "chr1\ts\tdeletion\t1000\t1001\t.\t+\t.\tID=a\n"
                   "chr2\ts\tinsertion\t900\t900\t.\t+\t.\tID=b;size=-3\n");
    // One sequence of 6000 bases and one of length zero.
    write("empty.fa", ">full\n" + std::string(3000, 'A') + std::string(3000, 'C') + "\n>none\n\n");
    struct Case
    {
        char const * label;
        std::string run;
    };
    Case const cases[] = {
        {"the bundled example, diploid", "-d -r '" + kRoot + "/examples/ranges.txt' -n 20 -ns 50 -s 1 '" + kRoot +
                                             "/examples/genome.fa'"},
        {"weighted buckets", "--weighted-ranges '" + kRoot + "/examples/human-indels.tsv' -n 20 -ns 50 -s 1 '" +
                                 kRoot + "/examples/genome.fa'"},
        {"SNPs alone", "-r '" + kRoot + "/examples/ranges.txt' -n 0 -ns 50 -s 1 '" + kRoot + "/examples/genome.fa'"},
        {"templates without buckets", "-i t.gff -n 2 -s 1 '" + kRoot + "/examples/genome.fa'"},
        {"an empty sequence and no SNPs", "-r '" + kRoot + "/examples/ranges.txt' -n 5 -s 1 empty.fa"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(c.run + " -o sim.fa --summary s.json");
        ASSERT_EQ(r.status, 0) << lastCommand() << "\n" << r.err;
        // Without this, a page left by the previous case could pass for this one's.
        std::remove(path("page.png").c_str());
        std::string err;
        ASSERT_EQ(plot("s.json page.png", err), 0) << err;
        std::string const png = read("page.png");
        // The checks below read 24 bytes: signature (0-7), chunk length (8-11), chunk type
        // (12-15), width (16-19) and height (20-23).
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(bigEndian(png, 16), 1200u) << "width";
        EXPECT_EQ(bigEndian(png, 20), 800u) << "height";
    }
}

TEST_F(PlotScriptTest, WrongArgumentsPrintTheUsage)
{
    std::string err;
    EXPECT_EQ(plot("only-one.json", err), 2);
    EXPECT_NE(err.find("Usage: scripts/plot_summary.py SUMMARY.json OUT.png"), std::string::npos) << err;
    // The lone argument must not be taken for an output name and created.
    EXPECT_FALSE(exists("only-one.json"));
}

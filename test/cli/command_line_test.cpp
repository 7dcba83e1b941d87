// Exit paths of the command line, run against the real binary.
#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// chr1 has 120 bases over two lines and chr2 has 16. The verbose test expects their sum, 136, in
// its output, so a change of length here must be carried there.
char const * const kGenome = ">chr1 first\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n"
                             "ACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n>chr2\nGGGGCCCCAAAATTTT\n";

}  // namespace

// The cases share one directory and the same two input files. None of them may write a genome, so
// an output left by one case would also fail those after it.
TEST_F(CliTest, EveryEndingHasItsStatusAndMessage)
{
    write("g.fa", kGenome);
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * label;
        char const * arguments;
        int status;
        // An empty string matches whatever was printed, so the help case puts no condition on
        // standard error.
        char const * errEnd;  // the last words on standard error
    };
    // The shell splits the arguments, so '' reaches the binary as an empty path and leaves two
    // spaces in the message. 4294967296 is 2^32, one more than 32 unsigned bits hold.
    Case const cases[] = {
        {"help", "--help", 0, ""},
        {"version", "--version", 0, "Exiting ...\n"},
        {"export-help", "--export-help man", 0, "Exiting ...\n"},
        {"no arguments at all: short help is a usage error", "", 1, "Exiting ...\n"},
        {"options but no genome", "-n 3", 1, "Exiting ...\n"},
        {"negative count", "-n -1 g.fa", 1, "Exiting ...\n"},
        {"count beyond int", "-ns 99999999999 g.fa", 1, "Exiting ...\n"},
        {"unknown option", "--frobnicate g.fa", 1, "Exiting ...\n"},
        {"seed beyond 32 bits", "-s 4294967296 -r r.txt g.fa", 1, "Exiting ...\n"},
        {"two genomes", "-r r.txt g.fa g.fa", 1, "Too many arguments. Exiting... \n"},
        {"missing genome", "-r r.txt absent.fa", 1, "Reference file absent.fa can't be loaded.\n"},
        {"genome is a directory", "-r r.txt .", 1, "Reference file . can't be loaded.\n"},
        {"missing ranges file", "-r nope.txt g.fa", 1, "Ranges file nope.txt can't be loaded.\n"},
        {"empty ranges path", "-r '' g.fa", 1, "Ranges file  can't be loaded.\n"},
        {"neither ranges nor templates", "g.fa", 1,
         "Nothing to do, neither ranges nor indel information given.\nSomething went wrong.. Exiting..\n"},
        {"zero indels and zero SNPs", "-r r.txt -n 0 -ns 0 g.fa", 1,
         "Nothing to do, number of indels is zero.\nSomething went wrong.. Exiting..\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << lastCommand() << "\n" << r.err;
        std::string const end(c.errEnd);
        // Checked first because the subtraction below is unsigned: 5 characters against an
        // expected 12 would wrap to a huge offset and substr would throw. A failed ASSERT also
        // ends the test, skipping the remaining cases.
        ASSERT_GE(r.err.size(), end.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end) << r.err;
        EXPECT_FALSE(exists("g.fa.indeled")) << "no output after a failed run";
        EXPECT_FALSE(exists("g.fa.indeled.info"));
        EXPECT_FALSE(exists("g.fa.snped.info"));
    }
}

TEST_F(CliTest, HelpListsTheSectionsAndDefaults)
{
    RunResult r = run("-h");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Main Options:"), std::string::npos);
    EXPECT_NE(r.out.find("Output Options:"), std::string::npos);
    EXPECT_NE(r.out.find("Default: 100."), std::string::npos);
    EXPECT_NE(r.out.find("--seed"), std::string::npos);
    // For absent text find returns npos, the largest size_t, so these order checks also fail when
    // the left-hand text is missing.
    EXPECT_LT(r.out.find("--num-snps"), r.out.find("--num-indels"));
    EXPECT_LT(r.out.find("Main Options:"), r.out.find("--num-snps"));
    EXPECT_LT(r.out.find("Output Options:"), r.out.find("--output"));
    EXPECT_EQ(r.err, "Exiting ...\n");
}

TEST_F(CliTest, RangesFileFaultsAreNamed)
{
    write("g.fa", kGenome);
    struct Case
    {
        char const * label;
        char const * content;
        char const * words;
    };
    // Three values leave the last without a partner; 3000000000 exceeds 2147483647; -1073741824 is
    // -2^30, which fits 32 bits and is still refused for its magnitude.
    Case const cases[] = {
        {"odd count", "1 3 5\n", "odd number of values"},
        {"beyond 32 bits", "1 3000000000\n", "outside the signed 32-bit range"},
        {"magnitude 2^30", "-1073741824 -1\n", "2^30"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        write("r.txt", c.content);
        RunResult r = run("-r r.txt g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Ranges file r.txt can't be used: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, VerboseSummaryAndSeedRepeatRuns)
{
    write("g.fa", kGenome);
    write("r.txt", "-3 -1\n1 3\n");
    RunResult verbose = run("-v -r r.txt -n 2 -s 17 g.fa");
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    // The expected text has 104 characters and both sides are cut to 100, so the comparison ends
    // inside the word "names" and ignores the verbose output after it.
    EXPECT_EQ(verbose.out.substr(0, 100), std::string("\n136 bps of 2 source sequence loaded.\nNumber of range buckets: 2\n"
                                                      "Random seed: 17\nCreating genome names.\n")
                                              .substr(0, 100));
    EXPECT_EQ(verbose.out.find("[-3,-1)"), std::string::npos) << "buckets are listed only when very verbose";

    // A separate output name keeps g.fa.indeled from the first run intact for the reads below.
    RunResult veryVerbose = run("-vv -r r.txt -n 2 -s 17 -o second.fa g.fa");
    ASSERT_EQ(veryVerbose.status, 0);
    EXPECT_NE(veryVerbose.out.find("Number of range buckets: 2\n[-3,-1)\n[1,3)\n"), std::string::npos);

    // Taken into memory before the next run, which writes to the same default names.
    std::string const firstFasta = read("g.fa.indeled");
    std::string const firstInfo = read("g.fa.indeled.info");
    RunResult again = run("-v -r r.txt -n 2 -s 17 g.fa");
    EXPECT_EQ(again.out, verbose.out);
    EXPECT_EQ(read("g.fa.indeled"), firstFasta);
    EXPECT_EQ(read("g.fa.indeled.info"), firstInfo);
    EXPECT_EQ(read("second.fa"), firstFasta) << "verbosity draws nothing";

    // Without -s the seed comes from the clock, so only the note on its source is checked, not the
    // output.
    RunResult clock = run("-v -r r.txt -n 2 -o clock.fa g.fa");
    EXPECT_NE(clock.out.find(" (from the clock)\n"), std::string::npos);
}

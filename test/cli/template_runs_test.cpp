// Template runs end to end: the info file of one run as the template file of the next, and the replay check.
#include "cli/cli_test_support.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::InfoLine;
using tessiro_test::makeGenome;
using tessiro_test::parseInfoLines;
using tessiro_test::replayInfoFiles;
using tessiro_test::RunResult;
using tessiro_test::TestGenome;

namespace {

// The columns and attributes that say where and what an indel is; ID and genotype aside.
std::vector<std::string> placements(std::string const & infoText, bool withSimPos)
{
    // Each string joins name, start, end, size and whether a duplication attribute is there. at()
    // throws when size or simPos is missing, so an info line lacking one fails the test instead of
    // passing unnoticed. The lines keep their file order, so comparing two results also compares
    // order.
    std::vector<std::string> result;
    for (InfoLine const & line : parseInfoLines(infoText))
        result.push_back(line.name + " " + std::to_string(line.start) + " " + std::to_string(line.end) + " " +
                         line.attributes.at("size") + " " + std::to_string(line.attributes.count("duplication")) +
                         (withSimPos ? " " + line.attributes.at("simPos") : ""));
    return result;
}

}  // namespace

TEST_F(CliTest, InfoFileOfOneRunIsTheTemplateFileOfTheNext)
{
    write("r.txt", "-8 -1\n1 9\n");
    for (char const * prefix : {"seq", "chr"})
    {
        for (unsigned seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE(std::string(prefix) + " seed " + std::to_string(seed));
            TestGenome genome = makeGenome(seed, prefix);
            write("g.fa", genome.file);
            RunResult first = run("-r r.txt -n 15 -s " + std::to_string(seed) + " -o first.fa g.fa");
            ASSERT_EQ(first.status, 0) << first.err;
            std::string const firstInfo = read("first.fa.info");
            // The first run may place fewer than the 15 indels asked for, so the later runs ask
            // for exactly as many as the info file lists. That leaves no template to spare.
            size_t const placed = parseInfoLines(firstInfo).size();
            // The seed differs from that of the first run, 101 against 1 for instance, and no -r
            // is given. Equal placements, simulated positions included, must therefore come from
            // the template file and not from repeating the same random draws.
            RunResult second = run("-i first.fa.info -n " + std::to_string(placed) + " -s " +
                                   std::to_string(seed + 100) + " -o second.fa g.fa");
            ASSERT_EQ(second.status, 0) << second.err;
            EXPECT_EQ(second.out, "") << "every template is placed";
            EXPECT_EQ(placements(read("second.fa.info"), true), placements(firstInfo, true));
            // replayInfoFiles() answers with an empty string when the info files lead from the
            // source genome to the simulated one; other text says what differs.
            EXPECT_EQ(replayInfoFiles(genome, read("second.fa"), read("second.fa.info"), read("second.fa.snp.info")),
                      "");

            RunResult diploid = run("-d -i first.fa.info -n " + std::to_string(placed) + " -s " +
                                    std::to_string(seed) + " -o diploid.fa g.fa");
            ASSERT_EQ(diploid.status, 0) << diploid.err;
            // simPos is left out here: in a diploid run an indel carried by one haplotype does not
            // shift positions on the other, so the haploid values need not hold.
            EXPECT_EQ(placements(read("diploid.fa.info"), false), placements(firstInfo, false));
        }
    }
}

TEST_F(CliTest, TemplateRunsReplayOntoTheSource)
{
    write("r.txt", "-20 -1\n1 21\n");
    for (unsigned seed = 1; seed <= 10; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestGenome genome = makeGenome(seed);
        write("g.fa", genome.file);
        ASSERT_EQ(run("-r r.txt -n 60 -s " + std::to_string(seed) + " -o pool.fa g.fa").status, 0);
        // The pool is thinned to 20 templates, once without size ranges and once with those of
        // r.txt. The trailing space belongs to the option, as the next piece of the command line
        // follows directly.
        for (char const * thinning : {"", "-r r.txt "})
        {
            RunResult r = run(std::string("-i pool.fa.info ") + thinning + "-n 20 -ns 30 -s " + std::to_string(seed) +
                              " -o t.fa g.fa");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(replayInfoFiles(genome, read("t.fa"), read("t.fa.info"), read("t.fa.snp.info")), "");
        }
    }
}

TEST_F(CliTest, TemplateFileThatCannotBeReadEndsTheRun)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    RunResult r = run("-i absent.gff g.fa");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Template indels absent.gff can't be loaded.\nSomething went wrong.. Exiting..\n");
    // Without -o the genome goes to the input name plus .indeled, so this is the file that must
    // not appear.
    EXPECT_FALSE(exists("g.fa.indeled"));
}

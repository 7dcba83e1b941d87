// The element libraries of an SV table as a run reads them: a library that cannot be read is named with the
// table line that asks for it.
#include <gtest/gtest.h>

#include "cli/cli_test_support.h"

namespace tessiro_test {
namespace {

TEST_F(CliTest, UnreadableLibraryIsNamedWithItsTableLine)
{
    write("genome.fa", ">chr1\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTAC\n");
    write("lib.fa", ">e1\nACGTACGT\n");
    write("sv.tsv", "#KIND\tCOUNT\tMIN\tMAX\nINS\t1\t5\t8\tlibrary=lib.fa\nINS\t1\t5\t8\tlibrary=absent.fa\n");
    RunResult const r = run("genome.fa --sv sv.tsv -s 1 -o sim.fa -q");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Element library absent.fa can't be loaded: No such file or directory.\n"
                     "The element library is named on line 3 of the SV table sv.tsv.\n");
    EXPECT_FALSE(exists("sim.fa"));
}

}  // namespace
}  // namespace tessiro_test

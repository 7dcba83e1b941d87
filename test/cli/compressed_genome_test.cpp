// Compressed genomes: gzip and BGZF files give the run of the plain file; damaged ones are refused.
#include "cli/cli_test_support.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::makeGenome;
using tessiro_test::RunResult;

TEST_F(CliTest, CompressedGenomesRunLikeThePlainFile)
{
    write("g.fa", makeGenome(4).file);
    write("r.txt", "-5 -1\n1 6\n");
    // The && chain makes the setup fail when either tool does; both gzip and bgzip must be on the
    // path.
    std::string const setup = "cd '" + dir_ + "' && gzip -c g.fa > g.gz && bgzip -c g.fa > g.bgz";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    // Reference for the cases below, which repeat its options and seed, so that a difference in
    // the files comes from how the genome was read.
    RunResult plain = run("-d -r r.txt -n 10 -ns 20 -s 8 -o plain.fa g.fa");
    ASSERT_EQ(plain.status, 0) << plain.err;
    struct Case
    {
        char const * label;
        char const * genome;
    };
    // The piped cases hand the binary a path to a pipe, whose bytes can be read only once.
    Case const cases[] = {
        {"gzip", "g.gz"},
        {"BGZF", "g.bgz"},
        {"gzip through a pipe", "<(cat g.gz)"},
        {"plain file through a pipe", "<(cat g.fa)"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Process substitution needs bash, not the sh that std::system runs.
        std::string const command = "cd '" + dir_ + "' && bash -c \"'" TESSIRO_BINARY
                                    "' -d -r r.txt -n 10 -ns 20 -s 8 -o out.fa " +
                                    std::string(c.genome) + "\" >/dev/null 2>&1";
        ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
        EXPECT_EQ(read("out.fa"), read("plain.fa"));
        EXPECT_EQ(read("out.fa.info"), read("plain.fa.info"));
        EXPECT_EQ(read("out.fa.snp.info"), read("plain.fa.snp.info"));
    }
    RunResult defaults = run("-r r.txt -n 2 -s 8 g.gz");
    ASSERT_EQ(defaults.status, 0);
    EXPECT_TRUE(exists("g.gz.indeled")) << "default names are formed from the path as given";
}

TEST_F(CliTest, DamagedCompressedGenomesAreRefused)
{
    write("g.fa", makeGenome(5).file);
    write("r.txt", "1 3\n");
    // cut.gz keeps the first 200 bytes, so g.gz must be longer than that for it to be damaged.
    // flipped.gz has bytes 100 to 103 overwritten; without conv=notrunc dd would also cut the file
    // off there. junk.gz is a complete gzip file followed by 13 bytes that are not gzip data.
    std::string const setup = "cd '" + dir_ + "' && gzip -c g.fa > g.gz && head -c 200 g.gz > cut.gz" +
                              " && cp g.gz flipped.gz && printf 'XXXX' | dd of=flipped.gz bs=1 seek=100 conv=notrunc 2>/dev/null" +
                              " && (cat g.gz; printf 'trailing junk') > junk.gz";
    ASSERT_EQ(std::system(setup.c_str()), 0);
    for (char const * genome : {"cut.gz", "flipped.gz", "junk.gz"})
    {
        SCOPED_TRACE(genome);
        RunResult r = run(std::string("-r r.txt -n 2 -s 1 ") + genome);
        EXPECT_EQ(r.status, 1);
        // Two messages are expected: one naming the file before a colon, its reason left
        // unchecked, and the general one that a missing genome also gets.
        EXPECT_NE(r.err.find(std::string("Reference file ") + genome + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(std::string("Reference file ") + genome + " can't be loaded.\n"), std::string::npos);
        EXPECT_FALSE(exists(std::string(genome) + ".indeled"));
    }
}

// Output files of whole runs: names, formats, the replay of the info files, and failures while writing.
#include <dirent.h>
#include <random>

#include "cli/cli_test_support.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::InfoLine;
using tessiro_test::parseInfoLines;
using tessiro_test::ReplayIndel;
using tessiro_test::ReplaySnp;
using tessiro_test::RunResult;
using tessiro_test::Fasta;
using tessiro_test::parseFasta;
using tessiro_test::makeGenome;
using tessiro_test::replayInfoFiles;
using tessiro_test::TestGenome;


// Each case runs the binary with the same genome and ranges and changes only the name options,
// then checks that the expected files exist under the test directory.
TEST_F(CliTest, OutputNamesFollowTheOptions)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * label;
        char const * options;
        std::vector<char const *> files;
    };
    // Without -o the names are built on the genome's (g.fa gives g.fa.indeled). With -o out.fa the
    // info files become out.fa.info and out.fa.snp.info, and -oi or -os replaces just the one name
    // it stands for.
    Case const cases[] = {
        {"defaults beside the genome", "", {"g.fa.indeled", "g.fa.indeled.info", "g.fa.snped.info"}},
        {"output only", "-o out.fa", {"out.fa", "out.fa.info", "out.fa.snp.info"}},
        {"indel name kept, SNP name from output", "-o out.fa -oi ind.gff", {"out.fa", "ind.gff", "out.fa.snp.info"}},
        {"every name given", "-o a.fa -oi b.gff -os c.gff", {"a.fa", "b.gff", "c.gff"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        for (char const * file : c.files)
        {
            EXPECT_TRUE(exists(file)) << file;
            // Cases share names such as out.fa, so a file left by an earlier case would let a
            // later one pass without writing it.
            std::remove(path(file).c_str());
        }
    }
}

TEST_F(CliTest, FastaAndInfoFilesHaveTheirLayout)
{
    write("g.fa", ">chr1 x\n" + std::string(200, 'A') + "\n>chr2\n" + std::string(200, 'C') + "\n");
    write("r.txt", "-4 -1\n1 5\n");
    // -d asks for two haplotypes, so the two input sequences come out four times, all of simA
    // before all of simB.
    RunResult r = run("-d -r r.txt -n 4 -ns 6 -s 9 g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const fastaText = read("g.fa.indeled");
    Fasta fasta = parseFasta(fastaText);
    EXPECT_EQ(fasta.names, (std::vector<std::string>{"chr1simA", "chr2simA", "chr1simB", "chr2simB"}));
    // Four header lines and four sequence lines make 8. The 200-base sequences would add line ends
    // if they were wrapped.
    EXPECT_EQ(std::count(fastaText.begin(), fastaText.end(), '\n'), 8) << "one unwrapped line per sequence";

    std::vector<InfoLine> indels = parseInfoLines(read("g.fa.indeled.info"));
    ASSERT_EQ(indels.size(), 4u);
    for (size_t i = 0; i < indels.size(); ++i)
    {
        InfoLine const & line = indels[i];
        EXPECT_EQ(line.attributes.at("ID"), std::to_string(i));
        int size = std::stoi(line.attributes.at("size"));
        // The sign of size tells the type: negative is an insertion, positive a deletion. An
        // insertion has end equal to start, while a deletion covers its bases inclusively, so size
        // 3 at start 10 ends at 12.
        EXPECT_EQ(line.type, size < 1 ? "insertion" : "deletion");
        EXPECT_EQ(line.end, size < 1 ? line.start : line.start + size - 1);
        EXPECT_TRUE(line.attributes.at("geno") == "het" || line.attributes.at("geno") == "homo");
    }
    std::vector<InfoLine> snps = parseInfoLines(read("g.fa.snped.info"));
    ASSERT_EQ(snps.size(), 6u);
    EXPECT_EQ(snps[0].attributes.at("ID"), "0");
    EXPECT_EQ(snps[0].type, "snv");
    EXPECT_EQ(snps[0].attributes.count("size"), 0u);
    std::string const snpText = read("g.fa.snped.info");
    // The raw text is checked beside the parsed lines: the name column holds chr1 without the " x"
    // of the FASTA header, and 8 tabs separate the nine columns of a GFF line.
    EXPECT_EQ(snpText.substr(0, snpText.find('\t')), "chr1");
    EXPECT_EQ(std::count(snpText.begin(), snpText.begin() + snpText.find('\n'), '\t'), 8);
}

TEST_F(CliTest, InfoFilesReplayOntoTheSourceForManySeeds)
{
    write("r.txt", "-12 -1\n1 12\n");
    for (unsigned seed = 1; seed <= 25; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestGenome genome = makeGenome(seed);
        write("g.fa", genome.file);
        RunResult r = run("-r r.txt -n 25 -ns 40 -s " + std::to_string(seed) + " g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        // The replay gets the genome as generated in memory, the same one written to g.fa,
        // together with the simulated FASTA and both info files, so an error in a position, size
        // or base of any of them can show up as a difference.
        EXPECT_EQ(replayInfoFiles(genome, read("g.fa.indeled"), read("g.fa.indeled.info"), read("g.fa.snped.info")),
                  "");
    }
}

TEST_F(CliTest, StandardOutputAsAnOutputIsWrittenInPlace)
{
    // Redirected to a file, /dev/stdout names that file; replacing it would cut the console off.
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    // The info files are named explicitly because their default names are built on the -o name,
    // which would give /dev/stdout.info. -v turns on the console messages that the checks below
    // look for.
    RunResult r = run("-v -r r.txt -n 1 -s 1 -o /dev/stdout -oi i.info -os s.info g.fa");
    EXPECT_EQ(r.status, 0) << r.err;
    // The message and the first FASTA header must be adjacent, so console text has to reach the
    // file before the genome is written to it.
    EXPECT_NE(r.out.find("Writing simulated genome to /dev/stdout\n>asimA\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Writing SNP infos to "), std::string::npos) << "the console goes on after the FASTA";
}

TEST_F(CliTest, ReadOnlyOutputFileIsNotReplaced)
{
    // Root may open a file for writing whatever its mode, so the expected "Permission denied"
    // would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not apply to root";
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    write("kept.fa", "earlier\n");
    // Renaming a new file over this one needs write permission on the directory only, so mode 0444
    // does not stop a replacement by itself. The run has to test the file's own permission.
    chmod(path("kept.fa").c_str(), 0444);
    RunResult r = run("-r r.txt -n 1 -s 1 -o kept.fa g.fa");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Failed to open output file kept.fa: Permission denied"), std::string::npos) << r.err;
    EXPECT_EQ(read("kept.fa"), "earlier\n");
}

TEST_F(CliTest, OutputsNeverReplaceInputsOrEachOther)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    std::string const genome = read("g.fa");
    struct Case
    {
        char const * label;
        char const * options;
    };
    // The ./g.fa case shows that comparing the names as text is not enough. In the last two cases
    // the shared output does not exist yet, so the clash must be found without an existing file to
    // compare.
    Case const cases[] = {
        {"FASTA over the genome", "-o g.fa"},
        {"FASTA over the genome by another path", "-o ./g.fa"},
        {"indel info over the ranges file", "-oi r.txt"},
        {"two outputs share a name", "-oi x.gff -os x.gff"},
        {"SNP info over the FASTA", "-o out.fa -os out.fa"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is the same file as the"), std::string::npos) << r.err;
        EXPECT_EQ(read("g.fa"), genome);
        EXPECT_EQ(read("r.txt"), "1 3\n");
        // A clash has to be found before any output is put in place, otherwise the first of the
        // two outputs named x.gff would remain.
        EXPECT_FALSE(exists("x.gff"));
    }
    // Both info files go to /dev/null, which is the same file but holds no content that one could
    // destroy for the other.
    RunResult devices = run("-r r.txt -n 1 -s 1 -oi /dev/null -os /dev/null g.fa");
    EXPECT_EQ(devices.status, 0) << "outputs may share a device";
}

TEST_F(CliTest, WriteFailuresEndWithStatusOneAndKeepEarlierFiles)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    write("old.info", "earlier content\n");
    struct Case
    {
        char const * label;
        char const * options;
        char const * message;
    };
    // The two cases fail at different steps: /dev/full opens normally and refuses the data with a
    // "no space" error, while a path in a missing directory cannot be opened at all.
    Case const cases[] = {
        {"full disk", "-o /dev/full -oi old.info -os snp.info", "Failed to write output file /dev/full"},
        {"missing directory", "-o nodir/out.fa -oi old.info -os snp.info", "Failed to open output file nodir/out.fa"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(read("old.info"), "earlier content\n") << "the other outputs are still written";
        // Restores the marker text, since the run has just replaced old.info and the next case
        // would otherwise pass its inequality check on this run's content.
        write("old.info", "earlier content\n");
    }
    // Past a file size limit every write fails: the earlier files keep their content, and no temporary file
    // is left behind.
    write("big.fa", ">a\n" + std::string(5000, 'A') + "\n");
    write("big.fa.indeled", "earlier genome\n");
    write("big.fa.snped.info", "earlier SNPs\n");
    // Ignoring XFSZ carries over to the binary, so a write past the limit returns "File too large"
    // instead of killing the process. The limit of 4 blocks is 2048 or 4096 bytes depending on the
    // shell, below the 5000 bases of the genome in either case, while the info file of a single
    // indel fits.
    RunResult limited = run("-r r.txt -n 1 -ns 300 -s 1 big.fa", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("Failed to write output file big.fa.indeled: File too large"), std::string::npos)
        << limited.err;
    EXPECT_NE(limited.err.find("Failed to write output file big.fa.snped.info"), std::string::npos) << limited.err;
    EXPECT_EQ(read("big.fa.indeled"), "earlier genome\n");
    EXPECT_EQ(read("big.fa.snped.info"), "earlier SNPs\n");
    EXPECT_TRUE(exists("big.fa.indeled.info")) << "a small output is still written";
    // Scans the whole test directory, because the names of temporary files are not known in
    // advance beyond the ".tmp." they contain.
    DIR * dir = opendir(dir_.c_str());
    for (dirent * entry = readdir(dir); entry != nullptr; entry = readdir(dir))
        EXPECT_EQ(std::string(entry->d_name).find(".tmp."), std::string::npos) << entry->d_name;
    closedir(dir);
}

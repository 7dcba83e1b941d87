// -t/--threads: a genome of many 4 MiB blocks, plain, gzip and BGZF, read and written with 1 to 7 threads gives
// the same bytes in every output and the same console output; thread counts out of range are refused.
#include <random>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// About 12 Mbp in three sequences, with long and short N runs and soft-masked stretches, 60 bases a line.
std::string bigGenome()
{
    // The standard fixes the number sequence of mt19937 for a given seed, and the code takes plain
    // remainders instead of library distributions, whose results may differ between
    // implementations.
    std::mt19937 rng(2024);
    std::string text;
    // A block of 4 MiB is 4,194,304 bytes, so the first two sequences are longer than one block
    // and the third is shorter. No length is a multiple of 60: 2,600,001 is 43,333 full lines and
    // 21 bases, so each sequence ends in a short line.
    size_t const lengths[] = {5200000, 4300000, 2600001};
    for (unsigned i = 0; i < 3; ++i)
    {
        std::string s(lengths[i], 'A');
        for (char & c : s)
            c = "ACGT"[rng() % 4];
        // Lower case is made by adding the distance between the cases, which would spoil a letter
        // shifted twice. Stretch starts lie at least 20,000 apart and a stretch ends within 2,099
        // bases, so none overlap. This must come before the N runs, or an N would be shifted too.
        for (size_t at = rng() % 50000; at < s.size(); at += 20000 + rng() % 200000)
            for (size_t k = at; k < std::min(s.size(), at + 100 + rng() % 2000); ++k)
                s[k] = static_cast<char>(s[k] + ('a' - 'A'));
        for (size_t at = rng() % 10000; at < s.size(); at += 5000 + rng() % 100000)
            for (size_t k = at; k < std::min(s.size(), at + 1 + (rng() % 10 == 0 ? 20000 : rng() % 50)); ++k)
                s[k] = 'N';
        for (size_t k = 0; k < 500; ++k)
            s[k] = 'N';  // a run at the start
        text += ">chr" + std::to_string(i + 1) + " generated\n";
        for (size_t k = 0; k < s.size(); k += 60)
            text += s.substr(k, 60) + "\n";
    }
    return text;
}

// The VCF without the lines that name the typed command and the genome path.
std::string withoutRunLines(std::string const & vcf)
{
    std::string out;
    size_t k = 0;
    while (k < vcf.size())
    {
        // The end is taken past the newline, so kept lines are copied with it and a last line
        // without one still ends the loop. The numbers 17 and 12 below are the lengths of the two
        // prefixes and must change with them.
        size_t end = vcf.find('\n', k);
        end = end == std::string::npos ? vcf.size() : end + 1;
        std::string const line = vcf.substr(k, end - k);
        if (line.compare(0, 17, "##tessiroCommand=") != 0 && line.compare(0, 12, "##reference=") != 0)
            out += line;
        k = end;
    }
    return out;
}

// One run's console result and output files, held in memory because the next run writes to the
// same file names. The VCF is stored without the lines that differ by command or genome path.
struct Outputs
{
    RunResult result;
    std::string fasta, indelInfo, snpInfo, vcf;
};

bool haveBgzip()
{
    return std::system("command -v bgzip >/dev/null 2>&1") == 0;
}

}  // namespace

class ThreadsTest : public CliTest
{
protected:
    // The calling test must have written ranges.txt and the genome first. Seed and counts are
    // fixed, so two calls with the same ploidy differ only in the genome file and the thread
    // count. With -v the progress messages enter the comparison as well.
    Outputs runWith(std::string const & genome, bool diploid, std::string const & threads)
    {
        Outputs o;
        o.result = run("-r ranges.txt -n 300 -ns 3000 -s 77 -v -t " + threads + (diploid ? " -d" : "") +
                       " -o out.fa -ov out.vcf " + genome);
        o.fasta = read("out.fa");
        o.indelInfo = read("out.fa.info");
        o.snpInfo = read("out.fa.snp.info");
        o.vcf = withoutRunLines(read("out.vcf"));
        return o;
    }

    void expectSame(Outputs const & got, Outputs const & want)
    {
        // A failed ASSERT leaves only this helper, not the test that called it; the caller has to
        // look at HasFailure() itself.
        ASSERT_EQ(got.result.status, 0) << got.result.err;
        // Whole-file comparisons of megabytes: a plain flag, so that a failure does not print them.
        EXPECT_TRUE(got.fasta == want.fasta) << "the simulated genome differs";
        EXPECT_TRUE(got.indelInfo == want.indelInfo) << "the indel info file differs";
        EXPECT_TRUE(got.snpInfo == want.snpInfo) << "the SNP info file differs";
        EXPECT_TRUE(got.vcf == want.vcf) << "the VCF differs";
        EXPECT_EQ(got.result.out, want.result.out);
        EXPECT_EQ(got.result.err, want.result.err);
    }
};

TEST_F(ThreadsTest, EveryThreadCountAndCompressionWritesTheSameBytes)
{
    write("genome.fa", bigGenome());
    write("ranges.txt", "-10 -1\n1 11\n");
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && gzip -1 -c genome.fa > genome.fa.gz").c_str()), 0);
    std::vector<std::string> genomes = {"genome.fa", "genome.fa.gz"};
    // bgzip is optional: without it the BGZF runs are left out and the pipe below carries the gzip
    // file.
    if (haveBgzip())
    {
        ASSERT_EQ(std::system(("cd '" + dir_ + "' && bgzip -c genome.fa > genome.fa.bgz").c_str()), 0);
        genomes.push_back("genome.fa.bgz");
    }
    for (bool diploid : {false, true})
    {
        SCOPED_TRACE(diploid ? "diploid" : "haploid");
        // The reference is the plain file read with one thread. The loop repeats that same run
        // too, which shows that two equal runs agree before threads or compression come into play.
        Outputs const baseline = runWith("genome.fa", diploid, "1");
        ASSERT_EQ(baseline.result.status, 0) << baseline.result.err;
        // Sanity of the baseline: every haplotype is there, longer than the 4 MiB blocks of the writer.
        ASSERT_GT(baseline.fasta.size(), size_t(12000000) * (diploid ? 2 : 1));
        ASSERT_NE(baseline.indelInfo.find("chr3"), std::string::npos);
        for (std::string const & genome : genomes)
            for (char const * threads : {"1", "2", "4", "7"})
            {
                SCOPED_TRACE(genome + " -t " + threads);
                expectSame(runWith(genome, diploid, threads), baseline);
                // Stops at the first difference, since further runs over 12 million bases would
                // mostly repeat the same failure.
                if (HasFailure())
                    return;
            }
        // A pipe gives the compressed bytes in pieces; the batches of BGZF blocks must not depend on them.
        std::string const piped = haveBgzip() ? "genome.fa.bgz" : "genome.fa.gz";
        SCOPED_TRACE(piped + " through a pipe");
        // The <( ) form is a bash feature, while std::system() uses sh, hence the explicit bash
        // -c. The program gets a path without a .gz or .bgz ending and a stream it cannot seek in.
        // Options and seed match runWith() apart from -v, as console output is thrown away here.
        std::string const command = "cd '" + dir_ + "' && bash -c \"'" TESSIRO_BINARY
                                    "' -r ranges.txt -n 300 -ns 3000 -s 77 -t 4" +
                                    std::string(diploid ? " -d" : "") + " -o pipe.fa -ov pipe.vcf <(cat " + piped +
                                    ")\" >/dev/null 2>&1";
        ASSERT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
        EXPECT_TRUE(read("pipe.fa") == baseline.fasta);
        EXPECT_TRUE(read("pipe.fa.info") == baseline.indelInfo);
        EXPECT_TRUE(withoutRunLines(read("pipe.vcf")) == baseline.vcf);
    }
}

TEST_F(ThreadsTest, AFailingWriteWithManyThreadsEndsTheRun)
{
    // Writes to /dev/full fail with a "no space left" error, which gives a write failure without
    // filling a disk. Systems without the device skip the test.
    if (std::system("test -w /dev/full") != 0)
        GTEST_SKIP() << "/dev/full is not there";
    write("genome.fa", bigGenome());
    write("ranges.txt", "-10 -1\n1 11\n");
    for (char const * threads : {"1", "4"})
    {
        SCOPED_TRACE(std::string("-t ") + threads);
        // The info files get names of their own through -oi and -os, because by default they are
        // named after the genome output, which would put them beside /dev/full.
        RunResult r = run(std::string("-r ranges.txt -n 50 -s 3 -d -t ") + threads +
                          " -o /dev/full -oi i.txt -os s.txt genome.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("Failed to write output file /dev/full"), std::string::npos) << r.err;
        EXPECT_TRUE(exists("i.txt")) << "the other outputs are still written";
    }
}

TEST_F(ThreadsTest, ThreadCountsOutOfRangeAreRefused)
{
    write("genome.fa", ">chr1\n" + std::string(3000, 'A') + "\n");
    write("ranges.txt", "1 3\n");
    // 0 and 257 lie just outside the accepted range; 256, its upper end, is run below through the
    // long option name and must match a run that gives no thread count.
    for (char const * threads : {"0", "257", "-1", "many"})
    {
        SCOPED_TRACE(std::string("-t ") + threads);
        RunResult r = run(std::string("-r ranges.txt -n 2 -s 1 -o out.fa -t ") + threads + " genome.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(exists("out.fa"));
    }
    RunResult one = run("-r ranges.txt -n 2 -s 1 -o one.fa genome.fa");
    RunResult most = run("-r ranges.txt -n 2 -s 1 -o most.fa --threads 256 genome.fa");
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(most.status, 0) << most.err;
    EXPECT_EQ(read("most.fa"), read("one.fa"));
    EXPECT_EQ(read("most.fa.info"), read("one.fa.info"));
}

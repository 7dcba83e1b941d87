// BGZF and indexed outputs, per-haplotype FASTA files, wrapped lines and record name suffixes, checked with the
// real binary against its plain outputs and against what bgzip, samtools faidx, bcftools index and tabix write
// and read.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::parseFasta;
using tessiro_test::RunResult;

namespace {

// Three sequences of random bases with an N run, some 700 kbp: several 256 KiB fill blocks and many BGZF blocks.
std::string randomGenome()
{
    std::mt19937 draw(7);
    std::string genome;
    for (int s = 1; s <= 3; ++s)
    {
        genome += ">chr" + std::to_string(s) + " source " + std::to_string(s) + "\n";
        std::string bases;
        for (int k = 0; k < 230000 + 1000 * s; ++k)
            bases += "ACGT"[draw() & 3];
        bases.replace(5000, 300, 300, 'N');
        for (size_t at = 0; at < bases.size(); at += 60)
            genome += bases.substr(at, 60) + "\n";
    }
    return genome;
}

std::string const kRun = "-r r.txt -n 40 -ns 200 -s 3";

// The VCF without the header line that records the command, which names the outputs.
std::string withoutCommand(std::string const & vcf)
{
    std::string out;
    std::istringstream in(vcf);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("##tessiroCommand=", 0) != 0)
            out += line + "\n";
    return out;
}

}  // namespace

class CompressedOutputsTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        write("g.fa", randomGenome());
        write("r.txt", "-10 0\n1 11\n");
    }

    // Runs a shell command in the test directory; its standard output, or "FAILED" when it does not succeed.
    std::string shell(std::string const & command) const
    {
        std::string const out = path(".shell");
        int const raw = std::system(("cd '" + dir_ + "' && " + command + " >'" + out + "' 2>&1").c_str());
        std::string text = read(".shell");
        std::remove(out.c_str());
        return WIFEXITED(raw) && WEXITSTATUS(raw) == 0 ? text : "FAILED: " + command + "\n" + text;
    }

    std::string decompressed(std::string const & name) const { return shell("bgzip -dc '" + name + "'"); }
};

// Every output named .gz decompresses to the plain output of the same seed, haploid and diploid, with one and
// with four threads; the FASTA and info files are the very bytes bgzip writes of the plain files.
TEST_F(CompressedOutputsTest, BgzfOutputsHoldThePlainOutputs)
{
    for (char const * ploidy : {"", "-d"})
    {
        ASSERT_EQ(run(kRun + " " + ploidy + " -o p.fa -ov p.vcf g.fa").status, 0) << lastCommand();
        for (char const * threads : {"1", "4"})
        {
            SCOPED_TRACE(std::string(ploidy) + " -t " + threads);
            RunResult r = run(kRun + " " + ploidy + " -t " + threads +
                              " -o z.fa.gz -oi z.info.gz -os z.snp.bgz -ov z.vcf.gz g.fa");
            ASSERT_EQ(r.status, 0) << lastCommand() << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(read("z.fa.gz"), shell("bgzip -c p.fa"));
            EXPECT_EQ(read("z.info.gz"), shell("bgzip -c p.fa.info"));
            EXPECT_EQ(read("z.snp.bgz"), shell("bgzip -c p.fa.snp.info"));
            EXPECT_EQ(withoutCommand(decompressed("z.vcf.gz")), withoutCommand(read("p.vcf")));
            EXPECT_GT(read("p.fa.snp.info").size(), 5000u);
        }
    }
}

// The .fai, .gzi and .csi beside the BGZF outputs are the bytes samtools faidx and bcftools index write for the
// same files, and the tools fetch from them; --no-index leaves them out; names not ending in .gz stay plain.
TEST_F(CompressedOutputsTest, IndexesAreWhatSamtoolsAndBcftoolsWrite)
{
    for (char const * width : {"0", "60", "1000000"})
    {
        SCOPED_TRACE(std::string("--line-width ") + width);
        RunResult r = run(kRun + " -d -t 4 --line-width " + width + " -o z.fa.gz -ov z.vcf.gz g.fa");
        ASSERT_EQ(r.status, 0) << lastCommand() << r.err;
        ASSERT_EQ(run(kRun + " -d -o p.fa g.fa").status, 0);
        tessiro_test::Fasta const plain = parseFasta(read("p.fa"));
        std::string const fai = read("z.fa.gz.fai");
        std::string const gzi = read("z.fa.gz.gzi");
        std::string const csi = read("z.vcf.gz.csi");
        ASSERT_FALSE(fai.empty() || gzi.empty() || csi.empty());

        // Fetches through our indexes: a stretch across the N run of chr2simB, and the last bases of chr3simA.
        EXPECT_EQ(shell("samtools faidx z.fa.gz chr2simB:4901-5500 | tail -n +2 | tr -d '\\n'"),
                  plain.sequences[4].substr(4900, 600));
        size_t const last = plain.sequences[2].size();
        EXPECT_EQ(shell("samtools faidx z.fa.gz chr3simA:" + std::to_string(last - 99) + "-" + std::to_string(last) +
                        " | tail -n +2 | tr -d '\\n'"),
                  plain.sequences[2].substr(last - 100));
        std::string const records = shell("tabix z.vcf.gz chr2");
        EXPECT_EQ(records, shell("bgzip -dc z.vcf.gz | grep '^chr2\t'"));
        EXPECT_NE(records.find("chr2\t"), std::string::npos);

        std::remove(path("z.fa.gz.fai").c_str());
        std::remove(path("z.fa.gz.gzi").c_str());
        std::remove(path("z.vcf.gz.csi").c_str());
        EXPECT_EQ(shell("samtools faidx z.fa.gz && bcftools index z.vcf.gz"), "");
        EXPECT_EQ(read("z.fa.gz.fai"), fai);
        EXPECT_EQ(read("z.fa.gz.gzi"), gzi);
        EXPECT_EQ(read("z.vcf.gz.csi"), csi);
    }

    for (char const * name : {"n.fa.gz.fai", "n.fa.gz.gzi", "n.vcf.gz.csi"})
        std::remove(path(name).c_str());
    ASSERT_EQ(run(kRun + " --no-index -o n.fa.gz -ov n.vcf.gz g.fa").status, 0);
    EXPECT_FALSE(exists("n.fa.gz.fai") || exists("n.fa.gz.gzi") || exists("n.vcf.gz.csi"));
    EXPECT_EQ(shell("bgzip -t n.fa.gz && bgzip -t n.vcf.gz"), "");
}

// --index writes the .fai of a plain FASTA, as samtools faidx does for wrapped and unwrapped lines; a plain run
// writes no file beside its three outputs.
TEST_F(CompressedOutputsTest, IndexOptionWritesTheFaiOfAPlainFasta)
{
    mkdir(path("plain").c_str(), 0755);
    ASSERT_EQ(run(kRun + " -d -o plain/p.fa g.fa").status, 0);
    EXPECT_EQ(shell("ls -A plain"), "p.fa\np.fa.info\np.fa.snp.info\n");
    tessiro_test::Fasta const unwrapped = parseFasta(read("plain/p.fa"));
    for (char const * width : {"0", "7", "60"})
    {
        SCOPED_TRACE(std::string("--line-width ") + width);
        ASSERT_EQ(run(kRun + " -d --index --line-width " + width + " -o w.fa g.fa").status, 0) << lastCommand();
        std::string const fai = read("w.fa.fai");
        std::remove(path("w.fa.fai").c_str());
        EXPECT_EQ(shell("samtools faidx w.fa"), "");
        EXPECT_EQ(read("w.fa.fai"), fai);
        // Wrapped or not, the records hold the letters of the unwrapped file.
        tessiro_test::Fasta const wrapped = parseFasta(read("w.fa"));
        EXPECT_EQ(wrapped.names, unwrapped.names);
        EXPECT_EQ(wrapped.sequences, unwrapped.sequences);
        EXPECT_EQ(shell("samtools faidx w.fa chr1simB:100-200 | tail -n +2 | tr -d '\\n'"),
                  wrapped.sequences[3].substr(99, 101));
        if (std::string(width) == "7")
        {
            EXPECT_NE(read("w.fa").find("\n" + wrapped.sequences[0].substr(7, 7) + "\n"), std::string::npos);
        }
    }
}

// --split-haplotypes writes exactly the records of the joint file, A (or haploid) into the A file and B into the
// B file, a --haploid sequence in the A file only; the info files keep their names and bytes.
TEST_F(CompressedOutputsTest, SplitFilesHoldTheRecordsOfTheJointFile)
{
    struct Case
    {
        char const * label;
        char const * options;
        char const * output;
        std::vector<std::string> files;
    };
    Case const cases[] = {
        {"haploid", "", "s.fa", {"s.A.fa"}},
        {"diploid", "-d", "s.fa", {"s.A.fa", "s.B.fa"}},
        {"diploid, one haplotype of chr2", "-d --haploid chr2", "s.fasta", {"s.A.fasta", "s.B.fasta"}},
        {"diploid, BGZF", "-d -t 4 --no-index", "s.fa.gz", {"s.A.fa.gz", "s.B.fa.gz"}},
        {"diploid, no FASTA extension", "-d", "s", {"s.A", "s.B"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(shell("rm -rf j s && mkdir j s"), "");
        ASSERT_EQ(run(kRun + " " + c.options + " -o j/" + c.output + " g.fa").status, 0) << lastCommand();
        RunResult r = run(kRun + " " + c.options + " --split-haplotypes -o s/" + c.output + " g.fa");
        ASSERT_EQ(r.status, 0) << lastCommand() << r.err;
        std::vector<std::string> names{c.files};
        names.push_back(std::string(c.output) + ".info");
        names.push_back(std::string(c.output) + ".snp.info");
        std::sort(names.begin(), names.end());
        std::string listing;
        for (std::string const & n : names)
            listing += n + "\n";
        EXPECT_EQ(shell("ls s"), listing);
        bool const bgzf = std::string(c.output).find(".gz") != std::string::npos;
        auto const text = [&](std::string const & name) { return bgzf ? decompressed(name) : read(name); };
        std::string joined;
        for (std::string const & f : c.files)
            joined += text("s/" + f);
        EXPECT_EQ(joined, text(std::string("j/") + c.output));
        for (size_t f = 0; f < c.files.size(); ++f)
            for (std::string const & name : parseFasta(text("s/" + c.files[f])).names)
                EXPECT_EQ(name.substr(name.size() - 4), f == 0 ? "simA" : "simB") << name;
        EXPECT_EQ(read(std::string("s/") + c.output + ".info"), read(std::string("j/") + c.output + ".info"));
        EXPECT_EQ(read(std::string("s/") + c.output + ".snp.info"), read(std::string("j/") + c.output + ".snp.info"));
    }
}

// --name-suffix names the records of the FASTA files, and only them: the info files and the VCF name the source
// sequences and keep their bytes.
TEST_F(CompressedOutputsTest, NameSuffixNamesTheSimulatedRecords)
{
    ASSERT_EQ(run(kRun + " -d -o d.fa -ov d.vcf g.fa").status, 0);
    struct Case
    {
        char const * options;
        std::vector<std::string> names;  // of the joint file, or of the A and B files one after the other
    };
    Case const cases[] = {
        {"--name-suffix _1,_2", {"chr1_1", "chr2_1", "chr3_1", "chr1_2", "chr2_2", "chr3_2"}},
        {"--name-suffix , --split-haplotypes", {"chr1", "chr2", "chr3", "chr1", "chr2", "chr3"}},
        {"--name-suffix x,x --split-haplotypes", {"chr1x", "chr2x", "chr3x", "chr1x", "chr2x", "chr3x"}},
        {"--name-suffix ,_B", {"chr1", "chr2", "chr3", "chr1_B", "chr2_B", "chr3_B"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(shell("rm -f n.*"), "");
        RunResult r = run(kRun + " -d " + c.options + " -o n.fa -ov n.vcf g.fa");
        ASSERT_EQ(r.status, 0) << lastCommand() << r.err;
        bool const split = std::string(c.options).find("split") != std::string::npos;
        tessiro_test::Fasta const fasta = parseFasta(split ? read("n.A.fa") + read("n.B.fa") : read("n.fa"));
        EXPECT_EQ(fasta.names, c.names);
        EXPECT_EQ(fasta.sequences, parseFasta(read("d.fa")).sequences);
        EXPECT_EQ(read("n.fa.info"), read("d.fa.info"));
        EXPECT_EQ(read("n.fa.snp.info"), read("d.fa.snp.info"));
        EXPECT_EQ(withoutCommand(read("n.vcf")), withoutCommand(read("d.vcf")));
    }
}

// Options that cannot make a well-formed run end with status 1 and their message before any file is written;
// so do outputs whose split or index names fall on an input or another output.
TEST_F(CompressedOutputsTest, RefusedOutputOptionsWriteNothing)
{
    struct Case
    {
        char const * options;
        char const * message;
    };
    Case const cases[] = {
        {"-d --name-suffix ,", "a diploid run writes both haplotypes into one FASTA"},
        {"-d --name-suffix _x,_x", "a diploid run writes both haplotypes into one FASTA"},
        {"--name-suffix _1", "must be two suffixes separated by one comma (A,B), not \"_1\""},
        {"--name-suffix a,b,c", "must be two suffixes separated by one comma"},
        {"--name-suffix 'a b,c'", "must not hold white space"},
        {"--index --no-index", "--index and --no-index exclude each other"},
        {"--line-width -1", "'-1' is not in the interval [0:2147483647]"},
        {"--index -o o.fa -oi o.fa.fai", "The index output o.fa.fai is the same file as the indel info output"},
        {"-o o.fa.gz -ov o.fa.gz.gzi", "is the same file as the VCF output o.fa.gz.gzi"},
        {"-d --split-haplotypes -o o.fa -os o.B.fa", "is the same file as the simulated genome output o.B.fa"},
        {"-o r.txt.gz -ov r.txt.gz.fai.vcf --index -r r.txt.gz.fai", "is the same file as the ranges file"},
    };
    write("r.txt.gz.fai", "-10 0\n1 11\n");
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.options);
        RunResult r = run(kRun + " " + c.options + (std::string(c.options).find("-o ") == std::string::npos
                                                          ? " -o o.fa" : "") + " g.fa");
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(shell("ls | grep '^o' || true"), "");
    }
}

// --include, --exclude and --callable-bed end to end: where variants land, what a region file may hold, and the
// BED of the bases variants could take.
#include <random>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/compression.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::Fasta;
using tessiro_test::InfoLine;
using tessiro_test::parseFasta;
using tessiro_test::parseInfoLines;
using tessiro_test::RunResult;

namespace {

// The two vectors run in parallel: names[i] heads sequences[i]. Lines wrap at 60 bases, so a
// sequence of 150 gives lines of 60, 60 and 30, and an empty one gives its header alone.
std::string fastaOf(std::vector<std::string> const & names, std::vector<std::string> const & sequences)
{
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
    {
        out += ">" + names[i] + "\n";
        for (size_t k = 0; k < sequences[i].size(); k += 60)
            out += sequences[i].substr(k, 60) + "\n";
    }
    return out;
}

// The files a refused run must not leave behind. The two info files follow from the name after -o,
// the others are asked for by options of their own.
std::vector<std::string> const kNoOutputs = {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "sim.vcf", "callable.bed"};

}  // namespace

TEST_F(CliTest, VariantsLieInsideTheIncludedAndOffTheExcludedBases)
{
    // Three sequences of 40,000 bases with N runs. The include file (gzip) names them with and without "chr";
    // the exclude file holds many short intervals, header lines and a sequence the genome does not hold. Every
    // indel's span (its anchor, the base before it, with the bases a deletion removes) and every SNP's base are
    // checked base by base against the two files.
    std::mt19937 rng(17);
    // names[g] is the number g + 1. allowed() below relies on this when it turns a name from the
    // info files back into an index.
    std::vector<std::string> const names = {"1", "2", "3"};
    std::vector<std::string> sequences;
    // One flag per base, indexed by sequence and 0-based position. They are filled beside the BED
    // text from the same bounds, so the check does not depend on the program's own reading of the
    // files.
    std::vector<std::vector<bool>> included(3), excluded(3);
    std::string includeBed = "track name=included\n# intervals\n";
    std::string excludeBed = "browser hide all\n";
    for (unsigned g = 0; g < 3; ++g)
    {
        std::string s;
        for (unsigned k = 0; k < 40000; ++k)
            s += "ACGT"[rng() % 4];
        // The first run of N starts at base 0 and the next ones 1000 to 2999 bases further on.
        // Sequence, N runs and intervals draw from the one generator, so a draw added here shifts
        // all that follows.
        for (unsigned k = 0; k < 40000; k += 1000 + rng() % 2000)
            s.replace(k, 10, 10, 'N');
        sequences.push_back(s);
        included[g].assign(40000, false);
        excluded[g].assign(40000, false);
        std::string const bedName = g == 2 ? "3" : "chr" + names[g];
        // Intervals of 100 to 999 bases whose starts lie 500 to 1999 apart: some overlap, as 0 to
        // 900 and 500 to 700 would, and others leave gaps. The last may end past the sequence; the
        // file keeps that end while the flags stop at base 40,000.
        for (unsigned b = rng() % 500; b < 40000; b += 500 + rng() % 1500)
        {
            unsigned const e = b + 100 + rng() % 900;
            includeBed += bedName + "\t" + std::to_string(b) + "\t" + std::to_string(e) + "\n";
            for (unsigned p = b; p < std::min(e, 40000u); ++p)
                included[g][p] = true;
        }
        // Intervals of 1 to 5 bases whose starts lie at least 20 apart, so no two of them touch.
        // Their lines have six columns where the include file has three.
        for (unsigned b = rng() % 50; b < 40000; b += 20 + rng() % 60)
        {
            unsigned const e = b + 1 + rng() % 5;
            excludeBed += names[g] + "\t" + std::to_string(b) + "\t" + std::to_string(e) + "\tname\t0\t+\n";
            for (unsigned p = b; p < e; ++p)
                excluded[g][p] = true;
        }
    }
    // This line alone causes the message expected on standard error below.
    excludeBed += "chrUn\t0\t100\n";
    write("g.fa", fastaOf(names, sequences));
    write("in.bed.gz", tessiro_test::gzipMember(includeBed));
    write("ex.bed", excludeBed);
    // Bounds are half-open, so the sizes are -6 to -2 and 1 to 6. A positive size deletes bases, a
    // negative one inserts them.
    write("r.txt", "-6 -1\n1 7\n");
    RunResult r = run("-d -r r.txt -n 300 -ns 3000 -s 3 --include in.bed.gz --exclude ex.bed -o sim.fa g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "") << "every variant placed";
    EXPECT_EQ(r.err, "BED file ex.bed (--exclude): 1 line names a sequence the genome does not hold; it is skipped.\n");

    // Takes a half-open range of 0-based positions and fails on the first base that is not
    // included or is excluded; a base in both files counts as excluded.
    auto allowed = [&](std::string const & name, unsigned begin, unsigned end) {
        unsigned const g = static_cast<unsigned>(std::stoul(name)) - 1;
        for (unsigned p = begin; p < end; ++p)
            if (!included[g][p] || excluded[g][p])
                return false;
        return true;
    };
    std::vector<InfoLine> const indels = parseInfoLines(read("sim.fa.info"));
    ASSERT_EQ(indels.size(), 300u);
    for (InfoLine const & indel : indels)
    {
        int const size = std::stoi(indel.attributes.at("size"));
        unsigned const pos = indel.start - 1;  // 0-based: the first deleted base, or the base after an insertion
        // With start 101, a deletion of size 3 is checked over bases 99 to 102: the anchor 99 and
        // the deleted 100, 101 and 102. An insertion of size -4 there removes nothing, so max()
        // gives 0 and base 99 alone is checked.
        EXPECT_TRUE(allowed(indel.name, pos - 1, pos + static_cast<unsigned>(std::max(size, 0))))
            << indel.name << " " << indel.start << " size " << size;
    }
    std::vector<InfoLine> const snps = parseInfoLines(read("sim.fa.snp.info"));
    ASSERT_EQ(snps.size(), 3000u);
    for (InfoLine const & snp : snps)
    {
        EXPECT_TRUE(allowed(snp.name, snp.start - 1, snp.start)) << snp.name << " " << snp.start;
        // The included intervals are drawn without regard to the N runs, so allowed() can be true
        // on an N and this needs a check of its own.
        EXPECT_NE(sequences[std::stoul(snp.name) - 1][snp.start - 1], 'N');
    }
}

TEST_F(CliTest, RegionsWithoutRoomEndInAShortfall)
{
    std::string bases;
    for (unsigned k = 0; k < 3000; ++k)
        bases += "ACGT"[(k * 7 + k / 5) % 4];
    write("g.fa", fastaOf({"chr1", "chr2"}, {bases, bases}));
    write("r.txt", "-3 -1\n1 4\n");
    struct Case
    {
        char const * label;
        std::string arguments;
        std::string out;
        std::string err;
    };
    // In the last case, 1000 to 1030 holds 30 bases. The exclude lines take out 1010 and 1029,
    // while 1030 lies outside the included interval anyway, so 28 remain for the 40 SNPs asked. In
    // the first, chr2 is excluded up to 5000 though it has 3000 bases, and no message is expected
    // for that.
    Case const cases[] = {
        {"everything excluded", "-r r.txt -n 5 -ns 5 --exclude all.bed",
         "WARNING! Only 0 indels could be implanted.\nWARNING! Only 0 SNPs could be implanted.\n", ""},
        {"nothing the genome holds included", "-r r.txt -n 5 -ns 5 --include elsewhere.bed",
         "WARNING! Only 0 indels could be implanted.\nWARNING! Only 0 SNPs could be implanted.\n",
         "BED file elsewhere.bed (--include): 2 lines name sequences the genome does not hold; they are skipped.\n"},
        {"30 bases included, less 2 excluded, for SNPs alone", "-n 0 -ns 40 --include some.bed --exclude two.bed",
         "WARNING! Only 28 SNPs could be implanted.\n", ""},
    };
    write("all.bed", "chr1\t0\t3000\nchr2\t0\t5000\n");
    write("elsewhere.bed", "chrX\t0\t100\nchrY\t0\t100\n");
    write("some.bed", "chr2\t1000\t1030\n");
    write("two.bed", "chr2\t1010\t1011\nchr2\t1029\t1031\n");
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without --strict a shortfall is only a warning on standard output, and the status stays
        // 0.
        RunResult r = run(c.arguments + " -s 4 -o sim.fa g.fa");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read("sim.fa.info"), "");
        // The case asking for 40 SNPs places 28 of them, so its SNP info file is not empty.
        if (c.arguments.find("-ns 40") == std::string::npos)
        {
            EXPECT_EQ(read("sim.fa.snp.info"), "");
        }
        EXPECT_EQ(parseFasta(read("sim.fa")).sequences.size(), 2u);
    }
}

TEST_F(CliTest, CallableBedHoldsTheBasesVariantsCouldTake)
{
    // chr1: ACGT NN ACGTACGT (14 bases); chr2: NNNN ACGT; chr3: ACGT. The BED is in genome order whatever the
    // order of the lines read, merged, and left out where the genome holds N.
    write("g.fa", ">chr1\nACGTNNACGTACGT\n>chr2\nNNNNACGT\n>chr3\nACGT\n");
    write("r.txt", "1 2\n");
    struct Case
    {
        char const * label;
        char const * include;  // nullptr: none
        char const * exclude;  // nullptr: none
        char const * bed;
    };
    Case const cases[] = {
        {"no regions: every stretch without N", nullptr, nullptr, "chr1\t0\t4\nchr1\t6\t14\nchr2\t4\t8\nchr3\t0\t4\n"},
        {"included, clipped to the sequence, out of order", "chr2\t0\t100\nchr1\t9\t12\nchr1\t0\t9\n", nullptr,
         "chr1\t0\t4\nchr1\t6\t12\nchr2\t4\t8\n"},
        {"included less excluded", "chr1\t0\t14\nchr3\t0\t4\n", "chr1\t8\t9\nchr3\t0\t1\nchr3\t3\t4\n",
         "chr1\t0\t4\nchr1\t6\t8\nchr1\t9\t14\nchr3\t1\t3\n"},
        {"excluded alone", nullptr, "chr2\t0\t8\nchr1\t2\t7\n", "chr1\t0\t2\nchr1\t7\t14\nchr3\t0\t4\n"},
        {"nothing left", "chr1\t4\t6\n", nullptr, ""},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string arguments = "-r r.txt -n 0 -ns 1 -s 1 -o sim.fa --callable-bed callable.bed";
        if (c.include != nullptr)
        {
            write("in.bed", c.include);
            arguments += " --include in.bed";
        }
        if (c.exclude != nullptr)
        {
            write("ex.bed", c.exclude);
            arguments += " --exclude ex.bed";
        }
        RunResult r = run(arguments + " g.fa");
        EXPECT_EQ(r.status, 0) << r.err;
        // Existence is checked apart from the content because the last case expects a file that is
        // there but empty.
        EXPECT_TRUE(exists("callable.bed"));
        EXPECT_EQ(read("callable.bed"), c.bed);
        // Removed so that the next case cannot pass on the BED of this one.
        std::remove(path("callable.bed").c_str());
    }
}

TEST_F(CliTest, FaultyRegionFilesEndTheRunBeforeWriting)
{
    write("g.fa", ">chr1\n" + std::string(500, 'A') + "\n");
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * label;
        char const * option;
        std::string content;  // of the file named region.bed
        std::string err;
    };
    Case const cases[] = {
        {"two columns", "--include", "# c\nchr1\t5\n",
         "BED file region.bed (--include), line 2: it holds fewer than three columns.\n"},
        {"a negative bound", "--exclude", "chr1\t-5\t10\n",
         "BED file region.bed (--exclude), line 1: a bound is not a non-negative integer.\n"},
        {"a fraction", "--include", "chr1\t5\t10.5\n",
         "BED file region.bed (--include), line 1: a bound is not a non-negative integer.\n"},
        {"end before start, compressed", "--exclude", tessiro_test::gzipMember("track\nchr1\t1\t2\nchr1\t10\t5\n"),
         "BED file region.bed (--exclude), line 3: the end lies before the start.\n"},
        {"damaged gzip", "--include", tessiro_test::gzipMember("chr1\t1\t2\n").substr(0, 12),
         "BED file region.bed (--include): the compressed data is damaged or truncated.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        write("region.bed", c.content);
        // The run asks for the VCF and the callable BED as well, so that the loop below would
        // notice any output opened before the region file was read through.
        RunResult r = run(std::string(c.option) +
                          " region.bed -r r.txt -n 2 -ns 2 -s 1 -o sim.fa -ov sim.vcf --callable-bed callable.bed g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        for (std::string const & output : kNoOutputs)
            EXPECT_FALSE(exists(output)) << output;
    }
    RunResult missing = run("--include absent.bed -r r.txt -n 2 -s 1 -o sim.fa g.fa");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "BED file absent.bed (--include) can't be loaded.\n");
    EXPECT_FALSE(exists("sim.fa"));
}

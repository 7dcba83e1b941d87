// Known variants read from a VCF: a run's truth set given back replays the run exactly, whatever the seed, and
// the genotypes, alleles and skipped records of a VCF written by hand come out as the file says.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// Function makeGenome(): a few sequences of a few kb, with N runs, soft-masked stretches when asked.
std::string makeGenome(unsigned seed, bool softMasked)
{
    std::mt19937 rng(seed);
    std::string out;
    unsigned const lengths[] = {2500 + unsigned(rng() % 1500), 40 + unsigned(rng() % 30), 3000 + unsigned(rng() % 2000)};
    for (unsigned i = 0; i < 3; ++i)
    {
        out += ">chr" + std::to_string(i + 1) + "\n";
        bool lower = false;
        std::string seq;
        while (seq.size() < lengths[i])
        {
            unsigned const roll = rng() % 1000;
            if (roll < 3)
                seq += std::string(5 + rng() % 40, 'N');
            if (softMasked && roll < 30)
                lower = !lower;
            char const base = "ACGT"[rng() % 4];
            seq += lower ? char(base + 32) : base;
        }
        seq.resize(lengths[i]);
        for (size_t k = 0; k < seq.size(); k += 70)
            out += seq.substr(k, 70) + "\n";
    }
    return out;
}

unsigned countLines(std::string const & text)
{
    unsigned n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// Function vcfRecords(): the lines after the header, and the header's column line.
std::string vcfRecords(std::string const & vcf)
{
    std::istringstream in(vcf);
    std::string line;
    std::string records;
    while (std::getline(in, line))
        if (line.compare(0, 2, "##") != 0)
            records += line + "\n";
    return records;
}

class KnownVariantsTest : public CliTest
{};

// A run's VCF given back with --keep-genotypes and its counts writes the same simulated genome and the same VCF
// records, for runs from size buckets and from templates, haploid and diploid, soft-masked or not, with random
// insertions, duplications and SNPs on indel anchors (dense variants make all of these frequent).
TEST_F(KnownVariantsTest, ARunsVcfGivenBackReplaysTheRunExactly)
{
    write("ranges.txt", "-12 0\n1 13\n");
    unsigned replays = 0;
    for (unsigned seed = 1; seed <= 12; ++seed)
    {
        write("genome.fa", makeGenome(seed, seed % 2 == 0));
        for (std::string const mode : {"", "-d", "-d --haploid chr2"})
        {
            for (bool fromTemplates : {false, true})
            {
                std::string const s = std::to_string(seed);
                SCOPED_TRACE("seed " + s + " " + mode + (fromTemplates ? " templates" : " ranges"));
                std::string source = "-r ranges.txt -n 60";
                if (fromTemplates)
                {
                    ASSERT_EQ(0, run("-r ranges.txt -n 150 -s " + s + " -o pool.fa genome.fa").status);
                    source = "-i pool.fa.info -n 40";
                }
                RunResult const first =
                    run(source + " -ns 150 " + mode + " -s " + s + " -o run.fa -ov run.vcf genome.fa");
                ASSERT_EQ(0, first.status) << first.err;
                unsigned const indels = countLines(read("run.fa.info"));
                unsigned const snps = countLines(read("run.fa.snp.info"));
                RunResult const replay = run("-i run.vcf --snp-templates run.vcf --keep-genotypes -n " +
                                             std::to_string(indels) + " -ns " + std::to_string(snps) + " " + mode +
                                             " -s " + std::to_string(seed + 1000) + " -o replay.fa -ov replay.vcf genome.fa");
                ASSERT_EQ(0, replay.status) << replay.err;
                ASSERT_EQ(read("run.fa"), read("replay.fa"));
                ASSERT_EQ(vcfRecords(read("run.vcf")), vcfRecords(read("replay.vcf")));
                EXPECT_EQ(indels, countLines(read("replay.fa.info")));
                EXPECT_EQ(read("run.fa.info"), read("replay.fa.info"));  // geno, duplication=1 and simPos too
                ++replays;
            }
        }
    }
    EXPECT_EQ(72u, replays);
}

// A template run has no N-free window, so its VCF holds Ns of the genome in ALT: an indel anchored on an N, a
// duplication that copies Ns, a deletion over them. These are the genome's bases, not unknown ones, and the
// replay places them as it places every other record.
TEST_F(KnownVariantsTest, ARunsVcfWithNsOfTheGenomeInItsAllelesReplaysExactly)
{
    std::string seq = makeGenome(3, false).substr(6, 600);  // bases of chr1, no line ends
    seq.erase(std::remove(seq.begin(), seq.end(), '\n'), seq.end());
    seq.replace(100, 5, "NNNNN");
    seq.replace(300, 1, "N");
    write("genome.fa", ">chr1\n" + seq + "\n");
    write("ns.gff", "chr1\ts\tdeletion\t106\t108\t.\t+\t.\tID=a\n"      // anchored on the N at 105
                    "chr1\ts\tinsertion\t200\t200\t.\t+\t.\tID=b;size=-2\n"
                    "chr1\ts\tinsertion\t302\t302\t.\t+\t.\tID=c;size=-3;duplication=1\n"  // copies ..N
                    "chr1\ts\tdeletion\t400\t402\t.\t+\t.\tID=d\n");
    for (std::string const mode : {"", "-d"})
    {
        SCOPED_TRACE(mode);
        RunResult const first = run("-i ns.gff --keep-genotypes -n 4 -ns 30 " + mode + " -s 4 -o run.fa -ov run.vcf genome.fa");
        ASSERT_EQ(0, first.status) << first.err;
        ASSERT_EQ(4u, countLines(read("run.fa.info")));
        std::string const records = vcfRecords(read("run.vcf"));
        ASSERT_NE(std::string::npos, records.find("chr1\t105\t.\tN")) << records;  // REF and ALT start with N
        unsigned const snps = countLines(read("run.fa.snp.info"));
        RunResult const replay = run("-i run.vcf --snp-templates run.vcf --keep-genotypes -n 4 -ns " +
                                     std::to_string(snps) + " " + mode + " -s 77 -o replay.fa -ov replay.vcf genome.fa");
        ASSERT_EQ(0, replay.status) << replay.err;
        EXPECT_EQ(std::string::npos, replay.err.find("ambiguous")) << replay.err;
        EXPECT_EQ(read("run.fa"), read("replay.fa"));
        EXPECT_EQ(records, vcfRecords(read("replay.vcf")));
    }
}

// A VCF written by hand: genotypes kept per allele, the bases of the file inserted, a multi-allelic record of
// two insertions that differ, chr-less names found, no ##contig lines, and the alleles and records that cannot
// be used skipped with one line that counts them.
TEST_F(KnownVariantsTest, GenotypesAndAllelesOfAHandWrittenVcfAreKept)
{
    std::string const seq1 = "ACGTACGTTGCATGCAAAAACCCCCGGGGGTTTTTACGTACGTTGCATGCAAAAACCCCCGGGGGTTTTT";
    std::string const seq2 = "TTTTTGGGGGCCCCCAAAAATGCATGCAACGTACGTTTTTTGGGGGCCCCCAAAAATGCATGCAACGTAC";
    write("genome.fa", ">chr1\n" + seq1 + "\n>chr2\n" + seq2 + "\n");
    std::string const vcf =
        "##fileformat=VCFv4.2\n"
        "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tS1\tS2\n"
        "1\t4\t.\tT\tTGG\t.\t.\t.\tGT\t0|1\t1|1\n"       // an insertion of GG after base 4, on B
        "1\t10\t.\tG\tGAA,GCC\t.\t.\t.\tGT\t1|2\t0|0\n"  // two insertions at one place: A gets AA, B CC
        "1\t20\t.\tACC\tA\t.\t.\t.\tGT\t1|1\t0|1\n"     // a deletion of CC on both
        "1\t40\t.\tA\t<DEL>\t.\t.\t.\tGT\t1|1\t0|0\n"   // symbolic: skipped
        "1\t45\t.\tG\t*\t.\t.\t.\tGT\t1|1\t0|0\n"       // a spanning deletion: skipped
        "1\t50\t.\tTTT\tT\t.\t.\t.\tGT\t0|0\t1|1\n"     // REF differs from the genome: skipped
        "chr2\t30\t.\tCGT\tC\t.\t.\t.\tGT\t./.\t0|0\n"  // a missing genotype: drawn
        "chr2\t50\t.\tC\tG\t.\t.\t.\tGT\t0|1\t1|0\n";   // a SNP
    write("known.vcf", vcf);
    RunResult const result = run("-i known.vcf --snp-templates known.vcf --keep-genotypes -n 10 -ns 10 -d -s 1 "
                                 "-o out.fa -ov out.vcf --summary s.json genome.fa");
    ASSERT_EQ(0, result.status) << result.err;
    std::string const summary = read("s.json");
    for (char const * key : {"\"templates\": {\"read\": true, \"accepted\": 4,", "\"symbolic\": 1, \"breakend\": 0, "
                             "\"spanning_deletion\": 1, \"ambiguous\": 0, \"ref_mismatch\": 1}",
                             "\"snp_templates\": {\"read\": true, \"accepted\": 1,"})
        EXPECT_NE(std::string::npos, summary.find(key)) << key << "\n" << summary;
    EXPECT_NE(std::string::npos, result.err.find("skipped 1 symbolic, 0 breakend, 1 spanning-deletion and 0 ambiguous "
                                                 "(N or IUPAC) alleles, and 1 records whose REF differs from the genome"))
        << result.err;
    std::string const fasta = read("out.fa");
    std::string a = seq1.substr(0, 4) + seq1.substr(4, 6) + "AA" + seq1.substr(10, 10) + seq1.substr(22);
    std::string b = seq1.substr(0, 4) + "GG" + seq1.substr(4, 6) + "CC" + seq1.substr(10, 10) + seq1.substr(22);
    EXPECT_NE(std::string::npos, fasta.find(">chr1simA\n" + a + "\n")) << fasta;
    EXPECT_NE(std::string::npos, fasta.find(">chr1simB\n" + b + "\n")) << fasta;
    std::string const records = vcfRecords(read("out.vcf"));
    EXPECT_NE(std::string::npos, records.find("chr2\t50\t.\tC\tG\t")) << records;
    EXPECT_NE(std::string::npos, records.find("\t0|1\n")) << records;

    // The second sample: only its alleles are templates.
    RunResult const second = run("-i known.vcf --keep-genotypes --sample S2 -n 10 -d -s 1 -o s2.fa genome.fa");
    ASSERT_EQ(0, second.status) << second.err;
    std::string const info = read("s2.fa.info");
    EXPECT_EQ(2u, countLines(info)) << info;  // GG on both and the deletion on B; 0|0 is no template

    // Without --keep-genotypes every change is a template and the genotypes are drawn.
    RunResult const drawn = run("-i known.vcf -n 10 -d -s 1 -o drawn.fa genome.fa");
    ASSERT_EQ(0, drawn.status) << drawn.err;
    EXPECT_EQ(4u, countLines(read("drawn.fa.info")));

    // A haploid run has every variant in its one haplotype: geno=homo, genotypes kept or not.
    for (char const * keep : {"", "--keep-genotypes "})
    {
        RunResult const haploid = run(std::string("-i known.vcf --snp-templates known.vcf ") + keep +
                                      "-n 10 -ns 10 -s 1 -o haploid.fa genome.fa");
        ASSERT_EQ(0, haploid.status) << haploid.err;
        std::string const lines = read("haploid.fa.info") + read("haploid.fa.snp.info");
        EXPECT_EQ(std::string::npos, lines.find("geno=het")) << keep << "\n" << lines;
        EXPECT_NE(std::string::npos, lines.find("geno=homo")) << keep << "\n" << lines;
    }
}

// A template file that is a stream (a pipe, a FIFO, process substitution) can be read only once, yet its
// format is told by its first bytes before it is read: it reads as the same file would.
TEST_F(KnownVariantsTest, TemplateFilesFromAStreamReadAsFromAFile)
{
    write("genome.fa", makeGenome(3, true));
    write("ranges.txt", "-12 0\n1 13\n");
    ASSERT_EQ(0, run("-r ranges.txt -n 60 -ns 100 -d -s 3 -o run.fa -ov run.vcf genome.fa").status);
    ASSERT_EQ(0, std::system(("bgzip -c '" + path("run.vcf") + "' > '" + path("run.vcf.gz") + "'").c_str()));
    std::string const counts = " -n " + std::to_string(countLines(read("run.fa.info"))) + " -ns " +
                               std::to_string(countLines(read("run.fa.snp.info")));
    for (std::string const file : {"run.vcf", "run.vcf.gz", "run.fa.info"})
    {
        SCOPED_TRACE(file);
        bool const vcf = file != "run.fa.info";
        std::string const known = vcf ? " --snp-templates FILE --keep-genotypes" + counts : " -n 60";
        std::string arguments = "-i FILE" + known + " -d -s 5 -o OUT genome.fa";
        auto const with = [&arguments](std::string const & input, std::string const & out) {
            std::string a = arguments;
            for (size_t at; (at = a.find("FILE")) != std::string::npos;)
                a.replace(at, 4, input);
            return a.replace(a.find("OUT"), 3, out);
        };
        RunResult const fromFile = run(with(file, "file.fa"));
        ASSERT_EQ(0, fromFile.status) << fromFile.err;
        std::system(("rm -f '" + path("p.fifo") + "'").c_str());
        RunResult const fromFifo =
            run(with("p.fifo", "fifo.fa"), "mkfifo p.fifo && { cat '" + file + "' > p.fifo & } && ");
        ASSERT_EQ(0, fromFifo.status) << fromFifo.err;
        EXPECT_EQ(read("file.fa"), read("fifo.fa"));
        EXPECT_EQ(read("file.fa.info"), read("fifo.fa.info"));
        if (vcf)
        {
            EXPECT_EQ(read("run.fa"), read("fifo.fa"));
        }
    }
}

TEST_F(KnownVariantsTest, UnreadableKnownVariantsAndOptionsThatDoNotApplyEndTheRunWithNoOutput)
{
    write("genome.fa", ">chr1\n" + std::string(500, 'A') + "\n");
    std::string const header = "##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
    write("good.vcf", header + "chr1\t10\t.\tA\tC\t.\t.\t.\n");
    std::string records;
    for (unsigned pos = 1; pos <= 5000; ++pos)
        records += "chr1\t" + std::to_string(pos % 500 + 1) + "\t.\tA\tC\t.\t.\t.\n";
    write("whole.vcf", header + records);
    ASSERT_EQ(0, std::system(("bgzip -c '" + path("whole.vcf") + "' | head -c 1500 > '" + path("cut.vcf.gz") + "'").c_str()));
    write("other.tsv", "name\tvalue\nalpha\t1\nbeta\t2\n");
    write("templates.gff", "chr1\tsimulated\tdeletion\t10\t12\t.\t+\t.\tID=0;size=3\n");
    struct Case
    {
        char const * arguments;
        char const * message;
    };
    Case const cases[] = {
        {"-i cut.vcf.gz -n 1", "cut.vcf.gz"},
        {"-i other.tsv -n 1", "other.tsv"},
        {"-i good.vcf -n 1 --snp-templates templates.gff -ns 1", "templates.gff"},
        {"-r ranges.txt --keep-genotypes -n 1", "--keep-genotypes"},
        {"-i good.vcf --sample S1 -n 1", "--sample"},
        {"-r ranges.txt --novel-fraction 0.5 -n 1", "--novel-fraction"},
        {"-i good.vcf --novel-fraction 1.5 -n 1", "not in the interval [0:1]"},
        {"-i good.vcf --keep-genotypes --sample NOBODY -n 1", "NOBODY"},
    };
    write("ranges.txt", "1 3\n");
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.arguments);
        RunResult const result = run(std::string(c.arguments) + " -s 1 -o out.fa genome.fa");
        EXPECT_EQ(1, result.status);
        EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
        EXPECT_FALSE(exists("out.fa"));
        EXPECT_FALSE(exists("out.fa.info"));
    }
}

}  // namespace

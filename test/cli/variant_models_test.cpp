// The variant model options end to end: weighted size buckets, the homozygous share, sequences of one
// haplotype, the transition/transversion ratio, and runs of SNPs alone.
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::Fasta;
using tessiro_test::InfoLine;
using tessiro_test::parseFasta;
using tessiro_test::parseInfoLines;
using tessiro_test::RunResult;

namespace {

// Function randomFasta(): sequences of random bases under the given names, 60 bases a line; every nEvery-th
// stretch of 20 bases is N (0: none).
std::string randomFasta(unsigned seed, std::vector<std::pair<std::string, unsigned>> const & sequences,
                        unsigned nEvery = 0)
{
    // Like the genome of the threads test, the bases come from remainders of a fixed-seed mt19937,
    // so a seed stands for the same genome everywhere. Tests that rely on exact counts depend on
    // that.
    std::mt19937 rng(seed);
    std::string out;
    for (auto const & s : sequences)
    {
        std::string bases;
        for (unsigned k = 0; k < s.second; ++k)
            bases += "ACGT"[rng() % 4];
        // The check of nEvery comes first because a remainder by 0 is undefined. With nEvery 2
        // about half of the stretches become N, with 25 about one in 25. The min() keeps the last
        // stretch from growing a sequence whose length is not a multiple of 20.
        for (unsigned k = 0; nEvery > 0 && k < bases.size(); k += 20)
            if (rng() % nEvery == 0)
                bases.replace(k, std::min<size_t>(20, bases.size() - k), std::min<size_t>(20, bases.size() - k), 'N');
        out += ">" + s.first + "\n";
        for (size_t k = 0; k < bases.size(); k += 60)
            out += bases.substr(k, 60) + "\n";
    }
    return out;
}

// A million bases in four sequences, without N.
std::string const & largeGenome()
{
    // Built on the first call and kept for the rest of the process, so tests that run together
    // share one copy.
    static std::string const genome =
        randomFasta(2, {{"s0", 250000}, {"s1", 250000}, {"s2", 250000}, {"s3", 250000}});
    return genome;
}

// The VCF columns that the tests check, as text except for the position; gt is the first sample's
// column.
struct VcfRecord
{
    std::string chrom;
    unsigned pos;
    std::string ref;
    std::string alt;
    std::string gt;
};

std::vector<VcfRecord> vcfRecords(std::string const & text)
{
    std::vector<VcfRecord> records;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream columns(line);
        VcfRecord r;
        std::string id, qual, filter, info, format;
        // Columns are split at white space, and the unused ones are read only to get past them.
        // The sample column is taken whole, so comparing gt with a value such as 1|0 works as long
        // as the genotype is its only entry.
        columns >> r.chrom >> r.pos >> id >> r.ref >> r.alt >> qual >> filter >> info >> format >> r.gt;
        records.push_back(r);
    }
    return records;
}

// Function expectShare(): hits of draws within six standard deviations of the share p.
void expectShare(uint64_t hits, uint64_t draws, double p, std::string const & what)
{
    // Guards the divisions below; the failed ASSERT returns from this function only, and the
    // calling test goes on.
    ASSERT_GT(draws, 0u) << what;
    // This is the standard deviation of a binomial share. For p = 0.3 and 50,000 draws it is about
    // 0.00205, so the share may be off by about 0.0123. For p of 0 or 1 it is 0, which is why
    // callers compare those counts exactly.
    double const sd = std::sqrt(p * (1 - p) / static_cast<double>(draws));
    EXPECT_NEAR(static_cast<double>(hits) / static_cast<double>(draws), p, 6 * sd) << what;
}

bool isTransition(char from, char to)
{
    // Transitions swap A with G or C with T. Only upper case is known here, which is what
    // randomFasta() writes; a lower-case pair would count as a transversion.
    std::string const pair = std::string(1, from) + to;
    return pair == "AG" || pair == "GA" || pair == "CT" || pair == "TC";
}

}  // namespace

TEST_F(CliTest, WeightedBucketsAreDrawnByTheirWeights)
{
    // 20,000 indels from four buckets weighted 1 : 2 : 3 : 0. A chi-square of two degrees of freedom exceeds
    // 27.6 with probability 1e-6; equal weights, or weights not scaled to their sum, give thousands.
    write("g.fa", largeGenome());
    // The comment line and the blank line are there to be skipped by the reader. Buckets include
    // their begin but not their end: 1 3 holds sizes 1 and 2, and -4 -1 holds -4, -3 and -2.
    write("w.txt", "# begin end weight\n1 3 1\n3 6 2\n\n-4 -1 3\n-8 -4 0\n");
    struct Bucket
    {
        int begin;
        int end;
        double weight;
    };
    // The same buckets as in w.txt, in the same order; the two must be changed together, since
    // counts[b] is judged by the weight at index b.
    std::vector<Bucket> const buckets = {{1, 3, 1}, {3, 6, 2}, {-4, -1, 3}, {-8, -4, 0}};
    RunResult r = run("--weighted-ranges w.txt -n 20000 -s 5 -o sim.fa g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint64_t> counts(buckets.size(), 0);
    std::vector<InfoLine> const lines = parseInfoLines(read("sim.fa.info"));
    // The expected counts below assume that each indel asked for was placed, so a shortfall ends
    // the test here.
    ASSERT_EQ(lines.size(), 20000u);
    for (InfoLine const & line : lines)
    {
        int const size = std::stoi(line.attributes.at("size"));
        bool found = false;
        for (size_t b = 0; b < buckets.size() && !found; ++b)
        {
            if (size >= buckets[b].begin && size < buckets[b].end)
            {
                ++counts[b];
                found = true;
            }
        }
        EXPECT_TRUE(found) << "size " << size << " lies in no bucket";
    }
    EXPECT_EQ(counts[3], 0u) << "a bucket of weight 0 gives no indel";
    double chiSquare = 0;
    for (size_t b = 0; b < 3; ++b)
    {
        // Weights 1, 2 and 3 sum to 6, so about 3,333, 6,667 and 10,000 indels are expected.
        // Counts of 3,400, 6,600 and 10,000 would give 1.33 + 0.67 + 0 = 2.0. The bucket of weight
        // 0 stays out of the sum, as its expected count of 0 would be a divisor.
        double const expected = 20000.0 * buckets[b].weight / 6.0;
        chiSquare += (counts[b] - expected) * (counts[b] - expected) / expected;
    }
    EXPECT_LT(chiSquare, 27.6) << counts[0] << " " << counts[1] << " " << counts[2];
}

TEST_F(CliTest, WeightZeroThinsItsTemplatesAway)
{
    // 300 deletions of 2 bases and 300 insertions of 3 as templates; a bucket of weight 0 keeps none of its own,
    // whichever it is, while a weight above 0 keeps some. (Thinning takes the buckets in ascending order.)
    std::string templates;
    for (unsigned k = 0; k < 300; ++k)
    {
        // The sequence changes with k, so deletions on one sequence start 3,200 bases apart, with
        // an insertion 400 bases after each. The last insertion is at 1000 + 800 * 299 + 400 =
        // 240,600, still inside the 250,000 bases.
        unsigned const start = 1000 + 800 * k;
        // The deletion carries no size attribute: its length of 2 follows from the start and end
        // columns. The insertion has equal columns and needs size=-3. Deletions thus have positive
        // sizes and insertions negative ones, which decides the bucket each falls into.
        templates += "s" + std::to_string(k % 4) + "\tsrc\tdeletion\t" + std::to_string(start) + "\t" +
                     std::to_string(start + 1) + "\t.\t+\t.\tID=d" + std::to_string(k) + "\n";
        templates += "s" + std::to_string(k % 4) + "\tsrc\tinsertion\t" + std::to_string(start + 400) + "\t" +
                     std::to_string(start + 400) + "\t.\t+\t.\tID=i" + std::to_string(k) + ";size=-3\n";
    }
    write("g.fa", largeGenome());
    write("t.gff", templates);
    // The two flags say whether indels of that type must show up in the result; the weights are
    // the content of w.txt.
    struct Case
    {
        char const * label;
        char const * weights;
        bool deletions;
        bool insertions;
    };
    Case const cases[] = {
        {"insertions of weight 0", "-5 -1 0\n1 5 1\n", true, false},
        {"deletions of weight 0", "-5 -1 1\n1 5 0\n", false, true},
        {"both weighted", "-5 -1 1\n1 5 1\n", true, true},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        write("w.txt", c.weights);
        RunResult r = run("-i t.gff --weighted-ranges w.txt -n 100 -s 3 -o sim.fa g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        unsigned deletions = 0, insertions = 0;
        for (InfoLine const & line : parseInfoLines(read("sim.fa.info")))
            ++(line.type == "deletion" ? deletions : insertions);
        // Only presence is compared, not the proportion: an excluded type must have a count of
        // exactly 0, the other a count above 0.
        EXPECT_EQ(deletions > 0, c.deletions) << deletions;
        EXPECT_EQ(insertions > 0, c.insertions) << insertions;
    }
}

TEST_F(CliTest, WeightedRangesFaultsEndTheRunBeforeWriting)
{
    write("g.fa", randomFasta(1, {{"chr1", 3000}}));
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * label;
        char const * content;  // of w.txt; nullptr: no such file
        char const * extra;
        std::string err;
    };
    // The line numbers in the messages count comment lines too: in the second case the faulty line
    // is the third of the file. The case of weights 0 and 1e-9 shows that one positive weight is
    // not enough when the sum stays under 1e-8.
    Case const cases[] = {
        {"both bucket options", "1 3 1\n", "-r r.txt ",
         "tessiro: -r and --weighted-ranges exclude each other; give one of them.\nExiting ...\n"},
        {"two values", "1 3 1\n# c\n3 5\n", "",
         "Weighted ranges file w.txt, line 3: it holds 2 values; a bucket line holds a begin, an end and a "
         "weight.\n"},
        {"a fraction as bound", "1 3.5 1\n", "", "Weighted ranges file w.txt, line 1: the bound 3.5 is not an integer.\n"},
        {"a negative weight", "1 3 1\n3 5 -2\n", "",
         "Weighted ranges file w.txt, line 2: the weight -2 is not a finite number of 0 or more.\n"},
        {"weights summing to nothing", "1 3 0\n3 5 1e-9\n", "",
         "Weighted ranges file w.txt can't be used: its weights sum to less than 1e-8; at least one bucket needs "
         "a weight.\n"},
        {"a missing file", nullptr, "", "Weighted ranges file w.txt can't be loaded.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Removes the file of the case before, or the missing-file case would find it. On the
        // first pass there is nothing to remove, and the result of the call is ignored.
        std::remove(path("w.txt").c_str());
        if (c.content != nullptr)
            write("w.txt", c.content);
        RunResult r = run(std::string(c.extra) + "--weighted-ranges w.txt -n 5 -ns 5 -s 1 -ov sim.vcf g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        // No -o is given, so the genome and info files would take the default names made from
        // g.fa. Checking them together with the VCF shows that the fault is found before an output
        // is opened.
        for (char const * output : {"g.fa.indeled", "g.fa.indeled.info", "g.fa.snped.info", "sim.vcf"})
            EXPECT_FALSE(exists(output)) << output;
    }
}

TEST_F(CliTest, HomozygousShareFollowsTheOption)
{
    // 50,000 SNPs alone, each its own VCF record: the share of 1|1 is the option's (a third without it), the
    // others fall on A and B alike, and the info file says the same.
    write("g.fa", largeGenome());
    struct Case
    {
        char const * option;
        double share;
    };
    Case const cases[] = {{"--hom-fraction 0", 0}, {"--hom-fraction 0.3", 0.3}, {"--hom-fraction 1", 1},
                          {"", 1.0 / 3.0}};
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.option);
        RunResult r = run(std::string(c.option) + " -d -n 0 -ns 50000 -s 4 -o sim.fa -ov sim.vcf g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, uint64_t> genotypes;
        std::vector<VcfRecord> const records = vcfRecords(read("sim.vcf"));
        // The shares below are taken over 50,000 draws, which holds only if no two SNPs were
        // joined in one record.
        ASSERT_EQ(records.size(), 50000u);
        for (VcfRecord const & record : records)
            ++genotypes[record.gt];
        // A genotype that did not occur is added to the map with a count of 0. The sum therefore
        // fails when some record has another genotype, such as 1|2.
        EXPECT_EQ(genotypes["1|0"] + genotypes["0|1"] + genotypes["1|1"], 50000u);
        uint64_t homoLines = 0;
        for (InfoLine const & line : parseInfoLines(read("sim.fa.snp.info")))
            homoLines += line.attributes.at("geno") == "homo";
        EXPECT_EQ(homoLines, genotypes["1|1"]);
        if (c.share == 0 || c.share == 1)
            EXPECT_EQ(genotypes["1|1"], c.share == 1 ? 50000u : 0u);
        else
            expectShare(genotypes["1|1"], 50000, c.share, "homozygous");
        // With a share of 1 there are no heterozygous SNPs, and expectShare() would fail on zero
        // draws. With 0.3 about 35,000 remain, and the part on haplotype A may differ from 0.5 by
        // about 0.016.
        if (c.share < 1)
            expectShare(genotypes["1|0"], genotypes["1|0"] + genotypes["0|1"], 0.5, "A among the heterozygous");
    }
}

TEST_F(CliTest, VariantModelOptionsOutsideTheirRangeAreRefused)
{
    write("g.fa", randomFasta(1, {{"chr1", 3000}}));
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * arguments;
        std::string err;
    };
    // The first case has a valid value and lacks only -d, while the range cases include -d, so
    // each case meets a single rule. The homozygous share may be 0 or 1 themselves, as the test
    // above uses both; the ratio has to be above 0.
    Case const cases[] = {
        {"--hom-fraction 0.5", "tessiro: --hom-fraction applies to diploid runs (-d).\nExiting ...\n"},
        {"-d --hom-fraction 1.5", "tessiro: the given value '1.5' is not in the interval [0:1]\nExiting ...\n"},
        {"-d --hom-fraction -0.1", "tessiro: the given value '-0.1' is not in the interval [0:1]\nExiting ...\n"},
        {"-d --hom-fraction half", "tessiro: the given value 'half' cannot be casted to double\nExiting ...\n"},
        {"--haploid chr1", "tessiro: --haploid applies to diploid runs (-d).\nExiting ...\n"},
        {"--titv 0", "tessiro: the value of option --titv must be greater than 0.\nExiting ...\n"},
        {"--titv -2", "tessiro: the value of option --titv must be greater than 0.\nExiting ...\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.arguments);
        RunResult r = run(std::string(c.arguments) + " -r r.txt -n 3 -ns 3 -s 1 g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(exists("g.fa.indeled"));
        EXPECT_FALSE(exists("g.fa.indeled.info"));
        EXPECT_FALSE(exists("g.fa.snped.info"));
    }
}

TEST_F(CliTest, HaploidSequencesHaveOneHaplotype)
{
    // chr2 and M (named chrM) get one haplotype; chr1 two. With a homozygous share of 0 every variant of chr1
    // is on one haplotype, while those of chr2 and M are in their only one, and so homozygous.
    write("g.fa", randomFasta(8, {{"chr1", 6000}, {"chr2", 5000}, {"M", 3000}}, 25));
    write("r.txt", "-4 -1\n1 5\n");
    // The blank line between the names must be skipped and not taken for an empty name.
    write("names.txt", "chr2\n\nchrM\n");
    // Shared by both runs, so that they differ only in how the haploid names are given and in the
    // output names.
    std::string const common = "-d --hom-fraction 0 -r r.txt -n 60 -ns 400 -s 6";
    RunResult r = run(common + " --haploid chr2,chrM -o sim.fa -ov sim.vcf g.fa");
    ASSERT_EQ(r.status, 0) << r.err;

    Fasta const simulated = parseFasta(read("sim.fa"));
    // The A haplotypes of the three sequences come first, then the B haplotypes of those that have
    // one. This order fixes the indexes used below: 0 to 2 are the simA sequences and 3 is
    // chr1simB.
    EXPECT_EQ(simulated.names, (std::vector<std::string>{"chr1simA", "chr2simA", "MsimA", "chr1simB"}));
    std::map<std::string, unsigned> records;
    for (VcfRecord const & record : vcfRecords(read("sim.vcf")))
    {
        ++records[record.chrom];
        // 1|2 also fits a homozygous share of 0: two heterozygous variants with different new
        // alleles, one on each haplotype, share a record.
        if (record.chrom == "chr1")
            EXPECT_TRUE(record.gt == "1|0" || record.gt == "0|1" || record.gt == "1|2") << record.pos << " " << record.gt;
        else
            EXPECT_EQ(record.gt, "1") << record.chrom << " " << record.pos;
    }
    // Makes sure that the checks in the loop above had records to look at for each sequence; a
    // name without records would give 0 here.
    for (char const * name : {"chr1", "chr2", "M"})
        EXPECT_GT(records[name], 20u) << name;
    for (char const * file : {"sim.fa.info", "sim.fa.snp.info"})
    {
        for (InfoLine const & line : parseInfoLines(read(file)))
            EXPECT_EQ(line.attributes.at("geno"), line.name == "chr1" ? "het" : "homo") << file << " " << line.start;
    }

    // bcftools applies the first haplotype of every record to the source: that is each simA; the second
    // rebuilds chr1simB.
    std::string const shell = "cd '" + dir_ + "' && ";
    // This test needs bgzip and bcftools on the path and fails without them. bcftools consensus
    // reads the VCF compressed and indexed, so this step has to come before the loop.
    ASSERT_EQ(std::system((shell + "bgzip -c sim.vcf > sim.vcf.gz && bcftools index sim.vcf.gz").c_str()), 0);
    for (unsigned h = 1; h <= 2; ++h)
    {
        SCOPED_TRACE("haplotype " + std::to_string(h));
        std::string const out = "consensus" + std::to_string(h) + ".fa";
        ASSERT_EQ(std::system((shell + "bcftools consensus -H " + std::to_string(h) + " -f g.fa -o " + out +
                               " sim.vcf.gz 2>/dev/null")
                                  .c_str()),
                  0);
        Fasta const rebuilt = parseFasta(read(out));
        ASSERT_EQ(rebuilt.names, (std::vector<std::string>{"chr1", "chr2", "M"}));
        if (h == 1)
        {
            for (size_t g = 0; g < 3; ++g)
                EXPECT_EQ(rebuilt.sequences[g], simulated.sequences[g]) << rebuilt.names[g];
        }
        else
        {
            // Only chr1 is compared for the second haplotype, because chr2 and M have no simB
            // sequence to compare with.
            EXPECT_EQ(rebuilt.sequences[0], simulated.sequences[3]);
        }
    }

    // The names from a file make the same run.
    RunResult fromFile = run(common + " --haploid @names.txt -o file.fa -ov file.vcf g.fa");
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_TRUE(read("file.fa") == read("sim.fa"));
    EXPECT_TRUE(read("file.fa.info") == read("sim.fa.info"));
    EXPECT_TRUE(read("file.fa.snp.info") == read("sim.fa.snp.info"));
    std::string vcf = read("file.vcf");
    std::string const fileCommand = "--haploid @names.txt -o file.fa -ov file.vcf";
    std::string const commaCommand = "--haploid chr2,chrM -o sim.fa -ov sim.vcf";
    // The VCF records the command line, where the two runs must differ. The text has to be found
    // first, as replace() throws when given npos; after the exchange the whole files can be
    // compared.
    ASSERT_NE(vcf.find(fileCommand), std::string::npos);
    vcf.replace(vcf.find(fileCommand), fileCommand.size(), commaCommand);
    EXPECT_TRUE(vcf == read("sim.vcf")) << "the same records; only the command line differs";
}

TEST_F(CliTest, UnknownHaploidNamesEndTheRunBeforeWriting)
{
    write("g.fa", randomFasta(8, {{"chr1", 3000}, {"chr2", 3000}}));
    write("r.txt", "1 3\n");
    write("names.txt", "chr1\nchrQ\n");
    struct Case
    {
        char const * option;
        std::string err;
    };
    // A bare 2 does not stand for chr2, although the test above lets chrM name the sequence M. In
    // names.txt the first name exists, so the message must pick out the second. A lone comma holds
    // only empty names and counts as no name.
    Case const cases[] = {
        {"--haploid chr1,chrQ", "tessiro: --haploid names the sequence chrQ, which the genome does not hold.\n"},
        {"--haploid 2", "tessiro: --haploid names the sequence 2, which the genome does not hold.\n"},
        {"--haploid @names.txt", "tessiro: --haploid names the sequence chrQ, which the genome does not hold.\n"},
        {"--haploid @absent.txt", "tessiro: the file of --haploid names absent.txt can't be read.\n"},
        {"--haploid ,", "tessiro: --haploid names no sequence.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.option);
        RunResult r = run(std::string(c.option) + " -d -r r.txt -n 3 -ns 3 -s 1 -ov sim.vcf g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        for (char const * output : {"g.fa.indeled", "g.fa.indeled.info", "g.fa.snped.info", "sim.vcf"})
            EXPECT_FALSE(exists(output)) << output;
    }
}

TEST_F(CliTest, TransitionsPerTransversionFollowTheRatio)
{
    // 100,000 SNPs alone; without the option the new base is one of the other three alike, a ratio of 0.5.
    write("g.fa", largeGenome());
    struct Case
    {
        char const * option;
        double ratio;
    };
    // Each base has one transition and two transversions, so a choice alike among the three gives
    // 1 : 2, or 0.5. The empty option must therefore match --titv 0.5.
    Case const cases[] = {{"--titv 0.5", 0.5}, {"--titv 2", 2}, {"--titv 5", 5}, {"", 0.5}};
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.option);
        RunResult r = run(std::string(c.option) + " -n 0 -ns 100000 -s 9 -o sim.fa -ov sim.vcf g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        uint64_t transitions = 0, transversions = 0;
        std::vector<VcfRecord> const records = vcfRecords(read("sim.vcf"));
        ASSERT_EQ(records.size(), 100000u);
        for (VcfRecord const & record : records)
        {
            // These are ASSERTs because the classification below looks at one character on each
            // side and would count an unchanged base as a transversion.
            ASSERT_EQ(record.ref.size(), 1u);
            ASSERT_EQ(record.alt.size(), 1u);
            ASSERT_NE(record.ref, record.alt);
            ++(isTransition(record.ref[0], record.alt[0]) ? transitions : transversions);
        }
        double const realised = static_cast<double>(transitions) / static_cast<double>(transversions);
        // The tolerance is 3 percent of the ratio itself. For --titv 5 about 83,333 transitions
        // and 16,667 transversions are expected, and a realised ratio from 4.85 to 5.15 passes.
        EXPECT_NEAR(realised / c.ratio, 1.0, 0.03) << transitions << " transitions, " << transversions
                                                    << " transversions";
    }
}

TEST_F(CliTest, SnpsAloneNeedNoBucketsAndNeverTakeAnN)
{
    // Half the genome is N, and no -r gives no N-free margin: still no SNP lands on an N.
    std::string const genome = randomFasta(12, {{"chr1", 8000}, {"chr2", 4000}}, 2);
    write("g.fa", genome);
    Fasta const source = parseFasta(genome);
    uint64_t bases = 0;
    for (std::string const & s : source.sequences)
        for (char b : s)
            bases += b != 'N';
    // More than 3,000 usable bases keep the first case below truly one with room to spare. The
    // upper bound makes sure that at least 3,000 of the 12,000 bases are N, without which the test
    // would show little.
    ASSERT_GT(bases, 3000u);
    ASSERT_LT(bases, 9000u);

    struct Case
    {
        char const * label;
        uint64_t asked;
        std::string out;
    };
    // The last two cases sit on either side of the limit: as many SNPs as there are bases other
    // than N must fit without a message, and one more gives the warning. The run still ends with
    // status 0 then, and the warning goes to standard output.
    Case const cases[] = {
        {"room enough", 3000, ""},
        {"every base asked for", bases, ""},
        {"more than there are bases", bases + 1,
         "WARNING! Only " + std::to_string(bases) + " SNPs could be implanted.\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run("-n 0 -ns " + std::to_string(c.asked) + " -s 2 -o sim.fa -ov sim.vcf g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(exists("sim.fa.info"));
        EXPECT_EQ(read("sim.fa.info"), "") << "no indel";
        std::vector<InfoLine> const snps = parseInfoLines(read("sim.fa.snp.info"));
        // When more SNPs are asked for than there are bases, the number of bases is the limit.
        EXPECT_EQ(snps.size(), std::min(c.asked, bases));
        for (InfoLine const & snp : snps)
        {
            unsigned const g = snp.name == "chr1" ? 0 : 1;
            // The start column counts from 1 and the string from 0, hence the minus one. The
            // source genome is looked up, not the simulated one, as it shows what stood there
            // before the SNP.
            EXPECT_NE(source.sequences[g][snp.start - 1], 'N') << snp.name << " " << snp.start;
        }
        std::vector<VcfRecord> const records = vcfRecords(read("sim.vcf"));
        EXPECT_EQ(records.size(), snps.size());
        for (VcfRecord const & record : records)
            EXPECT_NE(record.ref, "N") << record.chrom << " " << record.pos;
    }

    // Templates given, but no indel asked for: SNPs alone as well; without SNPs there is nothing to do.
    write("t.gff", "chr1\tsrc\tdeletion\t100\t101\t.\t+\t.\tID=a\n");
    RunResult withTemplates = run("-i t.gff -n 0 -ns 10 -s 2 -o t.fa g.fa");
    EXPECT_EQ(withTemplates.status, 0) << withTemplates.err;
    // The deletion in t.gff is a template that could be placed, but -n 0 asks for none, so the
    // indel info file stays empty.
    EXPECT_EQ(read("t.fa.info"), "");
    EXPECT_EQ(parseInfoLines(read("t.fa.snp.info")).size(), 10u);
    RunResult nothing = run("-i t.gff -n 0 -ns 0 -s 2 -o none.fa g.fa");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_EQ(nothing.err, "Nothing to do, number of indels is zero.\nSomething went wrong.. Exiting..\n");
    EXPECT_FALSE(exists("none.fa"));
    // A template file that cannot be read is a fault even when no indel is asked for.
    RunResult absent = run("-i absent.gff -n 0 -ns 10 -s 2 -o absent.fa g.fa");
    // SNPs alone would be a valid request here, so the status of 1 comes from the template file,
    // which is loaded even though no indel will be taken from it.
    EXPECT_EQ(absent.status, 1);
    EXPECT_EQ(absent.err, "Template indels absent.gff can't be loaded.\nSomething went wrong.. Exiting..\n");
    EXPECT_FALSE(exists("absent.fa"));
}

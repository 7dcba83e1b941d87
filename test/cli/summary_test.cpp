// The run summary of whole runs (--summary) against the files the same run wrote: every count in the JSON is
// recounted from the info files, the VCF, the simulated FASTA and the source genome. Also the lines of
// --summary -, the summary among the outputs (refused on an input or another output, status 1 when it cannot be
// written), and --strict.
#include <algorithm>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/json.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::Fasta;
using tessiro_test::InfoLine;
using tessiro_test::Json;
using tessiro_test::parseFasta;
using tessiro_test::parseInfoLines;
using tessiro_test::parseJson;
using tessiro_test::RunResult;

namespace {

// The summary must report this same window. The recount below divides positions by it, so the two
// have to change together.
uint64_t const kWindow = 100000;

// A genome of several density windows: a sequence ending one base into its third window, one of exactly one
// window, an empty one, one of one window and a base, and a mitochondrion. N runs keep some stretches free.
struct Source
{
    // names and sequences run in parallel, in the order of the FASTA text. The tests use one index
    // for both, and the summary's density list is expected in this order too.
    std::vector<std::string> names;
    std::vector<std::string> sequences;
    std::string fasta;
};

Source makeSource()
{
    Source source;
    source.names = {"chr1", "chr2", "empty", "chr3", "chrM"};
    // These give 3, 1, 0, 2 and 1 windows and 466,571 bases in total, a number the test of
    // --summary - spells out. A change here must be made there as well.
    std::vector<uint64_t> const lengths = {250001, 100000, 0, 100001, 16569};
    // State of a xorshift generator. It must not be zero, since shifts and xors of zero stay zero
    // and each base would then be A.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (size_t g = 0; g < lengths.size(); ++g)
    {
        std::string bases;
        bases.reserve(lengths[g]);
        for (uint64_t k = 0; k < lengths[g]; ++k)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            bases += "ACGT"[state & 3];
        }
        // The length test keeps the fill inside the sequence: the empty one and chrM are shorter
        // than 50,500 bases and get no N.
        if (lengths[g] > 60000)
            std::fill(bases.begin() + 50000, bases.begin() + 50500, 'N');
        source.sequences.push_back(bases);
        source.fasta += ">" + source.names[g] + "\n";
        for (uint64_t k = 0; k < bases.size(); k += 60)
            source.fasta += bases.substr(k, 60) + "\n";
    }
    return source;
}

// The columns of a record that the tests use. pos is 1-based as in the file, and gt is the first
// sample column.
struct VcfRecord
{
    std::string chrom;
    uint64_t pos;
    std::string ref, alt, info, gt;
};

std::vector<VcfRecord> parseVcf(std::string const & text)
{
    std::vector<VcfRecord> records;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        // Skips the header lines, which begin with "##" or "#CHROM", as well as blank ones.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream columns(line);
        VcfRecord r;
        std::string id, qual, filter, format;
        // Splits at any white space, which works as long as no column is empty or holds a space.
        // The columns read into id, qual, filter and format are dropped, but they must be read to
        // reach those behind them.
        columns >> r.chrom >> r.pos >> id >> r.ref >> r.alt >> qual >> filter >> r.info >> format >> r.gt;
        records.push_back(r);
    }
    return records;
}

bool isTransition(char from, char to)
{
    // The braces build a string of the two characters. Lower-case bases do not match, and a pair
    // that is not one of these four, equal bases included, gives false.
    std::string const pair{from, to};
    return pair == "AG" || pair == "GA" || pair == "CT" || pair == "TC";
}

// Gives the names the summary uses for its kinds. What is neither "snv" nor "deletion" counts as
// inserted, and the "duplication" attribute then tells a copy from other inserted bases.
std::string kindOf(InfoLine const & line)
{
    if (line.type == "snv")
        return "snp";
    if (line.type == "deletion")
        return "deletion";
    return line.attributes.count("duplication") ? "duplication" : "insertion";
}

typedef std::map<std::string, std::map<std::string, uint64_t>> TKindCounts;  // kind -> key -> count

// Reads a JSON object of objects, such as "genotypes" or "sizes". Zero counts are kept as they
// stand, but a kind whose object is empty gets no entry.
TKindCounts kindCountsOf(Json const & object)
{
    TKindCounts counts;
    for (std::string const & kind : object.keys)
        for (std::string const & key : object.at(kind).keys)
            counts[kind][key] = object.at(kind).at(key).count();
    return counts;
}

// Turns counts into text so that a failed comparison shows both sides in full: two het and one hom
// SNP give "snp: het=2 hom=1; ". The maps are sorted, so equal counts give equal text whatever
// order they were added in.
std::string describe(TKindCounts const & counts)
{
    std::string text;
    for (auto const & kind : counts)
    {
        text += kind.first + ":";
        for (auto const & entry : kind.second)
            text += " " + entry.first + "=" + std::to_string(entry.second);
        text += "; ";
    }
    return text;
}

// What the run was asked for, as the summary must repeat it.
struct Asked
{
    bool diploid = false;
    std::set<std::string> haploidNames;  // diploid sequences with one haplotype
    // Half-open size ranges [begin, end). weights runs in parallel to this vector.
    std::vector<std::pair<int, int>> buckets;
    std::vector<double> weights;  // scaled to sum 1
    uint64_t indels = 0;
    uint64_t snps = 0;
    unsigned seed = 0;
};

// Function expectSummaryOfFiles(): every count of the summary that the info files and the source genome fix.
void expectSummaryOfFiles(Json const & summary, Source const & source, std::string const & indelText,
                          std::string const & snpText, Asked const & asked)
{
    std::vector<InfoLine> const indels = parseInfoLines(indelText);
    std::vector<InfoLine> const snps = parseInfoLines(snpText);
    // From a sequence's name to its place in the genome, which is also its index in the window
    // tables and in the summary's density list.
    std::map<std::string, size_t> indexOf;
    uint64_t bases = 0;
    for (size_t g = 0; g < source.names.size(); ++g)
    {
        indexOf[source.names[g]] = g;
        bases += source.sequences[g].size();
    }

    EXPECT_EQ(summary.at("version").string(), "1.0");
    EXPECT_EQ(summary.at("seed").count(), asked.seed);
    EXPECT_EQ(summary.at("genome").at("bases").count(), bases);
    EXPECT_EQ(summary.at("genome").at("sequences").count(), source.names.size());
    EXPECT_EQ(summary.at("diploid").boolean, asked.diploid);
    EXPECT_EQ(summary.at("asked").at("indels").count(), asked.indels);
    EXPECT_EQ(summary.at("asked").at("snps").count(), asked.snps);

    // Placed per kind, genotypes (het_a and het_b together: the info files say only het) and sizes.
    std::map<std::string, uint64_t> placed;
    TKindCounts genotypes, sizes;
    std::vector<std::vector<uint64_t>> snpWindows, indelWindows;
    for (std::string const & sequence : source.sequences)
    {
        // Rounds up, so that a last, partly filled window counts: 100,000 bases give one window,
        // 100,001 give two and an empty sequence gives none.
        snpWindows.emplace_back((sequence.size() + kWindow - 1) / kWindow, 0);
        indelWindows.emplace_back((sequence.size() + kWindow - 1) / kWindow, 0);
    }
    // The loop goes over pointers, so both lists take the same path without being copied.
    for (std::vector<InfoLine> const * lines : {&indels, &snps})
    {
        for (InfoLine const & line : *lines)
        {
            std::string const kind = kindOf(line);
            ++placed[kind];
            // The order of the tests matters. "geno" is looked up only where the sequence has two
            // haplotypes; a haploid run or a sequence with one haplotype is settled before that.
            std::string const genotype = !asked.diploid                      ? "haploid"
                                         : asked.haploidNames.count(line.name) ? "one_haplotype"
                                         : line.attributes.at("geno") == "het" ? "het"
                                                                               : "hom";
            ++genotypes[kind][genotype];
            // Sizes are counted without their sign: a deletion of 3 and an insertion of -3 both go
            // under "3", each in its own kind. SNPs have no size.
            if (kind != "snp")
                ++sizes[kind][std::to_string(std::abs(std::stoi(line.attributes.at("size"))))];
            // start is 1-based, hence the subtraction: base 100,000 falls into window 0 and base
            // 100,001 into window 1. at() throws on a sequence the source lacks and on a position
            // past the last window.
            size_t const g = indexOf.at(line.name);
            (kind == "snp" ? snpWindows : indelWindows)[g].at((line.start - 1) / kWindow) += 1;
        }
    }
    // placed[kind] creates a zero for a kind the files do not hold, so the summary has to report 0
    // for it.
    for (char const * kind : {"snp", "insertion", "deletion", "duplication"})
        EXPECT_EQ(summary.at("placed").at(kind).count(), placed[kind]) << kind;

    // The summary tells the haplotypes apart and the info files do not, so its counts are folded
    // first: het_a=3, het_b=2 and hom=0 become het=5. Zeros are dropped because the recount holds
    // just the genotypes it has seen.
    TKindCounts summaryGenotypes = kindCountsOf(summary.at("genotypes"));
    for (auto & kind : summaryGenotypes)
    {
        uint64_t const het = kind.second["het_a"] + kind.second["het_b"];
        kind.second.erase("het_a");
        kind.second.erase("het_b");
        if (het > 0)
            kind.second["het"] = het;
        // erase() returns the entry after the removed one. Stepping on from the erased iterator
        // itself would be undefined.
        for (auto it = kind.second.begin(); it != kind.second.end();)
            it = it->second == 0 ? kind.second.erase(it) : std::next(it);
    }
    EXPECT_EQ(describe(summaryGenotypes), describe(genotypes));
    EXPECT_EQ(describe(kindCountsOf(summary.at("sizes"))), describe(sizes));

    // Buckets: bounds and weights as asked, and the indels whose size lies inside each.
    Json const & buckets = summary.at("buckets");
    // Fatal, because the loop below indexes both lists by the same b.
    ASSERT_EQ(buckets.items.size(), asked.buckets.size());
    for (size_t b = 0; b < asked.buckets.size(); ++b)
    {
        SCOPED_TRACE("bucket " + std::to_string(b));
        EXPECT_EQ(buckets[b].at("begin").integer(), asked.buckets[b].first);
        EXPECT_EQ(buckets[b].at("end").integer(), asked.buckets[b].second);
        // The weight has been through decimal text, so it is compared within a tolerance and not
        // for equality.
        EXPECT_NEAR(buckets[b].at("weight").number(), asked.weights[b], 1e-5);
        uint64_t inside = 0;
        for (InfoLine const & line : indels)
        {
            int const size = std::stoi(line.attributes.at("size"));
            // The comparison adds 0 or 1. With the range -10 to 0, sizes -10 to -1 are inside and
            // 0 is not, so neighbouring ranges never share a size.
            inside += size >= asked.buckets[b].first && size < asked.buckets[b].second;
        }
        EXPECT_EQ(buckets[b].at("placed").count(), inside);
    }

    // Density: one window per 100,000 bases of each sequence; the windows sum to the totals.
    EXPECT_EQ(summary.at("density").at("window").count(), kWindow);
    Json const & sequences = summary.at("density").at("sequences");
    ASSERT_EQ(sequences.items.size(), source.names.size());
    uint64_t snpSum = 0, indelSum = 0;
    for (size_t g = 0; g < source.names.size(); ++g)
    {
        SCOPED_TRACE(source.names[g]);
        EXPECT_EQ(sequences[g].at("name").string(), source.names[g]);
        std::vector<uint64_t> snpActual, indelActual;
        // emplace_back() returns the element it has just added (C++17), so one statement keeps the
        // window's count and adds it to the sum. The vectors are then compared as wholes, which
        // checks the number of windows too.
        for (Json const & w : sequences[g].at("snp").items)
            snpSum += snpActual.emplace_back(w.count());
        for (Json const & w : sequences[g].at("indel").items)
            indelSum += indelActual.emplace_back(w.count());
        EXPECT_EQ(snpActual, snpWindows[g]);
        EXPECT_EQ(indelActual, indelWindows[g]);
    }
    EXPECT_EQ(snpSum, snps.size());
    EXPECT_EQ(indelSum, indels.size());

    // Just the sum is checked here: each SNP is one or the other. The split needs the old and new
    // bases, and CountsEqualTheFilesOfTheRun takes those from the VCF or the simulated FASTA.
    Json const & titv = summary.at("titv");
    EXPECT_EQ(titv.at("transitions").count() + titv.at("transversions").count(), snps.size());
    // A lower bound only, since a variant may need several trials before it finds a place.
    EXPECT_GE(summary.at("trials").at("indels").count(), indels.size());
    EXPECT_GE(summary.at("trials").at("snps").count(), snps.size());
    // Times differ from run to run, so each stage just has to be there and not be negative.
    for (char const * stage : {"load", "sample", "implant", "write"})
        EXPECT_GE(summary.at("seconds").at(stage).number(), 0.0) << stage;
}

// Function vcfGenotypes(): kind -> genotype of the records of a VCF whose records each hold one change.
TKindCounts vcfGenotypes(std::vector<VcfRecord> const & records, bool diploid)
{
    TKindCounts counts;
    for (VcfRecord const & r : records)
    {
        // The lengths of REF and ALT decide the kind. That holds for one change per record only:
        // an SNP joined with an insertion in one record would count as an insertion.
        std::string const kind = r.ref.size() == r.alt.size() ? "snp"
                                 : r.ref.size() > r.alt.size() ? "deletion"
                                 : r.info.find("DUP") != std::string::npos ? "duplication"
                                                                          : "insertion";
        // A lone "1" in a diploid run marks a sequence with one haplotype; "1|0" is a change on
        // the first haplotype and "0|1" on the second. Any other GT becomes a key of its own, so
        // it shows up in the text of the failed comparison.
        std::string const genotype = !diploid           ? "haploid"
                                     : r.gt == "1"      ? "one_haplotype"
                                     : r.gt == "1|0"    ? "het_a"
                                     : r.gt == "0|1"    ? "het_b"
                                     : r.gt == "1|1"    ? "hom"
                                                        : "unexpected " + r.gt;
        ++counts[kind][genotype];
    }
    return counts;
}

// Sorted, because readdir() promises no order and the callers compare whole lists. A directory
// that cannot be opened gives an empty list, and neither readdir() nor closedir() is called on it.
std::vector<std::string> directoryEntries(std::string const & dir)
{
    std::vector<std::string> names;
    DIR * d = opendir(dir.c_str());
    for (dirent * entry = d == nullptr ? nullptr : readdir(d); entry != nullptr; entry = readdir(d))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    if (d != nullptr)
        closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool hasSystemPython()
{
    return access("/usr/bin/python3", X_OK) == 0;
}

}  // namespace

// Gives each test below the same source genome as g.fa, along with a plain and a weighted ranges
// file.
class SummaryTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        source_ = makeSource();
        write("g.fa", source_.fasta);
        // The plain ranges hold sizes -10 to -1 and 1 to 10. In w.tsv the weights 1 and 3 scale to
        // 0.25 and 0.75, the values the weighted cases expect.
        write("r.txt", "-10 0\n1 11\n");
        write("w.tsv", "# begin end weight\n-3 -1 1\n1 4 3\n");
    }

    // Function summary(): the summary file parsed; also read by Python's json module when there is one.
    Json summary(std::string const & name)
    {
        std::string const text = read(name);
        if (hasSystemPython())
        {
            // The script has double quotes only, so the shell passes it whole inside single
            // quotes. The file's path is an argument of its own and not part of the script.
            std::string const check = "/usr/bin/python3 -c 'import json,sys; "
                                      "json.load(open(sys.argv[1], encoding=\"utf-8\"))' '" + path(name) + "'";
            EXPECT_EQ(std::system(check.c_str()), 0) << "Python's json module does not read " << name;
        }
        // An exception from the parser becomes a failure that shows the text. The caller then goes
        // on with an empty Json.
        try
        {
            return parseJson(text);
        }
        catch (std::exception const & e)
        {
            ADD_FAILURE() << e.what() << "\n" << text;
            return Json();
        }
    }

    Source source_;
};

TEST_F(SummaryTest, CountsEqualTheFilesOfTheRun)
{
    // These repeat the ranges in r.txt and w.tsv from SetUp() and have to change with them.
    std::vector<std::pair<int, int>> const equal = {{-10, 0}, {1, 11}};
    std::vector<std::pair<int, int>> const weighted = {{-3, -1}, {1, 4}};
    struct Case
    {
        char const * label;
        std::string options;
        Asked asked;
        bool vcf;           // -ov v.vcf is given
        bool oneChange;     // every VCF record holds one change: genotypes and Ti/Tv are read from it
        bool snpsFromFasta; // a haploid run of SNPs alone: the new bases are read from the simulated FASTA
    };
    // The weights are passed already scaled to sum 1, as the summary reports them, and not as
    // w.tsv writes them.
    auto asked = [](bool diploid, std::set<std::string> haploid, std::vector<std::pair<int, int>> buckets,
                    std::vector<double> weights, uint64_t indels, uint64_t snps, unsigned seed) {
        Asked a;
        a.diploid = diploid;
        a.haploidNames = haploid;
        a.buckets = buckets;
        a.weights = weights;
        a.indels = indels;
        a.snps = snps;
        a.seed = seed;
        return a;
    };
    // oneChange is set only where a run asks for SNPs alone or indels alone, since a record may
    // hold several changes when both are placed. snpsFromFasta is left to the haploid run, where
    // each source sequence has just one simulated one.
    std::vector<Case> const cases = {
        {"haploid, indels and SNPs", "-r r.txt -n 60 -ns 3000 -s 7 -ov v.vcf",
         asked(false, {}, equal, {0.5, 0.5}, 60, 3000, 7), true, false, false},
        {"haploid, SNPs alone", "-r r.txt -n 0 -ns 5000 -s 8 -ov v.vcf --titv 2",
         asked(false, {}, equal, {0.5, 0.5}, 0, 5000, 8), true, true, true},
        {"diploid, indels alone", "-d -r r.txt -n 80 -s 9 -ov v.vcf", asked(true, {}, equal, {0.5, 0.5}, 80, 0, 9),
         true, true, false},
        {"diploid, SNPs alone, chrM with one haplotype", "-d --haploid chrM -r r.txt -n 0 -ns 5000 -s 10 -ov v.vcf",
         asked(true, {"chrM"}, equal, {0.5, 0.5}, 0, 5000, 10), true, true, false},
        {"diploid, weighted buckets and a homozygous share, chrM with one haplotype, no VCF",
         "-d --haploid chrM --weighted-ranges w.tsv --hom-fraction 0.3 -n 80 -ns 3000 -s 11",
         asked(true, {"chrM"}, weighted, {0.25, 0.75}, 80, 3000, 11), false, false, false},
        {"SNPs alone with weighted buckets: the weights are scaled all the same",
         "--weighted-ranges w.tsv -n 0 -ns 100 -s 12", asked(false, {}, weighted, {0.25, 0.75}, 0, 100, 12), false,
         false, false},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(c.options + " -o sim.fa --summary s.json g.fa");
        ASSERT_EQ(r.status, 0) << lastCommand() << "\n" << r.err;
        Json const s = summary("s.json");
        std::string const indelText = read("sim.fa.info");
        std::string const snpText = read("sim.fa.snp.info");
        // An ASSERT in a helper ends the helper only. This wrapper ends the test as well, so the
        // checks below do not go on with a summary of the wrong shape.
        ASSERT_NO_FATAL_FAILURE(expectSummaryOfFiles(s, source_, indelText, snpText, c.asked));
        EXPECT_NE(s.at("command").string().find(c.options), std::string::npos) << s.at("command").string();
        EXPECT_FALSE(s.at("templates").at("read").boolean);
        std::vector<InfoLine> const snps = parseInfoLines(snpText);

        if (!c.vcf)
        {
            // Without -ov the key is still there, with the value null.
            EXPECT_EQ(s.at("vcf").kind, Json::Null);
        }
        else
        {
            std::vector<VcfRecord> const records = parseVcf(read("v.vcf"));
            EXPECT_EQ(s.at("vcf").at("records").count(), records.size());
            // A record can hold several changes that lie close together, so the changes may
            // outnumber the records.
            EXPECT_GE(s.at("vcf").at("changes").count(), records.size());
            if (c.oneChange)
            {
                // Without indels next to SNPs every change has a record of its own, and its GT tells A from B.
                ASSERT_EQ(records.size(), parseInfoLines(indelText).size() + snps.size());
                EXPECT_EQ(s.at("vcf").at("changes").count(), records.size());
                // Here het_a and het_b are compared apart, which the info files do not allow.
                // Zeros are not dropped either, so the summary must list just the genotypes that
                // occur.
                EXPECT_EQ(describe(kindCountsOf(s.at("genotypes"))), describe(vcfGenotypes(records, c.asked.diploid)));
                uint64_t transitions = 0;
                for (VcfRecord const & record : records)
                {
                    // Leaves out the indels. In the run of indels alone nothing is counted, and
                    // the summary must report 0 transitions.
                    if (record.ref.size() != 1 || record.alt.size() != 1)
                        continue;
                    size_t const g = std::find(source_.names.begin(), source_.names.end(), record.chrom) -
                                     source_.names.begin();
                    // REF must be the source's base at that position. An unknown name gives an
                    // index one past the end, on which at() throws.
                    EXPECT_EQ(source_.sequences.at(g)[record.pos - 1], record.ref[0]);
                    transitions += isTransition(record.ref[0], record.alt[0]);
                }
                EXPECT_EQ(s.at("titv").at("transitions").count(), transitions);
            }
        }
        if (c.snpsFromFasta)
        {
            // The new base of each SNP from the simulated sequence, the old one from the source.
            Fasta const fasta = parseFasta(read("sim.fa"));
            uint64_t transitions = 0, transversions = 0;
            for (InfoLine const & line : snps)
            {
                size_t const g = std::find(source_.names.begin(), source_.names.end(), line.name) -
                                 source_.names.begin();
                char const from = source_.sequences.at(g)[line.start - 1];
                // simPos is the 1-based position in the simulated sequence. The index g serves
                // both genomes because the haploid output is read in the order of the source.
                char const to = fasta.sequences.at(g).at(std::stoul(line.attributes.at("simPos")) - 1);
                // An SNP that left its base unchanged would otherwise be counted as a
                // transversion.
                ASSERT_NE(from, to);
                (isTransition(from, to) ? transitions : transversions) += 1;
            }
            EXPECT_EQ(s.at("titv").at("transitions").count(), transitions);
            EXPECT_EQ(s.at("titv").at("transversions").count(), transversions);
        }
        // Files of one case must not be read by the next. Some cases write no v.vcf, and the
        // failure to remove it is ignored.
        for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "s.json", "v.vcf"})
            std::remove(path(name).c_str());
    }
}

TEST_F(SummaryTest, TemplateRunCountsTheLinesDropped)
{
    // Five templates of chr1 (sizes 2, 1, 5, -2, 1), one of a sequence the genome lacks, one past the end of
    // chr2, three comment lines, and a last line cut short.
    write("t.gff", "# templates\n# of a test\n# genome\n"
                   "chr1\ts\tdeletion\t1000\t1001\t.\t+\t.\tID=a\n"
                   "chr1\ts\tdeletion\t3000\t3000\t.\t+\t.\tID=b\n"
                   "chr1\ts\tdeletion\t5000\t5004\t.\t+\t.\tID=c\n"
                   "chrZ\ts\tdeletion\t500\t504\t.\t+\t.\tID=z\n"
                   "chr2\ts\tdeletion\t99990\t100001\t.\t+\t.\tID=p\n"
                   "chr1\ts\tinsertion\t9000\t9000\t.\t+\t.\tID=d;size=-2\n"
                   "chr1\ts\tdeletion\t12000\t12000\t.\t+\t.\tID=e\n"
                   "chr1\ts\tdeletion\t3");
    // The range holds sizes 1 and 2. Of the template sizes 2, 1, 5, -2 and 1 it keeps three and
    // thins out 5 and -2.
    write("one.txt", "1 3\n");
    struct Case
    {
        char const * label;
        std::string options;
        std::vector<std::pair<int, int>> buckets;
        uint64_t thinned;  // templates of sizes outside the one bucket
        uint64_t placed;
    };
    Case const cases[] = {
        {"templates alone", "-i t.gff -n 10", {}, 0, 5},
        {"templates thinned to the bucket [1,3)", "-i t.gff -r one.txt -n 10", {{1, 3}}, 2, 3},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(c.options + " -s 3 -o sim.fa --summary s.json g.fa");
        ASSERT_EQ(r.status, 0) << lastCommand() << "\n" << r.err;
        EXPECT_NE(r.err.find("t.gff: line 11 ends inside its columns"), std::string::npos) << r.err;
        Json const s = summary("s.json");
        Json const & templates = s.at("templates");
        EXPECT_TRUE(templates.at("read").boolean);
        // Five in both cases: a template thinned out later has still been accepted, and is also
        // counted under "thinned".
        EXPECT_EQ(templates.at("accepted").count(), 5u);
        EXPECT_EQ(templates.at("dropped").at("unknown_sequence").count(), 1u);
        // The template on chr2 ends at 100,001, one base past the sequence's 100,000.
        EXPECT_EQ(templates.at("dropped").at("past_sequence_end").count(), 1u);
        EXPECT_EQ(templates.at("dropped").at("cut_short").count(), 1u);
        EXPECT_EQ(templates.at("dropped").at("thinned").count(), c.thinned);
        Asked asked;
        asked.buckets = c.buckets;
        // No ranges give no weights, and a single range has the whole weight of 1.
        asked.weights.assign(c.buckets.size(), 1.0);
        // "asked" repeats the -n of the command line even where the templates yield fewer indels.
        asked.indels = 10;
        asked.seed = 3;
        expectSummaryOfFiles(s, source_, read("sim.fa.info"), read("sim.fa.snp.info"), asked);
        EXPECT_EQ(parseInfoLines(read("sim.fa.info")).size(), c.placed);
    }
}

TEST_F(SummaryTest, DashPrintsTheCountsOnStandardErrorAndWritesNoFile)
{
    // Listing the directory before and after finds any extra file, such as one named "-".
    std::vector<std::string> const before = directoryEntries(dir_);
    RunResult r = run("-d -r r.txt -n 20 -ns 30 -s 5 -o sim.fa -ov v.vcf --summary - g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = before;
    for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "v.vcf"})
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directoryEntries(dir_), expected);

    // The lines give the counts of the files.
    std::vector<InfoLine> const indels = parseInfoLines(read("sim.fa.info"));
    std::map<std::string, uint64_t> kinds;
    for (InfoLine const & line : indels)
        ++kinds[kindOf(line)];
    // Built up to "in " only; what follows on that line is not compared. A kind that did not occur
    // is printed as 0, which kinds[] supplies.
    std::string const head = "Summary: 466571 bases in 5 sequences.\nIndels: 20 asked, 20 placed (" +
                             std::to_string(kinds["insertion"]) + " insertions, " +
                             std::to_string(kinds["duplication"]) + " duplications, " +
                             std::to_string(kinds["deletion"]) + " deletions) in ";
    // compare() from position 0 requires the summary to be the first thing on standard error. The
    // searches below start with a line break, which ties each text to the start of a line.
    EXPECT_EQ(r.err.compare(0, head.size(), head), 0) << r.err;
    EXPECT_NE(r.err.find("\nSNPs: 30 asked, 30 placed in "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\nVCF: " + std::to_string(parseVcf(read("v.vcf")).size()) + " records holding "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("\nGenotypes of snps: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Templates:"), std::string::npos) << "no template file was read";
    EXPECT_NE(r.err.find("\nSeconds: load "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
}

TEST_F(SummaryTest, NoFileIsAddedWithoutTheOption)
{
    std::vector<std::string> const before = directoryEntries(dir_);
    RunResult r = run("-r r.txt -n 20 -ns 30 -s 5 -o sim.fa g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    // The files from SetUp() are in the list already, so just the outputs of this run are added.
    std::vector<std::string> expected = before;
    for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info"})
        expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(directoryEntries(dir_), expected);
    EXPECT_EQ(r.err, "");
}

TEST_F(SummaryTest, SummaryOnAnInputOrAnotherOutputIsRefusedBeforeWriting)
{
    write("e.bed", "chr1\t0\t10\n");
    // The link's target is relative and so resolves next to the link itself, to the g.fa written
    // by SetUp().
    ASSERT_EQ(symlink("g.fa", path("soft.fa").c_str()), 0);
    // Each output exists beforehand with a text of its own, so a run that opened, emptied or
    // swapped one of them would be noticed below.
    std::vector<std::string> const outputs = {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "v.vcf", "c.bed"};
    for (std::string const & name : outputs)
        write(name, "earlier " + name + "\n");
    struct Case
    {
        char const * target;
        char const * named;  // as the message names the other file
    };
    // "./g.fa" and the link show that files are compared by identity and not by spelling. The
    // message gives the summary's name as typed and the other file's name as its own option gave
    // it.
    Case const cases[] = {
        {"g.fa", "genome file g.fa"},
        {"./g.fa", "genome file g.fa"},
        {"soft.fa", "genome file g.fa"},
        {"r.txt", "ranges file r.txt"},
        {"e.bed", "exclude BED file e.bed"},
        {"sim.fa", "simulated genome output sim.fa"},
        {"sim.fa.info", "indel info output sim.fa.info"},
        {"sim.fa.snp.info", "SNP info output sim.fa.snp.info"},
        {"v.vcf", "VCF output v.vcf"},
        {"c.bed", "callable BED output c.bed"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.target);
        RunResult r = run(std::string("-r r.txt -n 5 -ns 5 -s 1 -o sim.fa -ov v.vcf --callable-bed c.bed "
                                      "--exclude e.bed --summary ") +
                          c.target + " g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("The summary output ") + c.target + " is the same file as the " + c.named +
                             ". Exiting...\n");
        // The inputs must come through unchanged too, since the summary was aimed at some of them.
        EXPECT_EQ(read("g.fa"), source_.fasta);
        EXPECT_EQ(read("e.bed"), "chr1\t0\t10\n");
        for (std::string const & name : outputs)
            EXPECT_EQ(read(name), "earlier " + name + "\n") << "nothing is written";
    }
}

TEST_F(SummaryTest, SummaryThatCannotBeWrittenEndsWithStatus1AfterTheOtherOutputs)
{
    mkdir(path("adir").c_str(), 0755);
    // An included stretch of 300 bases: too little for the 100 indels of the second run, yet
    // enough for its 30 SNPs, which are checked below.
    write("i.bed", "chr1\t1000\t1300\n");
    struct Case
    {
        char const * target;
        char const * message;
    };
    // The three fail at different points: /dev/full opens but refuses the data, nodir does not
    // exist, and adir is a directory, which cannot be opened for writing.
    Case const cases[] = {
        {"/dev/full", "\nFailed to write output file /dev/full: No space left on device\n"},
        {"nodir/s.json", "\nFailed to open output file nodir/s.json: No such file or directory\n"},
        {"adir", "\nFailed to open output file adir: Is a directory\n"},
    };
    for (Case const & c : cases)
    {
        // A shortfall with --strict too (300 bases have no room for 100 indels): the failed write decides the
        // status.
        for (std::string const counts : {"-n 20 -ns 30", "-n 100 -ns 30 --include i.bed --strict"})
        {
            SCOPED_TRACE(std::string(c.target) + " " + counts);
            RunResult r = run("-r r.txt " + counts + " -s 1 -o sim.fa -ov v.vcf --summary " + c.target + " g.fa");
            // A shortfall under --strict alone would end with status 3, so the 1 in the second run
            // shows that the failed write comes first.
            EXPECT_EQ(r.status, 1) << lastCommand();
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            // Written before the summary, the other outputs are complete.
            EXPECT_EQ(parseFasta(read("sim.fa")).names.size(), 5u);
            EXPECT_FALSE(read("sim.fa.info").empty());
            EXPECT_EQ(parseInfoLines(read("sim.fa.snp.info")).size(), 30u);
            EXPECT_NE(read("v.vcf").find("#CHROM"), std::string::npos);
            // The missing directory must not be created for the summary, and no name with ".tmp."
            // may stay behind.
            EXPECT_FALSE(exists("nodir"));
            for (std::string const & name : directoryEntries(dir_))
                EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
            for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "v.vcf"})
                std::remove(path(name).c_str());
        }
    }
}

TEST_F(CliTest, StrictEndsAShortfallWithStatus3AfterEveryFile)
{
    // 300 bases have room for a few indels and at most 300 SNPs.
    write("small.fa", ">s\n" + std::string(100, 'A') + std::string(100, 'C') + std::string(100, 'G') + "\n");
    // Sizes -3 to -1 and 1 to 3.
    write("r.txt", "-3 0\n1 4\n");
    struct Case
    {
        char const * label;
        char const * counts;
        bool strict;
        int status;
    };
    // The strict and plain cases pair up on the same counts: --strict changes the status but not
    // what is placed or written. The last case shows that --strict without a shortfall still ends
    // with 0.
    Case const cases[] = {
        {"too many indels, strict", "-n 100 -ns 10", true, 3},
        {"too many SNPs, strict", "-n 1 -ns 1000", true, 3},
        {"too many of both, strict", "-n 100 -ns 1000", true, 3},
        {"too many indels", "-n 100 -ns 10", false, 0},
        {"too many SNPs", "-n 1 -ns 1000", false, 0},
        {"all placed, strict", "-n 1 -ns 10", true, 0},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt ") + c.counts + (c.strict ? " --strict" : "") +
                          " -s 2 -o sim.fa -ov v.vcf --callable-bed c.bed --summary s.json small.fa");
        EXPECT_EQ(r.status, c.status) << lastCommand() << "\n" << r.err;
        // Of the counts in the table just this pair fits into 300 bases; 1000 SNPs cannot, as a
        // base takes one at most.
        bool const shortfall = std::string(c.counts) != "-n 1 -ns 10";
        EXPECT_EQ(r.out.find("WARNING! Only ") != std::string::npos, shortfall) << r.out;
        // Every output is written, and the summary tells the shortfall.
        EXPECT_EQ(parseFasta(read("sim.fa")).names, std::vector<std::string>{"ssimA"});
        EXPECT_TRUE(exists("sim.fa.info"));
        EXPECT_TRUE(exists("sim.fa.snp.info"));
        EXPECT_NE(read("v.vcf").find("#CHROM"), std::string::npos);
        // No region file is given and the sequence has no N, so the whole of it is callable,
        // whatever was placed.
        EXPECT_EQ(read("c.bed"), "s\t0\t300\n");
        Json const s = parseJson(read("s.json"));
        uint64_t const indels = parseInfoLines(read("sim.fa.info")).size();
        uint64_t const snps = parseInfoLines(read("sim.fa.snp.info")).size();
        EXPECT_EQ(s.at("placed").at("snp").count(), snps);
        // Compares the variants in the info files with the numbers asked in the JSON, so a
        // shortfall can be told from the summary without the warning or the status.
        EXPECT_EQ(indels < s.at("asked").at("indels").count() || snps < s.at("asked").at("snps").count(), shortfall);
        for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "v.vcf", "c.bed", "s.json"})
            std::remove(path(name).c_str());
    }
}

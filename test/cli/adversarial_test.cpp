// Adversarial runs of the real binary: requests the genome cannot meet, numbers out of every range, input files
// that are directories, empty, binary or hold a 10 MB line, and genome files of odd shapes. Each run must end
// (ctest's timeout bounds it) with its status, its message, and outputs that hold what the run says it did.
#include <dirent.h>
#include <random>

#include "cli/cli_test_support.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::Fasta;
using tessiro_test::parseFasta;
using tessiro_test::parseInfoLines;
using tessiro_test::replayInfoFiles;
using tessiro_test::RunResult;
using tessiro_test::TestGenome;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Counts in the expectations of a run.
constexpr int kAnyShortfall = -1;  // a shortfall warning, with whatever count
constexpr int kUnchecked = -2;     // warning or not; the files must agree with what stdout says
constexpr int kNoWarning = -3;     // every requested variant placed

std::string randomBases(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string bases(n, 'A');
    for (char & c : bases)
        c = "ACGT"[rng() % 4];
    return bases;
}

// A genome file made of named sequences of ACGTN, each written on lines of width bases ended by lineEnd.
TestGenome genomeOf(std::vector<std::pair<std::string, std::string>> const & sequences,
                    std::string const & lineEnd = "\n", size_t width = 60)
{
    TestGenome genome;
    for (auto const & s : sequences)
    {
        genome.file += ">" + s.first + " description" + lineEnd;
        for (size_t k = 0; k < s.second.size(); k += width)
            genome.file += s.second.substr(k, width) + lineEnd;
        genome.names.push_back(s.first);
        genome.normalized.push_back(s.second);
    }
    return genome;
}

// The count of "WARNING! Only N <kind> could be implanted.", or -1 without such a line.
long shortfallCount(std::string const & out, std::string const & kind)
{
    std::string const head = "WARNING! Only ";
    std::string const tail = " " + kind + " could be implanted.\n";
    for (size_t at = out.find(head); at != std::string::npos; at = out.find(head, at + 1))
    {
        size_t const numberEnd = out.find(' ', at + head.size());
        if (numberEnd != std::string::npos && out.compare(numberEnd, tail.size(), tail) == 0)
            return std::stol(out.substr(at + head.size(), numberEnd - at - head.size()));
    }
    return -1;
}

size_t lineCount(std::string const & text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// An input file of a case: its name and content.
struct InputFile
{
    char const * name;
    std::string content;
};

}  // namespace

class AdversarialTest : public CliTest
{
protected:
    // Writes the files, runs, and checks what every run must leave behind: status 1 leaves no output; status 0
    // leaves a FASTA file with one sequence of ACGTN per source (and haplotype) under the source names, and info
    // files whose line counts match the warnings (or the requested counts).
    RunResult runChecked(std::vector<InputFile> const & files, std::string const & arguments, int status)
    {
        for (char const * output : {"sim.fa", "sim.fa.info", "sim.fa.snp.info"})
            std::remove(path(output).c_str());
        for (InputFile const & f : files)
            write(f.name, f.content);
        RunResult r = run(arguments + " -o sim.fa");
        EXPECT_EQ(r.status, status) << lastCommand() << "\n" << r.err.substr(0, 2000);
        if (r.status != 0)
        {
            EXPECT_FALSE(exists("sim.fa"));
            EXPECT_FALSE(exists("sim.fa.info"));
            EXPECT_FALSE(exists("sim.fa.snp.info"));
        }
        expectNoTemporaryFile();
        return r;
    }

    void expectNoTemporaryFile() const
    {
        DIR * d = opendir(dir_.c_str());
        for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
            EXPECT_EQ(std::string(entry->d_name).find(".tmp."), std::string::npos) << entry->d_name;
        closedir(d);
    }

    // For a successful run: the FASTA layout, the counts of the info files against stdout and the expectations,
    // and for haploid runs the replay of the info files onto the source.
    void expectOutputs(RunResult const & r, TestGenome const & genome, bool diploid, int indels, int snps,
                       bool replay = true)
    {
        std::string const fastaText = read("sim.fa");
        Fasta fasta = parseFasta(fastaText);
        size_t const haplotypes = diploid ? 2 : 1;
        ASSERT_EQ(fasta.names.size(), haplotypes * genome.names.size());
        EXPECT_EQ(lineCount(fastaText), 2 * fasta.names.size()) << "one header and one sequence line each";
        for (size_t i = 0; i < fasta.names.size(); ++i)
        {
            size_t const source = i % genome.names.size();
            EXPECT_EQ(fasta.names[i], genome.names[source] + (i < genome.names.size() ? "simA" : "simB"));
            EXPECT_EQ(fasta.sequences[i].find_first_not_of("ACGTN"), std::string::npos);
        }
        std::string const indelText = read("sim.fa.info");
        std::string const snpText = read("sim.fa.snp.info");
        expectCount(r.out, "indels", lineCount(indelText), indels);
        expectCount(r.out, "SNPs", lineCount(snpText), snps);
        if (replay && !diploid)
        {
            EXPECT_EQ(replayInfoFiles(genome, fastaText, indelText, snpText), "");
        }
    }

    static void expectCount(std::string const & out, char const * kind, size_t lines, int expected)
    {
        SCOPED_TRACE(kind);
        long const warned = shortfallCount(out, kind);
        if (expected == kNoWarning)
        {
            EXPECT_EQ(warned, -1) << out;
        }
        if (expected >= 0 || expected == kAnyShortfall)
        {
            ASSERT_GE(warned, 0) << "a shortfall warning\n" << out.substr(0, 2000);
        }
        if (expected >= 0)
        {
            EXPECT_EQ(warned, expected);
        }
        if (warned >= 0)
        {
            EXPECT_EQ(static_cast<long>(lines), warned) << "the file lists what the warning counts";
        }
    }
};

// Requests the genome has no room for end with the shortfall warnings, status 0 and files of what was placed.
TEST_F(AdversarialTest, UnmeetableRequestsEndWithShortfallWarnings)
{
    // Ranges 1 3 give a least distance of 6 and an N-free window of 6 bases each way: the 20 bases before the N
    // hold the SNP positions 6 ... 14, the 15 after it 27 ... 30, 13 positions in all. The 100 kb of N make the
    // draws long enough that the sampler counts the room before it has found all 13.
    TestGenome const thirteenPositions =
        genomeOf({{"room", std::string(20, 'A') + "N" + std::string(15, 'C')}, {"gap", std::string(100000, 'N')}});
    TestGenome const tiny = genomeOf({{"tiny", randomBases(200, 1)}});
    TestGenome const allN = genomeOf({{"n1", std::string(500, 'N')}, {"n2", std::string(70, 'N')}});
    TestGenome const short43 =
        genomeOf({{"s1", randomBases(43, 2)}, {"s2", randomBases(43, 3)}, {"s3", randomBases(10, 4)}});
    TestGenome const emptySequence = genomeOf({{"e", ""}});
    TestGenome const templateGenome = genomeOf({{"t", randomBases(300, 5)}});
    std::string const threeTemplates = "t\ts\tdeletion\t50\t51\t.\t+\t.\tID=a\n"
                                       "t\ts\tinsertion\t150\t150\t.\t+\t.\tID=b;size=-2\n"
                                       "t\ts\tdeletion\t250\t250\t.\t+\t.\tID=c\n";
    struct Case
    {
        char const * label;
        TestGenome genome;
        char const * ranges;     // empty: no -r
        std::string templates;  // empty: no -i
        char const * counts;
        bool diploid;
        int indels;
        int snps;
    };
    Case const cases[] = {
        {"more indels than the genome has room for", tiny, "-3 -1\n1 3\n", "", "-n 100", false, kAnyShortfall,
         kNoWarning},
        {"more indels than room, diploid", tiny, "-3 -1\n1 3\n", "", "-n 100 -d", true, kAnyShortfall, kNoWarning},
        {"more SNPs than positions that can hold one", thirteenPositions, "1 3\n", "", "-n 1 -ns 100", false,
         kUnchecked, 13},
        {"a genome that is all N", allN, "-3 -1\n1 3\n", "", "-n 5 -ns 5", false, 0, 0},
        {"a genome that is all N, diploid", allN, "-3 -1\n1 3\n", "", "-n 5 -ns 5 -d", true, 0, 0},
        {"sequences shorter than twice the least distance", short43, "-10 -1\n1 11\n", "", "-n 5 -ns 5", false, 0,
         0},
        {"ten million indels and SNPs on a tiny genome", tiny, "-3 -1\n1 3\n", "", "-n 10000000 -ns 10000000", false,
         kAnyShortfall, kAnyShortfall},
        {"the largest counts on an empty sequence", emptySequence, "-3 -1\n1 3\n", "",
         "-n 2147483647 -ns 2147483647", false, 0, 0},
        {"more indels than templates", templateGenome, "", threeTemplates, "-n 100", false, 3, kNoWarning},
        {"templates of sequences the genome lacks", templateGenome, "",
         "chrUn\ts\tdeletion\t50\t51\t.\t+\t.\tID=a\n", "-n 5", false, 0, kNoWarning},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<InputFile> files = {{"g.fa", c.genome.file}};
        std::string arguments = std::string(c.counts) + " -s 7";
        if (*c.ranges != '\0')
        {
            files.push_back({"r.txt", c.ranges});
            arguments += " -r r.txt";
        }
        if (!c.templates.empty())
        {
            files.push_back({"t.gff", c.templates});
            arguments += " -i t.gff";
        }
        RunResult r = runChecked(files, arguments + " g.fa", 0);
        ASSERT_EQ(r.status, 0);
        expectOutputs(r, c.genome, c.diploid, c.indels, c.snps);
        if (!c.diploid && lineCount(read("sim.fa.info")) == 0 && lineCount(read("sim.fa.snp.info")) == 0)
        {
            EXPECT_EQ(parseFasta(read("sim.fa")).sequences, c.genome.normalized) << "nothing placed, nothing changed";
        }
    }
}

// Out-of-range numbers on the command line are refused with a message that names the value; the extremes of
// every range are accepted.
TEST_F(AdversarialTest, OptionNumbersOutOfRangeAreRefusedByName)
{
    TestGenome const genome = genomeOf({{"a", randomBases(400, 6)}});
    struct Case
    {
        char const * label;
        char const * options;
        int status;
        char const * message;  // on stderr
    };
    Case const cases[] = {
        {"-n negative", "-n -1", 1, "the given value '-1' is not in the interval [0:+inf]"},
        {"-n beyond int", "-n 2147483648", 1, "the given value '2147483648' cannot be casted to integer"},
        {"-n beyond 64 bits", "-n 99999999999999999999999", 1, "cannot be casted to integer"},
        {"-n in exponent notation", "-n 1e3", 1, "the given value '1e3' cannot be casted to integer"},
        {"-n with trailing letters", "-n 5abc", 1, "the given value '5abc' cannot be casted to integer"},
        {"-ns negative", "-ns -5", 1, "the given value '-5' is not in the interval [0:+inf]"},
        {"-ns beyond int", "-ns 4294967296", 1, "the given value '4294967296' cannot be casted to integer"},
        {"-s negative", "-s -1", 1, "the value of option --seed must lie in [0..4294967295]"},
        {"-s beyond 32 bits", "-s 4294967296", 1, "the value of option --seed must lie in [0..4294967295]"},
        {"-s beyond 64 bits", "-s 99999999999999999999", 1, "cannot be casted to int64"},
        {"-s at its largest", "-s 4294967295", 0, ""},
        {"-s zero", "-s 0", 0, ""},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string arguments = "-r r.txt -n 2 -ns 2 -s 1 ";
        RunResult r = runChecked({{"g.fa", genome.file}, {"r.txt", "-3 -1\n1 3\n"}},
                                 arguments + c.options + " g.fa", c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        if (c.status == 0)
            expectOutputs(r, genome, false, kUnchecked, kNoWarning);
    }
}

// The ranges file: numbers beyond the limits are refused by name (a value of ten million digits is named by its
// first ones), and files that are a directory, empty, binary or one 10 MB line end as documented.
TEST_F(AdversarialTest, RangesFilesOfEveryShape)
{
    TestGenome const genome = genomeOf({{"a", randomBases(3000, 7)}, {"b", randomBases(900, 8)}});
    std::string allBytes;
    for (int k = 0; k < 4 * 256; ++k)
        allBytes += static_cast<char>(k % 256);
    std::string pairs10MB;
    while (pairs10MB.size() < 10000000)
        pairs10MB += "1 3 ";
    struct Case
    {
        char const * label;
        std::string content;  // of r.txt; a directory when nullptr-like "<dir>"
        int status;
        char const * message;  // on stderr, or on stdout for status 0
        int indels;
    };
    Case const cases[] = {
        {"a bound beyond 32 bits", "3000000000 1\n", 1,
         "Ranges file r.txt can't be used: the value 3000000000 lies outside the signed 32-bit range.", 0},
        {"a negative bound beyond 32 bits", "-1 -3000000000\n", 1,
         "Ranges file r.txt can't be used: the value -3000000000 lies outside the signed 32-bit range.", 0},
        {"a bound of magnitude 2^30", "1 1073741824\n", 1,
         "the bound 1073741824 has a magnitude of 2^30 (1073741824) or more", 0},
        {"ten million digits", std::string(10000000, '9') + "\n", 1,
         "the value 99999999999999999999999999999999... (10000000 characters) lies outside the signed 32-bit range",
         0},
        {"exponent notation reads as two values", "1e10 1\n", 1, "it holds an odd number of values (3)", 0},
        {"the largest bounds: no sequence is long enough", "-1073741823 -1\n1 1073741823\n", 0,
         "WARNING! Only 0 indels could be implanted.", 0},
        {"a directory", "<dir>", 1, "Ranges file r.txt can't be loaded.", 0},
        {"empty", "", 1, "Nothing to do, neither ranges nor indel information given.", 0},
        {"binary: every byte reads as the value 0", allBytes, 0,
         "Size bucket [0,0) holds no indel size other than 0; trials that draw it are refused.", 0},
        {"one 10 MB line of 2.5 million buckets", pairs10MB, 0, "", kNoWarning},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<InputFile> files = {{"g.fa", genome.file}};
        std::remove(path("r.txt").c_str());
        if (c.content == "<dir>")
            mkdir(path("r.txt").c_str(), 0755);
        else
            files.push_back({"r.txt", c.content});
        RunResult r = runChecked(files, "-r r.txt -n 5 -s 3 g.fa", c.status);
        std::string const & said = c.status == 0 && std::string(c.message).find("WARNING") == 0 ? r.out : r.err;
        EXPECT_NE(said.find(c.message), std::string::npos) << said.substr(0, 2000);
        EXPECT_LT(r.err.size(), 20000u) << "messages stay short";
        if (c.status == 0)
            expectOutputs(r, genome, false, c.indels, kNoWarning);
        if (c.content == "<dir>")
            rmdir(path("r.txt").c_str());
    }
}

// The template file: a directory, empty, binary, a 10 MB line, and huge or negative numbers in its columns and
// in the size attribute. Lines that cannot be placed are passed over: the run ends with the shortfall warning.
TEST_F(AdversarialTest, TemplateFilesOfEveryShape)
{
    TestGenome const genome = genomeOf({{"a", randomBases(2000, 9)}});
    std::string allBytes;
    for (int k = 0; k < 4 * 256; ++k)
        allBytes += static_cast<char>(k % 256);
    std::string const placeable = "a\ts\tinsertion\t900\t900\t.\t+\t.\tID=y;size=-3\n";
    auto line = [](char const * columns) { return std::string("a\ts\tt\t") + columns + "\n"; };
    struct Case
    {
        char const * label;
        std::string content;  // "<dir>": a directory
        int status;
        char const * message;  // on stderr ("" for none)
        int indels;            // of -n 1
    };
    Case const cases[] = {
        {"a directory", "<dir>", 1, "Template indels t.gff can't be loaded.", 0},
        {"empty", "", 0, "", 0},
        // Lines of which not one reads as a template line: another format, refused.
        {"binary", allBytes, 1, "Template file t.gff holds no template line", 0},
        {"binary after a known name", "a\t" + allBytes, 0, "", 0},
        {"a 10 MB ID", "a\ts\tdeletion\t500\t502\t.\t+\t.\tID=" + std::string(10000000, 'x') + "\n", 0, "",
         kNoWarning},
        {"a 10 MB comment line", "#" + std::string(10000000, 'c') + "\n" + placeable, 0, "", kNoWarning},
        {"a 10 MB line without blanks", std::string(10000000, 'a') + "\n" + placeable, 0, "", kNoWarning},
        {"a 10 MB line of attributes", "a\ts\tinsertion\t900\t900\t.\t+\t.\tID=y" + [] {
             std::string attributes;
             while (attributes.size() < 10000000)
                 attributes += ";size=-3";
             return attributes;
         }() + "\n",
         0, "", kNoWarning},
        {"start 0", line("0\t0\t.\t+\t.\tID=z"), 0, "", 0},
        {"a negative start", line("-5\t10\t.\t+\t.\tID=z"), 0, "", 0},
        {"an end before the start", line("10\t-5\t.\t+\t.\tID=z"), 0, "", 0},
        {"a start of 2^32", line("4294967296\t4294967300\t.\t+\t.\tID=z"), 0, "", 0},
        {"a start beyond 64 bits", line("99999999999999999999\t5\t.\t+\t.\tID=z"), 0, "", 0},
        {"an end beyond the sequence", line("10\t99999999999\t.\t+\t.\tID=z"), 0, "", 0},
        {"size of the largest int", line("100\t100\t.\t+\t.\tID=z;size=2147483647"), 0, "", 0},
        {"size beyond 32 bits", line("100\t100\t.\t+\t.\tID=z;size=99999999999"), 0, "", 0},
        {"a duplication of bases before the sequence", line("1\t1\t.\t+\t.\tID=z;size=-5;duplication=1"), 0, "", 0},
        {"a deletion to the last base", line("100\t2000\t.\t+\t.\tID=z"), 0, "", kNoWarning},
        {"a huge score", line("100\t100\t99999999999\t+\t.\tID=z"), 0, "", kNoWarning},
        {"a negative score", line("100\t100\t-99999999999\t+\t.\tID=z"), 0, "", kNoWarning},
        {"a line cut short", "a\ts\tt\t100", 1, "Template indels t.gff: line 1 ends inside its columns and is dropped.",
         0},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<InputFile> files = {{"g.fa", genome.file}};
        std::remove(path("t.gff").c_str());
        if (c.content == "<dir>")
            mkdir(path("t.gff").c_str(), 0755);
        else
            files.push_back({"t.gff", c.content});
        RunResult r = runChecked(files, "-i t.gff -n 1 -ns 3 -s 5 g.fa", c.status);
        if (*c.message != '\0')
        {
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err.substr(0, 2000);
        }
        if (c.status == 0)
            expectOutputs(r, genome, false, c.indels, kNoWarning);
        if (c.content == "<dir>")
            rmdir(path("t.gff").c_str());
    }
}

// Genome files of odd shapes load as the record rules say, and the run writes what it loaded.
TEST_F(AdversarialTest, GenomeFilesOfOddShapes)
{
    std::string const left = randomBases(300, 10);
    std::string const right = randomBases(300, 11);
    std::string const other = randomBases(400, 12);

    TestGenome nul;
    nul.file = ">a\n" + left + std::string(3, '\0') + right + "\n>b" + std::string(1, '\0') + "c\n" + other + "\n";
    nul.names = {"a", std::string("b\0c", 3)};
    nul.normalized = {left + "NNN" + right, other};

    TestGenome headers;
    headers.file = ">a\n>b desc\n>c\n";
    headers.names = {"a", "b", "c"};
    headers.normalized = {"", "", ""};

    TestGenome million;
    for (int i = 0; i < 1000000; ++i)
        million.file += ">r" + std::to_string(i) + "\n";
    for (int i = 0; i < 1000000; ++i)
    {
        million.names.push_back("r" + std::to_string(i));
        million.normalized.push_back("");
    }
    million.file += ">last\n" + other + "\n";
    million.names.push_back("last");
    million.normalized.push_back(other);

    TestGenome const crOnly = genomeOf({{"x", left}, {"y", other}}, "\r");
    TestGenome const crlf = genomeOf({{"x", left}, {"y", other}}, "\r\n");
    TestGenome empty;
    empty.names = {""};
    empty.normalized = {""};

    struct Case
    {
        char const * label;
        TestGenome genome;
        int indels;
        int snps;
        bool replay;  // names the replay can look up
    };
    Case const cases[] = {
        {"NUL bytes in a sequence and in a name", nul, kNoWarning, kNoWarning, true},
        {"only headers", headers, 0, 0, true},
        {"a million empty records before one sequence", million, kNoWarning, kNoWarning, true},
        {"CR-only line ends", crOnly, kNoWarning, kNoWarning, true},
        {"CRLF line ends", crlf, kNoWarning, kNoWarning, true},
        {"an empty file: one unnamed empty record", empty, 0, 0, false},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = runChecked({{"g.fa", c.genome.file}, {"r.txt", "-3 -1\n1 3\n"}},
                                 "-r r.txt -n 5 -ns 5 -s 11 g.fa", 0);
        ASSERT_EQ(r.status, 0) << r.err;
        expectOutputs(r, c.genome, false, c.indels, c.snps, c.replay);
    }
}

// A name with a NUL byte is written whole: the FASTA header keeps its simA, and the info files name the sequence
// as the FASTA file and the VCF do.
TEST_F(AdversarialTest, NamesWithNulBytesAreWrittenWhole)
{
    std::string const name("b\0c", 3);
    write("g.fa", ">" + name + "\n" + randomBases(600, 13) + "\n");
    write("r.txt", "-3 -1\n1 3\n");
    RunResult r = run("-r r.txt -n 3 -ns 3 -s 2 -o sim.fa -ov sim.vcf g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(parseFasta(read("sim.fa")).names, std::vector<std::string>{name + "simA"});
    std::string const indels = read("sim.fa.info");
    std::string const snps = read("sim.fa.snp.info");
    ASSERT_EQ(lineCount(indels), 3u);
    ASSERT_EQ(lineCount(snps), 3u);
    for (std::string const & text : {indels, snps})
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
            EXPECT_EQ(text.substr(at, name.size() + 1), name + "\t");
    EXPECT_NE(read("sim.vcf").find("##contig=<ID=" + name + ",length=600>"), std::string::npos);
}

// A damaged gzip trailer that claims 4 GB for a few bytes of data must not make the loader reserve them: under
// a 1 GB address-space limit the file is refused as damaged, not for want of memory.
TEST_F(AdversarialTest, DamagedGzipTrailerReservesNoGigabytes)
{
    if (kUnderAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer reserves its shadow memory and cannot run under an address-space limit";
    write("r.txt", "1 3\n");
    RunResult r = run("-r r.txt -n 1 -s 1 -o sim.fa '" TESSIRO_TEST_DATA "/gzip_trailer_claims_4GB.fa.gz'",
                      "ulimit -v 1000000; ");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("gzip_trailer_claims_4GB.fa.gz: the compressed data is damaged or truncated."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("out of memory"), std::string::npos) << r.err;
}

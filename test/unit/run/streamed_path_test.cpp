// The streamed run (packed genome, settled variants, haplotypes written from the source) against the in-memory
// run (sequences built and read back): for one seed, the same draws, the same variant maps and the same bytes in
// every output file.
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/info_writers.h"
#include "annotation/ranges_reader.h"
#include "annotation/vcf_writer.h"
#include "genome/fasta_writer.h"
#include "genome/genome_loading.h"
#include "run/variant_simulation.h"
#include "support/compression.h"
#include "support/stream_capture.h"

using namespace seqan;
using tessiro_test::StreamCapture;

namespace {

// A file that can't be opened reads as an empty string, so a missing file and an empty one compare
// equal.
std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(std::string const & path, std::string const & content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// A source genome: the FASTA text and the bases the tool reads from it.
struct SourceGenome
{
    // The streamed run reads text, while the in-memory run is built from names and letters; add()
    // keeps the three in step.
    std::string text;
    std::vector<std::string> names;
    std::vector<std::string> letters;

    // raw holds the letters as written (lower case, IUPAC codes, N).
    void add(std::string const & name, std::string const & raw, bool crlf)
    {
        names.push_back(name);
        std::string normal;
        for (char c : raw)
        {
            char const up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // What the reader is expected to make of a letter: case is dropped, U becomes T, and
            // whatever is not a base becomes N, so acRu turns into ACNT.
            normal += up == 'A' || up == 'C' || up == 'G' || up == 'T' ? up : up == 'U' ? 'T' : 'N';
        }
        letters.push_back(normal);
        char const * le = crlf ? "\r\n" : "\n";
        // The words after the name must not reach the sequence name, as names holds the name
        // alone.
        text += ">" + name + " some description" + le;
        // Lines of 61 letters. An empty sequence writes its header and no line at all.
        for (size_t k = 0; k < raw.size(); k += 61)
            text += raw.substr(k, 61) + le;
    }
};

std::string randomBases(std::mt19937 & rng, size_t length)
{
    std::string s;
    for (size_t k = 0; k < length; ++k)
        s += "ACGT"[rng() % 4];
    return s;
}

void softMask(std::mt19937 & rng, std::string & s, unsigned stretches)
{
    for (unsigned i = 0; i < stretches && !s.empty(); ++i)
    {
        size_t const at = rng() % s.size();
        // The bound is drawn anew at each step, so a stretch has 50 to 349 letters unless the
        // sequence ends first. Drawing it once before the loop would shift the later draws and so
        // change the genome that a seed gives.
        for (size_t k = at; k < std::min(s.size(), at + 50 + rng() % 300); ++k)
            s[k] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
    }
}

void putNRun(std::mt19937 & rng, std::string & s, size_t at, size_t length)
{
    // Clipped at the end of the sequence, with one draw per letter to mix N and n.
    for (size_t k = at; k < std::min(s.size(), at + length); ++k)
        s[k] = rng() % 2 == 0 ? 'N' : 'n';
}

// Soft-masked sequences with a few N runs and IUPAC letters.
SourceGenome softMaskedGenome(std::mt19937 & rng)
{
    SourceGenome genome;
    bool const crlf = rng() % 3 == 0;
    unsigned const count = 3 + rng() % 2;
    for (unsigned i = 0; i < count; ++i)
    {
        std::string s = randomBases(rng, 800 + rng() % 3200);
        softMask(rng, s, 1 + rng() % 4);
        // About one letter in 400 is replaced, after the masking, so that capital codes may stand
        // inside lower-case stretches. The u among them is read as T, the others as N.
        for (size_t k = 0; k < s.size(); ++k)
            if (rng() % 400 == 0)
                s[k] = "RYKMSWu"[rng() % 7];
        for (unsigned r = rng() % 4; r > 0; --r)
            putNRun(rng, s, rng() % s.size(), 5 + rng() % 100);
        genome.add("chr" + std::to_string(i + 1), s, crlf);
    }
    return genome;
}

// N runs everywhere: at the ends, dense enough for a sequence to be held plain, and a sequence of N only.
SourceGenome nRichGenome(std::mt19937 & rng)
{
    SourceGenome genome;
    std::string runs = randomBases(rng, 1500 + rng() % 1500);
    // The first run starts at base 0. Starts are 30 to 89 apart and runs at most 20 long, so at
    // least 10 bases stay between neighbours.
    for (size_t at = 0; at < runs.size(); at += 30 + rng() % 60)
        putNRun(rng, runs, at, 1 + rng() % 20);
    // Makes the last seven bases N, whatever the loop above left there.
    putNRun(rng, runs, runs.size() - 7, 7);
    genome.add("runs", runs, false);
    std::string dense = randomBases(rng, 2200 + rng() % 1000);
    // Every second letter is N, so no two bases stand next to each other.
    for (size_t k = 0; k < dense.size(); k += 2)
        dense[k] = 'N';
    genome.add("dense", dense, false);
    std::string clean = randomBases(rng, 2000 + rng() % 2000);
    softMask(rng, clean, 2);
    putNRun(rng, clean, rng() % clean.size(), 40);
    genome.add("clean", clean, false);
    genome.add("allN", std::string(300, 'N'), false);
    return genome;
}

// Sequences of 0 and 1 bases among ordinary ones, at the start and the end too.
SourceGenome tinyGenome(std::mt19937 & rng)
{
    SourceGenome genome;
    genome.add("e0", "", false);
    genome.add("one", "a", false);
    std::string s = randomBases(rng, 1500 + rng() % 500);
    // Covers bases 700 to 729, well inside a sequence of at least 1500.
    putNRun(rng, s, 700, 30);
    genome.add("mid", s, false);
    genome.add("e1", "", false);
    genome.add("c", "C", false);
    genome.add("last", randomBases(rng, 1200), false);
    genome.add("g", "g", false);
    genome.add("e2", "", false);
    return genome;
}

// Enough bases for the simulated genome to span many of the writer's blocks, so that threads fill them.
SourceGenome largeGenome(std::mt19937 & rng)
{
    SourceGenome genome;
    for (unsigned i = 0; i < 3; ++i)
    {
        std::string s = randomBases(rng, 300000 + rng() % 200000);
        softMask(rng, s, 20);
        for (unsigned r = 0; r < 30; ++r)
            putNRun(rng, s, rng() % s.size(), 1 + rng() % 500);
        // The middle sequence alone gets CRLF line ends, so one text mixes both kinds.
        genome.add("big" + std::to_string(i), s, i == 1);
    }
    return genome;
}

// Sequences laid out for the edge templates below.
SourceGenome edgeGenome(std::mt19937 & rng)
{
    SourceGenome genome;
    // Tied to kEdgeTemplates: e1 has exactly the 8 bases that are deleted, e3 is the empty
    // sequence before e4, and the deletions ending at 150 and 40 reach the last bases of e4 and
    // e5. Changing a length moves these cases off their edges.
    unsigned const lengths[] = {120, 8, 200, 0, 150, 40};
    for (unsigned i = 0; i < 6; ++i)
    {
        std::string s = randomBases(rng, lengths[i]);
        softMask(rng, s, 1);
        genome.add("e" + std::to_string(i), s, false);
    }
    return genome;
}

// Templates at the edges of their sequences: a whole sequence deleted, a deletion at the first base of a
// sequence after one without variants, an insertion at the first base of a sequence after an empty one, a
// deletion of the last bases, a duplication, an insertion of size 0.
std::string const kEdgeTemplates =
    "e1\tt\tdeletion\t1\t8\t.\t+\t.\tID=whole\n"
    "e2\tt\tinsertion\t51\t51\t.\t+\t.\tID=dup;size=-4;duplication=1\n"
    "e2\tt\tinsertion\t121\t121\t.\t+\t.\tID=ins;size=-6\n"
    "e2\tt\tinsertion\t171\t171\t.\t+\t.\tID=zero;size=0\n"
    "e4\tt\tinsertion\t1\t1\t.\t+\t.\tID=first;size=-3\n"
    "e4\tt\tdeletion\t146\t150\t.\t+\t.\tID=last\n"
    "e5\tt\tdeletion\t36\t40\t.\t+\t.\tID=tail\n";

// What a run leaves behind, gathered by collect() and compared field by field in expectSameRun():
// four files, the two captured streams and the next random number.
struct RunFiles
{
    std::string fasta, indelInfo, snpInfo, vcf, out, err;
    int nextRand = 0;
};

// Everything that decides a run. Both runs get the same setup, but compression acts on the
// streamed one alone, since the in-memory run starts from letters and not from file bytes.
struct RunSetup
{
    SourceGenome genome;
    std::string rangesText;         // empty: no buckets
    std::string templatePath;       // empty: ranges run
    unsigned numIndels = 20;
    unsigned numSnps = 50;
    bool diploid = false;
    int compression = 0;            // 0 plain, 1 gzip, 2 BGZF: how the streamed run gets the genome
    unsigned threads = 1;
    unsigned seed = 1;
    std::vector<char> haploidSequences;  // the variant model options, as the command line sets them
    double homFraction = -1;
    double titv = 0;
    PlacementRegions regions;
};

TessiroOptions<IndelCheck> optionsFor(RunSetup const & setup, std::string const & dir)
{
    TessiroOptions<IndelCheck> options;
    RangesText ranges;
    // An empty text has to parse without a fault too, as runs without buckets pass through here.
    std::string const fault = parseRangesText(ranges, setup.rangesText.data(), setup.rangesText.size());
    EXPECT_EQ(fault, "");
    applyBuckets(options, ranges.ranges, ranges.maxAbsBound);
    options.numIndels = setup.numIndels;
    options.numSnps = setup.numSnps;
    options.diploid = setup.diploid;
    options.threads = setup.threads;
    options.inputIndel = setup.templatePath.c_str();
    options.output = (dir + "/out.fa").c_str();
    options.outputVcf = (dir + "/out.vcf").c_str();
    options.haploidSequences = setup.haploidSequences;
    options.homFraction = setup.homFraction;
    options.titv = setup.titv;
    options.regions = setup.regions;
    return options;
}

// Both saveVcf() calls get the same reference, command line and seed, so the VCF files can't
// differ through them.
VcfRunInfo runInfo(unsigned seed)
{
    VcfRunInfo run;
    run.reference = "genome.fa";
    run.commandLine = "tessiro -s " + std::to_string(seed) + " genome.fa";
    run.seed = seed;
    return run;
}

// Function withoutDir(): the messages with the run's own directory, which names its outputs, taken out.
std::string withoutDir(std::string text, std::string const & dir)
{
    // The search goes on from the place just replaced. The replacement does not contain the
    // directory, so each round removes one occurrence and the loop ends.
    for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
        text.replace(at, dir.size(), "<dir>");
    return text;
}

RunFiles collect(std::string const & dir, std::string const & out, std::string const & err)
{
    RunFiles files;
    files.fasta = readFile(dir + "/out.fa");
    files.indelInfo = readFile(dir + "/out.fa.info");
    files.snpInfo = readFile(dir + "/out.fa.snp.info");
    files.vcf = readFile(dir + "/out.vcf");
    files.out = withoutDir(out, dir);
    files.err = withoutDir(err, dir);
    // Taken right after a run that began with srand(), this number is the same for two runs when
    // both have drawn equally often. It shows a surplus or missing draw even where the output
    // files agree.
    files.nextRand = rand();
    return files;
}

// Goes the streamed way step by step: pack the bytes, draw the variants, settle them, then write
// each output from the packed genome. The maps are handed back as they stand after settling, to be
// compared with those of the in-memory run.
RunFiles runStreamed(RunSetup const & setup, std::string const & dir, TIndelInfos & indels, TSnpInfos & snps)
{
    // From the second setup of a test on, the directory exists and this call fails, which does no
    // harm as its result is not used.
    mkdir(dir.c_str(), 0700);
    std::string data = setup.genome.text;
    // Two gzip members cut at a third of the text, at whatever byte that falls, so the reader has
    // to go on past the end of the first member and join a line split between them.
    if (setup.compression == 1)
        data = tessiro_test::gzipMember(data.substr(0, data.size() / 3)) + tessiro_test::gzipMember(data.substr(data.size() / 3));
    else if (setup.compression == 2)
        data = tessiro_test::bgzf(data, 1000);
    PackedGenome genome;
    std::string error;
    GenomeReading reading;
    reading.threads = setup.threads;
    EXPECT_TRUE(packGenomeBytes(genome, data.data(), data.size(), error, reading)) << error;
    TessiroOptions<IndelCheck> options = optionsFor(setup, dir);
    std::string out, err;
    {
        StreamCapture capturedOut(std::cout);
        StreamCapture capturedErr(std::cerr);
        // Seeded after the genome is packed and directly before the drawing, as in runInMemory(),
        // so both runs start from the same point of the random sequence.
        srand(setup.seed);
        EXPECT_EQ(sampleVariants(indels, snps, genome, genome.indexByName(), options), SimulationOutcome::Done);
        // Has to come after the drawing and before the writing: the writers below take the settled
        // maps, and simPos and insertedBases are compared with the in-memory run afterwards.
        settleVariants(indels, snps, genome, options);
        EXPECT_TRUE(saveHaplotypeFasta(genome, indels, snps, options, "genome.fa", setup.threads));
        EXPECT_TRUE(saveIndelInfos(indels, genome.names(), options, "genome.fa"));
        EXPECT_TRUE(saveSnpInfos(snps, genome.names(), options, "genome.fa"));
        EXPECT_TRUE(saveVcf(genome, indels, snps, options, runInfo(setup.seed)));
        // Read while the captures are still alive; they end with this block, before collect()
        // runs.
        out = capturedOut.text();
        err = capturedErr.text();
    }
    return collect(dir, out, err);
}

// The reference run: simulateIndels() draws the variants and builds the simulated sequences in one
// call, and the writers then take those sequences instead of the packed genome.
RunFiles runInMemory(RunSetup const & setup, std::string const & dir, TIndelInfos & indels, TSnpInfos & snps)
{
    mkdir(dir.c_str(), 0700);
    TGenomeSet genomes;
    TNameSet names;
    TNameIndex index;
    for (size_t g = 0; g < setup.genome.names.size(); ++g)
    {
        // Built from the normalised letters and not from the text, so equal outputs also show that
        // the packed genome read case, codes and line ends as add() expects.
        appendValue(genomes, Dna5String(setup.genome.letters[g].c_str()));
        appendValue(names, CharString(setup.genome.names[g].c_str()));
        index.insert(std::make_pair(names[g], static_cast<unsigned>(g)));
    }
    // A copy made before the run, because simulateIndels() works on genomes itself; the loop after
    // the run compares the two.
    TGenomeSet const original = genomes;
    TessiroOptions<IndelCheck> options = optionsFor(setup, dir);
    TGenomeSet sim;
    TNameSet simNames;
    std::string out, err;
    {
        StreamCapture capturedOut(std::cout);
        StreamCapture capturedErr(std::cerr);
        srand(setup.seed);
        EXPECT_EQ(simulateIndels(genomes, names, index, sim, simNames, indels, snps, options), 0);
        EXPECT_TRUE(saveFasta(sim, simNames, options, "genome.fa"));
        EXPECT_TRUE(saveIndelInfos(indels, names, options, "genome.fa"));
        EXPECT_TRUE(saveSnpInfos(snps, names, options, "genome.fa"));
        EXPECT_TRUE(saveVcf(genomes, names, sim, indels, snps, options, runInfo(setup.seed)));
        out = capturedOut.text();
        err = capturedErr.text();
    }
    for (unsigned g = 0; g < length(original); ++g)
        EXPECT_TRUE(genomes[g] == original[g]) << "the in-memory run puts the sources back";
    return collect(dir, out, err);
}

// Returns an empty string for equal maps, otherwise the first pair that differs. The keys are
// compared as well as the fields, so the same variant filed under another key counts as a
// difference.
std::string firstDifference(TIndelInfos const & a, TIndelInfos const & b)
{
    if (a.size() != b.size())
        return "indel counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    // The sizes are equal here, so the end of the first map is the end of the second and j needs
    // no check of its own.
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    {
        IndelInfo const & x = i->second;
        IndelInfo const & y = j->second;
        if (i->first != j->first || x.genomeId != y.genomeId || x.originalPos != y.originalPos ||
            x.simPos != y.simPos || x.size != y.size || x.duplication != y.duplication ||
            x.inHaplotypeA != y.inHaplotypeA || x.inHaplotypeB != y.inHaplotypeB ||
            x.heterozygous != y.heterozygous || x.id != y.id || x.insertedBases != y.insertedBases)
            return "indel at key " + std::to_string(i->first) + " / " + std::to_string(j->first);
    }
    return "";
}

// Walks the SNP maps as the indel overload does, with the base in place of size, duplication, name
// and inserted bases.
std::string firstDifference(TSnpInfos const & a, TSnpInfos const & b)
{
    if (a.size() != b.size())
        return "SNP counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    {
        SnpInfo const & x = i->second;
        SnpInfo const & y = j->second;
        if (i->first != j->first || x.genomeId != y.genomeId || x.originalPos != y.originalPos ||
            x.simPos != y.simPos || x.base != y.base || x.inHaplotypeA != y.inHaplotypeA ||
            x.inHaplotypeB != y.inHaplotypeB || x.heterozygous != y.heterozygous)
            return "SNP at key " + std::to_string(i->first) + " / " + std::to_string(j->first);
    }
    return "";
}

// Where two texts first differ, with a little of each, for the failure message.
std::string whereTextsDiffer(std::string const & a, std::string const & b)
{
    // When one text is the start of the other, k ends at the length of the shorter one.
    size_t k = 0;
    while (k < a.size() && k < b.size() && a[k] == b[k])
        ++k;
    // Up to 40 bytes before the difference are shown: k = 100 gives from = 60 and bytes 60 to 139,
    // while k = 10 starts at 0. As from never exceeds k, it lies within both texts and substr()
    // can't throw.
    size_t const from = k < 40 ? 0 : k - 40;
    return "first difference at byte " + std::to_string(k) + " of " + std::to_string(a.size()) + " / " +
           std::to_string(b.size()) + ":\n  streamed:  ..." + a.substr(from, 80) + "\n  in memory: ..." +
           b.substr(from, 80);
}

// Gives each test its own directory and runs a setup both ways in it. The setups of one test share
// the two subdirectories, so a later setup writes over the files of an earlier one.
class StreamedPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessiro-streamed-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        // After a failure the files stay for a look at them. The tests return at the first failing
        // setup, so what is kept belongs to that setup.
        if (!HasFailure())
            std::system(("rm -rf '" + dir_ + "'").c_str());
        else
            std::cerr << "test directory kept: " << dir_ << std::endl;
    }

    // Both runs of the setup; returns the streamed run's files.
    RunFiles expectSameRun(RunSetup const & setup, std::string const & label)
    {
        SCOPED_TRACE(label);
        TIndelInfos streamedIndels, memoryIndels;
        TSnpInfos streamedSnps, memorySnps;
        // The runs go one after the other, never side by side, because both use the global rand()
        // state and capture the same standard streams.
        RunFiles const streamed = runStreamed(setup, dir_ + "/streamed", streamedIndels, streamedSnps);
        RunFiles const memory = runInMemory(setup, dir_ + "/memory", memoryIndels, memorySnps);
        EXPECT_EQ(firstDifference(streamedIndels, memoryIndels), "");
        EXPECT_EQ(firstDifference(streamedSnps, memorySnps), "");
        // Compared with == inside EXPECT_TRUE, so that a mismatch in a large genome prints the
        // place of the difference and not both whole texts.
        EXPECT_TRUE(streamed.fasta == memory.fasta) << "FASTA " << whereTextsDiffer(streamed.fasta, memory.fasta);
        EXPECT_TRUE(streamed.vcf == memory.vcf) << "VCF " << whereTextsDiffer(streamed.vcf, memory.vcf);
        EXPECT_EQ(streamed.indelInfo, memory.indelInfo);
        EXPECT_EQ(streamed.snpInfo, memory.snpInfo);
        EXPECT_EQ(streamed.out, memory.out);
        EXPECT_EQ(streamed.err, memory.err);
        EXPECT_EQ(streamed.nextRand, memory.nextRand) << "both runs draw the same numbers";
        // Without this check, two runs that both wrote no FASTA file would pass as equal, since
        // readFile() gives an empty string for each.
        EXPECT_FALSE(streamed.fasta.empty());
        return streamed;
    }

    std::string dir_;
};

// Tests that index modulo 4 use all of these, while the template test indexes modulo 3 and so
// leaves out the last, the one whose bounds are all positive and which stands alone on its line.
std::string const kBuckets[] = {"-10 -1\n1 11\n", "-3 0\n1 4\n", "-30 -20\n5 6\n", "1 2\n"};

}  // namespace

TEST_F(StreamedPath, RangeRunsWriteTheBytesOfTheInMemoryRun)
{
    for (unsigned seed = 1; seed <= 30; ++seed)
        for (unsigned kind = 0; kind < 3; ++kind)
            for (bool diploid : {false, true})
            {
                // kind stays below 7, so each pair of seed and kind has its own generator. The
                // diploid flag is not part of it: the haploid and the diploid run of a pair get
                // the same genome and counts.
                std::mt19937 rng(seed * 7 + kind);
                RunSetup setup;
                setup.genome = kind == 0 ? softMaskedGenome(rng) : kind == 1 ? nRichGenome(rng) : tinyGenome(rng);
                setup.rangesText = kBuckets[seed % 4];
                setup.numIndels = 5 + rng() % 40;
                // No SNPs in about one setup of four, otherwise 0 to 399.
                setup.numSnps = rng() % 4 == 0 ? 0 : rng() % 400;
                setup.diploid = diploid;
                // Compression repeats every 3 seeds, buckets and threads every 4, so 12 seeds in a
                // row pair each compression with each thread count. Seed 5 gives BGZF, the second
                // bucket text and 2 threads.
                setup.compression = seed % 3;
                setup.threads = 1 + seed % 4;
                setup.seed = seed;
                RunFiles const run = expectSameRun(setup, "seed " + std::to_string(seed) + ", genome kind " +
                                                              std::to_string(kind) + (diploid ? ", diploid" : ", haploid"));
                EXPECT_FALSE(run.indelInfo.empty()) << "every genome has room for indels";
                // Stops before the next setup can write over the files of the failing one.
                if (HasFailure())
                    return;
            }
}

TEST_F(StreamedPath, LargeRunsWriteTheBytesOfTheInMemoryRunWithEveryThreadCount)
{
    for (unsigned seed = 1; seed <= 4; ++seed)
        for (bool diploid : {false, true})
        {
            std::mt19937 rng(seed);
            RunSetup setup;
            setup.genome = largeGenome(rng);
            setup.rangesText = kBuckets[seed % 4];
            setup.numIndels = 400;
            setup.numSnps = 3000;
            setup.diploid = diploid;
            setup.compression = seed % 3;
            // Seeds 1 to 4 give 1, 3, 5 and 7 threads.
            setup.threads = 2 * seed - 1;
            setup.seed = seed;
            expectSameRun(setup, "seed " + std::to_string(seed) + (diploid ? ", diploid" : ", haploid") + ", " +
                                     std::to_string(setup.threads) + " threads");
            if (HasFailure())
                return;
        }
}

// Runs with the variant model options: sequences of one haplotype, the homozygous share, the Ti/Tv ratio,
// include and exclude intervals, and runs of SNPs alone.
TEST_F(StreamedPath, VariantModelRunsWriteTheBytesOfTheInMemoryRun)
{
    for (unsigned seed = 1; seed <= 24; ++seed)
    {
        std::mt19937 rng(seed * 13);
        RunSetup setup;
        setup.genome = seed % 2 == 0 ? softMaskedGenome(rng) : nRichGenome(rng);
        // Seeds 3, 7, 11 and so on run SNPs alone, with no buckets and no indels.
        setup.rangesText = seed % 4 == 3 ? "" : kBuckets[seed % 4];
        setup.numIndels = seed % 4 == 3 ? 0 : 5 + rng() % 30;
        setup.numSnps = 50 + rng() % 300;
        setup.diploid = seed % 3 != 0;
        setup.threads = 1 + seed % 3;
        setup.seed = seed;
        size_t const count = setup.genome.names.size();
        // Flags for single sequences and a homozygous share are set for diploid runs alone. About
        // a third of the sequences are flagged, and the share is 0.25 for odd seeds and the
        // default -1 for even ones.
        if (setup.diploid)
        {
            for (size_t g = 0; g < count; ++g)
                setup.haploidSequences.push_back(rng() % 3 == 0);
            setup.homFraction = seed % 2 == 0 ? -1 : 0.25;
        }
        // Ratios from 0.5 to 3.5, with the default 0 at each fifth seed: seed 6 gives 0.5 + 2 =
        // 2.5.
        setup.titv = seed % 5 == 0 ? 0 : 0.5 + seed % 4;
        // Include intervals are filled in for all seeds but switched on for odd ones only, so even
        // seeds carry a list while hasInclude is false.
        setup.regions.hasInclude = seed % 2 == 1;
        for (size_t g = 0; g < count; ++g)
        {
            uint64_t const len = setup.genome.letters[g].size();
            std::vector<Interval> include, exclude;
            // Intervals of 50 to 449 bases whose starts are 100 to 499 apart, so neighbours may
            // overlap until mergeIntervals() joins them below.
            for (uint64_t b = rng() % 100; b < len; b += 100 + rng() % 400)
                include.push_back(Interval{b, std::min<uint64_t>(len, b + 50 + rng() % 400)});
            // Many small cuts of 1 to 6 bases, their starts 30 to 149 apart, so that variants
            // often meet an excluded base.
            for (uint64_t b = rng() % 60; b < len; b += 30 + rng() % 120)
                exclude.push_back(Interval{b, std::min<uint64_t>(len, b + 1 + rng() % 6)});
            mergeIntervals(include);
            mergeIntervals(exclude);
            setup.regions.include.push_back(include);
            setup.regions.exclude.push_back(exclude);
        }
        RunFiles const run = expectSameRun(setup, "seed " + std::to_string(seed));
        EXPECT_FALSE(run.snpInfo.empty());
        EXPECT_EQ(run.indelInfo.empty(), setup.numIndels == 0);
        if (HasFailure())
            return;
    }
}

// The indel info file of a run read back as the templates of the next, with and without thinning buckets.
TEST_F(StreamedPath, TemplateRunsWriteTheBytesOfTheInMemoryRun)
{
    for (unsigned seed = 1; seed <= 30; ++seed)
        for (unsigned kind = 0; kind < 2; ++kind)
            for (bool diploid : {false, true})
            {
                std::mt19937 rng(seed * 13 + kind);
                RunSetup first;
                first.genome = kind == 0 ? softMaskedGenome(rng) : nRichGenome(rng);
                first.rangesText = kBuckets[seed % 3];
                first.numIndels = 10 + rng() % 30;
                // The first run only has to supply indels for the template file; SNPs come in with
                // the second run.
                first.numSnps = 0;
                first.diploid = diploid;
                first.seed = seed;
                RunFiles const earlier = expectSameRun(first, "seed " + std::to_string(seed) + ", first run");
                std::string const templates = dir_ + "/templates.info";
                writeFile(templates, earlier.indelInfo);
                unsigned lines = 0;
                // Counts the lines of the info file, which bounds how many indels the next run
                // asks for.
                for (char c : earlier.indelInfo)
                    lines += c == '\n';
                for (bool thinned : {false, true})
                {
                    RunSetup next = first;
                    next.templatePath = templates;
                    next.rangesText = thinned ? kBuckets[(seed + 1) % 3] : "";
                    // With 21 lines, the thinned run asks for 10 indels under another bucket text
                    // and the other run for all 21 without buckets. The lower limit of 1 keeps a
                    // short file from asking for none.
                    next.numIndels = std::max(1u, thinned ? lines / 2 : lines);
                    next.numSnps = rng() % 300;
                    next.compression = seed % 3;
                    next.threads = 1 + seed % 3;
                    // Another seed than the first run had, so the second does not repeat its
                    // random numbers.
                    next.seed = seed + 1000;
                    expectSameRun(next, "seed " + std::to_string(seed) + ", genome kind " + std::to_string(kind) +
                                            (diploid ? ", diploid" : ", haploid") +
                                            (thinned ? ", thinned templates" : ", templates"));
                }
                if (HasFailure())
                    return;
            }
}

TEST_F(StreamedPath, TemplatesAtSequenceEdgesWriteTheBytesOfTheInMemoryRun)
{
    std::string const templates = dir_ + "/edges.gff";
    writeFile(templates, kEdgeTemplates);
    for (unsigned seed = 1; seed <= 30; ++seed)
        for (bool diploid : {false, true})
        {
            std::mt19937 rng(seed);
            RunSetup setup;
            setup.genome = edgeGenome(rng);
            setup.templatePath = templates;
            // One for each line of kEdgeTemplates; a template added there needs this number raised
            // too.
            setup.numIndels = 7;
            // From 0 to 79 SNPs on 518 bases, so that some fall close to the indels at the edges.
            setup.numSnps = rng() % 80;
            setup.diploid = diploid;
            setup.compression = seed % 3;
            setup.seed = seed;
            RunFiles const run =
                expectSameRun(setup, "seed " + std::to_string(seed) + (diploid ? ", diploid" : ", haploid"));
            if (HasFailure())
                return;
            // The edge cases are really there: the whole sequence is deleted and the first-base insertion made.
            EXPECT_NE(run.indelInfo.find("e1\tsimulated\tdeletion\t1\t8\t"), std::string::npos) << run.indelInfo;
            EXPECT_NE(run.indelInfo.find("e4\tsimulated\tinsertion\t1\t1\t"), std::string::npos) << run.indelInfo;
        }
}

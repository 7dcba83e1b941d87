/*
 * Tests that simulated indels and SNPs keep their placement rules, that the built sequences are
 * what those variants describe, and that a run in memory and a run streamed from the packed genome
 * agree. Source genomes come from a private generator while the simulation draws from rand(), so a
 * call to srand() before the sampling fixes the variants and lets two runs be compared. The main
 * path goes from makeGenome() and rangeOptions() through simulate(), which fills a SimulatedRun,
 * to checkRun(), which rebuilds each haplotype from the source. The later tests pin messages,
 * outcomes and untouched state for runs that end early or place fewer variants than asked.
 */
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/replay.h"
#include "support/stream_capture.h"

#include "annotation/vcf_writer.h"
#include "genome/fasta_writer.h"
#include "genome/packed_genome.h"
#include "run/variant_simulation.h"

using namespace seqan;
using tessiro_test::ReplayIndel;
using tessiro_test::ReplaySnp;
using tessiro_test::StreamCapture;
using tessiro_test::countRandCalls;

namespace {

// Sources of a few hundred to a few thousand bases with N runs, drawn from a fixed generator.
TGenomeSet makeGenome(unsigned seed)
{
    // A generator of its own leaves the rand() sequence alone, so building a genome between
    // srand() and the sampling does not shift the variants drawn.
    std::mt19937 rng(seed);
    TGenomeSet genomes;
    for (unsigned i = 0; i < 4; ++i)
    {
        // Lengths run from 200 to 3199, so a test may rely on at least 200 bases in each sequence.
        unsigned len = 200 + rng() % 3000;
        std::string s;
        for (unsigned k = 0; k < len; ++k)
            s += "ACGT"[rng() % 4];
        // Sequences 1 and 3 get an N run, while 0 and 2 stay free of N; the template tests count
        // on s0 having none.
        if (i % 2 == 1)
        {
            unsigned start = rng() % len;
            // The run is 10 to 209 bases long but is cut at the sequence end: with len 200 and
            // start 195 just 5 bases become N. The cast keeps both arguments of std::min the same
            // type, as the generator's result type may be wider than unsigned.
            unsigned end = std::min(len, start + 10 + unsigned(rng() % 200));
            for (unsigned k = start; k < end; ++k)
                s[k] = 'N';
        }
        appendValue(genomes, Dna5String(s.c_str()));
    }
    return genomes;
}

std::string text(Dna5String const & seq)
{
    // The pointer refers into a temporary CharString, which lives until the returned std::string
    // has been built from it.
    return toCString(CharString(seq));
}

std::string readFile(std::string const & path)
{
    // A file that cannot be opened yields an empty string, the same as an empty file, so callers
    // assert that the save succeeded before they compare contents.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Function describe(): every field of both maps, so that two runs compare in one expectation.
std::string describe(TIndelInfos const & indels, TSnpInfos const & snps)
{
    // One line per variant in map order, so a mismatch in the compared strings shows which variant
    // and which field differ.
    std::string out;
    for (auto const & e : indels)
    {
        IndelInfo const & i = e.second;
        out += "indel " + std::to_string(e.first) + ": " + std::to_string(i.genomeId) + "/" +
               std::to_string(i.originalPos) + " size " + std::to_string(i.size) + " sim " + std::to_string(i.simPos) +
               " A" + std::to_string(i.inHaplotypeA) + " B" + std::to_string(i.inHaplotypeB) + " het" +
               std::to_string(i.heterozygous) + " dup" + std::to_string(i.duplication) + " id " + toCString(i.id) +
               " [" + i.insertedBases + "]\n";
    }
    for (auto const & e : snps)
    {
        SnpInfo const & s = e.second;
        out += "snp " + std::to_string(e.first) + ": " + std::to_string(s.genomeId) + "/" +
               std::to_string(s.originalPos) + " sim " + std::to_string(s.simPos) + " base " +
               std::to_string(ordValue(s.base)) + " A" + std::to_string(s.inHaplotypeA) + " B" +
               std::to_string(s.inHaplotypeB) + " het" + std::to_string(s.heterozygous) + "\n";
    }
    return out;
}

// Class TempDir: a fresh directory, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp() replaces the X characters in place, so the pattern has to be a writable array
        // and is copied to path only after the call.
        char pattern[] = "/tmp/tessiro-simulation-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        path = pattern;
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }

    // Replaces a file of the same name and returns its full path, ready to be used as an option
    // value.
    std::string write(std::string const & name, std::string const & content) const
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete when the path is returned.
        std::ofstream(path + "/" + name, std::ios::binary) << content;
        return path + "/" + name;
    }

    std::string path;
};

// Inputs, outputs and options of one simulateIndels() call. The caller sets genomes and options,
// and simulate() fills in the rest.
struct SimulatedRun
{
    TGenomeSet genomes;
    TNameSet names;
    TNameIndex index;
    TGenomeSet sim;
    TNameSet simNames;
    TIndelInfos indels;
    TSnpInfos snps;
    TessiroOptions<IndelCheck> options;
    // Stays -1 until simulate() has run, a value none of the tests expect. They expect 0 for a
    // finished run, 1 for nothing to do and 2 for templates that could not be loaded.
    int result = -1;
};

// Names the sequences s0, s1 and so on and indexes them before simulating. It appends, so the run
// must come in without names, or names and genomes would no longer match in number.
void simulate(SimulatedRun & run)
{
    for (unsigned i = 0; i < length(run.genomes); ++i)
    {
        appendValue(run.names, CharString(("s" + std::to_string(i)).c_str()));
        run.index[run.names[i]] = i;
    }
    run.result = simulateIndels(run.genomes, run.names, run.index, run.sim, run.simNames, run.indels, run.snps,
                                run.options);
}

// Options with one bucket of negative sizes and one of positive sizes. A negative size inserts
// bases and a positive one deletes them. The distance of 22 is twice the largest bound, 11.
TessiroOptions<IndelCheck> rangeOptions(unsigned numIndels, unsigned numSnps, bool diploid)
{
    TessiroOptions<IndelCheck> options;
    appendValue(options.ranges, Pair<int, int>(-10, -1));
    appendValue(options.ranges, Pair<int, int>(1, 11));
    options.minDistance = 22;
    options.nFreeMargin = 22;
    options.numIndels = numIndels;
    options.numSnps = numSnps;
    options.diploid = diploid;
    return options;
}

// Checks every rule an accepted variant must meet and replays each haplotype from the source.
void checkRun(SimulatedRun const & run)
{
    TGenomeOffsets offsets;
    // Map keys are positions in the concatenated genome. With sequence lengths 4, 0, 6 and 1,
    // position 3 of sequence 2 has the key 4 + 3 = 7.
    buildGenomeOffsets(offsets, run.genomes);
    int64_t const d = run.options.minDistance;
    int64_t const m = run.options.nFreeMargin;
    // Keys are not negative, so -1 marks that no indel has been seen yet.
    int64_t previous = -1;
    for (auto const & entry : run.indels)
    {
        IndelInfo const & indel = entry.second;
        Dna5String const & seq = run.genomes[indel.genomeId];
        EXPECT_EQ(entry.first, int64_t(offsets[indel.genomeId] + indel.originalPos));
        if (previous >= 0)
        {
            // Relies on the map being walked in ascending key order. The previous key is kept
            // across sequence borders, where the end margins below already force a gap of at least
            // twice the distance.
            EXPECT_GE(entry.first - previous, d);
        }
        previous = entry.first;
        // An indel keeps the minimum distance from both sequence ends as well as from its
        // neighbours.
        EXPECT_GE(int64_t(indel.originalPos), d);
        EXPECT_LE(int64_t(indel.originalPos), int64_t(length(seq)) - d);
        EXPECT_TRUE(isNFreeWindow(seq, indel.originalPos, m));
        // A deletion has a second breakpoint where the source resumes, and that needs its own
        // window without N: a deletion of 10 at position 100 is checked at 100 and at 110. An
        // insertion has one source position.
        if (indel.size > 0)
        {
            EXPECT_TRUE(isNFreeWindow(seq, indel.originalPos + indel.size, m));
        }
        EXPECT_NE(indel.size, 0);
        // The bounds of both buckets in rangeOptions(), with the upper one exclusive: 10 is
        // allowed and 11 is not. Other ranges would need other limits here.
        EXPECT_TRUE(indel.size >= -10 && indel.size < 11);
        if (run.options.diploid)
        {
            // In a diploid run a variant carried by neither haplotype would be reported without
            // showing in any sequence.
            EXPECT_TRUE(indel.inHaplotypeA || indel.inHaplotypeB);
        }
    }
    for (auto const & entry : run.snps)
    {
        SnpInfo const & snp = entry.second;
        EXPECT_TRUE(isNFreeWindow(run.genomes[snp.genomeId], snp.originalPos, m));
        // A SNP has to change the source base, and the ordinal below 4 means that it never changes
        // it to N.
        EXPECT_NE(snp.base, run.genomes[snp.genomeId][snp.originalPos]);
        EXPECT_LT(ordValue(snp.base), 4u);
    }

    unsigned const n = length(run.genomes);
    bool const diploid = run.options.diploid;
    // The simulated set holds all sequences of haplotype A, then all of B. With 4 sources,
    // sequence 2 of haplotype B is at 1 * 4 + 2 = 6.
    for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
    {
        for (unsigned g = 0; g < n; ++g)
        {
            // A variant in both haplotypes reports its B position, so its A position is not checked.
            std::vector<ReplayIndel> indels;
            for (auto const & entry : run.indels)
            {
                IndelInfo const & i = entry.second;
                // The haplotype flags count in a diploid run only; in a haploid run the single
                // haplotype carries every variant.
                bool carried = !diploid || (h == 0 ? i.inHaplotypeA : i.inHaplotypeB);
                if (i.genomeId == g && carried)
                    indels.push_back({g, i.originalPos, i.size, i.duplication, i.simPos,
                                      !diploid || h == 1 || !i.inHaplotypeB});
            }
            std::vector<ReplaySnp> snps;
            for (auto const & entry : run.snps)
            {
                SnpInfo const & s = entry.second;
                bool carried = !diploid || (h == 0 ? s.inHaplotypeA : s.inHaplotypeB);
                if (s.genomeId == g && carried)
                    snps.push_back({g, s.originalPos, static_cast<char>(s.base), s.simPos,
                                    !diploid || h == 1 || !s.inHaplotypeB});
            }
            // The replay reports a mismatch as text, so an empty string means that the sequence
            // was reproduced and the checked positions agree.
            std::string error =
                tessiro_test::replayHaplotype(text(run.genomes[g]), text(run.sim[h * n + g]), indels, snps);
            EXPECT_EQ(error, "") << "haplotype " << h << " sequence " << g;
        }
    }
}

}  // namespace

TEST(VariantSimulation, ReplayReproducesEverySimulatedSequence)
{
    for (bool diploid : {false, true})
    {
        for (unsigned seed = 1; seed <= 40; ++seed)
        {
            SCOPED_TRACE((diploid ? "diploid seed " : "haploid seed ") + std::to_string(seed));
            // Fixes the draws of this run, so a seed named in a failure trace can be repeated by
            // itself.
            srand(seed);
            SimulatedRun run;
            run.genomes = makeGenome(seed);
            // The numbers are requests. How many variants were placed is not asserted, since a run
            // may fall short and still succeed; checkRun() judges those that were placed.
            run.options = rangeOptions(30, 60, diploid);
            simulate(run);
            ASSERT_EQ(run.result, 0);
            EXPECT_EQ(length(run.sim), diploid ? 8u : 4u);
            checkRun(run);
        }
    }
}

namespace {

// Function compareStreamedRun(): the run simulated in memory, and again as the tool runs it: sampled from the
// packed genome, settled, and the haplotypes and VCF streamed from the source. With the same seed both must end
// with the same variants and write the same files.
void compareStreamedRun(TGenomeSet const & genomes, TessiroOptions<IndelCheck> const & options, unsigned seed,
                        std::string const & dir)
{
    SimulatedRun run;
    run.genomes = genomes;
    run.options = options;
    run.options.output = dir + "/memory.fa";
    run.options.outputVcf = dir + "/memory.vcf";
    {
        StreamCapture out(std::cout);
        srand(seed);
        simulate(run);
    }
    // A failed ASSERT leaves this helper only, so the caller goes on with its next seed.
    ASSERT_EQ(run.result, 0);
    // Two empty runs would agree trivially, so the comparison needs at least one indel.
    ASSERT_FALSE(run.indels.empty());

    // Has to follow simulate(), which fills in the names that are packed here.
    PackedGenome packed = packGenome(run.genomes, run.names);
    // Starts from the caller's options and not from run.options, whose distance may have been
    // derived from templates by now. The streamed run thus has to arrive at its own.
    TessiroOptions<IndelCheck> streamed = options;
    streamed.output = dir + "/streamed.fa";
    streamed.outputVcf = dir + "/streamed.vcf";
    TIndelInfos indels;
    TSnpInfos snps;
    {
        StreamCapture out(std::cout);
        // The same seed again just before sampling: both runs must make the same draws in the same
        // order to end with equal variants.
        srand(seed);
        ASSERT_EQ(sampleVariants(indels, snps, packed, packed.indexByName(), streamed), SimulationOutcome::Done);
    }
    settleVariants(indels, snps, packed, streamed);
    // Compared after settleVariants(), as the description includes the simulated positions and the
    // inserted bases.
    EXPECT_EQ(describe(indels, snps), describe(run.indels, run.snps));

    ASSERT_TRUE(saveFasta(run.sim, run.simNames, run.options, "g.fa"));
    // Read back from the path in the output option, not from the g.fa argument.
    std::string const built = readFile(dir + "/memory.fa");
    // The file must not depend on the number of threads. Both rounds write the same path, so each
    // is compared before the next replaces it.
    for (unsigned threads : {1u, 3u})
    {
        ASSERT_TRUE(saveHaplotypeFasta(packed, indels, snps, streamed, "g.fa", threads));
        EXPECT_EQ(readFile(dir + "/streamed.fa"), built) << threads << " threads";
    }
    VcfRunInfo info;
    ASSERT_TRUE(saveVcf(run.genomes, run.names, run.sim, run.indels, run.snps, run.options, info));
    // The first call is given the built sequences, while this one has just the packed source and
    // the settled variants to write the same records from.
    ASSERT_TRUE(saveVcf(packed, indels, snps, streamed, info));
    EXPECT_EQ(readFile(dir + "/streamed.vcf"), readFile(dir + "/memory.vcf"));
}

}  // namespace

TEST(VariantSimulation, StreamedRunSettlesWhatTheInMemoryRunBuilds)
{
    // One directory serves all 24 runs. Each run overwrites the files of the one before.
    TempDir dir;
    for (bool diploid : {false, true})
    {
        for (unsigned seed = 1; seed <= 12; ++seed)
        {
            SCOPED_TRACE((diploid ? "diploid seed " : "haploid seed ") + std::to_string(seed));
            compareStreamedRun(makeGenome(seed), rangeOptions(30, 60, diploid), seed, dir.path);
        }
    }
}

TEST(VariantSimulation, StreamedRunOfTemplatesAtTheSequenceEnds)
{
    // Without an N-free margin, templates may sit on the first and the last base of a sequence; the key just past
    // one sequence is the first base of the next. Only sequences 1 and 3 get templates, so that 0 and 2 (and,
    // without SNPs, a whole haplotype) have nothing of their own next to their neighbour's first base.
    TempDir dir;
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        TGenomeSet genomes = makeGenome(seed);
        std::string templates;
        // Starting at 1 in steps of 2 picks sequences 1 and 3 of the four.
        for (unsigned g = 1; g < length(genomes); g += 2)
        {
            std::string const name = "s" + std::to_string(g);
            // GFF positions count from 1 and include the end, so the length is the position of the
            // last base. For a sequence of 500 bases, lastDeleted covers 499 to 500.
            std::string const last = std::to_string(length(genomes[g]));
            std::string const beforeLast = std::to_string(length(genomes[g]) - 1);
            if (g == 1)
                templates += name + "\tsrc\tdeletion\t1\t3\t.\t+\t.\tID=firstDeleted\n" + name + "\tsrc\tdeletion\t" +
                             beforeLast + "\t" + last + "\t.\t+\t.\tID=lastDeleted\n";
            else
                templates += name + "\tsrc\tinsertion\t1\t1\t.\t+\t.\tID=beforeFirst;size=-4\n" + name +
                             "\tsrc\tinsertion\t" + last + "\t" + last + "\t.\t+\t.\tID=beforeLast;size=-3\n";
            templates += name + "\tsrc\tinsertion\t31\t31\t.\t+\t.\tID=dup;size=-5;duplication=1\n";
        }
        std::string const path = dir.write("edges.gff", templates);
        for (bool diploid : {false, true})
        {
            SCOPED_TRACE((diploid ? "diploid seed " : "haploid seed ") + std::to_string(seed));
            TessiroOptions<IndelCheck> options;
            options.inputIndel = path;
            options.nFreeMargin = 0;
            // Equals the number of templates, three on each of the two sequences, so the run asks
            // for every one of them.
            options.numIndels = 6;
            // Even seeds run without SNPs, which is what can leave a haplotype with no variant at
            // all.
            options.numSnps = seed % 2 == 0 ? 0 : 20;
            options.diploid = diploid;
            compareStreamedRun(genomes, options, seed, dir.path);
        }
    }
}

TEST(VariantSimulation, OffsetsAndNamesOfEitherGenomeForm)
{
    TGenomeSet genomes;
    TNameSet names;
    for (char const * seq : {"ACGT", "", "NNNNNN", "A"})
        appendValue(genomes, Dna5String(seq));
    for (char const * name : {"a", "b", "c", "d"})
        appendValue(names, CharString(name));
    PackedGenome packed = packGenome(genomes, names);
    // One entry more than there are sequences, the last being the total length. Lengths 4, 0, 6
    // and 1 add up to 0, 4, 4, 10, 11: the empty sequence repeats its offset, and N bases count
    // like others.
    std::vector<uint64_t> const expected = {0, 4, 4, 10, 11};
    for (bool fromPacked : {false, true})
    {
        SCOPED_TRACE(fromPacked ? "packed" : "one base a byte");
        TGenomeOffsets offsets;
        if (fromPacked)
            buildGenomeOffsets(offsets, packed);
        else
            buildGenomeOffsets(offsets, genomes);
        EXPECT_EQ(std::vector<uint64_t>(begin(offsets, Standard()), end(offsets, Standard())), expected);
    }

    auto namesOf = [](TNameSet const & set) {
        std::vector<std::string> result;
        for (unsigned i = 0; i < length(set); ++i)
            result.push_back(toCString(set[i]));
        return result;
    };
    TNameSet simNames;
    // Names already in the target must be replaced, not appended to. The diploid call below checks
    // this again, with eight names expected after the four of the haploid call.
    appendValue(simNames, CharString("stale"));
    nameSimulatedGenomes(simNames, names, false);
    EXPECT_EQ(namesOf(simNames), (std::vector<std::string>{"asimA", "bsimA", "csimA", "dsimA"}));
    nameSimulatedGenomes(simNames, names, true);
    // All A names come before all B names, the order in which checkRun() finds the simulated
    // sequences.
    EXPECT_EQ(namesOf(simNames),
              (std::vector<std::string>{"asimA", "bsimA", "csimA", "dsimA", "asimB", "bsimB", "csimB", "dsimB"}));
}

TEST(VariantSimulation, RunsWithNothingToDoEndBeforeAnyDraw)
{
    // One setup that leaves nothing to do, with the exact message expected on the error stream.
    struct Case
    {
        char const * label;
        bool emptyGenome;
        bool ranges;
        bool templates;
        unsigned numIndels;
        unsigned numSnps;
        char const * message;
    };
    // Without indels a run of SNPs alone has work; without SNPs as well it has none.
    Case const cases[] = {
        {"empty genome", true, true, false, 5, 10, "Nothing to do, genome empty.\n"},
        {"empty genome, SNPs alone", true, false, false, 0, 10, "Nothing to do, genome empty.\n"},
        {"neither ranges nor templates", false, false, false, 5, 10,
         "Nothing to do, neither ranges nor indel information given.\n"},
        {"no indel asked for", false, true, false, 0, 0, "Nothing to do, number of indels is zero.\n"},
        {"no indel asked for from templates", false, false, true, 0, 0, "Nothing to do, number of indels is zero.\n"},
    };
    TempDir dir;
    std::string const templatePath = dir.write("t.gff", "s0\tsrc\tdeletion\t101\t105\t.\t+\t.\tID=a\n");
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        SimulatedRun run;
        if (!c.emptyGenome)
            run.genomes = makeGenome(3);
        run.options = rangeOptions(c.numIndels, c.numSnps, false);
        // rangeOptions() adds both buckets in any case, so a case without ranges has to remove
        // them again.
        if (!c.ranges)
            clear(run.options.ranges);
        if (c.templates)
            run.options.inputIndel = templatePath;
        // At this level a run that samples prints progress lines, so the empty standard output
        // expected below shows that the run ended before the first of them.
        run.options.verbosity = 1;
        std::string out, err;
        size_t draws = 0;
        {
            StreamCapture capturedOut(std::cout);
            StreamCapture capturedErr(std::cerr);
            draws = countRandCalls(1, [&] { simulate(run); });
            // Copied while the captures exist, because the checks come after their scope.
            out = capturedOut.text();
            err = capturedErr.text();
        }
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(draws, 0u);
        EXPECT_EQ(err, c.message);
        EXPECT_EQ(out, "");
        EXPECT_TRUE(run.indels.empty());
        EXPECT_TRUE(run.snps.empty());
        EXPECT_EQ(length(run.sim), 0u);

        // The same options go straight to the sampling of the packed form, which must refuse with
        // the same message. The names are those simulate() has filled in.
        PackedGenome packed = packGenome(run.genomes, run.names);
        StreamCapture capturedErr(std::cerr);
        EXPECT_EQ(sampleVariants(run.indels, run.snps, packed, packed.indexByName(), run.options),
                  SimulationOutcome::NothingToDo);
        EXPECT_EQ(capturedErr.text(), c.message);
    }
}

TEST(VariantSimulation, UnloadableTemplateFileIsReportedAndEndsTheRun)
{
    TempDir dir;
    SimulatedRun run;
    run.genomes = makeGenome(4);
    // Filled by hand and once, since simulate() would append the names again for each of the two
    // paths.
    for (unsigned i = 0; i < length(run.genomes); ++i)
    {
        appendValue(run.names, CharString(("s" + std::to_string(i)).c_str()));
        run.index[run.names[i]] = i;
    }
    run.options.numIndels = 2;
    run.options.numSnps = 5;
    // A distinctive value, so that a failed read which still changed the distance would show.
    run.options.minDistance = 77;
    run.options.verbosity = 1;
    std::string const missing = dir.path + "/missing.gff";
    // One path does not exist; the other exists but is a directory, so it has no content to read.
    for (std::string const & path : {missing, dir.path})
    {
        SCOPED_TRACE(path);
        run.options.inputIndel = path;
        String<IndelInfo> templates;
        // An entry put in beforehand shows that a failed read neither clears nor extends the
        // caller's templates.
        appendValue(templates, IndelInfo());
        {
            StreamCapture out(std::cout);
            StreamCapture err(std::cerr);
            EXPECT_FALSE(readTemplates(templates, run.genomes, run.index, run.options));
            EXPECT_EQ(err.text(), "Template indels " + path + " can't be loaded.\n");
            EXPECT_EQ(out.text(), "");
        }
        EXPECT_EQ(length(templates), 1u);
        EXPECT_EQ(run.options.minDistance, 77);

        // A planted indel shows that the failed sampling leaves the caller's map as it was.
        run.indels[5] = IndelInfo();
        {
            StreamCapture out(std::cout);
            StreamCapture err(std::cerr);
            // Starts as the opposite of what is expected, so the check cannot pass on the initial
            // value.
            SimulationOutcome outcome = SimulationOutcome::Done;
            EXPECT_EQ(countRandCalls(1, [&] {
                          outcome = sampleVariants(run.indels, run.snps, run.genomes, run.index, run.options);
                      }),
                      0u);
            EXPECT_EQ(outcome, SimulationOutcome::TemplatesLost);
            EXPECT_EQ(err.text(), "Template indels " + path + " can't be loaded.\n");
            // Two indels were asked for and none placed, yet a lost template file must not also be
            // reported as a shortfall.
            EXPECT_EQ(out.text().find("WARNING"), std::string::npos);
        }
        EXPECT_EQ(run.indels.size(), 1u);
        EXPECT_TRUE(run.snps.empty());
        // The planted entry has to go, because the maps are expected to be empty after the full
        // run.
        run.indels.clear();

        StreamCapture out(std::cout);
        StreamCapture err(std::cerr);
        EXPECT_EQ(simulateIndels(run.genomes, run.names, run.index, run.sim, run.simNames, run.indels, run.snps,
                                 run.options),
                  2);
        EXPECT_EQ(err.text(), "Template indels " + path + " can't be loaded.\n");
        EXPECT_EQ(out.text().find("WARNING"), std::string::npos);
        EXPECT_TRUE(run.indels.empty());
        EXPECT_TRUE(run.snps.empty());
        EXPECT_EQ(length(run.sim), 0u);
    }
}

TEST(VariantSimulation, TemplateRunReadsItsFileAndDerivesTheDistance)
{
    TempDir dir;
    SimulatedRun run;
    run.genomes = makeGenome(5);
    for (unsigned i = 0; i < length(run.genomes); ++i)
    {
        appendValue(run.names, CharString(("s" + std::to_string(i)).c_str()));
        run.index[run.names[i]] = i;
    }
    // Sequence s0 holds no N; its length is at least 200.
    std::string const templates = "chrs0\tsrc\tdeletion\t51\t57\t.\t+\t.\tID=a\n"
                                  "s0\tsrc\tinsertion\t121\t121\t.\t+\t.\tID=b;size=-9\n"
                                  "s9\tsrc\tinsertion\t21\t21\t.\t+\t.\tID=c;size=-40\n";
    // The index has s0 but neither chrs0 nor s9. The first template is still expected to be read,
    // as a name with the chr prefix matches s0, while the third is dropped because its sequence is
    // unknown.
    run.options.inputIndel = dir.write("t.gff", templates);
    run.options.numIndels = 2;
    run.options.nFreeMargin = 5;
    run.options.verbosity = 1;
    {
        String<IndelInfo> read;
        StreamCapture out(std::cout);
        ASSERT_TRUE(readTemplates(read, run.genomes, run.index, run.options));
        EXPECT_EQ(length(read), 2u);
        // Twice the 9 bases of b, the larger of the two templates read. The 40 bases of the
        // dropped one have no influence.
        EXPECT_EQ(run.options.minDistance, 18);
        EXPECT_EQ(out.text(), "MinDistance = 18\nParsed 2 indels.\n");
    }

    // The whole sampling at -v: the lines of the run in their order, and both templates placed.
    run.options.minDistance = 60;
    std::string out;
    {
        StreamCapture captured(std::cout);
        srand(2);
        // The distance was set to 60 just before, so the 18 in the expected output has to come
        // from the templates and not from the caller.
        ASSERT_EQ(sampleVariants(run.indels, run.snps, run.genomes, run.index, run.options), SimulationOutcome::Done);
        out = captured.text();
    }
    EXPECT_EQ(out, "Creating genome names.\nStart generating positions.\nMinDistance = 18\nParsed 2 indels.\n"
                   "Number of indels to sample from: 2\n");
    ASSERT_EQ(run.indels.size(), 2u);
    // Both templates lie on s0, a before b, so in key order a is the first entry and b the last.
    EXPECT_EQ(run.indels.begin()->second.id, CharString("a"));
    EXPECT_EQ(run.indels.rbegin()->second.id, CharString("b"));

    // With size buckets the buckets bound the distance, and the templates are thinned to them first.
    run.indels.clear();
    // The bucket has positive sizes alone. The deletion from 51 to 57 has size 7 and fits, while
    // the insertion of size -9 falls outside.
    appendValue(run.options.ranges, Pair<int, int>(1, 30));
    // Without progress lines the warning is the whole output, which also shows that it does not
    // depend on the verbosity.
    run.options.verbosity = 0;
    srand(2);
    {
        StreamCapture captured(std::cout);
        ASSERT_EQ(sampleVariants(run.indels, run.snps, run.genomes, run.index, run.options), SimulationOutcome::Done);
        EXPECT_EQ(captured.text(), "WARNING! Only 1 indels could be implanted.\n") << "b is thinned away";
    }
    // Twice the bucket's bound of 30, where the templates by themselves gave 18.
    EXPECT_EQ(run.options.minDistance, 60);
    // An empty map would pass this loop, but the warning checked above already states that one
    // indel was placed.
    for (auto const & e : run.indels)
        EXPECT_EQ(e.second.id, CharString("a"));
}

TEST(VariantSimulation, ShortfallsAreWarnedOfAndTheRunGoesOn)
{
    SimulatedRun run;
    appendValue(run.genomes, Dna5String(std::string(300, 'A')));
    // Far more than fits: indels keep 22 bases from both ends and from each other, so positions 22
    // to 278 hold at most 12, and 1000 SNPs exceed the 300 bases.
    run.options = rangeOptions(100, 1000, false);
    std::string out;
    {
        StreamCapture captured(std::cout);
        srand(3);
        simulate(run);
        out = captured.text();
    }
    EXPECT_EQ(run.result, 0);
    // Both counts have to fall short, or the warnings expected next would not be printed.
    ASSERT_LT(run.indels.size(), 100u);
    ASSERT_LT(run.snps.size(), 1000u);
    EXPECT_EQ(out, "WARNING! Only " + std::to_string(run.indels.size()) + " indels could be implanted.\n" +
                       "WARNING! Only " + std::to_string(run.snps.size()) + " SNPs could be implanted.\n");
    EXPECT_EQ(length(run.sim), 1u);
    // Falling short must not loosen any rule: the variants that were placed are checked and
    // replayed like those of a full run.
    checkRun(run);
}

/*
 * Simulates small indels and SNPs on random genomes and judges the outcome in two ways: each
 * accepted variant is held against the placement rules, and each simulated sequence is rebuilt
 * from its source and the variants reported for it. One struct carries a run from end to end: the
 * test fills in genomes and options, simulate() adds names and collects the output, and checkRun()
 * only reads. The seed of a case drives both the genome generator and srand, and the trace message
 * prints it when a check fails.
 */
#include <cstdlib>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "simulation/simulation_driver.h"
#include "support/replay.h"

using namespace seqan;
using tessiro_test::ReplayIndel;
using tessiro_test::ReplaySnp;

namespace {

// Sources of a few hundred to a few thousand bases with N runs, drawn from a fixed generator.
TGenomeSet makeGenome(unsigned seed)
{
    // The output of mt19937 is fixed by the C++ standard, and plain remainders are used because
    // the results of the standard distributions differ between libraries.
    std::mt19937 rng(seed);
    TGenomeSet genomes;
    for (unsigned i = 0; i < 4; ++i)
    {
        unsigned len = 200 + rng() % 3000;
        std::string s;
        for (unsigned k = 0; k < len; ++k)
            s += "ACGT"[rng() % 4];
        // Only the second and fourth sequences get an N run, so each genome also has sequences
        // without one.
        if (i % 2 == 1)
        {
            unsigned start = rng() % len;
            // The run is 10 to 209 bases long unless the sequence ends first: with len 200 and
            // start 195 it covers just 5 bases.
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
    return toCString(CharString(seq));
}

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
    // Starts at a value other than 0, so a run that was never simulated cannot pass as a success.
    int result = -1;
};

void simulate(SimulatedRun & run)
{
    // Call this once per run, since a second call would append the names again and leave more
    // names than genomes.
    for (unsigned i = 0; i < length(run.genomes); ++i)
        appendValue(run.names, CharString(("s" + std::to_string(i)).c_str()));
    run.result = simulateIndels(run.genomes, run.names, run.index, run.sim, run.simNames, run.indels, run.snps,
                                run.options);
}

TessiroOptions<IndelCheck> rangeOptions(unsigned numIndels, unsigned numSnps, bool diploid)
{
    TessiroOptions<IndelCheck> options;
    appendValue(options.ranges, Pair<int, int>(-10, -1));
    // Positive sizes delete source bases and negative ones insert. The upper bound is exclusive,
    // as checkRun() expects sizes below 11.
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
    buildGenomeOffsets(offsets, run.genomes);
    int64_t const d = run.options.minDistance;
    int64_t const m = run.options.nFreeMargin;
    // Keys are never negative, so -1 marks that no indel has been seen yet. The distance check
    // relies on entries coming in ascending key order.
    int64_t previous = -1;
    for (auto const & entry : run.indels)
    {
        IndelInfo const & indel = entry.second;
        Dna5String const & seq = run.genomes[indel.genomeId];
        // The key is a position in the joined genome: an indel at 30 in a sequence with offset 500
        // has key 530.
        EXPECT_EQ(entry.first, int64_t(offsets[indel.genomeId] + indel.originalPos));
        if (previous >= 0)
        {
            EXPECT_GE(entry.first - previous, d);
        }
        previous = entry.first;
        EXPECT_GE(int64_t(indel.originalPos), d);
        EXPECT_LE(int64_t(indel.originalPos), int64_t(length(seq)) - d);
        EXPECT_TRUE(isNFreeWindow(seq, indel.originalPos, m));
        // A deletion has a second breakpoint behind its last base: at position 100 with size 5,
        // the windows at 100 and 105 must both be free of N.
        if (indel.size > 0)
        {
            EXPECT_TRUE(isNFreeWindow(seq, indel.originalPos + indel.size, m));
        }
        EXPECT_NE(indel.size, 0);
        EXPECT_TRUE(indel.size >= -10 && indel.size < 11);
        if (run.options.diploid)
        {
            EXPECT_TRUE(indel.inHaplotypeA || indel.inHaplotypeB);
        }
    }
    for (auto const & entry : run.snps)
    {
        SnpInfo const & snp = entry.second;
        EXPECT_TRUE(isNFreeWindow(run.genomes[snp.genomeId], snp.originalPos, m));
        EXPECT_NE(snp.base, run.genomes[snp.genomeId][snp.originalPos]);
        // N has the value 4 in the Dna5 alphabet, so this rules it out as a new base.
        EXPECT_LT(ordValue(snp.base), 4u);
    }

    unsigned const n = length(run.genomes);
    bool const diploid = run.options.diploid;
    for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
    {
        for (unsigned g = 0; g < n; ++g)
        {
            // A variant in both haplotypes reports its B position, so its A position is not checked.
            std::vector<ReplayIndel> indels;
            for (auto const & entry : run.indels)
            {
                IndelInfo const & i = entry.second;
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
            // All sequences of haplotype A come before those of B: with n = 4, sequence 2 of
            // haplotype B is at index 6.
            std::string error =
                tessiro_test::replayHaplotype(text(run.genomes[g]), text(run.sim[h * n + g]), indels, snps);
            EXPECT_EQ(error, "") << "haplotype " << h << " sequence " << g;
        }
    }
}

}  // namespace

TEST(SimulationDriver, ReplayReproducesEverySimulatedSequence)
{
    for (bool diploid : {false, true})
    {
        for (unsigned seed = 1; seed <= 40; ++seed)
        {
            SCOPED_TRACE((diploid ? "diploid seed " : "haploid seed ") + std::to_string(seed));
            srand(seed);
            SimulatedRun run;
            run.genomes = makeGenome(seed);
            run.options = rangeOptions(30, 60, diploid);
            simulate(run);
            // Stops here on failure, because checkRun() indexes into the simulated sequences.
            ASSERT_EQ(run.result, 0);
            EXPECT_EQ(length(run.sim), diploid ? 8u : 4u);
            checkRun(run);
        }
    }
}

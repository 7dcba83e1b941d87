#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run/variant_simulation.h"
#include "simulation/indel_sampling_templates.h"
#include "simulation/snp_sampling_templates.h"

using namespace seqan;

namespace {

TGenomeSet genomeOf(std::vector<std::string> const & sources)
{
    TGenomeSet genomes;
    for (std::string const & s : sources)
        appendValue(genomes, Dna5String(s.c_str()));
    return genomes;
}

std::string randomBases(unsigned count, unsigned seed)
{
    std::string s(count, 'A');
    std::srand(seed);
    for (char & c : s)
        c = "ACGT"[std::rand() % 4];
    return s;
}

IndelInfo indelAt(unsigned g, unsigned pos, int size, bool onA, bool onB)
{
    IndelInfo indel;
    indel.genomeId = g;
    indel.originalPos = pos;
    indel.size = size;
    if (size < 0)
    {
        indel.insertedBases = std::string(-size, 'C');
        indel.basesGiven = true;
    }
    indel.genotype = KeptGenotype::Given;
    indel.inHaplotypeA = onA;
    indel.inHaplotypeB = onB;
    indel.heterozygous = !(onA && onB);
    return indel;
}

SnpInfo snpAt(unsigned g, unsigned pos, char base)
{
    SnpInfo snp;
    snp.genomeId = g;
    snp.originalPos = pos;
    snp.base = Dna5(base);
    return snp;
}

struct TemplateRun
{
    TGenomeSet genomes;
    TGenomeOffsets offsets;
    TessiroOptions<IndelCheck> options;

    explicit TemplateRun(std::vector<std::string> const & sources) : genomes(genomeOf(sources))
    {
        buildGenomeOffsets(offsets, genomes);
        options.keepGenotypes = true;
        options.nFreeMargin = 0;
        options.minDistance = 1000;  // a run that places every template does not apply it
    }
};

TEST(ExactPlacementTest, EveryTemplateIsPlacedInFileOrderUnlessItCutsIntoAnIndelOfItsHaplotype)
{
    TemplateRun run({randomBases(500, 1), randomBases(300, 2)});
    run.options.diploid = true;
    String<IndelInfo> templates;
    appendValue(templates, indelAt(0, 100, 10, true, false));   // deletion 100..109 on A
    appendValue(templates, indelAt(0, 105, -2, false, true));   // inside it, but on B: placed
    appendValue(templates, indelAt(0, 108, 4, true, true));     // starts inside A's deletion: refused
    appendValue(templates, indelAt(0, 110, -3, true, false));   // right after it on A: placed
    appendValue(templates, indelAt(0, 95, 12, false, true));    // reaches over B's insertion at 105: refused
    appendValue(templates, indelAt(0, 95, 5, false, true));     // ends at 100, before it: placed
    appendValue(templates, indelAt(0, 100, -1, false, true));   // the key of a placed indel: refused
    appendValue(templates, indelAt(0, 490, 20, true, true));    // past the sequence's end: refused
    appendValue(templates, indelAt(1, 0, 3, true, true));       // the next sequence
    run.options.numIndels = length(templates);
    TIndelInfos placed;
    EXPECT_FALSE(sampleIndelsFromTemplates(placed, templates, run.offsets, run.genomes, run.options));
    std::vector<int64_t> keys;
    for (auto const & entry : placed)
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<int64_t>{95, 100, 105, 110, 500}), keys);
    EXPECT_EQ(5, placed[95].size);
    EXPECT_EQ(KeptGenotype::Given, placed[105].genotype);
    EXPECT_FALSE(placed[105].inHaplotypeA);
    EXPECT_TRUE(placed[105].inHaplotypeB);

    // A haploid run: every two indels share the haplotype.
    run.options.diploid = false;
    placed.clear();
    EXPECT_FALSE(sampleIndelsFromTemplates(placed, templates, run.offsets, run.genomes, run.options));
    keys.clear();
    for (auto const & entry : placed)
        keys.push_back(entry.first);
    EXPECT_EQ((std::vector<int64_t>{95, 100, 110, 500}), keys);
}

TEST(ExactPlacementTest, FewerAskedThanTemplatesOrDrawnGenotypesSampleWithTheDistanceRule)
{
    TemplateRun run({randomBases(5000, 3)});
    String<IndelInfo> templates;
    for (unsigned pos = 100; pos < 580; pos += 10)
        appendValue(templates, indelAt(0, pos, 2, true, true));
    for (bool keep : {true, false})
    {
        run.options.keepGenotypes = keep;
        run.options.numIndels = keep ? length(templates) - 1 : length(templates);
        run.options.minDistance = 30;
        std::srand(7);
        TIndelInfos placed;
        sampleIndelsFromTemplates(placed, templates, run.offsets, run.genomes, run.options);
        ASSERT_FALSE(placed.empty());
        for (auto it = placed.begin(); std::next(it) != placed.end(); ++it)
            EXPECT_GE(std::next(it)->first - it->first, 30);
    }
}

TEST(ExactPlacementTest, SnpTemplatesKeepTheirPositionsAndBases)
{
    TemplateRun run({"ACGTACGTACGTNNNNACGT"});
    std::vector<SnpInfo> templates{snpAt(0, 2, 'T'), snpAt(0, 13, 'A'), snpAt(0, 5, 'G'), snpAt(0, 2, 'A')};
    run.options.numSnps = 4;
    TSnpInfos placed;
    // Every template once, in file order: the N and the second SNP at position 2 are refused.
    EXPECT_FALSE(sampleSnpsFromTemplates(placed, templates, run.genomes, run.offsets, run.options));
    ASSERT_EQ(2u, placed.size());
    EXPECT_EQ(Dna5('T'), placed[2].base);
    EXPECT_EQ(Dna5('G'), placed[5].base);

    // Drawn from the templates: only their positions and bases appear.
    run.options.keepGenotypes = false;
    run.options.numSnps = 2;
    placed.clear();
    std::srand(3);
    EXPECT_TRUE(sampleSnpsFromTemplates(placed, templates, run.genomes, run.offsets, run.options));
    for (auto const & entry : placed)
        EXPECT_TRUE((entry.first == 2 && (entry.second.base == Dna5('T') || entry.second.base == Dna5('A'))) ||
                    (entry.first == 5 && entry.second.base == Dna5('G')));
}

// With --novel-fraction P, a share P of the sampled templates leaves its own position; moved SNPs never keep
// the base of their new position; an unphased heterozygous template lands on A or B alike.
TEST(ExactPlacementTest, NovelFractionMovesThatShareOfTemplatesAndUnphasedHetsSplitEvenly)
{
    std::string const source = randomBases(400000, 11);
    TemplateRun run({source});
    run.options.diploid = true;
    run.options.novelFraction = 0.3;
    std::vector<SnpInfo> templates;
    for (unsigned pos = 50; pos < 399950; pos += 20)
    {
        char const base = source[pos] == 'A' ? 'C' : 'A';
        templates.push_back(snpAt(0, pos, base));
        templates.back().genotype = KeptGenotype::EitherHaplotype;
    }
    run.options.numSnps = templates.size();
    std::srand(5);
    TSnpInfos placed;
    sampleSnpsFromTemplates(placed, templates, run.genomes, run.offsets, run.options);
    ASSERT_GT(placed.size(), templates.size() - 200);  // a moved one rarely meets a taken position
    unsigned moved = 0;
    unsigned onA = 0;
    for (auto const & entry : placed)
    {
        SnpInfo const & snp = entry.second;
        moved += snp.originalPos % 20 != 10;
        onA += snp.inHaplotypeA;
        EXPECT_NE(snp.inHaplotypeA, snp.inHaplotypeB);
        EXPECT_NE(Dna5(source[snp.originalPos]), snp.base);
    }
    // 20,000 draws: the standard deviation of the share is 0.0032 (0.0035 for the halves).
    double const share = double(moved) / placed.size();
    EXPECT_NEAR(0.3 * 0.95, share, 0.02);  // one moved to a position ending in 10 in 20 is not seen as moved
    EXPECT_NEAR(0.5, double(onA) / placed.size(), 0.02);

    // Indels: the moved ones keep their size and letters.
    String<IndelInfo> indels;
    for (unsigned pos = 1000; pos < 399000; pos += 100)
        appendValue(indels, indelAt(0, pos, pos % 200 == 0 ? 3 : -2, true, true));
    run.options.numIndels = length(indels);
    run.options.minDistance = 6;  // twice the largest size, as a template run derives it
    TIndelInfos placedIndels;
    std::srand(6);
    sampleIndelsFromTemplates(placedIndels, indels, run.offsets, run.genomes, run.options);
    unsigned movedIndels = 0;
    for (auto const & entry : placedIndels)
    {
        IndelInfo const & indel = entry.second;
        movedIndels += indel.originalPos % 100 != 0;
        EXPECT_TRUE(indel.size == 3 || (indel.size == -2 && indel.insertedBases == "CC"));
    }
    EXPECT_NEAR(0.3 * 0.99, double(movedIndels) / placedIndels.size(), 0.035);  // 3,980 draws, sd 0.0073
}

// A known duplication (DUP in the VCF: its letters given) moved to a novel position keeps its letters, which are
// no copy of the bases before the new position: it is no duplication there, or the info file and the VCF's DUP
// would say the letters copy bases they do not copy. One that stays keeps its mark; a GFF duplication (letters
// not given) copies the bases at its new position and stays one.
TEST(ExactPlacementTest, AKnownDuplicationMovedToANovelPositionIsNoDuplicationThere)
{
    std::string const source = randomBases(20000, 12);
    TemplateRun run({source});
    run.options.novelFraction = 0.5;
    run.options.minDistance = 8;
    String<IndelInfo> indels;
    for (unsigned pos = 100; pos < 19900; pos += 100)
    {
        IndelInfo known = indelAt(0, pos, -4, true, false);
        known.insertedBases = source.substr(pos - 4, 4);
        known.duplication = true;
        appendValue(indels, known);
        IndelInfo copied = indelAt(0, pos + 50, -3, true, false);
        copied.insertedBases.clear();
        copied.basesGiven = false;
        copied.duplication = true;
        appendValue(indels, copied);
    }
    for (bool everyTemplate : {true, false})
    {
        SCOPED_TRACE(everyTemplate ? "every template in file order" : "drawn from the templates");
        run.options.keepGenotypes = everyTemplate;
        run.options.numIndels = everyTemplate ? length(indels) : length(indels) / 2;
        TIndelInfos placed;
        std::srand(8);
        sampleIndelsFromTemplates(placed, indels, run.offsets, run.genomes, run.options);
        unsigned marked = 0;
        unsigned unmarked = 0;
        for (auto const & entry : placed)
        {
            IndelInfo const & indel = entry.second;
            if (!indel.basesGiven)
            {
                EXPECT_TRUE(indel.duplication) << indel.originalPos;
                continue;
            }
            bool const copies = indel.insertedBases == source.substr(indel.originalPos - 4, 4);
            EXPECT_TRUE(copies || !indel.duplication) << indel.originalPos;
            marked += indel.duplication;
            unmarked += !indel.duplication;
        }
        EXPECT_GT(marked, 20u);    // the half that stayed
        EXPECT_GT(unmarked, 20u);  // the half that moved
    }
}

}  // namespace

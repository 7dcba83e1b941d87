/*
 * Tests the placement of structural variants: the sites they get, the haplotypes they produce, the
 * positions reported for them and the counts and shares asked for in the table. Table text is
 * parsed into classes, placeSvs() turns these into a catalog, and the layout code writes out the
 * letters of each haplotype. The expected letters come from plain string edits on a second copy of
 * the same genome. When small variants join in, the order matters: SV stretches are excluded
 * before sampling, and SV positions are worked out after the small variants are settled.
 */
#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/sv_table_reader.h"
#include "genome/haplotype_layout.h"
#include "run/variant_simulation.h"
#include "simulation/sv_placement.h"
#include "simulation/sv_positions.h"
#include "support/stream_capture.h"
#include "support/sv_replay.h"

using namespace seqan;

namespace {

// Random sequences with a few N runs.
struct Source
{
    // Holds the same bases as the packed genome in the same order, so a genomeId indexes this
    // vector directly. Expected results are built from the strings, and the code under test reads
    // the packed form.
    std::vector<std::string> sequences;
    PackedGenome genome;
};

Source makeSource(std::vector<unsigned> const & lengths, unsigned seed)
{
    std::mt19937 rng(seed);
    Source source;
    TGenomeSet genomes;
    TNameSet names;
    for (unsigned i = 0; i < lengths.size(); ++i)
    {
        std::string s(lengths[i], 'A');
        for (char & c : s)
            c = "ACGT"[rng() % 4];
        // Sequences of 2000 bases or fewer stay free of N. The length condition also keeps the
        // unsigned subtraction below from wrapping on sequences shorter than 300.
        for (unsigned run = 0; run < 3 && lengths[i] > 2000; ++run)
        {
            unsigned const at = rng() % (lengths[i] - 300);
            // A run has 1 to 200 bases and starts at least 301 before the end, so it stays inside
            // the sequence. Runs may overlap.
            std::fill(s.begin() + at, s.begin() + at + 1 + rng() % 200, 'N');
        }
        source.sequences.push_back(s);
        appendValue(genomes, Dna5String(s.c_str()));
        appendValue(names, CharString(("chr" + std::to_string(i + 1)).c_str()));
    }
    source.genome = packGenome(genomes, names);
    return source;
}

// An empty error text means that the table was parsed. A parse error is recorded as a test
// failure, but the classes read so far are still returned.
std::vector<SvClass> classesOf(std::string const & table)
{
    std::vector<SvClass> classes;
    std::string const error = parseSvTableText(classes, table.data(), table.size(), "");
    EXPECT_EQ(error, "");
    return classes;
}

std::string stretch(std::vector<std::string> const & seqs, SvSite const & site)
{
    return seqs[site.genomeId].substr(site.begin, site.size());
}

// One edit in source coordinates: the bases from begin up to, but not including, end are swapped
// for the new ones. Equal begin and end make it a pure insertion, and empty bases make it a pure
// deletion.
struct Replacement
{
    unsigned g;
    uint64_t begin;
    uint64_t end;
    std::string bases;
};

// The haplotype's sequences with its SVs applied by string operations, straight from each kind's definition.
std::vector<std::string> expectedHaplotype(std::vector<std::string> const & src, SvCatalog const & catalog,
                                           bool onB)
{
    // Edits are first collected against the untouched source and applied together at the end, so
    // no SV has to know how another one shifted the sequence.
    std::vector<Replacement> changes;
    for (SvInfo const & sv : catalog.svs)
    {
        if (!(onB ? sv.inHaplotypeB : sv.inHaplotypeA))
            continue;
        SvSite const & s = sv.segment;
        SvSite const & p = sv.partner;
        std::string const segment = stretch(src, s);
        switch (sv.kind)
        {
        case SvKind::Deletion: changes.push_back({s.genomeId, s.begin, s.end, ""}); break;
        case SvKind::Insertion: changes.push_back({s.genomeId, s.begin, s.begin, sv.insertedBases}); break;
        case SvKind::TandemDuplication:
        {
            // The copy number counts the original too: three copies of ACG replace ACG with
            // ACGACGACG.
            std::string copies;
            for (unsigned k = 0; k < sv.copies; ++k)
                copies += segment;
            changes.push_back({s.genomeId, s.begin, s.end, copies});
            break;
        }
        case SvKind::DispersedDuplication:
            // The segment itself stays in place, and its copy goes in before the partner's first
            // base without removing anything.
            changes.push_back({p.genomeId, p.begin, p.begin, sv.reverse ? tessiro_test::reverseComplement(segment) : segment});
            break;
        case SvKind::Inversion: changes.push_back({s.genomeId, s.begin, s.end, tessiro_test::reverseComplement(segment)}); break;
        case SvKind::InversionDeletion:
            // The whole span over segment and partner is replaced by the inverted segment alone,
            // so the partner's bases are lost. The minimum and maximum allow the partner on either
            // side: segment 100 to 150 with partner 150 to 170 turns 70 bases into 50.
            changes.push_back({s.genomeId, std::min(s.begin, p.begin), std::max(s.end, p.end), tessiro_test::reverseComplement(segment)});
            break;
        case SvKind::InversionDuplication:
            changes.push_back({p.genomeId, p.begin, p.begin, tessiro_test::reverseComplement(segment)});
            break;
        case SvKind::Translocation:
            // Both stretches are read from the source, so the exchange does not depend on which
            // edit is applied first, and the two may differ in length.
            changes.push_back({s.genomeId, s.begin, s.end, stretch(src, p)});
            changes.push_back({p.genomeId, p.begin, p.end, segment});
            break;
        }
    }
    // Within a sequence the edits run from right to left. An edit at 500 leaves position 100 where
    // it was, whereas starting at 100 could shift everything behind it. This works only while the
    // edits don't overlap.
    std::sort(changes.begin(), changes.end(), [](Replacement const & a, Replacement const & b) {
        return a.g != b.g ? a.g < b.g : a.begin > b.begin;
    });
    std::vector<std::string> result = src;
    for (Replacement const & c : changes)
        result[c.g].replace(c.begin, c.end - c.begin, c.bases);
    return result;
}

std::string laidOut(Source const & source, TIndelInfos const & indels, TSnpInfos const & snps,
                    SvCatalog const & catalog, Haplotype h, unsigned g)
{
    HaplotypeLayout layout(source.genome);
    // The layout call takes the sequence's start in the joined genome: with lengths 60000, 45000
    // and 30000, sequence 2 starts at 105000.
    uint64_t start = 0;
    for (unsigned k = 0; k < g; ++k)
        start += source.sequences[k].size();
    addSequenceWithSvs(layout, source.genome, indels, snps, catalog.edits(h, g), h, g, start);
    return layout.letters();
}

// Function deletedBySmallIndel(): a SNP that a deletion of the same haplotype removes has no base to check.
bool deletedBySmallIndel(TIndelInfos const & indels, SnpInfo const & snp, Haplotype h)
{
    for (auto const & entry : indels)
    {
        IndelInfo const & indel = entry.second;
        // The size must be tested as positive before the cast, since a negative size would become
        // a huge unsigned number. A deletion at 10 of size 3 removes 10, 11 and 12, so a SNP at 13
        // still counts as present.
        if (indel.genomeId == snp.genomeId && takesPart(indel, h) && indel.size > 0 &&
            indel.originalPos <= snp.originalPos && snp.originalPos < indel.originalPos + unsigned(indel.size))
            return true;
    }
    return false;
}

// One line for each kind handled in expectedHaplotype(), with a count and a size range. The counts
// add up to 26 SVs.
std::string const kEveryKind =
    "DEL 4 50 2000\nINS 4 50 500\nDUP 3 50 1000 copies=2-4\nDISDUP 3 50 1000 inverted=0.5\nINV 3 50 2000\n"
    "INVDEL 3 50 1000 flank=20-100\nINVDUP 3 50 1000 flank=20-100\nTRA 3 50 2000 intra=0.5\n";

// The stretches an SV's footprint covers: its sites with the anchor base and the base after each.
std::vector<SvSite> footprints(SvInfo const & sv)
{
    std::vector<SvSite> sites;
    // Two sites that may lie far apart are returned separately, which leaves the space between
    // them open to other variants. For an inversion with a flank, the span over both parts is a
    // single stretch.
    if (sv.kind == SvKind::DispersedDuplication || sv.kind == SvKind::Translocation)
        sites = {sv.segment, sv.partner};
    else if (sv.kind == SvKind::InversionDeletion || sv.kind == SvKind::InversionDuplication)
        sites = {SvSite{sv.segment.genomeId, std::min(sv.segment.begin, sv.partner.begin),
                        std::max(sv.segment.end, sv.partner.end)}};
    else
        sites = {sv.segment};
    // Widens each site by one base on both sides, so an empty site at 500 becomes 499 to 501. The
    // begin must be at least 1, or the unsigned subtraction wraps.
    for (SvSite & site : sites)
        site = SvSite{site.genomeId, site.begin - 1, site.end + 1};
    return sites;
}

// Compares SV-only haplotypes with string edits, and checks that every footprint keeps the margin
// from sequence ends and from other footprints and holds no N.
TEST(SvPlacement, EveryKindLaysOutAsDefinedAndKeepsItsPlaceRules)
{
    for (unsigned seed = 1; seed <= 25; ++seed)
    {
        Source const source = makeSource({60000, 45000, 30000}, seed);
        for (bool diploid : {false, true})
        {
            TessiroOptions<IndelCheck> options;
            options.diploid = diploid;
            options.svMargin = 100;
            SvCatalog catalog;
            // Seeded again for each ploidy, so the haploid and diploid passes start from the same
            // random state.
            srand(seed);
            std::vector<SvLineOutcome> const outcomes =
                placeSvs(catalog, classesOf(kEveryKind), TSvLibraries(), source.genome, options);
            size_t asked = 0;
            for (SvLineOutcome const & o : outcomes)
                asked += o.asked;
            // Not every SV has to find a place, but more than half must, here at least 14 of 26.
            // Without this, an empty catalog would pass all the loops below.
            ASSERT_GT(catalog.svs.size(), asked / 2) << "seed " << seed;

            std::vector<SvSite> taken;
            for (SvInfo const & sv : catalog.svs)
            {
                // A haploid run has haplotype A only, so no SV may be marked for B.
                EXPECT_TRUE(diploid || (sv.inHaplotypeA && !sv.inHaplotypeB));
                EXPECT_TRUE(sv.inHaplotypeA || sv.inHaplotypeB);
                for (SvSite const & f : footprints(sv))
                {
                    std::string const & seq = source.sequences[f.genomeId];
                    EXPECT_GE(f.begin, options.svMargin);
                    EXPECT_LE(f.end + options.svMargin, seq.size());
                    EXPECT_EQ(seq.substr(f.begin, f.size()).find('N'), std::string::npos) << sv.id;
                    taken.push_back(f);
                }
            }
            // Once sorted by sequence and begin, comparing neighbours is enough to show that all
            // footprints are apart.
            std::sort(taken.begin(), taken.end(), [](SvSite const & a, SvSite const & b) {
                return a.genomeId != b.genomeId ? a.genomeId < b.genomeId : a.begin < b.begin;
            });
            for (size_t k = 1; k < taken.size(); ++k)
                if (taken[k].genomeId == taken[k - 1].genomeId)
                {
                    // With a margin of 100, a footprint ending at 1000 allows the next to begin at
                    // 1100 or later. Two sites of the same SV on one sequence must meet this too.
                    EXPECT_GE(taken[k].begin, taken[k - 1].end + options.svMargin) << "seed " << seed;
                }

            // With no small variants, any difference from the expected letters comes from the SVs.
            TIndelInfos const noIndels;
            TSnpInfos const noSnps;
            for (Haplotype h : runHaplotypes(diploid))
            {
                std::vector<std::string> const expected =
                    expectedHaplotype(source.sequences, catalog, h == Haplotype::B);
                for (unsigned g = 0; g < source.sequences.size(); ++g)
                    ASSERT_EQ(laidOut(source, noIndels, noSnps, catalog, h, g), expected[g])
                        << "seed " << seed << " sequence " << g;
            }
        }
    }
}

// Runs the whole chain with SVs, indels and SNPs together, then looks up each reported position in
// the laid-out letters.
TEST(SvPlacement, SmallVariantsKeepClearAndTheirPositionsFollowTheSvs)
{
    for (unsigned seed = 1; seed <= 15; ++seed)
    {
        Source const source = makeSource({80000, 50000}, seed);
        TessiroOptions<IndelCheck> options;
        // Even seeds run diploid and odd seeds haploid.
        options.diploid = seed % 2 == 0;
        options.numIndels = 60;
        options.numSnps = 150;
        String<Pair<int, int> > ranges;
        appendValue(ranges, Pair<int, int>(-20, -1));
        appendValue(ranges, Pair<int, int>(1, 20));
        applyBuckets(options, ranges, 20);
        SvCatalog catalog;
        srand(seed);
        placeSvs(catalog, classesOf(kEveryKind), TSvLibraries(), source.genome, options);
        // The stretches must be in the options before sampling starts, as this is what keeps small
        // variants away from the SVs.
        excludeSvStretches(options.regions, catalog, source.genome, static_cast<uint64_t>(options.minDistance));
        // The options keep only a pointer, so the catalog has to live as long as they are used.
        options.svs = &catalog;
        TIndelInfos indels;
        TSnpInfos snps;
        {
            // The enclosing block ends the capture of standard output before the checks begin.
            tessiro_test::StreamCapture quiet(std::cout);
            ASSERT_EQ(sampleVariants(indels, snps, source.genome, source.genome.indexByName(), options),
                      SimulationOutcome::Done);
            settleVariants(indels, snps, source.genome, options);
        }
        // Has to follow the settling, because small variants ahead of an SV shift where it lies in
        // the haplotype.
        placeSvsInHaplotypes(catalog, indels, snps, source.genome.sequenceCount(), options.diploid);

        // Every small variant keeps the least distance from every SV stretch.
        for (SvInfo const & sv : catalog.svs)
            for (SvSite const & f : footprints(sv))
            {
                for (auto const & entry : snps)
                    if (entry.second.genomeId == f.genomeId)
                    {
                        // Adding 1 to the begin and taking 1 from the end undoes the widening of
                        // footprints(). For a stretch from 1000 to 1100 and a distance of 20, a
                        // SNP may sit at 980 or before, or at 1119 or after, which is 20 from the
                        // nearest base of the stretch.
                        EXPECT_TRUE(entry.second.originalPos + options.minDistance <= f.begin + 1 ||
                                    entry.second.originalPos + 1 >= f.end - 1 + options.minDistance)
                            << sv.id << " snp at " << entry.second.originalPos;
                    }
                for (auto const & entry : indels)
                {
                    IndelInfo const & indel = entry.second;
                    // A deletion reaches past its position by its size, while an insertion takes
                    // up no source bases and ends where it starts. A deletion at 970 of size 10
                    // ends at 980, which is just far enough from a stretch at 1000 when the
                    // distance is 20.
                    uint64_t const end = indel.originalPos + std::max(indel.size, 0);
                    if (indel.genomeId == f.genomeId)
                    {
                        EXPECT_TRUE(end + options.minDistance <= f.begin + 1 ||
                                    indel.originalPos >= f.end - 1 + options.minDistance)
                            << sv.id << " indel at " << indel.originalPos;
                    }
                }
            }

        // The SNP bases sit at the reported positions, and each SV's bases at its own.
        for (Haplotype h : runHaplotypes(options.diploid))
        {
            std::vector<std::string> records;
            for (unsigned g = 0; g < source.sequences.size(); ++g)
                records.push_back(laidOut(source, indels, snps, catalog, h, g));
            for (auto const & entry : snps)
            {
                SnpInfo const & snp = entry.second;
                // A SNP of the other haplotype, or one whose base was deleted, has no letter in
                // this record to compare.
                if (!takesPart(snp, h) || deletedBySmallIndel(indels, snp, h))
                    continue;
                // Haplotype B reports in simPos and A in simPosA. The two can differ for one SNP,
                // since each haplotype carries its own set of variants.
                unsigned const pos = h == Haplotype::B ? snp.simPos : snp.simPosA;
                ASSERT_LT(pos, records[snp.genomeId].size());
                // Turns the base's number into its letter, for example 2 into G.
                EXPECT_EQ(records[snp.genomeId][pos], "ACGTN"[ordValue(snp.base)])
                    << "seed " << seed << " h" << int(h) << " snp " << snp.originalPos << " A" << snp.inHaplotypeA
                    << " B" << snp.inHaplotypeB << " simPos " << snp.simPos << " simPosA " << snp.simPosA;
            }
            for (SvInfo const & sv : catalog.svs)
            {
                if (!svCarriedBy(sv, h))
                    continue;
                uint64_t const pos = h == Haplotype::B ? sv.posB : sv.posA;
                std::string const & record = records[svAnchorPoint(sv).genomeId];
                std::string const & src = source.sequences[svAnchorPoint(sv).genomeId];
                // The next check reads the letter before this position, and 0 - 1 would wrap.
                ASSERT_GT(pos, 0u);
                uint64_t const x = svAnchorPoint(sv).begin;
                // The base just before the SV must come through unchanged. If x is 1000 and
                // earlier variants added 5 bases, pos is 1005 and record[1004] must equal
                // src[999].
                EXPECT_EQ(record[pos - 1], src[x - 1]) << sv.id << " anchor " << svKindName(sv.kind) << " h" << int(h) << " seed " << seed;
                if (sv.kind == SvKind::Insertion)
                {
                    EXPECT_EQ(record.substr(pos, sv.insertedBases.size()), sv.insertedBases) << sv.id;
                }
                if (sv.kind == SvKind::Deletion)
                {
                    // Nothing is left of the deleted stretch, so the first base behind it moves up
                    // to the SV's own position.
                    EXPECT_EQ(record[pos], src[sv.segment.end]) << sv.id;
                }
                if (sv.kind == SvKind::Inversion)
                {
                    // The full stretch can be compared because no small variant may fall inside
                    // it.
                    EXPECT_EQ(record.substr(pos, sv.segment.size()), tessiro_test::reverseComplement(stretch(source.sequences, sv.segment)))
                        << sv.id;
                }
            }
        }
    }
}

// Lines that cannot be met must end with a shortfall and must not stop later lines from being
// placed.
TEST(SvPlacement, DrawsThatCannotFitAreCountedShortWithoutHanging)
{
    Source const source = makeSource({1500}, 7);
    TessiroOptions<IndelCheck> options;
    SvCatalog catalog;
    srand(7);
    std::vector<SvLineOutcome> const outcomes =
        placeSvs(catalog, classesOf("DEL 5 5000 9000\nTRA 3 50 60\nINS 2 10 20\n"), TSvLibraries(), source.genome,
                 options);
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[0].placed, 0u);  // longer than the sequence
    EXPECT_EQ(outcomes[1].placed, 0u);  // a translocation needs a second sequence
    EXPECT_EQ(outcomes[2].placed, 2u);
    // The capture has to exist before the report is written, as the warning goes to standard
    // output.
    tessiro_test::StreamCapture out(std::cout);
    EXPECT_TRUE(reportSvShortfalls(outcomes));
    EXPECT_NE(out.text().find("WARNING! Only 0 of 5 DEL SVs of SV table line 1 could be implanted."),
              std::string::npos);
}

// Places enough SVs to compare the drawn shares and sizes with those asked for in the table.
TEST(SvPlacement, SharesAndSizesFollowTheTable)
{
    // Two sequences of three million bases leave room for every SV: even 300 deletions of 5000
    // bases would take only 1.5 of the 6 million.
    Source const source = makeSource({3000000, 3000000}, 3);
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    options.homFraction = 0.3;
    options.svMargin = 10;
    // The halves use different letters so that the kept end shows: an insertion of 500 bases must
    // be 100 A and 400 C, or the reverse complement of that.
    SvElement element{"elem", std::string(400, 'A') + std::string(400, 'C')};
    TSvLibraries libraries;
    libraries["lib.fa"] = {element};
    SvCatalog catalog;
    srand(11);
    placeSvs(catalog,
             classesOf("DEL 300 50 5000\nDISDUP 1500 50 60 inverted=0.25\nTRA 1500 50 60 intra=0.2\n"
                       "INS 1500 100 2000 library=lib.fa strand=both\n"),
             libraries, source.genome, options);
    std::vector<uint64_t> deletionSizes;
    unsigned homozygous = 0, inverted = 0, disdups = 0, intra = 0, tras = 0, reversed = 0, whole = 0, ins = 0;
    for (SvInfo const & sv : catalog.svs)
    {
        homozygous += !sv.heterozygous;
        if (sv.kind == SvKind::Deletion)
            deletionSizes.push_back(sv.segment.size());
        if (sv.kind == SvKind::DispersedDuplication)
            ++disdups, inverted += sv.reverse;
        if (sv.kind == SvKind::Translocation)
            ++tras, intra += sv.partner.genomeId == sv.segment.genomeId;
        if (sv.kind == SvKind::Insertion)
        {
            ++ins, reversed += sv.reverse;
            // A drawn size of 800 or more yields the complete element, so this counts all draws
            // from 800 to 2000.
            whole += sv.insertedBases.size() == 800;
            // Cuts from the front: for 300 inserted bases the text starts at 500 and holds the
            // last 300. The minimum stops the subtraction from wrapping if an insertion were
            // longer than the element; the comparison below would then fail.
            std::string const kept = element.bases.substr(800 - std::min<size_t>(800, sv.insertedBases.size()));
            EXPECT_EQ(sv.insertedBases, sv.reverse ? tessiro_test::reverseComplement(kept) : kept);  // the 3' end is kept
        }
    }
    // 300 deletions and three times 1500 others make 4800. An exact match is needed, since the
    // shares below divide by these counts.
    ASSERT_EQ(catalog.svs.size(), 4800u);
    // The allowed deviations are wide compared with chance: for 4800 independent draws at 0.3 the
    // standard deviation is about 0.007, and for 1500 draws at 0.25 about 0.011.
    EXPECT_NEAR(homozygous / 4800.0, 0.3, 0.03);
    EXPECT_NEAR(inverted / double(disdups), 0.25, 0.05);
    EXPECT_NEAR(intra / double(tras), 0.2, 0.05);
    EXPECT_NEAR(reversed / double(ins), 0.5, 0.06);
    // Log-uniform in [100, 2000]: a size of 800 or more (whole elements) has the share log(2000/800)/log(20).
    EXPECT_NEAR(whole / double(ins), std::log(2.5) / std::log(20.0), 0.05);
    std::sort(deletionSizes.begin(), deletionSizes.end());
    // The square root of 50 times 5000 is 500, so a median from 425 to 575 passes. Sizes drawn
    // evenly over the range would have a median near 2525 and fail.
    double const median = static_cast<double>(deletionSizes[deletionSizes.size() / 2]);
    EXPECT_NEAR(median / 500.0, 1.0, 0.15);  // the geometric middle of 50 and 5000
}

}  // namespace

// Runs of the real binary with --sv, checked as a user checks the truth: bcftools consensus of the VCF and an
// independent replay of the info files rebuild every haplotype record, the placement rules hold in the info
// files, bcftools accepts the VCF, the chains lift every unchanged base, and bad inputs are refused cleanly.
#include <cstdlib>
#include <dirent.h>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_test_support.h"
#include "support/sv_run_replay.h"
#include "support/test_genomes.h"

namespace tessiro_test {
namespace {

using sv_run::Stretch;
using sv_run::TruthLine;
using sv_run::TSequences;

// The SV table line of each kind; INS has one line of random bases and one of library elements.
struct KindLines
{
    char const * kind;
    char const * lines;
};

KindLines const kKindLines[] = {
    {"DEL", "DEL\t4\t50\t3000\n"},
    {"INS", "INS\t3\t30\t400\nINS\t3\t50\t700\tlibrary=elements.fa\tstrand=both\n"},
    {"DUP", "DUP\t3\t30\t800\tcopies=2-4\n"},
    {"DISDUP", "DISDUP\t4\t50\t1000\tinverted=0.5\n"},
    {"INV", "INV\t4\t50\t2000\n"},
    {"INVDEL", "INVDEL\t4\t50\t1000\tflank=10-300\n"},
    {"INVDUP", "INVDUP\t4\t50\t800\tflank=10-300\n"},
    {"TRA", "TRA\t3\t50\t2000\tintra=0.3\n"},
};

// One kind alone, every kind together ("ALL"), or every kind but TRA ("NOTRA").
struct SvCase
{
    std::string kind;
    bool diploid;
};

std::string tableOf(std::string const & kind)
{
    std::string table = "#KIND\tCOUNT\tMIN\tMAX\tkeys\n";
    for (KindLines const & lines : kKindLines)
        if (kind == "ALL" || kind == lines.kind || (kind == "NOTRA" && std::string(lines.kind) != "TRA"))
            table += lines.lines;
    return table;
}

std::vector<SvCase> allCases()
{
    std::vector<SvCase> cases;
    for (bool diploid : {false, true})
    {
        for (KindLines const & lines : kKindLines)
            cases.push_back({lines.kind, diploid});
        cases.push_back({"ALL", diploid});
    }
    return cases;
}

std::vector<SvCase> casesWithoutTranslocations()
{
    std::vector<SvCase> cases;
    for (SvCase const & c : allCases())
        if (c.kind != "TRA" && c.kind != "ALL")
            cases.push_back(c);
    cases.push_back({"NOTRA", false});
    cases.push_back({"NOTRA", true});
    return cases;
}

std::string caseName(::testing::TestParamInfo<SvCase> const & info)
{
    return info.param.kind + (info.param.diploid ? "_diploid" : "_haploid");
}

std::string fasta60(std::vector<std::string> const & names, std::vector<std::string> const & sequences)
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

std::string randomBases(std::mt19937 & rng, size_t n)
{
    std::string bases(n, 'A');
    for (char & c : bases)
        c = "ACGT"[rng() % 4];
    return bases;
}

// A genome of three sequences of 20 to 100 kbp, each with N runs of 20 to 1,000 bases, one of them perhaps
// at the sequence's start.
struct SvGenome
{
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

SvGenome makeSvGenome(unsigned seed)
{
    std::mt19937 rng(seed * 7919u + 11u);
    SvGenome genome;
    for (unsigned i = 0; i < 3; ++i)
    {
        std::string bases = randomBases(rng, 20000 + rng() % 80000);
        unsigned const runs = 2 + rng() % 3;
        for (unsigned r = 0; r < runs; ++r)
        {
            size_t const length = 20 + rng() % 981;
            size_t const start = r == 0 && rng() % 4 == 0 ? 0 : rng() % (bases.size() - length);
            bases.replace(start, length, length, 'N');
        }
        genome.names.push_back("chr" + std::to_string(i + 1));
        genome.sequences.push_back(bases);
    }
    return genome;
}

// The element library of the INS lines: three elements, the longest shorter than the line's MAX, so that some
// insertions are whole elements and some are cut.
std::string elementLibrary()
{
    std::mt19937 rng(4242);
    return ">ALU_test a made-up element\n" + randomBases(rng, 300) + "AAAAAAAAAAAAAAAAAAAA\n>L1_test\n" +
           randomBases(rng, 600) + "\n>SVA_test\n" + randomBases(rng, 150) + "\n";
}

// The outputs of one run, read back.
struct SvRun
{
    TSequences source;
    std::vector<std::string> order;  // source names in file order
    TSequences records[2];
    std::vector<TruthLine> svs;
    std::vector<TruthLine> indels;
    std::vector<TruthLine> snps;
    uint64_t margin = 100;
    bool diploid = false;
    std::string dir;  // the run's folder inside the test directory, ending in '/'
};

class SvRuns : public CliTest
{
protected:
    RunResult shell(std::string const & command) const
    {
        std::string const full = "cd '" + dir_ + "' && (" + command + ") >'" + dir_ + "/.sh.out' 2>'" + dir_ +
                                 "/.sh.err' </dev/null";
        int const raw = std::system(full.c_str());
        RunResult result{read(".sh.out"), read(".sh.err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
        return result;
    }

    bool haveBcftools() const { return shell("bcftools --version && bgzip --version").status == 0; }

    // Function runSeed(): the genome of the seed, the case's table and the library in a folder of their own, and
    // a run with small variants, the VCF and the chains; the SV margin turns between 100, 0 and 500 by seed.
    // Fills run and returns the empty string, or what went wrong.
    std::string runSeed(SvRun & run, std::string const & kind, bool diploid, unsigned seed,
                        std::string const & extra = "")
    {
        uint64_t const margin = seed % 3 == 0 ? 100 : seed % 3 == 1 ? 0 : 500;
        return runWith(run, kind + "_" + (diploid ? "d" : "h") + std::to_string(seed) + "/", makeSvGenome(seed),
                       tableOf(kind), margin, diploid, seed, extra);
    }

    // Function runWith(): runSeed() with its genome, table and margin given; a shortfall warning is accepted
    // when the table says so in a comment line "# short".
    std::string runWith(SvRun & run, std::string const & folder, SvGenome const & genome, std::string const & table,
                        uint64_t margin, bool diploid, unsigned seed, std::string const & extra)
    {
        run.dir = folder;
        std::system(("mkdir -p '" + path(run.dir) + "'").c_str());
        write(run.dir + "genome.fa", fasta60(genome.names, genome.sequences));
        write(run.dir + "sv.tsv", table);
        write(run.dir + "elements.fa", elementLibrary());
        write(run.dir + "ranges.txt", "-10 0\n1 11\n");
        run.margin = margin;
        run.diploid = diploid;
        std::string const d = run.dir;
        std::string arguments = d + "genome.fa --sv " + d + "sv.tsv -s " + std::to_string(seed) + " -r " + d +
                                "ranges.txt -n 30 -ns 200 --hap-positions -o " + d + "sim.fa -ov " + d +
                                "sim.vcf --chain " + d + "sim -q";
        if (run.margin != 100)
            arguments += " --sv-margin " + std::to_string(run.margin);
        if (diploid)
            arguments += " -d";
        arguments += extra.empty() ? "" : " " + extra;
        RunResult const r = this->run(arguments);
        if (r.status != 0)
            return "status " + std::to_string(r.status) + ": " + r.err + r.out + "\n" + lastCommand();
        if (r.out.find("WARNING") != std::string::npos && table.find("# short") == std::string::npos)
            return "a warning: " + r.out;
        for (size_t g = 0; g < genome.names.size(); ++g)
        {
            run.source[genome.names[g]] = genome.sequences[g];
            run.order.push_back(genome.names[g]);
        }
        Fasta const simulated = parseFasta(read(d + "sim.fa"));
        for (size_t k = 0; k < simulated.names.size(); ++k)
        {
            std::string const & name = simulated.names[k];
            if (name.size() < 4 || (name.substr(name.size() - 4) != "simA" && name.substr(name.size() - 4) != "simB"))
                return "record named " + name;
            unsigned const h = name.back() == 'A' ? 0 : 1;
            if (h == 1 && !diploid)
                return "a haploid run wrote " + name;
            run.records[h][name.substr(0, name.size() - 4)] = simulated.sequences[k];
        }
        std::string error;
        run.svs = sv_run::parseTruthLines(read(d + "sim.fa.sv.info"), error);
        run.indels = sv_run::parseTruthLines(read(d + "sim.fa.info"), error);
        run.snps = sv_run::parseTruthLines(read(d + "sim.fa.snp.info"), error);
        if (!exists(d + "sim.fa.sv.info"))
            return "no SV info file";
        return error;
    }

    // Function packVcf(): the run's VCF (or another of its folder) bgzipped and indexed.
    std::string packVcf(SvRun const & run, std::string const & name = "sim.vcf")
    {
        RunResult const packed = shell("bgzip -f -c " + run.dir + name + " > " + run.dir + name + ".gz && bcftools index -f " +
                                       run.dir + name + ".gz");
        return packed.status == 0 ? std::string() : packed.err;
    }
};

class SvRunsByCase : public SvRuns, public ::testing::WithParamInterface<SvCase>
{
};

class SvConsensus : public SvRunsByCase
{
};

unsigned const kSeeds = 12;

// bcftools consensus applies the VCF's records to the source: the chosen haplotype of every record must give
// that haplotype's FASTA record exactly, SVs and small variants together.
TEST_P(SvConsensus, BcftoolsConsensusRebuildsEveryHaplotype)
{
    if (!haveBcftools())
        GTEST_SKIP() << "needs bcftools and bgzip";
    SvCase const c = GetParam();
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SvRun run;
        std::string const error = runSeed(run, c.kind, c.diploid, seed);
        ASSERT_EQ(error, "");
        ASSERT_FALSE(run.svs.empty());
        ASSERT_EQ(packVcf(run), "");
        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            std::string const out = run.dir + "consensus" + std::to_string(h + 1) + ".fa";
            RunResult const consensus = shell("bcftools consensus -H " + std::to_string(h + 1) + " -f " + run.dir +
                                              "genome.fa -o " + out + " " + run.dir + "sim.vcf.gz");
            ASSERT_EQ(consensus.status, 0) << consensus.err;
            EXPECT_EQ(consensus.err.find("overlap"), std::string::npos) << consensus.err;
            Fasta const rebuilt = parseFasta(read(out));
            ASSERT_EQ(rebuilt.names, run.order);
            for (size_t g = 0; g < rebuilt.names.size(); ++g)
                EXPECT_TRUE(rebuilt.sequences[g] == run.records[h].at(rebuilt.names[g]))
                    << "haplotype " << h + 1 << " of " << rebuilt.names[g] << " differs (" << rebuilt.sequences[g].size()
                    << " and " << run.records[h].at(rebuilt.names[g]).size() << " bases) in " << run.dir;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKindButTranslocations, SvConsensus, ::testing::ValuesIn(casesWithoutTranslocations()),
                         caseName);

class SvReplayRuns : public SvRunsByCase
{
};

// The SV info file and the small variants' info files, replayed onto the source by the test's own reading of
// them, rebuild every haplotype record, and each stated posA/posB is the variant's place in its record; the
// SV lines come in source order and the BEDPE file repeats the translocations.
TEST_P(SvReplayRuns, InfoFilesReplayOntoTheSource)
{
    SvCase const c = GetParam();
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SvRun run;
        ASSERT_EQ(runSeed(run, c.kind, c.diploid, seed), "");
        ASSERT_FALSE(run.svs.empty());
        for (TruthLine const & sv : run.svs)
        {
            if (c.kind != "ALL")
            {
                EXPECT_EQ(sv.kind, c.kind) << sv.text;
            }
            EXPECT_TRUE(c.diploid ? sv.has("posA") || sv.has("posB") : sv.has("posA") && !sv.has("posB")) << sv.text;
        }
        sv_run::Replay const replay = sv_run::replayRun(run.source, run.records, run.svs, run.indels, run.snps);
        EXPECT_EQ(replay.error, "") << run.dir;
        EXPECT_EQ(run.records[0].size(), run.source.size());
        // Lines in source order named sv1, sv2, ...; the BEDPE file holds each TRA of the info file, 0-based.
        std::map<std::string, size_t> rank;
        for (size_t g = 0; g < run.order.size(); ++g)
            rank[run.order[g]] = g;
        std::string bedpe;
        for (size_t k = 0; k < run.svs.size(); ++k)
        {
            TruthLine const & sv = run.svs[k];
            EXPECT_EQ(sv.at("ID"), "sv" + std::to_string(k + 1)) << sv.text;
            if (k > 0)
            {
                TruthLine const & before = run.svs[k - 1];
                EXPECT_TRUE(rank.at(before.name) < rank.at(sv.name) ||
                            (before.name == sv.name && before.start < sv.start))
                    << "out of order:\n" << before.text << "\n" << sv.text;
            }
            if (sv.kind != "TRA")
                continue;
            Stretch const partner = sv_run::placeOf(sv.at("partner"));
            bedpe += sv.name + "\t" + std::to_string(sv.start - 1) + "\t" + std::to_string(sv.end) + "\t" + partner.name +
                     "\t" + std::to_string(partner.begin) + "\t" + std::to_string(partner.end) + "\t" + sv.at("ID") +
                     "\t.\t+\t+\n";
        }
        EXPECT_EQ(read(run.dir + "sim.fa.sv.bedpe"), bedpe);
        EXPECT_EQ(run.records[1].size(), c.diploid ? run.source.size() : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SvReplayRuns, ::testing::ValuesIn(allCases()), caseName);

// A diploid run with one sequence named --haploid: every SV that touches it (a copy or a translocation from
// elsewhere included) lies on haplotype A only, and the replay still rebuilds every record.
TEST_F(SvRuns, SvsTouchingAHaploidSequenceGoToHaplotypeA)
{
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SvRun run;
        ASSERT_EQ(runSeed(run, "ALL", true, seed, "--haploid chr2"), "");
        EXPECT_EQ(run.records[1].count("chr2"), 0u);
        for (TruthLine const & sv : run.svs)
        {
            bool touches = sv.name == "chr2";
            for (Stretch const & stretch : sv_run::svStretches(sv))
                touches = touches || stretch.name == "chr2";
            if (touches)
            {
                EXPECT_TRUE(sv.has("posA") && !sv.has("posB") && sv.at("geno") == "homo") << sv.text;
            }
        }
        sv_run::Replay const replay = sv_run::replayRun(run.source, run.records, run.svs, run.indels, run.snps);
        EXPECT_EQ(replay.error, "") << run.dir;
    }
}

class SvPlacementRuns : public SvRunsByCase
{
};

// The length an SV adds to each sequence of a haplotype that carries it.
std::map<std::string, int64_t> netSizes(TruthLine const & sv)
{
    std::map<std::string, int64_t> net;
    int64_t const size = std::stoll(sv.at("size"));
    if (sv.kind == "DEL")
        net[sv.name] -= size;
    else if (sv.kind == "INS")
        net[sv.name] += static_cast<int64_t>(sv.at("seq").size());
    else if (sv.kind == "DUP")
        net[sv.name] += size * (std::stoll(sv.at("copies")) - 1);
    else if (sv.kind == "DISDUP")
        net[sv_run::placeOf(sv.at("partner")).name] += size;
    else if (sv.kind == "INVDEL")
    {
        Stretch const flank = sv_run::placeOf(sv.name + ":" + sv.at("deleted"));
        net[sv.name] -= static_cast<int64_t>(flank.end - flank.begin);
    }
    else if (sv.kind == "INVDUP")
        net[sv.name] += size;
    else if (sv.kind == "TRA")
    {
        Stretch const partner = sv_run::placeOf(sv.at("partner"));
        int64_t const partnerSize = static_cast<int64_t>(partner.end - partner.begin);
        net[sv.name] += partnerSize - size;
        net[partner.name] += size - partnerSize;
    }
    return net;
}

// Function expectPlacementRules(): the placement rules read from the truth of a run: every SV stretch with its
// anchor base and the base after it holds no N and keeps the margin from the sequence ends and from every other
// stretch; small variants keep the least distance (22, twice the largest bound of the run's size ranges) from
// every SV stretch, on either haplotype; each record has the source length plus the net sizes of the SVs and
// indels its haplotype carries; sizes and segments agree. Returns the least gap between two footprints of one
// sequence.
uint64_t expectPlacementRules(SvRun const & run)
{
    uint64_t const leastDistance = 22;
    uint64_t closest = UINT64_MAX;
    struct Footprint
    {
        std::string name;
        uint64_t begin;
        uint64_t end;
        std::string what;
    };
    std::vector<Footprint> footprints;
    for (TruthLine const & sv : run.svs)
    {
        Stretch const segment = sv_run::segmentOf(sv);
        EXPECT_EQ(sv.number("size"), sv.kind == "INS" ? sv.at("seq").size() : segment.end - segment.begin) << sv.text;
        EXPECT_GE(sv.number("size"), 1u) << sv.text;
        for (Stretch const & stretch : sv_run::svStretches(sv))
        {
            EXPECT_EQ(run.source.count(stretch.name), 1u) << sv.text;
            if (run.source.count(stretch.name) == 0 || stretch.begin == 0 ||
                stretch.end >= run.source.at(stretch.name).size())
            {
                ADD_FAILURE() << "a stretch without its anchor or after-base: " << sv.text;
                continue;
            }
            std::string const & bases = run.source.at(stretch.name);
            Footprint const f{stretch.name, stretch.begin - 1, stretch.end + 1, sv.text};
            EXPECT_GE(f.begin, run.margin) << "too near the start: " << sv.text;
            EXPECT_GE(bases.size() - f.end, run.margin) << "too near the end: " << sv.text;
            EXPECT_TRUE(bases.substr(f.begin, f.end - f.begin).find('N') == std::string::npos)
                << "an N in " << sv.text;
            footprints.push_back(f);
        }
    }
    for (size_t i = 0; i < footprints.size(); ++i)
        for (size_t j = i + 1; j < footprints.size(); ++j)
        {
            Footprint const & a = footprints[i];
            Footprint const & b = footprints[j];
            if (a.name != b.name)
                continue;
            closest = std::min(closest, a.end <= b.begin ? b.begin - a.end : b.end <= a.begin ? a.begin - b.end : 0);
            EXPECT_TRUE(a.end + run.margin <= b.begin || b.end + run.margin <= a.begin)
                << "closer than " << run.margin << ":\n" << a.what << "\n" << b.what;
        }
    auto checkSmall = [&](TruthLine const & small, uint64_t begin, uint64_t end) {
        for (TruthLine const & sv : run.svs)
            for (Stretch const & stretch : sv_run::svStretches(sv))
            {
                if (stretch.name != small.name)
                    continue;
                uint64_t const low = stretch.begin > leastDistance ? stretch.begin - leastDistance : 0;
                EXPECT_TRUE(end <= low || begin >= stretch.end + leastDistance)
                    << "small variant near an SV:\n" << small.text << "\n" << sv.text;
            }
    };
    for (TruthLine const & indel : run.indels)
    {
        int64_t const size = std::stoll(indel.at("size"));
        uint64_t const p = indel.start - 1;
        checkSmall(indel, p > 0 ? p - 1 : 0, p + (size > 0 ? size : 0));
    }
    for (TruthLine const & snp : run.snps)
        checkSmall(snp, snp.start - 1, snp.start);
    for (unsigned h = 0; h < (run.diploid ? 2u : 1u); ++h)
    {
        std::map<std::string, int64_t> expected;
        for (auto const & entry : run.source)
            expected[entry.first] = static_cast<int64_t>(entry.second.size());
        for (TruthLine const & sv : run.svs)
            if (sv_run::carries(sv, h))
                for (auto const & net : netSizes(sv))
                    expected[net.first] += net.second;
        for (TruthLine const & indel : run.indels)
            if (sv_run::carries(indel, h))
                expected[indel.name] -= std::stoll(indel.at("size"));
        for (auto const & record : run.records[h])
            EXPECT_EQ(static_cast<int64_t>(record.second.size()), expected.at(record.first))
                << "haplotype " << h << " of " << record.first << " in " << run.dir;
    }
    return closest;
}

// The placement rules hold in every kind's runs, at margins 0, 100 and 500.
TEST_P(SvPlacementRuns, BreakpointsKeepClearOfNRunsOtherSvsAndSmallVariants)
{
    SvCase const c = GetParam();
    for (unsigned seed = 1; seed <= kSeeds; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SvRun run;
        ASSERT_EQ(runSeed(run, c.kind, c.diploid, seed), "");
        ASSERT_FALSE(run.svs.empty());
        expectPlacementRules(run);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SvPlacementRuns, ::testing::ValuesIn(allCases()), caseName);

// Two sequences of 6 kbp with N runs and more SVs of every kind asked for than fit, so that the placed ones
// crowd up to the margin (0, 40 or 200): they keep it, yet some come within 60 bases more of it, so that a rule
// kept too loosely shows; the replay rebuilds every haplotype, and so does bcftools consensus from the VCF of the
// tables without TRA.
TEST_F(SvRuns, CrowdedGenomeKeepsTheMargin)
{
    std::string const crowded = "# short: more than fit\nDEL\t12\t20\t200\nINS\t6\t20\t100\n"
                                "DUP\t6\t20\t100\tcopies=2-3\nDISDUP\t6\t20\t150\tinverted=0.5\nINV\t6\t20\t200\n"
                                "INVDEL\t6\t20\t150\tflank=5-50\nINVDUP\t6\t20\t150\tflank=5-50\n";
    bool const consensus = haveBcftools();
    uint64_t const margins[] = {0, 40, 200};
    uint64_t closest[3] = {UINT64_MAX, UINT64_MAX, UINT64_MAX};
    for (unsigned seed = 1; seed <= 18; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 rng(seed);
        SvGenome genome;
        for (unsigned g = 0; g < 2; ++g)
        {
            std::string bases = randomBases(rng, 6000);
            size_t const length = 30 + rng() % 70;
            bases.replace(500 + rng() % 5000, length, length, 'N');
            genome.names.push_back("ctg" + std::to_string(g + 1));
            genome.sequences.push_back(bases);
        }
        bool const withTra = seed % 2 == 1;
        bool const diploid = seed % 4 < 2;
        SvRun run;
        ASSERT_EQ(runWith(run, "crowded" + std::to_string(seed) + "/", genome,
                          crowded + (withTra ? "TRA\t4\t20\t200\tintra=0.5\n" : ""), margins[seed % 3], diploid,
                          seed, ""),
                  "");
        ASSERT_GE(run.svs.size(), 10u);
        closest[seed % 3] = std::min(closest[seed % 3], expectPlacementRules(run));
        sv_run::Replay const replay = sv_run::replayRun(run.source, run.records, run.svs, run.indels, run.snps);
        EXPECT_EQ(replay.error, "") << run.dir;
        if (withTra || !consensus)
            continue;
        ASSERT_EQ(packVcf(run), "");
        for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
        {
            std::string const out = run.dir + "consensus" + std::to_string(h + 1) + ".fa";
            RunResult const r = shell("bcftools consensus -H " + std::to_string(h + 1) + " -f " + run.dir +
                                      "genome.fa -o " + out + " " + run.dir + "sim.vcf.gz");
            ASSERT_EQ(r.status, 0) << r.err;
            Fasta const rebuilt = parseFasta(read(out));
            ASSERT_EQ(rebuilt.names, run.order);
            for (size_t g = 0; g < rebuilt.names.size(); ++g)
                EXPECT_TRUE(rebuilt.sequences[g] == run.records[h].at(rebuilt.names[g]))
                    << "haplotype " << h + 1 << " of " << rebuilt.names[g] << " differs in " << run.dir;
        }
    }
    for (unsigned k = 0; k < 3; ++k)
        EXPECT_LT(closest[k], margins[k] + 60) << "no SVs came near margin " << margins[k];
}

// A VCF record's fields.
struct VcfRecord
{
    std::string chrom;
    uint64_t pos = 0;
    std::string id;
    std::string ref;
    std::vector<std::string> alts;
    std::map<std::string, std::string> info;
    std::string format;
    std::vector<int> alleles;  // GT, haplotype A first; -1 for '.'
    std::string text;
};

struct VcfFile
{
    std::vector<std::string> contigs;
    std::set<std::string> infoKeys;
    std::set<std::string> formatKeys;
    std::set<std::string> altKeys;
    std::vector<VcfRecord> records;
};

std::vector<std::string> splitOn(std::string const & text, char separator)
{
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    return pieces;
}

std::string headerId(std::string const & line)
{
    size_t const at = line.find("ID=");
    return line.substr(at + 3, line.find_first_of(",>", at) - at - 3);
}

VcfFile parseVcf(std::string const & text)
{
    VcfFile vcf;
    for (std::string const & line : splitOn(text, '\n'))
    {
        if (line.rfind("##contig=", 0) == 0)
            vcf.contigs.push_back(headerId(line));
        else if (line.rfind("##INFO=", 0) == 0)
            vcf.infoKeys.insert(headerId(line));
        else if (line.rfind("##FORMAT=", 0) == 0)
            vcf.formatKeys.insert(headerId(line));
        else if (line.rfind("##ALT=", 0) == 0)
            vcf.altKeys.insert(headerId(line));
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> const columns = splitOn(line, '\t');
        VcfRecord record;
        record.text = line;
        if (columns.size() < 10)
        {
            vcf.records.push_back(record);
            continue;
        }
        record.chrom = columns[0];
        record.pos = std::stoull(columns[1]);
        record.id = columns[2];
        record.ref = columns[3];
        record.alts = splitOn(columns[4], ',');
        if (columns[7] != ".")
            for (std::string const & pair : splitOn(columns[7], ';'))
            {
                size_t const eq = pair.find('=');
                record.info[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
            }
        record.format = columns[8];
        for (std::string const & allele : splitOn(columns[9], columns[9].find('|') != std::string::npos ? '|' : '/'))
            record.alleles.push_back(allele == "." ? -1 : std::stoi(allele));
        vcf.records.push_back(record);
    }
    return vcf;
}

// Function lastRefBase(): the 1-based last source base a record covers: END for a symbolic allele, else the
// end of REF.
uint64_t lastRefBase(VcfRecord const & record)
{
    bool symbolic = false;
    for (std::string const & alt : record.alts)
        symbolic = symbolic || (!alt.empty() && alt[0] == '<');
    if (symbolic && record.info.count("END") != 0)
        return std::stoull(record.info.at("END"));
    return record.pos + record.ref.size() - 1;
}

bool isBreakend(VcfRecord const & record)
{
    return record.info.count("SVTYPE") != 0 && record.info.at("SVTYPE") == "BND";
}

class SvVcfRuns : public SvRunsByCase
{
};

// bcftools view and bcftools norm --check-ref e read the VCF without a word, sequence-resolved and with
// --sv-symbolic; every INFO and FORMAT key and symbolic allele is declared; records come sorted by contig and
// position; no two records a haplotype carries share a source base; every SV has its record with its ID and
// SVKIND, a translocation its breakends in mate pairs.
TEST_P(SvVcfRuns, BcftoolsAcceptsTheVcf)
{
    if (!haveBcftools())
        GTEST_SKIP() << "needs bcftools and bgzip";
    SvCase const c = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        for (bool symbolic : {false, true})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + (symbolic ? ", --sv-symbolic" : ""));
            SvRun run;
            ASSERT_EQ(runSeed(run, c.kind, c.diploid, seed, symbolic ? "--sv-symbolic" : ""), "");
            ASSERT_EQ(packVcf(run), "");
            std::string const vcfFile = run.dir + "sim.vcf.gz";
            RunResult const view = shell("bcftools view " + vcfFile + " -Ov -o /dev/null");
            EXPECT_EQ(view.status, 0) << view.err;
            EXPECT_EQ(view.err, "") << "bcftools view warns";
            RunResult const norm =
                shell("bcftools norm --check-ref e -f " + run.dir + "genome.fa " + vcfFile + " -Ov -o /dev/null");
            EXPECT_EQ(norm.status, 0) << norm.err;
            EXPECT_EQ(norm.err.find("REF"), std::string::npos) << norm.err;
            EXPECT_EQ(norm.err.find("arning"), std::string::npos) << norm.err;

            VcfFile const vcf = parseVcf(read(run.dir + "sim.vcf"));
            EXPECT_EQ(vcf.contigs, run.order);
            std::map<std::string, size_t> contigIndex;
            for (size_t k = 0; k < vcf.contigs.size(); ++k)
                contigIndex[vcf.contigs[k]] = k;
            std::map<std::string, std::vector<VcfRecord const *> > byId;
            // Per haplotype, the last source base the records it carries cover, by contig.
            std::map<std::string, uint64_t> covered[2];
            VcfRecord const * previous = nullptr;
            for (VcfRecord const & record : vcf.records)
            {
                ASSERT_FALSE(record.chrom.empty()) << "malformed record: " << record.text;
                ASSERT_EQ(contigIndex.count(record.chrom), 1u) << record.text;
                for (auto const & key : record.info)
                    EXPECT_EQ(vcf.infoKeys.count(key.first), 1u) << "undeclared INFO " << key.first;
                for (std::string const & key : splitOn(record.format, ':'))
                    EXPECT_EQ(vcf.formatKeys.count(key), 1u) << "undeclared FORMAT " << key;
                for (std::string const & alt : record.alts)
                {
                    if (!alt.empty() && alt[0] == '<')
                    {
                        EXPECT_EQ(vcf.altKeys.count(alt.substr(1, alt.size() - 2)), 1u) << "undeclared " << alt;
                    }
                }
                if (previous != nullptr)
                {
                    EXPECT_TRUE(contigIndex[previous->chrom] < contigIndex[record.chrom] ||
                                (previous->chrom == record.chrom && previous->pos <= record.pos))
                        << "unsorted:\n" << previous->text << "\n" << record.text;
                }
                previous = &record;
                if (record.id != ".")
                    byId[record.id].push_back(&record);
                EXPECT_EQ(record.alleles.size(), c.diploid ? 2u : 1u) << record.text;
                for (size_t h = 0; h < record.alleles.size(); ++h)
                {
                    if (record.alleles[h] <= 0)
                        continue;
                    uint64_t & last = covered[h][record.chrom];
                    if (!isBreakend(record))
                        EXPECT_GT(record.pos, last) << "haplotype " << h << " has overlapping records; at " << record.text;
                    else
                        EXPECT_GE(record.pos, last) << "haplotype " << h << ": a breakend inside a record: " << record.text;
                    last = std::max(last, lastRefBase(record));
                }
            }
            for (TruthLine const & sv : run.svs)
            {
                std::string const id = sv.at("ID");
                if (sv.kind == "TRA")
                {
                    // Breakends of the event, each with its mate: the mate names it back, sits where its ALT
                    // points and has its genotype.
                    size_t breakends = 0;
                    for (VcfRecord const & record : vcf.records)
                    {
                        if (!isBreakend(record) || record.info.count("EVENT") == 0 || record.info.at("EVENT") != id)
                            continue;
                        ++breakends;
                        ASSERT_EQ(record.info.count("MATEID"), 1u) << record.text;
                        ASSERT_EQ(byId[record.info.at("MATEID")].size(), 1u) << "no one mate of " << record.text;
                        VcfRecord const & mate = *byId[record.info.at("MATEID")].front();
                        EXPECT_EQ(mate.info.count("MATEID") == 1 ? mate.info.at("MATEID") : "", record.id) << mate.text;
                        EXPECT_NE(record.alts.front().find(mate.chrom + ":" + std::to_string(mate.pos)),
                                  std::string::npos)
                            << record.text << "\n" << mate.text;
                        EXPECT_EQ(record.alleles, mate.alleles) << record.text << "\n" << mate.text;
                    }
                    EXPECT_GE(breakends, 2u) << "no breakends of " << sv.text;
                    continue;
                }
                ASSERT_EQ(byId[id].size(), 1u) << "one record of " << sv.text;
                VcfRecord const & record = *byId[id].front();
                EXPECT_EQ(record.info.count("SVTYPE"), 1u) << record.text;
                EXPECT_EQ(record.info.count("SVKIND") == 1 ? record.info.at("SVKIND") : "", sv.kind) << record.text;
                EXPECT_EQ(record.info.count("SVLEN"), 1u) << record.text;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SvVcfRuns, ::testing::ValuesIn(allCases()), caseName);

// A parsed chain: target (source) and query (record) names, strands and sizes, and its aligned blocks.
struct Chain
{
    std::string tName;
    std::string qName;
    uint64_t tSize = 0;
    uint64_t qSize = 0;
    char tStrand = '+';
    char qStrand = '+';
    struct Block
    {
        uint64_t t;
        uint64_t q;
        uint64_t size;
    };
    std::vector<Block> blocks;
};

// Function parseChains(): the chains of a file; error names the first malformed line or a block past an end.
std::vector<Chain> parseChains(std::string const & text, std::string & error)
{
    std::vector<Chain> chains;
    std::istringstream in(text);
    std::string line;
    uint64_t t = 0, q = 0, tEnd = 0, qEnd = 0;
    bool open = false;
    while (std::getline(in, line))
    {
        std::istringstream fields(line);
        if (line.rfind("chain ", 0) == 0)
        {
            Chain chain;
            std::string word;
            uint64_t score = 0, tStart = 0, qStart = 0, id = 0;
            fields >> word >> score >> chain.tName >> chain.tSize >> chain.tStrand >> tStart >> tEnd >> chain.qName >>
                chain.qSize >> chain.qStrand >> qStart >> qEnd >> id;
            if (!fields || open)
            {
                error = "bad chain header: " + line;
                return chains;
            }
            t = tStart;
            q = qStart;
            chains.push_back(chain);
            open = true;
            continue;
        }
        if (line.empty())
        {
            if (open)
            {
                error = "a chain without its last block";
                return chains;
            }
            continue;
        }
        std::vector<uint64_t> numbers;
        uint64_t value = 0;
        while (fields >> value)
            numbers.push_back(value);
        if (!open || (numbers.size() != 3 && numbers.size() != 1))
        {
            error = "bad block line: " + line;
            return chains;
        }
        chains.back().blocks.push_back(Chain::Block{t, q, numbers[0]});
        t += numbers[0];
        q += numbers[0];
        if (numbers.size() == 3)
        {
            t += numbers[1];
            q += numbers[2];
        }
        else
        {
            if (t != tEnd || q != qEnd)
            {
                error = "blocks end elsewhere than the header says: " + chains.back().tName;
                return chains;
            }
            open = false;
        }
        if (t > chains.back().tSize || q > chains.back().qSize)
        {
            error = "a block past the end: " + line;
            return chains;
        }
    }
    if (open)
        error = "the last chain is unfinished";
    return chains;
}

char complementOf(char c)
{
    return c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : 'N';
}

class SvChainRuns : public SvRunsByCase
{
};

// The chains of each haplotype, read by the test: every aligned pair of every chain holds one letter in the
// source and in the record (complemented on a '-' strand), SNPs aside; every source base outside the stretches
// of the SVs the haplotype carries, and not deleted or changed by a small variant, is aligned exactly once, in
// the record of its own sequence, on the '+' strand.
TEST_P(SvChainRuns, ChainsLiftEveryUnchangedBase)
{
    SvCase const c = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SvRun run;
        ASSERT_EQ(runSeed(run, c.kind, c.diploid, seed), "");
        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            std::string const suffix = h == 0 ? "simA" : "simB";
            std::string error;
            std::vector<Chain> const chains = parseChains(read(run.dir + (h == 0 ? "sim.A.chain" : "sim.B.chain")), error);
            ASSERT_EQ(error, "");
            // Source bases a small variant of h changes, and those the SVs of h occupy.
            std::map<std::string, std::vector<char> > changed;
            for (auto const & entry : run.source)
                changed[entry.first].assign(entry.second.size(), 0);
            for (TruthLine const & indel : run.indels)
                if (sv_run::carries(indel, h))
                    for (int64_t k = 0; k < std::stoll(indel.at("size")); ++k)
                        changed[indel.name][indel.start - 1 + k] = 1;
            std::map<std::string, std::set<uint64_t> > snps;
            for (TruthLine const & snp : run.snps)
                if (sv_run::carries(snp, h))
                {
                    changed[snp.name][snp.start - 1] = 1;
                    snps[snp.name].insert(snp.start - 1);
                }
            for (TruthLine const & sv : run.svs)
                if (sv_run::carries(sv, h))
                    for (Stretch const & stretch : sv_run::svStretches(sv))
                        for (uint64_t k = stretch.begin; k < stretch.end; ++k)
                            changed[stretch.name][k] = 2;
            std::map<std::string, std::vector<unsigned> > lifted;
            for (auto const & entry : run.source)
                lifted[entry.first].assign(entry.second.size(), 0);
            size_t wrongLetters = 0, elsewhere = 0;
            std::string firstWrong, firstElsewhere;
            for (Chain const & chain : chains)
            {
                ASSERT_EQ(run.source.count(chain.tName), 1u) << chain.tName;
                ASSERT_TRUE(chain.qName.size() > 4 && chain.qName.substr(chain.qName.size() - 4) == suffix)
                    << chain.qName;
                std::string const qSource = chain.qName.substr(0, chain.qName.size() - 4);
                ASSERT_EQ(run.records[h].count(qSource), 1u) << chain.qName;
                std::string const & target = run.source.at(chain.tName);
                std::string const & query = run.records[h].at(qSource);
                ASSERT_EQ(chain.tSize, target.size());
                ASSERT_EQ(chain.qSize, query.size());
                ASSERT_EQ(chain.tStrand, '+');
                for (Chain::Block const & block : chain.blocks)
                    for (uint64_t k = 0; k < block.size; ++k)
                    {
                        uint64_t const t = block.t + k;
                        uint64_t const q = chain.qStrand == '+' ? block.q + k : chain.qSize - 1 - (block.q + k);
                        char const letter = chain.qStrand == '+' ? query[q] : complementOf(query[q]);
                        if (letter != target[t] && snps[chain.tName].count(t) == 0 && ++wrongLetters == 1)
                            firstWrong = chain.tName + ":" + std::to_string(t) + " to " + chain.qName + ":" +
                                         std::to_string(q) + " strand " + chain.qStrand;
                        ++lifted[chain.tName][t];
                        if (changed[chain.tName][t] == 0 && (chain.qStrand != '+' || qSource != chain.tName) &&
                            ++elsewhere == 1)
                            firstElsewhere = chain.tName + ":" + std::to_string(t) + " to " + chain.qName;
                    }
            }
            EXPECT_EQ(wrongLetters, 0u) << "haplotype " << h << ", first at " << firstWrong << " in " << run.dir;
            EXPECT_EQ(elsewhere, 0u) << "haplotype " << h << ": unchanged bases aligned to another record or strand, "
                                     << "the first " << firstElsewhere << " in " << run.dir;
            for (auto const & entry : run.source)
            {
                size_t unlifted = 0, twice = 0;
                uint64_t first = 0;
                for (uint64_t t = 0; t < entry.second.size(); ++t)
                {
                    if (changed[entry.first][t] != 0)
                        continue;
                    unsigned const n = lifted[entry.first][t];
                    if (n != 1 && unlifted + twice == 0)
                        first = t;
                    unlifted += n == 0;
                    twice += n > 1;
                }
                EXPECT_EQ(unlifted + twice, 0u) << "haplotype " << h << ", " << entry.first << ": " << unlifted
                                                << " unchanged bases not lifted, " << twice
                                                << " lifted more than once, the first at 0-based " << first << " in "
                                                << run.dir;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, SvChainRuns, ::testing::ValuesIn(allCases()), caseName);

// Function listing(): the names in a folder, hidden ones included, sorted.
std::set<std::string> listing(std::string const & folder)
{
    std::set<std::string> names;
    DIR * dir = opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (dirent * entry = readdir(dir))
    {
        std::string const name = entry->d_name;
        if (name != "." && name != ".." && name != ".stdout" && name != ".stderr")
            names.insert(name);
    }
    closedir(dir);
    return names;
}

// Faulty inputs: the run stops with status 1 before anything is written, naming the file (and the line where
// there is one).
TEST_F(SvRuns, BadTablesAndOptionsAreRefusedBeforeAnythingIsWritten)
{
    struct Fault
    {
        char const * what;
        char const * table;
        char const * library;  // written as lib.fa when given
        char const * arguments;
        char const * message;
    };
    Fault const faults[] = {
        {"an unknown kind", "DEL\t1\t50\t100\nDELETION\t1\t50\t100\n", nullptr, "--sv sv.tsv", "SV table sv.tsv, line 2:"},
        {"MIN above MAX", "# comment\n\nINV\t1\t500\t100\n", nullptr, "--sv sv.tsv", "SV table sv.tsv, line 3:"},
        {"a key its kind does not take", "DEL\t1\t50\t100\tcopies=2\n", nullptr, "--sv sv.tsv",
         "SV table sv.tsv, line 1:"},
        {"a missing library", "INS\t1\t50\t100\tlibrary=missing.fa\n", nullptr, "--sv sv.tsv",
         "Element library missing.fa can't be loaded"},
        {"a library with an N", "INS\t1\t50\t100\tlibrary=lib.fa\n", ">e1\nACGT\nACNT\n", "--sv sv.tsv",
         "Element library lib.fa, line 3:"},
        {"an unreadable table", nullptr, nullptr, "--sv nothere.tsv", "SV table nothere.tsv can't be loaded"},
        {"--sv-margin without --sv", nullptr, nullptr, "--sv-margin 10", "--sv-margin"},
        {"--sv-symbolic without --sv", nullptr, nullptr, "--sv-symbolic -ov out.vcf", "--sv-symbolic"},
        {"the FASTA output named like the table", "DEL\t1\t50\t100\n", nullptr, "--sv sv.tsv -o sv.tsv", "sv.tsv"},
        {"the SV info output named like the table", "DEL\t1\t50\t100\n", nullptr, "--sv sv.tsv -osv sv.tsv",
         "sv.tsv"},
        {"the VCF named like the library", "INS\t1\t50\t100\tlibrary=lib.fa\n", ">e1\nACGTACGT\n",
         "--sv sv.tsv -ov lib.fa", "lib.fa"},
    };
    std::mt19937 rng(5);
    write("genome.fa", ">chr1\n" + randomBases(rng, 5000) + "\n");
    for (Fault const & fault : faults)
    {
        SCOPED_TRACE(fault.what);
        std::system(("rm -f '" + path("sv.tsv") + "' '" + path("lib.fa") + "'").c_str());
        if (fault.table != nullptr)
            write("sv.tsv", fault.table);
        if (fault.library != nullptr)
            write("lib.fa", fault.library);
        std::set<std::string> const before = listing(dir_);
        std::string const table = fault.table != nullptr ? read("sv.tsv") : "";
        RunResult const r = run("genome.fa -s 1 -o sim.fa " + std::string(fault.arguments));
        EXPECT_EQ(r.status, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(fault.message), std::string::npos) << r.err;
        EXPECT_EQ(listing(dir_), before) << "a file was written or removed";
        if (fault.table != nullptr)
        {
            EXPECT_EQ(read("sv.tsv"), table);
        }
    }
}

// The same seed gives the same bytes in every output, and so does every number of threads (the VCF's line of
// the command aside); another seed places other SVs.
TEST_F(SvRuns, SeededRunsRepeatByteForByte)
{
    SvGenome const genome = makeSvGenome(3);
    write("genome.fa", fasta60(genome.names, genome.sequences));
    write("sv.tsv", tableOf("ALL"));
    write("elements.fa", elementLibrary());
    write("ranges.txt", "-10 0\n1 11\n");
    std::vector<std::string> const outputs = {"sim.fa",      "sim.fa.info", "sim.fa.snp.info", "sim.fa.sv.info",
                                              "sim.fa.sv.bedpe", "sim.vcf", "sim.A.chain", "sim.B.chain"};
    // Each run in a folder of its own with the same arguments, since the VCF's header holds the command line.
    auto outputsOf = [&](std::string const & folder, std::string const & extra) {
        std::system(("mkdir -p '" + path(folder) + "'").c_str());
        RunResult const r = run("../genome.fa --sv ../sv.tsv -d -r ../ranges.txt -n 30 -ns 200 -q -o sim.fa -ov sim.vcf "
                                "--chain sim " + extra, "cd " + folder + " && ");
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> contents;
        for (std::string const & output : outputs)
        {
            EXPECT_TRUE(exists(folder + "/" + output)) << folder + "/" + output;
            std::string content = read(folder + "/" + output);
            if (output == "sim.vcf")
            {
                size_t const at = content.find("##tessiroCommand=");
                if (at != std::string::npos)
                    content.erase(at, content.find('\n', at) - at);
            }
            contents.push_back(content);
        }
        return contents;
    };
    std::vector<std::string> const first = outputsOf("one", "-s 77");
    std::vector<std::string> const again = outputsOf("two", "-s 77");
    std::vector<std::string> const threaded = outputsOf("four", "-s 77 -t 4");
    ASSERT_FALSE(first[3].empty());
    for (size_t k = 0; k < outputs.size(); ++k)
    {
        EXPECT_TRUE(first[k] == again[k]) << outputs[k] << " differs between two runs of one seed";
        EXPECT_TRUE(first[k] == threaded[k]) << outputs[k] << " differs with -t 4";
    }
    std::vector<std::string> const otherSeed = outputsOf("other", "-s 78");
    EXPECT_FALSE(first[3] == otherSeed[3]) << "another seed placed the same SVs";
}

// A genome too short for the table: a warning per short line names the kind, line and counts, the files are
// written with the SVs that fit, and --strict ends with status 3 after writing them.
TEST_F(SvRuns, ShortfallWarnsAndStrictEndsWithStatusThree)
{
    std::mt19937 rng(9);
    write("genome.fa", ">chr1\n" + randomBases(rng, 3000) + "\n");
    write("sv.tsv", "#KIND\tCOUNT\tMIN\tMAX\n# comment line\nDEL\t20\t200\t400\nINV\t1\t50\t60\n");
    for (bool strict : {false, true})
    {
        SCOPED_TRACE(strict ? "--strict" : "without --strict");
        std::system(("rm -f '" + path("sim.fa") + "' '" + path("sim.fa.sv.info") + "'").c_str());
        RunResult const r = run("genome.fa --sv sv.tsv -s 4 -o sim.fa -q" + std::string(strict ? " --strict" : ""));
        EXPECT_EQ(r.status, strict ? 3 : 0) << r.err;
        size_t const at = r.out.find("WARNING! Only ");
        ASSERT_NE(at, std::string::npos) << r.out;
        std::istringstream words(r.out.substr(at + 14));
        uint64_t placed = 0;
        std::string of, rest;
        uint64_t asked = 0;
        words >> placed >> of >> asked;
        std::getline(words, rest);
        EXPECT_EQ(of, "of");
        EXPECT_EQ(asked, 20u);
        EXPECT_EQ(rest, " DEL SVs of SV table line 3 could be implanted.");
        EXPECT_LT(placed, 20u);
        EXPECT_GE(placed, 1u);
        EXPECT_EQ(r.out.find("WARNING", at + 1), std::string::npos) << "the INV line fitted: " << r.out;
        ASSERT_TRUE(exists("sim.fa"));
        std::string error;
        std::vector<TruthLine> const svs = sv_run::parseTruthLines(read("sim.fa.sv.info"), error);
        EXPECT_EQ(error, "");
        size_t deletions = 0;
        for (TruthLine const & sv : svs)
            deletions += sv.kind == "DEL";
        EXPECT_EQ(deletions, placed);
        EXPECT_EQ(svs.size(), placed + 1);
        EXPECT_EQ(read("sim.fa.info"), "") << "an --sv run without -r or -i placed indels";
    }
}

}  // namespace
}  // namespace tessiro_test

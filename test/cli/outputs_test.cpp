// Output files of whole runs: names, formats, the replay of the info files, and failures while writing.
#include <dirent.h>
#include <random>

#include "cli/cli_test_support.h"
#include "support/replay.h"

using tessiro_test::CliTest;
using tessiro_test::InfoLine;
using tessiro_test::parseInfoLines;
using tessiro_test::ReplayIndel;
using tessiro_test::ReplaySnp;
using tessiro_test::RunResult;

namespace {

struct Fasta
{
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

Fasta parseFasta(std::string const & text)
{
    Fasta fasta;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '>')
        {
            fasta.names.push_back(line.substr(1));
            fasta.sequences.emplace_back();
        }
        else if (!fasta.sequences.empty())
        {
            fasta.sequences.back() += line;
        }
    }
    return fasta;
}

// A genome with N runs, lower case and IUPAC letters, and its form as the tool reads it.
struct TestGenome
{
    std::string file;
    std::vector<std::string> names;
    std::vector<std::string> normalized;
};

TestGenome makeGenome(unsigned seed)
{
    std::mt19937 rng(seed);
    TestGenome genome;
    for (unsigned i = 0; i < 3; ++i)
    {
        std::string name = "seq" + std::to_string(i);
        unsigned len = 300 + rng() % 2500;
        std::string raw, norm;
        for (unsigned k = 0; k < len; ++k)
        {
            unsigned r = rng() % 1000;
            char c = "ACGT"[rng() % 4];
            if (r < 3)
                c = "RYKMn"[rng() % 5];
            else if (r < 200)
                c = static_cast<char>(c + ('a' - 'A'));
            raw += c;
            char up = static_cast<char>(std::toupper(c));
            norm += (up == 'A' || up == 'C' || up == 'G' || up == 'T') ? up : 'N';
        }
        unsigned start = rng() % len;
        for (unsigned k = start; k < std::min(len, start + 40); ++k)
            raw[k] = norm[k] = 'N';
        genome.file += ">" + name + " description\n";
        for (unsigned k = 0; k < len; k += 60)
            genome.file += raw.substr(k, 60) + "\n";
        genome.names.push_back(name);
        genome.normalized.push_back(norm);
    }
    return genome;
}

}  // namespace

TEST_F(CliTest, OutputNamesFollowTheOptions)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    struct Case
    {
        char const * label;
        char const * options;
        std::vector<char const *> files;
    };
    Case const cases[] = {
        {"defaults beside the genome", "", {"g.fa.indeled", "g.fa.indeled.info", "g.fa.snped.info"}},
        {"output only", "-o out.fa", {"out.fa", "out.fa.info", "out.fa.snp.info"}},
        {"indel name kept, SNP name from output", "-o out.fa -oi ind.gff", {"out.fa", "ind.gff", "out.fa.snp.info"}},
        {"every name given", "-o a.fa -oi b.gff -os c.gff", {"a.fa", "b.gff", "c.gff"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        for (char const * file : c.files)
        {
            EXPECT_TRUE(exists(file)) << file;
            std::remove(path(file).c_str());
        }
    }
}

TEST_F(CliTest, FastaAndInfoFilesHaveTheirLayout)
{
    write("g.fa", ">chr1 x\n" + std::string(200, 'A') + "\n>chr2\n" + std::string(200, 'C') + "\n");
    write("r.txt", "-4 -1\n1 5\n");
    RunResult r = run("-d -r r.txt -n 4 -ns 6 -s 9 g.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const fastaText = read("g.fa.indeled");
    Fasta fasta = parseFasta(fastaText);
    EXPECT_EQ(fasta.names, (std::vector<std::string>{"chr1simA", "chr2simA", "chr1simB", "chr2simB"}));
    EXPECT_EQ(std::count(fastaText.begin(), fastaText.end(), '\n'), 8) << "one unwrapped line per sequence";

    std::vector<InfoLine> indels = parseInfoLines(read("g.fa.indeled.info"));
    ASSERT_EQ(indels.size(), 4u);
    for (size_t i = 0; i < indels.size(); ++i)
    {
        InfoLine const & line = indels[i];
        EXPECT_EQ(line.attributes.at("ID"), std::to_string(i));
        int size = std::stoi(line.attributes.at("size"));
        EXPECT_EQ(line.type, size < 1 ? "insertion" : "deletion");
        EXPECT_EQ(line.end, size < 1 ? line.start : line.start + size - 1);
        EXPECT_TRUE(line.attributes.at("geno") == "het" || line.attributes.at("geno") == "homo");
    }
    std::vector<InfoLine> snps = parseInfoLines(read("g.fa.snped.info"));
    ASSERT_EQ(snps.size(), 6u);
    EXPECT_EQ(snps[0].attributes.at("ID"), "0");
    EXPECT_EQ(snps[0].type, "snv");
    EXPECT_EQ(snps[0].attributes.count("size"), 0u);
    std::string const snpText = read("g.fa.snped.info");
    EXPECT_EQ(snpText.substr(0, snpText.find('\t')), "chr1");
    EXPECT_EQ(std::count(snpText.begin(), snpText.begin() + snpText.find('\n'), '\t'), 8);
}

TEST_F(CliTest, InfoFilesReplayOntoTheSourceForManySeeds)
{
    write("r.txt", "-12 -1\n1 12\n");
    for (unsigned seed = 1; seed <= 25; ++seed)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        TestGenome genome = makeGenome(seed);
        write("g.fa", genome.file);
        RunResult r = run("-r r.txt -n 25 -ns 40 -s " + std::to_string(seed) + " g.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        Fasta fasta = parseFasta(read("g.fa.indeled"));
        ASSERT_EQ(fasta.sequences.size(), genome.names.size());
        std::map<std::string, unsigned> index;
        for (unsigned i = 0; i < genome.names.size(); ++i)
            index[genome.names[i]] = i;
        std::vector<std::vector<ReplayIndel>> indels(genome.names.size());
        std::vector<std::vector<ReplaySnp>> snps(genome.names.size());
        for (InfoLine const & line : parseInfoLines(read("g.fa.indeled.info")))
        {
            unsigned g = index.at(line.name);
            indels[g].push_back({g, line.start - 1, std::stoi(line.attributes.at("size")),
                                 line.attributes.count("duplication") == 1,
                                 unsigned(std::stoul(line.attributes.at("simPos"))) - 1});
        }
        for (InfoLine const & line : parseInfoLines(read("g.fa.snped.info")))
        {
            unsigned g = index.at(line.name);
            snps[g].push_back({g, line.start - 1, 0, unsigned(std::stoul(line.attributes.at("simPos"))) - 1});
        }
        for (unsigned g = 0; g < genome.names.size(); ++g)
        {
            EXPECT_EQ(fasta.names[g], genome.names[g] + "simA");
            // The info file carries no SNP base: each SNP takes the base the simulated sequence holds where the
            // SNP reports it, so a wrong simPos shows up as a changed base elsewhere, and a kept base as a SNP
            // that changed nothing.
            for (ReplaySnp & snp : snps[g])
            {
                bool deleted = false;
                for (ReplayIndel const & indel : indels[g])
                    deleted = deleted || (indel.size > 0 && indel.originalPos <= snp.originalPos &&
                                          snp.originalPos < indel.originalPos + unsigned(indel.size));
                if (!deleted)
                    snp.base = fasta.sequences[g].at(snp.simPos);
            }
            std::string error =
                tessiro_test::replayHaplotype(genome.normalized[g], fasta.sequences[g], indels[g], snps[g]);
            EXPECT_EQ(error, "") << genome.names[g];
        }
    }
}

TEST_F(CliTest, OutputsNeverReplaceInputsOrEachOther)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    std::string const genome = read("g.fa");
    struct Case
    {
        char const * label;
        char const * options;
    };
    Case const cases[] = {
        {"FASTA over the genome", "-o g.fa"},
        {"FASTA over the genome by another path", "-o ./g.fa"},
        {"indel info over the ranges file", "-oi r.txt"},
        {"two outputs share a name", "-oi x.gff -os x.gff"},
        {"SNP info over the FASTA", "-o out.fa -os out.fa"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("is the same file as the"), std::string::npos) << r.err;
        EXPECT_EQ(read("g.fa"), genome);
        EXPECT_EQ(read("r.txt"), "1 3\n");
        EXPECT_FALSE(exists("x.gff"));
    }
    RunResult devices = run("-r r.txt -n 1 -s 1 -oi /dev/null -os /dev/null g.fa");
    EXPECT_EQ(devices.status, 0) << "outputs may share a device";
}

TEST_F(CliTest, WriteFailuresEndWithStatusOneAndKeepEarlierFiles)
{
    write("g.fa", ">a\nACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGTACGT\n");
    write("r.txt", "1 3\n");
    write("old.info", "earlier content\n");
    struct Case
    {
        char const * label;
        char const * options;
        char const * message;
    };
    Case const cases[] = {
        {"full disk", "-o /dev/full -oi old.info", "Failed to write output file /dev/full"},
        {"missing directory", "-o nodir/out.fa -oi old.info", "Failed to open output file nodir/out.fa"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 1 -s 1 ") + c.options + " g.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(read("old.info"), "earlier content\n") << "the other outputs are still written";
        write("old.info", "earlier content\n");
    }
    // Past a file size limit every write fails: the earlier files keep their content, and no temporary file
    // is left behind.
    write("big.fa", ">a\n" + std::string(5000, 'A') + "\n");
    write("big.fa.indeled", "earlier genome\n");
    write("big.fa.snped.info", "earlier SNPs\n");
    RunResult limited = run("-r r.txt -n 1 -ns 300 -s 1 big.fa", "trap '' XFSZ; ulimit -f 4; ");
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("Failed to write output file big.fa.indeled: File too large"), std::string::npos)
        << limited.err;
    EXPECT_NE(limited.err.find("Failed to write output file big.fa.snped.info"), std::string::npos) << limited.err;
    EXPECT_EQ(read("big.fa.indeled"), "earlier genome\n");
    EXPECT_EQ(read("big.fa.snped.info"), "earlier SNPs\n");
    EXPECT_TRUE(exists("big.fa.indeled.info")) << "a small output is still written";
    DIR * dir = opendir(dir_.c_str());
    for (dirent * entry = readdir(dir); entry != nullptr; entry = readdir(dir))
        EXPECT_EQ(std::string(entry->d_name).find(".tmp."), std::string::npos) << entry->d_name;
    closedir(dir);
}

// The VCF truth set checked with the real bcftools: applied to the source genome as the tool reads it, it
// rebuilds every simulated sequence, its REF alleles are the source bases, and bcftools reads it without a word.
#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

struct Fasta
{
    std::vector<std::string> names;
    std::vector<std::string> seqs;
};

// Function readFastaAsTheToolDoes(): names end at the first blank, tab or backspace; every byte of the lines
// after a header, line ends aside, is a base; A, C, G, T and U in either case are the four bases (U as T) and
// every other byte is N. With keepCase false the result is that normalized form; with keepCase true the bytes
// are kept as they are, for comparing with a soft-masked file.
Fasta readFastaAsTheToolDoes(std::string const & text, bool keepCase)
{
    Fasta fasta;
    size_t pos = 0;
    bool inRecord = false;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '>')
        {
            size_t stop = line.find_first_of(" \t\b", 1);
            fasta.names.push_back(line.substr(1, stop == std::string::npos ? std::string::npos : stop - 1));
            fasta.seqs.emplace_back();
            inRecord = true;
            continue;
        }
        if (!inRecord)
            continue;
        for (char c : line)
        {
            if (keepCase)
            {
                fasta.seqs.back() += c;
                continue;
            }
            char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            fasta.seqs.back() += u == 'U' ? 'T' : (std::string("ACGT").find(u) != std::string::npos ? u : 'N');
        }
    }
    return fasta;
}

// Function writeFasta(): 60 bases a line, as bcftools wants for its index.
std::string writeFasta(Fasta const & fasta)
{
    std::string out;
    for (size_t i = 0; i < fasta.names.size(); ++i)
    {
        out += ">" + fasta.names[i] + "\n";
        for (size_t k = 0; k < fasta.seqs[i].size(); k += 60)
            out += fasta.seqs[i].substr(k, 60) + "\n";
    }
    return out;
}

std::string upper(std::string s)
{
    for (char & c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

enum class GenomeKind
{
    Mixed,      // lower case, N runs, IUPAC codes, U, stray bytes, ragged lines, CRLF, an empty sequence
    SoftMasked  // only ACGT in both cases and N runs, in even lines that bcftools can index as they are
};

enum class RunKind
{
    Ranges,
    Templates
};

// Function makeGenome(): a few kb over several sequences, one of them short; every seed gives another genome.
std::string makeGenome(std::mt19937 & rng, GenomeKind kind)
{
    auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::string const iupac = "RYKMSWBDHVrykmswbdhv";
    std::string const stray = "-*.X";
    std::vector<unsigned> lengths = {600 + draw(1500), 900 + draw(1500), 25 + draw(40), 500 + draw(1200)};
    std::string out;
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        bool const crlf = kind == GenomeKind::Mixed && i == 1;
        std::string const eol = crlf ? "\r\n" : "\n";
        out += ">seq" + std::to_string(i + 1) + (i == 0 ? " first sequence" : "") + (i == 3 ? "\tlast" : "") + eol;
        std::string seq;
        bool lower = false;
        while (seq.size() < lengths[i])
        {
            unsigned roll = draw(1000);
            if (roll < 6)
            {
                unsigned run = 3 + draw(50);
                bool lowerN = kind == GenomeKind::Mixed && draw(2) == 0;
                seq += std::string(run, lowerN ? 'n' : 'N');
                continue;
            }
            if (roll < 40)
                lower = !lower;
            char base = "ACGT"[draw(4)];
            if (kind == GenomeKind::Mixed)
            {
                if (roll >= 40 && roll < 45)
                    base = iupac[draw(iupac.size())];
                else if (roll >= 45 && roll < 48)
                    base = 'U';
                else if (roll >= 48 && roll < 50)
                    base = stray[draw(stray.size())];
            }
            seq += lower ? static_cast<char>(std::tolower(static_cast<unsigned char>(base))) : base;
        }
        seq.resize(lengths[i]);
        unsigned const width = kind == GenomeKind::Mixed ? 40 + draw(40) : 60;
        for (size_t k = 0; k < seq.size(); k += width)
            out += seq.substr(k, width) + eol;
        if (kind == GenomeKind::Mixed && i == 0)
            out += eol + ">empty" + eol;  // a blank line, then a sequence without bases
    }
    return out;
}

// Function makeTemplates(): template indels in the layout of the indel info file: at the first and last bases
// of each sequence, where the anchor has to move, and at random places; sizes 1 to 8 both ways.
std::string makeTemplates(std::mt19937 & rng, Fasta const & genome)
{
    auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::string out;
    int id = 0;
    auto add = [&](size_t g, unsigned pos, int size, bool duplication) {
        bool insertion = size < 0;
        unsigned end = insertion ? pos + 1 : pos + static_cast<unsigned>(size);
        out += genome.names[g] + "\tsimulated\t" + (insertion ? "insertion" : "deletion") + "\t" +
               std::to_string(pos + 1) + "\t" + std::to_string(end) + "\t.\t+\t.\tID=" + std::to_string(id++) +
               ";size=" + std::to_string(size) + (duplication ? ";duplication=1" : "") + "\n";
    };
    for (size_t g = 0; g < genome.seqs.size(); ++g)
    {
        unsigned const length = genome.seqs[g].size();
        if (length < 20)
            continue;
        int const size = 1 + static_cast<int>(draw(8));
        add(g, 0, draw(2) == 0 ? size : -size, false);
        add(g, length - static_cast<unsigned>(size), size, false);
        add(g, length - 1, -size, draw(2) == 0);
        for (int k = 0; k < 30; ++k)
        {
            int s = 1 + static_cast<int>(draw(8));
            unsigned pos = draw(length - 8);
            bool insertion = draw(2) == 0;
            add(g, pos, insertion ? -s : s, insertion && pos >= static_cast<unsigned>(s) && draw(2) == 0);
        }
    }
    return out;
}

struct ContractCase
{
    unsigned seed;
    bool diploid;
    GenomeKind genome;
    RunKind run;
};

std::string describe(ContractCase const & c)
{
    return std::string(c.run == RunKind::Ranges ? "Ranges" : "Templates") +
           (c.genome == GenomeKind::Mixed ? "Mixed" : "SoftMasked") + (c.diploid ? "Diploid" : "Haploid") +
           "Seed" + std::to_string(c.seed);
}

// Gives failure messages the case's name instead of its bytes.
void PrintTo(ContractCase const & c, std::ostream * out)
{
    *out << describe(c);
}

class VcfContract : public CliTest, public ::testing::WithParamInterface<ContractCase>
{
protected:
    // Runs a shell command in the test directory.
    RunResult shell(std::string const & command) const
    {
        std::string full = "cd '" + dir_ + "' && " + command + " >'" + dir_ + "/.sh.out' 2>'" + dir_ +
                           "/.sh.err' </dev/null";
        int raw = std::system(full.c_str());
        RunResult result{read(".sh.out"), read(".sh.err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
        return result;
    }
};

}  // namespace

TEST_P(VcfContract, BcftoolsRebuildsEverySimulatedSequence)
{
    ContractCase const c = GetParam();
    std::mt19937 rng(c.seed * 7919u + (c.genome == GenomeKind::Mixed ? 1u : 2u) + (c.run == RunKind::Ranges ? 0u : 5u));
    std::string const original = makeGenome(rng, c.genome);
    write("genome.fa", original);
    Fasta const normalized = readFastaAsTheToolDoes(original, false);
    write("normalized.fa", writeFasta(normalized));

    std::string arguments = "-s " + std::to_string(c.seed) + (c.diploid ? " -d" : "") +
                            " -o sim.fa -ov truth.vcf";
    if (c.run == RunKind::Ranges)
    {
        write("ranges.txt", c.seed % 2 == 0 ? "-3 -1\n1 4\n" : "-10 -1\n1 11\n");
        arguments += " -r ranges.txt -n 40 -ns 500";
    }
    else
    {
        write("templates.gff", makeTemplates(rng, normalized));
        arguments += " -i templates.gff -n 40 -ns 300";
    }
    RunResult r = run(arguments + " genome.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(exists("truth.vcf"));

    RunResult packed = shell("bgzip -c truth.vcf > truth.vcf.gz && bcftools index truth.vcf.gz");
    ASSERT_EQ(packed.status, 0) << packed.err;

    RunResult view = shell("bcftools view truth.vcf.gz");
    EXPECT_EQ(view.status, 0);
    EXPECT_EQ(view.err, "") << "bcftools view warns";

    // The soft-masked file itself serves as the reference too: bcftools compares bases without case.
    std::vector<std::string> references = {"normalized.fa"};
    if (c.genome == GenomeKind::SoftMasked)
        references.push_back("genome.fa");
    Fasta const simulated = readFastaAsTheToolDoes(read("sim.fa"), false);
    size_t const n = normalized.names.size();
    ASSERT_EQ(simulated.names.size(), c.diploid ? 2 * n : n);

    for (std::string const & reference : references)
    {
        SCOPED_TRACE("reference " + reference);
        RunResult norm = shell("bcftools norm --check-ref e -f " + reference + " truth.vcf.gz -Ov -o /dev/null");
        EXPECT_EQ(norm.status, 0) << norm.err;
        EXPECT_EQ(norm.err.find("REF"), std::string::npos) << norm.err;

        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            std::string const out = "consensus" + std::to_string(h + 1) + ".fa";
            RunResult consensus = shell("bcftools consensus -H " + std::to_string(h + 1) + " -f " + reference +
                                        " -o " + out + " truth.vcf.gz");
            ASSERT_EQ(consensus.status, 0) << consensus.err;
            EXPECT_EQ(consensus.err.find("overlaps"), std::string::npos) << consensus.err;
            EXPECT_EQ(consensus.err.find("arning"), std::string::npos) << consensus.err;
            Fasta const rebuilt = readFastaAsTheToolDoes(read(out), true);
            ASSERT_EQ(rebuilt.names, normalized.names);
            for (size_t g = 0; g < n; ++g)
            {
                std::string const & expectedName = simulated.names[h * n + g];
                EXPECT_EQ(expectedName, normalized.names[g] + (h == 0 ? "simA" : "simB"));
                EXPECT_TRUE(upper(rebuilt.seqs[g]) == simulated.seqs[h * n + g])
                    << "haplotype " << h + 1 << " of " << normalized.names[g] << " differs; " << lastCommand();
            }
        }
    }
}

namespace {

std::vector<ContractCase> contractCases()
{
    std::vector<ContractCase> cases;
    for (unsigned seed = 1; seed <= 30; ++seed)
    {
        for (bool diploid : {false, true})
        {
            cases.push_back({seed, diploid, GenomeKind::Mixed, RunKind::Ranges});
            cases.push_back({seed, diploid, GenomeKind::SoftMasked, RunKind::Ranges});
            cases.push_back({seed, diploid, seed % 2 == 0 ? GenomeKind::Mixed : GenomeKind::SoftMasked,
                             RunKind::Templates});
        }
    }
    return cases;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Seeds, VcfContract, ::testing::ValuesIn(contractCases()),
                         [](::testing::TestParamInfo<ContractCase> const & info) { return describe(info.param); });

TEST_F(CliTest, VcfHeaderRecordsTheRun)
{
    write("ranges.txt", "-5 -1\n1 6\n");
    write("genome.fa", ">alpha some words\n" + std::string(300, 'A') + std::string(200, 'C') + "\n>beta\n" +
                           std::string(150, 'G') + std::string(170, 'T') + "\n");
    RunResult r = run("-r ranges.txt -n 3 -ns 4 -d -s 4242 -o sim.fa --output-vcf truth.vcf genome.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const vcf = read("truth.vcf");
    std::string const expectedHeader =
        "##fileformat=VCFv4.2\n"
        "##source=tessiro 1.0\n"
        "##reference=genome.fa\n"
        "##tessiroCommand=" TESSIRO_BINARY " -r ranges.txt -n 3 -ns 4 -d -s 4242 -o sim.fa --output-vcf truth.vcf "
        "genome.fa\n"
        "##tessiroSeed=4242\n"
        "##contig=<ID=alpha,length=500>\n"
        "##contig=<ID=beta,length=320>\n";
    EXPECT_EQ(vcf.substr(0, expectedHeader.size()), expectedHeader);
    EXPECT_NE(vcf.find("\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tSIMULATED\n"), std::string::npos);
}

TEST_F(CliTest, VcfIsWrittenOnlyWhenAsked)
{
    write("ranges.txt", "1 3\n");
    write("genome.fa", ">s\n" + std::string(400, 'A') + "\n");
    RunResult r = run("-r ranges.txt -n 2 -s 1 -o sim.fa genome.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists("sim.fa.vcf"));
    EXPECT_FALSE(exists("genome.fa.vcf"));
    EXPECT_TRUE(exists("sim.fa.info"));
}

TEST_F(CliTest, VcfThatCannotBeWrittenEndsWithStatusOne)
{
    write("ranges.txt", "1 3\n");
    write("genome.fa", ">s\n" + std::string(400, 'A') + "\n");
    struct Target
    {
        char const * label;
        char const * path;
    };
    Target const targets[] = {
        {"missing directory", "no/such/dir/truth.vcf"},
        {"full disk", "/dev/full"},
    };
    for (Target const & t : targets)
    {
        SCOPED_TRACE(t.label);
        RunResult r = run(std::string("-r ranges.txt -n 2 -ns 3 -s 1 -o sim.fa -ov ") + t.path + " genome.fa");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(t.path), std::string::npos) << r.err;
        EXPECT_TRUE(exists("sim.fa")) << "the other outputs are still written";
        EXPECT_TRUE(exists("sim.fa.snp.info"));
    }
}

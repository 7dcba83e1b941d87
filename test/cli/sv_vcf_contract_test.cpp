// The VCF of an --sv run checked with the real bcftools: SV and small-variant records together, applied to the
// source, rebuild every simulated sequence that no translocation touched.
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// Index i in names and seqs refers to the same record; parseFasta grows both at each header to
// keep them the same length.
struct Sequences
{
    std::vector<std::string> names;
    std::vector<std::string> seqs;
};

Sequences parseFasta(std::string const & text)
{
    Sequences fasta;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '>')
        {
            // The name ends at the first space: for ">chr1 x" the space is at index 5, so 4
            // characters from index 1 give "chr1". Without a space the whole rest of the line is
            // taken.
            fasta.names.push_back(line.substr(1, line.find(' ') == std::string::npos ? std::string::npos
                                                                                      : line.find(' ') - 1));
            fasta.seqs.emplace_back();
        }
        else if (!fasta.seqs.empty())
        {
            // Wrapped lines are joined, so the line width of the two files compared later doesn't
            // matter. Text before the first header is dropped.
            fasta.seqs.back() += line;
        }
    }
    return fasta;
}

struct SvRunCase
{
    char const * label;
    char const * arguments;
    // Decides whether haplotype 2 is rebuilt as well as haplotype 1.
    bool diploid;
};

class SvVcfContract : public CliTest
{
protected:
    RunResult shell(std::string const & command) const
    {
        // The parentheses make the redirections cover a whole pipeline or && chain, not just its
        // last command.
        std::string full = "cd '" + dir_ + "' && (" + command + ") >'" + dir_ + "/.sh.out' 2>'" + dir_ +
                           "/.sh.err' </dev/null";
        int raw = std::system(full.c_str());
        // std::system returns a wait status, so the exit code has to be unpacked; a shell killed
        // by a signal gives -1.
        return RunResult{read(".sh.out"), read(".sh.err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    }

    void writeGenome(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::string text;
        for (unsigned g = 0; g < 4; ++g)
        {
            text += ">chr" + std::to_string(g + 1) + "\n";
            // Lengths run from 150000 to 300000 in steps of 50000.
            size_t const length = 150000 + 50000 * g;
            // Each base takes one draw, reduced with % instead of a distribution, so a seed gives
            // the same genome with any standard library. A line ends after 60 bases or at the last
            // base, which leaves a short final line for 200000.
            for (size_t k = 0; k < length; ++k)
                text += (k % 60 == 59 || k + 1 == length) ? std::string(1, "ACGT"[rng() % 4]) + "\n"
                                                          : std::string(1, "ACGT"[rng() % 4]);
        }
        write("genome.fa", text);
    }
};

TEST_F(SvVcfContract, BcftoolsRebuildsTheSequencesOfAnSvRun)
{
    if (std::system("command -v bcftools >/dev/null 2>&1 && command -v bgzip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "bcftools or bgzip is not installed";
    writeGenome(17);
    write("ranges.txt", "-10 0\n1 11\n");
    write("table.txt", "DEL 4 50 8000\nINS 4 50 2000\nDUP 3 50 3000 copies=2-4\nDISDUP 3 50 2000 inverted=0.5\n"
                       "INV 3 50 5000\nINVDEL 3 50 3000 flank=10-300\nINVDUP 3 50 3000 flank=10-300\n"
                       "TRA 1 100 3000 intra=0\n");
    SvRunCase const cases[] = {
        {"haploid", "", false},
        {"diploid", "-d", true},
        {"diploid, chr2 haploid", "-d --haploid chr2", true},
    };
    for (SvRunCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string(c.arguments) +
                          " -s 4 -r ranges.txt -n 60 -ns 400 --sv table.txt -o sim.fa -ov truth.vcf.gz genome.fa");
        ASSERT_EQ(r.status, 0) << r.err;
        RunResult view = shell("bcftools view truth.vcf.gz");
        EXPECT_EQ(view.status, 0);
        // A warning leaves the exit status at 0, so stderr is checked too.
        EXPECT_EQ(view.err, "") << "bcftools view warns";
        RunResult norm = shell("bcftools norm --check-ref e -f genome.fa truth.vcf.gz -Ov -o /dev/null");
        EXPECT_EQ(norm.status, 0) << norm.err;
        // norm prints a summary to stderr even on success, so only a mention of REF counts as a
        // failure.
        EXPECT_EQ(norm.err.find("REF"), std::string::npos) << norm.err;
        RunResult kinds = shell("bcftools query -f '%INFO/SVKIND\\n' truth.vcf.gz | sort -u | tr '\\n' ' '");
        // The dot comes from records without SVKIND, the small variants; the trailing space is the
        // last newline turned by tr.
        EXPECT_EQ(kinds.out, ". DEL DISDUP DUP INS INV INVDEL INVDUP TRA ");

        RunResult translocated = shell("bcftools query -i 'INFO/SVTYPE=\"BND\"' -f '%CHROM\\n' truth.vcf.gz");
        std::set<std::string> touched;
        std::istringstream names(translocated.out);
        for (std::string name; std::getline(names, name);)
            touched.insert(name);
        // The set folds the several breakend records of a sequence into one name. With 4
        // sequences, this leaves 2 to compare.
        ASSERT_EQ(touched.size(), 2u) << "one translocation between two sequences";

        // Breakends can't be applied as a local edit, so they are removed before consensus, which
        // needs a compressed and indexed file. The -f replaces the index left by the previous
        // case.
        ASSERT_EQ(shell("bcftools view -e 'INFO/SVTYPE=\"BND\"' -Oz -o nobnd.vcf.gz truth.vcf.gz && "
                        "bcftools index -f nobnd.vcf.gz")
                      .status,
                  0);
        Sequences const simulated = parseFasta(read("sim.fa"));
        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            SCOPED_TRACE("haplotype " + std::to_string(h + 1));
            std::string const out = "consensus" + std::to_string(h + 1) + ".fa";
            RunResult consensus = shell("bcftools consensus -H " + std::to_string(h + 1) +
                                        " -f genome.fa -o " + out + " nobnd.vcf.gz");
            ASSERT_EQ(consensus.status, 0) << consensus.err;
            Sequences const rebuilt = parseFasta(read(out));
            unsigned compared = 0;
            for (size_t g = 0; g < rebuilt.names.size(); ++g)
            {
                // Simulated names carry a haplotype suffix, so chr1 is looked up as chr1simA or
                // chr1simB.
                std::string const expectedName = rebuilt.names[g] + (h == 0 ? "simA" : "simB");
                size_t k = 0;
                while (k < simulated.names.size() && simulated.names[k] != expectedName)
                    ++k;
                // A name absent from sim.fa is skipped, not failed, because a sequence simulated
                // as haploid in a diploid run has no second copy to compare.
                if (touched.count(rebuilt.names[g]) != 0 || k == simulated.names.size())
                    continue;
                ++compared;
                // EXPECT_TRUE keeps a mismatch from printing two sequences of over 100000 bases.
                EXPECT_TRUE(rebuilt.seqs[g] == simulated.seqs[k]) << expectedName << " differs";
            }
            // Guards against a pass in which every sequence was skipped.
            EXPECT_GE(compared, 1u);
        }
    }
}

}  // namespace

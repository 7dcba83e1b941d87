// Our own runs' VCF read back as known changes: every change of the info files, no other, with its genotype.
#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

#include "annotation/vcf_template_reader.h"

using namespace seqan;
using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// Function fastaRecords(): the sequences of a FASTA of one line per sequence, by name.
std::map<std::string, std::string> fastaRecords(std::string const & text)
{
    std::map<std::string, std::string> records;
    std::istringstream in(text);
    std::string line;
    std::string name;
    while (std::getline(in, line))
    {
        if (!line.empty() && line[0] == '>')
            name = line.substr(1);
        else
            records[name] += line;
    }
    return records;
}

std::string attribute(std::string const & attributes, std::string const & key)
{
    size_t const at = (";" + attributes).find(";" + key + "=");
    if (at == std::string::npos)
        return "";
    size_t const end = attributes.find(';', at);
    return attributes.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
}

// One change as both sides describe it: sequence, 0-based position, size, and the genotype (homo: on both
// haplotypes, or in a haploid run), and for haploid runs the bases it puts in (a SNP's new base, an
// insertion's bases).
typedef std::tuple<std::string, unsigned, int, std::string, std::string> Change;

// Function withoutDeletedSnps(): the changes less the SNPs inside a deletion: the info file lists a SNP whose base
// a deletion of its haplotype removes, which no VCF can hold.
std::vector<Change> withoutDeletedSnps(std::vector<Change> changes)
{
    std::vector<Change> deletions;
    for (Change const & c : changes)
        if (std::get<2>(c) > 0)
            deletions.push_back(c);
    auto const deleted = [&deletions](Change const & c) {
        for (Change const & d : deletions)
            if (std::get<2>(c) == 0 && std::get<0>(c) == std::get<0>(d) && std::get<1>(c) >= std::get<1>(d) &&
                std::get<1>(c) < std::get<1>(d) + std::get<2>(d))
                return true;
        return false;
    };
    changes.erase(std::remove_if(changes.begin(), changes.end(), deleted), changes.end());
    std::sort(changes.begin(), changes.end());
    return changes;
}

class VcfRoundTripTest : public CliTest
{
protected:
    // Function infoChanges(): the changes of the info files, with the bases from the simulated FASTA.
    std::vector<Change> infoChanges(std::string const & prefix, bool diploid) const
    {
        std::map<std::string, std::string> const simulated = fastaRecords(read(prefix));
        std::vector<Change> changes;
        for (char const * suffix : {".info", ".snp.info"})
        {
            std::istringstream in(read(prefix + suffix));
            std::string name, source, type, start, end, score, strand, frame, attributes;
            while (in >> name >> source >> type >> start >> end >> score >> strand >> frame >> attributes)
            {
                int const size = type == "snv" ? 0 : std::stoi(attribute(attributes, "size"));
                unsigned const simPos = std::stoul(attribute(attributes, "simPos"));
                std::string bases;
                if (!diploid && size <= 0)
                    bases = simulated.at(name + "simA").substr(simPos - 1, size == 0 ? 1 : -size);
                changes.emplace_back(name, std::stoul(start) - 1, size, attribute(attributes, "geno"), bases);
            }
        }
        return withoutDeletedSnps(changes);
    }

    std::vector<Change> vcfChanges(std::string const & path, std::string const & genomeText, bool diploid) const
    {
        std::map<std::string, std::string> const records = fastaRecords(genomeText);
        TNameIndex index;
        std::vector<std::string> names;
        std::vector<std::string> sequences;
        std::vector<uint64_t> lengths;
        for (auto const & record : records)
        {
            index[CharString(record.first.c_str())] = static_cast<unsigned>(names.size());
            names.push_back(record.first);
            sequences.push_back(record.second);
            lengths.push_back(record.second.size());
        }
        RefCheck const refMatches = [&sequences](unsigned g, uint64_t pos, char const * ref, size_t n) {
            return sequences[g].compare(pos, n, ref, n) == 0;
        };
        std::vector<KnownChange> read;
        VcfTemplateCounts counts;
        EXPECT_TRUE(readVcfChanges(read, counts, path.c_str(), TemplateTargets{index, lengths}, "", refMatches));
        EXPECT_EQ(counts.changes, read.size());
        EXPECT_EQ(counts.refMismatch + counts.unknownSequence + counts.pastEnd + counts.symbolic, 0u);
        std::vector<Change> changes;
        for (KnownChange const & c : read)
        {
            EXPECT_FALSE(c.genotypeMissing);
            EXPECT_EQ(c.haploidGenotype, !diploid);
            EXPECT_TRUE(diploid || c.onFirst);
            EXPECT_TRUE(!diploid || c.phased);
            bool const homo = !diploid || (c.onFirst && c.onSecond);
            std::string bases = diploid ? "" : c.size == 0 ? std::string(1, c.base) : c.insertedFirst;
            changes.emplace_back(names[c.genomeId], c.pos, c.size, homo ? "homo" : "het", bases);
        }
        return withoutDeletedSnps(changes);
    }
};

TEST_F(VcfRoundTripTest, TheVcfOfARunReadsBackAsItsChanges)
{
    // Dense variants on a small genome, so that records merge SNPs with indels' anchors and both haplotypes'
    // changes (1|2), and indels sit at the first base of a sequence.
    std::mt19937 random(7);
    std::string genome;
    for (unsigned n : {3000u, 2000u, 400u})
    {
        genome += ">s" + std::to_string(n) + "\n";
        for (unsigned k = 0; k < n; ++k)
            genome += "ACGT"[random() % 4];
        genome += "\n";
    }
    write("g.fa", genome);
    write("r.txt", "-4 0\n1 5\n");
    for (bool diploid : {false, true})
    {
        for (int seed = 1; seed <= 6; ++seed)
        {
            SCOPED_TRACE((diploid ? "diploid, seed " : "haploid, seed ") + std::to_string(seed));
            RunResult const r = run("-r r.txt -n 80 -ns 300 -s " + std::to_string(seed) + (diploid ? " -d" : "") +
                                    " -o s.fa -ov s.vcf g.fa");
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(vcfChanges(path("s.vcf"), genome, diploid), infoChanges("s.fa", diploid));
        }
    }
}

}  // namespace

// Small generated genomes and the replay of a haploid run's output files onto them.
#ifndef TESSIRO_TEST_SUPPORT_TEST_GENOMES_H_
#define TESSIRO_TEST_SUPPORT_TEST_GENOMES_H_

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/replay.h"

namespace tessiro_test {

struct Fasta
{
    std::vector<std::string> names;
    std::vector<std::string> sequences;
};

inline Fasta parseFasta(std::string const & text)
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

inline TestGenome makeGenome(unsigned seed, std::string const & prefix = "seq")
{
    std::mt19937 rng(seed);
    TestGenome genome;
    for (unsigned i = 0; i < 3; ++i)
    {
        std::string name = prefix + std::to_string(i);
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

// Function replayInfoFiles(): rebuilds every simulated sequence of a haploid run from the source and the two
// info files. The info file carries no SNP base: each SNP takes the base the simulated sequence holds where the
// SNP reports it, so a wrong simPos shows up as a changed base elsewhere, and a kept base as a SNP that changed
// nothing. Returns the first mismatch, or the empty string.
inline std::string replayInfoFiles(TestGenome const & genome, std::string const & fastaText,
                                   std::string const & indelInfo, std::string const & snpInfo)
{
    Fasta fasta = parseFasta(fastaText);
    if (fasta.sequences.size() != genome.names.size())
        return "the simulated genome has " + std::to_string(fasta.sequences.size()) + " sequences";
    std::map<std::string, unsigned> index;
    for (unsigned i = 0; i < genome.names.size(); ++i)
        index[genome.names[i]] = i;
    std::vector<std::vector<ReplayIndel>> indels(genome.names.size());
    std::vector<std::vector<ReplaySnp>> snps(genome.names.size());
    for (InfoLine const & line : parseInfoLines(indelInfo))
    {
        unsigned g = index.at(line.name);
        indels[g].push_back({g, line.start - 1, std::stoi(line.attributes.at("size")),
                             line.attributes.count("duplication") == 1,
                             unsigned(std::stoul(line.attributes.at("simPos"))) - 1});
    }
    for (InfoLine const & line : parseInfoLines(snpInfo))
    {
        unsigned g = index.at(line.name);
        snps[g].push_back({g, line.start - 1, 0, unsigned(std::stoul(line.attributes.at("simPos"))) - 1});
    }
    for (unsigned g = 0; g < genome.names.size(); ++g)
    {
        if (fasta.names[g] != genome.names[g] + "simA")
            return "sequence " + std::to_string(g) + " is named " + fasta.names[g];
        for (ReplaySnp & snp : snps[g])
        {
            bool deleted = false;
            for (ReplayIndel const & indel : indels[g])
                deleted = deleted || (indel.size > 0 && indel.originalPos <= snp.originalPos &&
                                      snp.originalPos < indel.originalPos + unsigned(indel.size));
            if (!deleted && snp.simPos < fasta.sequences[g].size())
                snp.base = fasta.sequences[g][snp.simPos];
        }
        std::string error = replayHaplotype(genome.normalized[g], fasta.sequences[g], indels[g], snps[g]);
        if (!error.empty())
            return genome.names[g] + ": " + error;
    }
    return std::string();
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_TEST_GENOMES_H_

// An independent replay of implanted variants onto the source sequences, used as the oracle of the tests.
#ifndef TESSIRO_TEST_SUPPORT_REPLAY_H_
#define TESSIRO_TEST_SUPPORT_REPLAY_H_

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tessiro_test {

struct ReplayIndel
{
    unsigned genomeId;
    unsigned originalPos;  // 0-based
    int size;
    bool duplication;
    unsigned simPos;       // 0-based
    bool positionKnown = true;  // false: simPos reports another haplotype
};

struct ReplaySnp
{
    unsigned genomeId;
    unsigned originalPos;  // 0-based
    char base;             // 0 when unknown (info files do not carry it)
    unsigned simPos;       // 0-based
    bool positionKnown = true;  // false: simPos reports another haplotype
};

// Function replayHaplotype(): rebuilds one simulated sequence from its source and the variants it carries;
// random insertion bases are taken from the simulated sequence where the replay has got to. Returns a description
// of the first mismatch, or the empty string.
inline std::string replayHaplotype(std::string const & source, std::string const & simulated,
                                   std::vector<ReplayIndel> const & indels, std::vector<ReplaySnp> const & snps)
{
    std::string withSnps = source;
    for (ReplaySnp const & snp : snps)
    {
        if (snp.originalPos >= source.size())
            return "SNP outside its sequence";
        if (snp.base != 0)
        {
            if (snp.base == source[snp.originalPos])
                return "SNP keeps the source base at " + std::to_string(snp.originalPos);
            withSnps[snp.originalPos] = snp.base;
        }
    }
    std::map<unsigned, ReplayIndel> byPos;
    for (ReplayIndel const & indel : indels)
        byPos[indel.originalPos] = indel;
    std::string rebuilt;
    std::map<unsigned, unsigned> simOfSource;  // source position -> simulated position, for kept bases
    size_t p = 0;
    for (auto const & entry : byPos)
    {
        ReplayIndel const & indel = entry.second;
        if (indel.originalPos < p)
            return "indels overlap at " + std::to_string(indel.originalPos);
        for (; p < indel.originalPos; ++p)
        {
            simOfSource[p] = rebuilt.size();
            rebuilt += withSnps[p];
        }
        if (indel.positionKnown && indel.simPos != rebuilt.size())
            return "indel at " + std::to_string(indel.originalPos) + " has simPos " + std::to_string(indel.simPos) +
                   ", expected " + std::to_string(rebuilt.size());
        if (indel.size > 0)
        {
            p += indel.size;
            if (p > source.size())
                return "deletion past the end";
            continue;
        }
        size_t n = static_cast<size_t>(-indel.size);
        if (indel.duplication)
        {
            if (indel.originalPos < n)
                return "duplication copies from before the sequence";
            rebuilt += withSnps.substr(indel.originalPos - n, n);
        }
        else
        {
            if (rebuilt.size() + n > simulated.size())
                return "insertion past the simulated end";
            std::string bases = simulated.substr(rebuilt.size(), n);
            if (bases.find_first_not_of("ACGT") != std::string::npos)
                return "random insertion holds a letter other than ACGT";
            rebuilt += bases;
        }
    }
    for (; p < source.size(); ++p)
    {
        simOfSource[p] = rebuilt.size();
        rebuilt += withSnps[p];
    }
    if (rebuilt != simulated)
        return "rebuilt sequence differs from the simulated one (lengths " + std::to_string(rebuilt.size()) + " and " +
               std::to_string(simulated.size()) + ")";
    for (ReplaySnp const & snp : snps)
    {
        if (!snp.positionKnown)
            continue;
        auto kept = simOfSource.find(snp.originalPos);
        if (kept == simOfSource.end())
        {
            // Removed by a deletion: the SNP reports the deletion's position.
            bool matchesDeletion = false;
            for (ReplayIndel const & indel : indels)
                if (indel.size > 0 && indel.originalPos <= snp.originalPos &&
                    snp.originalPos < indel.originalPos + static_cast<unsigned>(indel.size))
                    matchesDeletion = snp.simPos == indel.simPos || !indel.positionKnown;
            if (!matchesDeletion)
                return "deleted SNP at " + std::to_string(snp.originalPos) + " does not report its deletion";
        }
        else if (kept->second != snp.simPos)
        {
            return "SNP at " + std::to_string(snp.originalPos) + " has simPos " + std::to_string(snp.simPos) +
                   ", expected " + std::to_string(kept->second);
        }
        else if (simulated[snp.simPos] != withSnps[snp.originalPos])
        {
            return "SNP base missing at simPos " + std::to_string(snp.simPos);
        }
    }
    return std::string();
}

// Function parseInfoLines(): the columns of an info file: name, start (1-based), and the attributes.
struct InfoLine
{
    std::string name;
    std::string type;
    unsigned start;
    unsigned end;
    std::map<std::string, std::string> attributes;
};

inline std::vector<InfoLine> parseInfoLines(std::string const & text)
{
    std::vector<InfoLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream columns(line);
        InfoLine info;
        std::string source, score, strand, frame, attributes;
        columns >> info.name >> source >> info.type >> info.start >> info.end >> score >> strand >> frame >> attributes;
        std::istringstream pairs(attributes);
        std::string pair;
        while (std::getline(pairs, pair, ';'))
        {
            size_t eq = pair.find('=');
            info.attributes[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
        lines.push_back(info);
    }
    return lines;
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_REPLAY_H_

// A genome of more than 2^31 bases end to end: variants reach the positions beyond 2^31 in their share, and
// the info files replay onto the source. Labelled "large": it writes about 4.5 GB and needs about 5 GB of memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/replay.h"

using tessiro_test::InfoLine;
using tessiro_test::parseInfoLines;

namespace {

uint64_t const kBigLength = 2000000000;  // the second sequence starts below 2^31 and ends beyond it
uint64_t const kTailLength = 200000000;
uint64_t const kTwoTo31 = uint64_t(1) << 31;

std::string readWhole(std::string const & path)
{
    std::string content;
    FILE * f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return content;
    std::fseek(f, 0, SEEK_END);
    content.resize(static_cast<size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    size_t got = std::fread(&content[0], 1, content.size(), f);
    content.resize(got);
    std::fclose(f);
    return content;
}

// Random bases from a fixed linear congruential generator, with an N run every 50 Mbp.
std::string makeSequence(uint64_t length, uint64_t seed)
{
    std::string seq(length, 'A');
    uint64_t state = seed;
    for (uint64_t i = 0; i < length; i += 32)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        uint64_t bits = state;
        for (uint64_t k = i; k < std::min(length, i + 32); ++k, bits >>= 2)
            seq[k] = "ACGT"[bits & 3];
    }
    for (uint64_t start = 1000; start + 5000 < length; start += 50000000)
        std::memset(&seq[start], 'N', 5000);
    return seq;
}

void writeFasta(FILE * out, char const * name, std::string const & seq)
{
    std::fprintf(out, ">%s\n", name);
    size_t const width = 65536;
    for (size_t i = 0; i < seq.size(); i += width)
    {
        std::fwrite(seq.data() + i, 1, std::min(width, seq.size() - i), out);
        std::fputc('\n', out);
    }
}

// The simulated sequences of a FASTA file with one line per sequence, in order.
std::vector<std::string> readSimulated(std::string const & path)
{
    std::string text = readWhole(path);
    std::vector<std::string> sequences;
    for (size_t at = 0; at < text.size();)
    {
        size_t headerEnd = text.find('\n', at);
        size_t lineEnd = text.find('\n', headerEnd + 1);
        sequences.push_back(text.substr(headerEnd + 1, lineEnd - headerEnd - 1));
        at = lineEnd + 1;
    }
    return sequences;
}

// Function replayStretches(): compares the simulated sequence with the source stretch by stretch between the
// indels of the info file, without an index of every base: each stretch must differ from the source exactly
// at the SNPs it holds, and every indel and SNP must report where it lies. Returns the first mismatch or "".
std::string replayStretches(std::string const & source, std::string const & sim, std::vector<InfoLine> const & indels,
                            std::vector<InfoLine> const & snps)
{
    uint64_t p = 0;  // source position reached
    uint64_t s = 0;  // simulated position of source position p
    size_t next = 0;
    auto checkStretch = [&](uint64_t until) -> std::string {
        uint64_t kept = 0;
        for (; next < snps.size() && snps[next].start - 1 < until; ++next)
        {
            uint64_t pos = snps[next].start - 1;
            if (pos < p)
                continue;  // removed by the deletion before
            uint64_t simPos = std::stoull(snps[next].attributes.at("simPos")) - 1;
            if (simPos != s + (pos - p))
                return "SNP at " + std::to_string(pos) + " reports " + std::to_string(simPos);
            if (sim[simPos] == source[pos])
                return "SNP at " + std::to_string(pos) + " keeps its base";
            ++kept;
        }
        uint64_t length = until - p;
        if (s + length > sim.size())
            return "simulated sequence too short";
        uint64_t mismatches = 0;
        if (std::memcmp(source.data() + p, sim.data() + s, length) != 0)
            for (uint64_t k = 0; k < length; ++k)
                mismatches += source[p + k] != sim[s + k];
        if (mismatches != kept)
            return "stretch from " + std::to_string(p) + " differs in " + std::to_string(mismatches) +
                   " bases but holds " + std::to_string(kept) + " SNPs";
        return "";
    };
    for (InfoLine const & indel : indels)
    {
        uint64_t pos = indel.start - 1;
        std::string error = checkStretch(pos);
        if (!error.empty())
            return error;
        s += pos - p;
        p = pos;
        if (std::stoull(indel.attributes.at("simPos")) - 1 != s)
            return "indel at " + std::to_string(pos) + " reports a wrong simPos";
        int size = std::stoi(indel.attributes.at("size"));
        if (size > 0)
            p += static_cast<uint64_t>(size);
        else
            s += static_cast<uint64_t>(-size);
    }
    std::string error = checkStretch(source.size());
    if (error.empty() && s + (source.size() - p) != sim.size())
        error = "simulated sequence has the wrong length";
    return error;
}

}  // namespace

TEST(LargeGenome, VariantsReachBeyond2To31AndReplay)
{
    char pattern[] = "/tmp/tessiro-large-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    std::string const genomePath = dir + "/big.fa";
    {
        FILE * out = std::fopen(genomePath.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        writeFasta(out, "tail", makeSequence(kTailLength, 7));
        writeFasta(out, "big", makeSequence(kBigLength, 11));
        ASSERT_EQ(std::fclose(out), 0);
    }
    {
        FILE * ranges = std::fopen((dir + "/r.txt").c_str(), "wb");
        std::fputs("-10 -1\n1 11\n", ranges);
        std::fclose(ranges);
    }
    std::string const command = "cd '" + dir + "' && '" TESSIRO_BINARY "' -r r.txt -n 4000 -ns 40000 -s 3 -o sim.fa big.fa > out.txt 2> err.txt";
    int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    ASSERT_EQ(WEXITSTATUS(raw), 0) << readWhole(dir + "/err.txt");
    std::remove(genomePath.c_str());

    std::vector<InfoLine> indels = parseInfoLines(readWhole(dir + "/sim.fa.info"));
    std::vector<InfoLine> snps = parseInfoLines(readWhole(dir + "/sim.fa.snp.info"));
    ASSERT_EQ(indels.size(), 4000u);
    ASSERT_EQ(snps.size(), 40000u);
    // The concatenated coordinate of big's base p is kTailLength + p.
    auto beyond = [](std::vector<InfoLine> const & lines) {
        size_t count = 0;
        for (InfoLine const & line : lines)
            count += line.name == "big" && kTailLength + line.start - 1 >= kTwoTo31;
        return count;
    };
    double const share = double(kTailLength + kBigLength - kTwoTo31) / double(kTailLength + kBigLength);
    EXPECT_NEAR(double(beyond(snps)), share * 40000, 0.25 * share * 40000);
    EXPECT_GT(beyond(indels), 0.5 * share * 4000);

    std::vector<std::string> sim = readSimulated(dir + "/sim.fa");
    ASSERT_EQ(sim.size(), 2u);
    struct Source
    {
        char const * name;
        uint64_t length;
        uint64_t seed;
    };
    Source const sources[2] = {{"tail", kTailLength, 7}, {"big", kBigLength, 11}};
    for (unsigned g = 0; g < 2; ++g)
    {
        SCOPED_TRACE(sources[g].name);
        std::vector<InfoLine> ownIndels, ownSnps;
        for (InfoLine const & line : indels)
            if (line.name == sources[g].name)
                ownIndels.push_back(line);
        for (InfoLine const & line : snps)
            if (line.name == sources[g].name)
                ownSnps.push_back(line);
        EXPECT_EQ(replayStretches(makeSequence(sources[g].length, sources[g].seed), sim[g], ownIndels, ownSnps), "");
        std::string().swap(sim[g]);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

// A strict reader of UCSC chain files, either query strand, and the base-by-base lift they give: the oracle of
// the chain tests.
#ifndef TESSIRO_TEST_SUPPORT_CHAIN_LIFT_H_
#define TESSIRO_TEST_SUPPORT_CHAIN_LIFT_H_

#include <cstdint>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace tessiro_test {

// One source base lifted onto a record base; qPos counts on the record's forward strand, reverse tells that the
// record holds the base's complement.
struct ChainLift
{
    std::string tName;
    uint64_t tPos;
    std::string qName;
    uint64_t qPos;
    bool reverse;

    bool operator<(ChainLift const & other) const
    {
        return std::tie(tName, tPos, qName, qPos, reverse) <
               std::tie(other.tName, other.tPos, other.qName, other.qPos, other.reverse);
    }
    bool operator==(ChainLift const & other) const
    {
        return std::tie(tName, tPos, qName, qPos, reverse) ==
               std::tie(other.tName, other.tPos, other.qName, other.qPos, other.reverse);
    }
};

struct ChainHeader
{
    uint64_t score = 0;
    std::string tName;
    uint64_t tSize = 0;
    std::string qName;
    uint64_t qSize = 0;
    bool reverse = false;
    unsigned id = 0;
};

struct ChainFile
{
    std::vector<ChainHeader> chains;  // in file order
    std::vector<ChainLift> lifts;     // in file order
    std::string error;                // the first fault; empty when the file is well formed
};

namespace chain_lift_detail {

// Function readBlocks(): the block lines of one chain up to its blank line, lifting every aligned base.
inline std::string readBlocks(std::istream & in, ChainFile & file, ChainHeader const & chain, uint64_t t, uint64_t q,
                              uint64_t tEnd, uint64_t qEnd)
{
    uint64_t aligned = 0;
    std::string line;
    bool last = false;
    while (std::getline(in, line) && !line.empty())
    {
        if (last)
            return "chain " + std::to_string(chain.id) + " has a block after its last";
        std::istringstream numbers(line);
        uint64_t size = 0, dt = 0, dq = 0;
        numbers >> size;
        last = !(numbers >> dt >> dq);
        if (size == 0 || (!last && dt == 0 && dq == 0))
            return "chain " + std::to_string(chain.id) + " has an empty block or gap";
        for (uint64_t k = 0; k < size; ++k)
        {
            uint64_t const qPos = chain.reverse ? chain.qSize - 1 - (q + k) : q + k;
            file.lifts.push_back(ChainLift{chain.tName, t + k, chain.qName, qPos, chain.reverse});
        }
        aligned += size;
        t += size + (last ? 0 : dt);
        q += size + (last ? 0 : dq);
    }
    if (!last || t != tEnd || q != qEnd)
        return "chain " + std::to_string(chain.id) + " has blocks that do not end at its ends";
    if (aligned != chain.score)
        return "chain " + std::to_string(chain.id) + " has a score other than its aligned bases";
    return std::string();
}

}  // namespace chain_lift_detail

// Function readChainFile(): the chains of a file; tStrand must be +, the ids count from 1 in file order, the
// blocks must fill [start, end) on both sides within the sizes, and the score must be the aligned bases.
inline ChainFile readChainFile(std::string const & text)
{
    ChainFile file;
    std::istringstream in(text);
    std::string line;
    while (file.error.empty() && std::getline(in, line))
    {
        std::istringstream header(line);
        ChainHeader chain;
        std::string word, tStrand, qStrand;
        uint64_t tStart = 0, tEnd = 0, qStart = 0, qEnd = 0;
        header >> word >> chain.score >> chain.tName >> chain.tSize >> tStrand >> tStart >> tEnd >> chain.qName >>
            chain.qSize >> qStrand >> qStart >> qEnd >> chain.id;
        chain.reverse = qStrand == "-";
        if (word != "chain" || !header || tStrand != "+" || (qStrand != "+" && qStrand != "-") ||
            chain.id != file.chains.size() + 1 || tStart >= tEnd || tEnd > chain.tSize || qStart >= qEnd ||
            qEnd > chain.qSize)
        {
            file.error = "no chain header: " + line;
            return file;
        }
        file.chains.push_back(chain);
        file.error = chain_lift_detail::readBlocks(in, file, chain, tStart, qStart, tEnd, qEnd);
    }
    return file;
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_CHAIN_LIFT_H_

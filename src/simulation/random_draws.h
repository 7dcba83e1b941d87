// The random draws and position tests that the samplers share.
#ifndef TESSIRO_SIMULATION_RANDOM_DRAWS_H_
#define TESSIRO_SIMULATION_RANDOM_DRAWS_H_

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "model/variant_records.h"
#include "model/run_options.h"

namespace seqan {

// Function drawPosition(): a uniform position in [0, total). One rand() reaches 2^31 positions; larger
// genomes take two calls, the first giving the high bits. total must not be 0.
inline uint64_t drawPosition(uint64_t total)
{
    if (total <= (uint64_t(1) << 31))
        return static_cast<unsigned>(rand()) % total;
    uint64_t hi = static_cast<unsigned>(rand());
    uint64_t lo = static_cast<unsigned>(rand());
    return ((hi << 31) | lo) % total;
}

// Function drawFraction(): a double in [0, 1], 1 included.
inline double drawFraction()
{
    return rand() / 2147483647.0;
}

// Function drawBases(): count random bases, one draw each.
inline std::string drawBases(uint64_t count)
{
    std::string bases(count, 'A');
    for (uint64_t k = 0; k < count; ++k)
        bases[k] = "ACGT"[static_cast<unsigned>(rand()) % 4];
    return bases;
}

// Function setGenotype(): r below 0.333333333 gives haplotype A alone, above 0.666666666 haplotype B alone,
// and both in between (bounds included); the thresholds are these decimal constants, not thirds.
template <typename TVariant>
void setGenotype(TVariant & variant, double r)
{
    variant.inHaplotypeA = r <= 0.666666666;
    variant.inHaplotypeB = r >= 0.333333333;
    variant.heterozygous = !(variant.inHaplotypeA && variant.inHaplotypeB);
}

// Function drawGenotype(): one draw decides the haplotypes.
template <typename TVariant>
void drawGenotype(TVariant & variant)
{
    setGenotype(variant, drawFraction());
}

// Function findSequence(): the index g with genomeOffsets[g] <= pos < genomeOffsets[g + 1]; the first
// offset above pos, so empty sequences are never chosen.
inline unsigned findSequence(TGenomeOffsets const & genomeOffsets, uint64_t pos)
{
    uint64_t const * first = begin(genomeOffsets, Standard());
    uint64_t const * above = std::upper_bound(first, end(genomeOffsets, Standard()), pos);
    return static_cast<unsigned>(above - first - 1);
}

// Function isNFreeWindow(): true when the 2 * margin bases center - margin ... center + margin - 1 of seq
// exist and none is N. A window that leaves the sequence fails; an empty window passes.
inline bool isNFreeWindow(Dna5String const & seq, int64_t center, int64_t margin)
{
    if (margin <= 0)
        return true;
    if (center < margin || center + margin > static_cast<int64_t>(length(seq)))
        return false;
    unsigned char const * bases = reinterpret_cast<unsigned char const *>(begin(seq, Standard()));
    return std::memchr(bases + (center - margin), 4, static_cast<size_t>(2 * margin)) == nullptr;
}

// Function trialCap(): how many trials a sampler of count variants may spend. count^3 as long as that stays
// within 10^8 trials; beyond that max(10^8, 10 * count), so that requests the genome cannot hold end in
// seconds instead of years.
inline uint64_t trialCap(uint64_t count)
{
    uint64_t const bound = std::max<uint64_t>(100000000ull, 10 * count);
    if (count >= 500)  // 500^3 > 10^8
        return bound;
    return std::min(count * count * count, bound);
}

// Class TrialBudget: the trials a sampler of count variants may spend: trialCap(count) in all, and at most 10^8
// in a row without placing a variant, so that a request the genome has no room for ends within seconds
// whatever its count. Up to 10^8 trials in all (every count up to 464) the cap alone decides.
class TrialBudget
{
public:
    explicit TrialBudget(uint64_t count) : cap_(trialCap(count)) {}

    // Function next(): begins the next trial; false once the budget is spent.
    bool next()
    {
        ++trials_;
        return trials_ <= cap_ && trials_ - lastPlaced_ <= kMaxTrialsWithoutPlacing;
    }
    void placed() { lastPlaced_ = trials_; }
    uint64_t trials() const { return trials_; }

private:
    static constexpr uint64_t kMaxTrialsWithoutPlacing = 100000000;
    uint64_t cap_;
    uint64_t trials_ = 0;
    uint64_t lastPlaced_ = 0;
};

// Function printProgress(): a dot every 100 placed variants and the count every 1000.
template <typename TStream>
void printProgress(TStream & out, uint64_t placed)
{
    if (placed % 100 == 0)
        out << "." << std::flush;
    if (placed % 1000 == 0)
        out << placed << std::flush;
}

// Function printMapKeys(): the trace of the keys placed so far.
template <typename TMap>
void printMapKeys(TMap const & infos)
{
    std::cout << "currently in map: ";
    for (typename TMap::const_iterator it = infos.begin(); it != infos.end(); ++it)
        std::cout << it->first << "\t";
    std::cout << std::endl;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_RANDOM_DRAWS_H_

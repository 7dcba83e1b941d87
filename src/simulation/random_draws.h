// Every random draw of a run. The draws come from the C library's rand(), seeded once per run, so that a seed
// repeats a run on the same C library; the order and the arithmetic of the calls are part of that promise.
#ifndef TESSIRO_SIMULATION_RANDOM_DRAWS_H_
#define TESSIRO_SIMULATION_RANDOM_DRAWS_H_

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/run_options.h"
#include "model/variant_records.h"

namespace seqan {

// Function seedDraws(): starts the run's stream of draws.
inline void seedDraws(unsigned seed)
{
    srand(seed);
}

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

// Function drawBelow(): a value in [0, count) as rand() modulo count; count must not be 0.
inline uint64_t drawBelow(uint64_t count)
{
    return static_cast<uint64_t>(rand()) % count;
}

// Function drawFraction(): a double in [0, 1], 1 included.
inline double drawFraction()
{
    return rand() / 2147483647.0;
}

// Function drawLogUniformSize(): floor(min * (max / min)^u) for u = drawFraction(), one draw whatever the bounds
// (min == max gives min). The sizes are log-uniform: each factor of the range holds its log share of the draws.
// max itself comes only from u = 1, and the bounds hold the result against rounding. 1 <= min <= max.
inline uint64_t drawLogUniformSize(uint64_t min, uint64_t max)
{
    double const u = drawFraction();
    double const size = std::floor(static_cast<double>(min) * std::pow(static_cast<double>(max) / min, u));
    if (size <= static_cast<double>(min))
        return min;
    if (size >= static_cast<double>(max))
        return max;
    return static_cast<uint64_t>(size);
}

// Function drawSizeInBucket(): begin + rand() % width, drawn again while it is 0. The bucket must hold a size
// other than 0 (see bucketHoldsNonZeroSize()); a negative width gives the C remainder's sign.
inline int drawSizeInBucket(int begin, int width)
{
    int size = begin + rand() % width;
    while (size == 0)
        size = begin + rand() % width;
    return size;
}

// Function drawOtherBase(): a base ordinal 0 to 3 other than sourceBase (itself 0 to 3).
inline unsigned drawOtherBase(unsigned sourceBase)
{
    unsigned r = static_cast<unsigned>(rand()) % 4;
    while (r == sourceBase)
        r = static_cast<unsigned>(rand()) % 4;
    return r;
}

// Function drawSubstitution(): a base ordinal 0 to 3 other than sourceBase: its transition with probability
// titv / (titv + 1), else one of its two transversions with equal chance.
inline unsigned drawSubstitution(unsigned sourceBase, double titv)
{
    if (drawFraction() < titv / (titv + 1))
        return sourceBase ^ 2;  // A <-> G, C <-> T
    return drawFraction() < 0.5 ? sourceBase ^ 1 : sourceBase ^ 3;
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

// Function drawZygosity(): homozygous with probability homFraction (never at 0, always at 1), otherwise on
// haplotype A or B with equal chance.
template <typename TVariant>
void drawZygosity(TVariant & variant, double homFraction)
{
    bool const homozygous = homFraction >= 1 || drawFraction() < homFraction;
    bool const onA = homozygous || drawFraction() < 0.5;
    variant.inHaplotypeA = onA;
    variant.inHaplotypeB = homozygous || !onA;
    variant.heterozygous = !homozygous;
}

// Function assignGenotype(): the haplotypes of a placed variant in a diploid run. The first rule that applies
// wins: a sequence with one haplotype carries it there alone; then a genotype kept from the template (an
// unphased heterozygous one goes to A or B with equal chance); then the homozygous share when given; then the
// draw of a third each.
template <typename TVariant, typename TOptions>
void assignGenotype(TVariant & variant, TOptions const & options)
{
    if (!options.diploid)
        return;
    if (isHaploidSequence(options, variant.genomeId))
    {
        variant.inHaplotypeA = true;
        variant.inHaplotypeB = false;
        variant.heterozygous = false;
        return;
    }
    if (variant.genotype == KeptGenotype::Given)
        return;
    if (variant.genotype == KeptGenotype::EitherHaplotype)
    {
        variant.inHaplotypeA = drawFraction() < 0.5;
        variant.inHaplotypeB = !variant.inHaplotypeA;
        variant.heterozygous = true;
        return;
    }
    if (options.homFraction >= 0)
        drawZygosity(variant, options.homFraction);
    else
        drawGenotype(variant);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_RANDOM_DRAWS_H_

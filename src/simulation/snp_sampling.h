// Choosing the SNPs of a run.
#ifndef TESSIRO_SIMULATION_SNP_SAMPLING_H_
#define TESSIRO_SIMULATION_SNP_SAMPLING_H_

#include <iostream>

#include "simulation/random_draws.h"

namespace seqan {

// Function countSnpPositions(): the positions whose N-free window (see isNFreeWindow()) lies inside their
// sequence and holds no N, that is the positions that can hold a SNP.
template <typename TGenomeSet>
uint64_t countSnpPositions(TGenomeSet const & genomes, int64_t margin)
{
    uint64_t count = 0;
    for (unsigned g = 0; g < length(genomes); ++g)
    {
        uint64_t const len = length(genomes[g]);
        if (margin <= 0)
        {
            count += len;
            continue;
        }
        // A stretch [first, k) without N holds the window centres first + margin ... k - margin.
        unsigned char const * bases = reinterpret_cast<unsigned char const *>(begin(genomes[g], Standard()));
        uint64_t const window = 2 * static_cast<uint64_t>(margin);
        uint64_t first = 0;
        for (uint64_t k = 0; k <= len; ++k)
        {
            if (k < len && bases[k] != 4)
                continue;
            if (k - first >= window)
                count += k - first - window + 1;
            first = k + 1;
        }
    }
    return count;
}

// Function simulateSnps(): draws numSnps SNPs at uniform positions of the concatenated genome, away from N
// and from the first nFreeMargin bases of each sequence. Returns false when the trial cap ran out first, or
// when every position that can hold a SNP holds one.
template <typename TOptions, typename TGenomeSet>
bool simulateSnps(TSnpInfos & snpInfos, TGenomeSet const & genomes, TGenomeOffsets const & genomeOffsets,
                  TOptions const & options)
{
    if (options.numSnps == 0)
        return true;
    uint64_t const total = back(genomeOffsets);
    if (total == 0)
        return false;
    // Once the draws run long, the positions that can hold a SNP are counted. A genome without room for the
    // request ends the sampling as soon as all of them are taken; with room, every further draw has a chance
    // to place a SNP, so the draws go on as long as they need to.
    uint64_t const countAfter = 4 * static_cast<uint64_t>(options.numSnps) + 10000;
    uint64_t room = UINT64_MAX;
    uint64_t drawn = 0;
    for (uint64_t trials = 1;; ++trials)
    {
        if (trials == countAfter)
            room = countSnpPositions(genomes, options.nFreeMargin);
        if (drawn >= room)
            return false;
        uint64_t pos = drawPosition(total);
        if (snpInfos.count(static_cast<int64_t>(pos)) != 0)
            continue;
        unsigned g = findSequence(genomeOffsets, pos);
        uint64_t localPos = pos - genomeOffsets[g];
        if (!isNFreeWindow(genomes[g], static_cast<int64_t>(localPos), options.nFreeMargin))
            continue;

        unsigned sourceBase = ordValue(genomes[g][localPos]) % 4;
        unsigned r = static_cast<unsigned>(rand()) % 4;
        while (r == sourceBase)
            r = static_cast<unsigned>(rand()) % 4;

        SnpInfo snp;
        snp.genomeId = g;
        snp.originalPos = static_cast<unsigned>(localPos);
        snp.base = Dna5(r);
        if (options.diploid)
            drawGenotype(snp);
        snpInfos.insert(std::make_pair(static_cast<int64_t>(pos), snp));

        ++drawn;
        if (options.verbosity >= 2)
            printProgress(std::cout, drawn);
        if (drawn >= options.numSnps)
            return true;
    }
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SNP_SAMPLING_H_

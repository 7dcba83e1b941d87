// Choosing the SNPs of a run.
#ifndef TESSIRO_SIMULATION_SNP_SAMPLING_H_
#define TESSIRO_SIMULATION_SNP_SAMPLING_H_

#include <iostream>

#include "simulation/random_draws.h"

namespace seqan {

// Function snpTrialCap(): SNP sampling stops after this many draws; only a genome without room for the
// requested SNPs ever reaches it.
inline uint64_t snpTrialCap(uint64_t count)
{
    return std::max<uint64_t>(10000000ull, 100 * count);
}

// Function simulateSnps(): draws numSnps SNPs at uniform positions of the concatenated genome, away from N
// and from the first nFreeMargin bases of each sequence. Returns false when the trial cap ran out first.
template <typename TOptions, typename TGenomeSet>
bool simulateSnps(TSnpInfos & snpInfos, TGenomeSet const & genomes, TGenomeOffsets const & genomeOffsets,
                  TOptions const & options)
{
    if (options.numSnps == 0)
        return true;
    uint64_t const total = back(genomeOffsets);
    if (total == 0)
        return false;
    uint64_t const cap = snpTrialCap(options.numSnps);
    uint64_t drawn = 0;
    for (uint64_t trials = 1; trials <= cap; ++trials)
    {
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
    return false;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SNP_SAMPLING_H_

// Choosing the indels of a run from template indels.
#ifndef TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_
#define TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

#include "simulation/random_draws.h"

namespace seqan {

// Function simulateIndelsFromGff()
template <typename TOptions, typename TNameIndex, typename TGenomeSet>
bool simulateIndelsFromGff(TIndelInfos & /*indelInfos*/, TGenomeOffsets const & /*genomeOffsets*/,
                           TGenomeSet const & /*genomes*/, TNameIndex const & /*genomeIndexByName*/,
                           TOptions & /*options*/)
{
    return false;
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_INDEL_SAMPLING_TEMPLATES_H_

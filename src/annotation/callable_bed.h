// Writing the callable regions: the merged intervals where variants could have been placed.
#ifndef TESSIRO_ANNOTATION_CALLABLE_BED_H_
#define TESSIRO_ANNOTATION_CALLABLE_BED_H_

#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "model/placement_regions.h"

namespace seqan {

// Function callableIntervals(): for sequence g, its bases that are no N, inside the included intervals (when any
// are given) and outside the excluded ones, as merged intervals in order.
std::vector<Interval> callableIntervals(PackedGenome const & genome, PlacementRegions const & regions, unsigned g);

// Function saveCallableBed(): writes those intervals of every sequence, in genome-file order, as BED. Returns
// false when the file could not be written completely.
bool saveCallableBed(PackedGenome const & genome, PlacementRegions const & regions, std::string const & path);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_CALLABLE_BED_H_

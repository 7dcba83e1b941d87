// The positions of the variants in the haplotypes of a run with structural variants: each SV's own place in
// the haplotypes that carry it, and the shift the SVs before a small variant give its position.
#ifndef TESSIRO_SIMULATION_SV_POSITIONS_H_
#define TESSIRO_SIMULATION_SV_POSITIONS_H_

#include "model/structural_variants.h"
#include "model/variant_records.h"

namespace seqan {

// Function svAnchorPoint(): the source position whose place in a haplotype is the SV's position: where its copy
// goes in for DISDUP and INVDUP, the start of the flank or the segment, whichever comes first, for INVDEL, else
// the start of its segment.
SvSite svAnchorPoint(SvInfo const & sv);

// Function placeSvsInHaplotypes(): after the implanting has settled the small variants' positions, moves each
// small variant's positions (simPos, simPosA) by the length changes of the SV edits before it on its sequence,
// and sets posA and posB of every SV: the place of its anchor point with the small indels and the SVs before it.
void placeSvsInHaplotypes(SvCatalog & catalog, TIndelInfos & indelInfos, TSnpInfos & snpInfos,
                          unsigned sequenceCount, bool diploid);

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SV_POSITIONS_H_

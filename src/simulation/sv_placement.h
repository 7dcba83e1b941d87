// Placing the structural variants of an SV table: sizes, positions, contents and genotypes, drawn before any
// small variant, and the stretches the small variants must then keep clear of.
#ifndef TESSIRO_SIMULATION_SV_PLACEMENT_H_
#define TESSIRO_SIMULATION_SV_PLACEMENT_H_

#include <map>
#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "model/structural_variants.h"

namespace seqan {

// The elements of each library an INS line names, by its path as the table gives it.
typedef std::map<std::string, std::vector<SvElement> > TSvLibraries;

// How one table line fared.
struct SvLineOutcome
{
    uint64_t line = 0;
    SvKind kind = SvKind::Deletion;
    uint64_t asked = 0;
    uint64_t placed = 0;
};

// Function placeSvs(): the SVs of every table line, in table order, into catalog.svs, then sorted into source
// order, named sv1, sv2, ... and indexed. Each line has 1,000 trials per SV asked for; a refused trial draws size
// and position again. An SV lies wholly in one allowed region (--include, --exclude) with its anchor base and
// the base after it, holds no N there, keeps options.svMargin bases from every other SV and from the sequence
// ends, and never makes a sequence reach 2^32 bases.
std::vector<SvLineOutcome> placeSvs(SvCatalog & catalog, std::vector<SvClass> const & classes,
                                    TSvLibraries const & libraries, PackedGenome const & genome,
                                    TessiroOptions<IndelCheck> const & options);

// Function excludeSvStretches(): adds to the excluded regions the stretches small variants must keep out of:
// every stretch of every SV widened by distance bases on each side (at least one), on either haplotype.
void excludeSvStretches(PlacementRegions & regions, SvCatalog const & catalog, PackedGenome const & genome,
                        uint64_t distance);

// Function reportSvShortfalls(): one warning line on standard output per table line that fell short; returns
// whether any did.
bool reportSvShortfalls(std::vector<SvLineOutcome> const & outcomes);

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SV_PLACEMENT_H_

// Writing the translocation BEDPE file: one line per TRA with the two segments that trade places, in source
// coordinates.
#ifndef TESSIRO_ANNOTATION_SV_BEDPE_WRITER_H_
#define TESSIRO_ANNOTATION_SV_BEDPE_WRITER_H_

#include <string>

#include "model/run_options.h"
#include "model/structural_variants.h"
#include "model/variant_records.h"

namespace seqan {

// Function formatSvBedpeLine(): the ten standard BEDPE columns of a TRA, 0-based half-open: chrom1 start1 end1
// (the segment) chrom2 start2 end2 (the partner), the SV's id as name, score ".", strands "+ +".
std::string formatSvBedpeLine(SvInfo const & sv, TNameSet const & genomeNames);

// Function saveSvBedpe(): the BEDPE file (svBedpeOutputName()), one line per TRA in catalog order; empty when
// there is none. Returns false, after a message on standard error, when it could not be written completely.
bool saveSvBedpe(SvCatalog const & catalog, TNameSet const & genomeNames, TessiroOptions<IndelCheck> const & options,
                 std::string const & genomeFile);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_SV_BEDPE_WRITER_H_

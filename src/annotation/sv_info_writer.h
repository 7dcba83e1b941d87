// Writing the SV info file: nine tab-separated columns like the indel info file, one line per structural variant
// in catalog order, with the attributes that rebuild each haplotype from the source.
#ifndef TESSIRO_ANNOTATION_SV_INFO_WRITER_H_
#define TESSIRO_ANNOTATION_SV_INFO_WRITER_H_

#include <string>

#include "model/run_options.h"
#include "model/structural_variants.h"
#include "model/variant_records.h"

namespace seqan {

// Function formatSvInfoLine(): the line of one SV; positions are 1-based. A diploid run gives posA and posB for
// the haplotypes that carry it, a haploid run posA only.
std::string formatSvInfoLine(SvInfo const & sv, TNameSet const & genomeNames, bool diploid);

// Function saveSvInfos(): the SV info file (svInfoOutputName()). Returns false, after a message on standard
// error, when it could not be written completely.
bool saveSvInfos(SvCatalog const & catalog, TNameSet const & genomeNames, TessiroOptions<IndelCheck> const & options,
                 std::string const & genomeFile);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_SV_INFO_WRITER_H_

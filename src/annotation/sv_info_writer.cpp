/*
 * Formats each structural variant as nine tab-separated columns, the last a list of attributes,
 * and writes the catalog through saveLines. formatSvInfoLine fills the columns and the attributes
 * shared by the kinds, and calls kindAttributes for those that depend on the kind. Stored
 * positions are 0-based half-open and become 1-based inclusive on output.
 */
#include "annotation/sv_info_writer.h"

#include "annotation/info_writers.h"
#include "io/output_names.h"

namespace seqan {

namespace {

// Function oneBasedRange(): "START-END" of a stretch, 1-based inclusive.
std::string oneBasedRange(SvSite const & site)
{
    // Only the start moves: a stretch with begin 10 and end 20 covers ten bases and prints as
    // "11-20".
    return std::to_string(site.begin + 1) + "-" + std::to_string(site.end);
}

// Function kindAttributes(): the attributes only some kinds have, in their fixed order: copies, strand,
// partner, deleted, element, seq.
std::string kindAttributes(SvInfo const & sv, TNameSet const & genomeNames)
{
    std::string text;
    if (sv.kind == SvKind::TandemDuplication)
        text += ";copies=" + std::to_string(sv.copies);
    bool const fromLibrary = sv.kind == SvKind::Insertion && !sv.element.empty();
    if (fromLibrary || sv.kind == SvKind::DispersedDuplication)
        text += sv.reverse ? ";strand=-" : ";strand=+";
    // These two kinds name only the partner's start, whereas a translocation below gives the
    // partner's whole range.
    if (sv.kind == SvKind::DispersedDuplication || sv.kind == SvKind::InversionDuplication)
        text += ";partner=" + wholeName(genomeNames[sv.partner.genomeId]) + ":" + std::to_string(sv.partner.begin + 1);
    if (sv.kind == SvKind::Translocation)
        text += ";partner=" + wholeName(genomeNames[sv.partner.genomeId]) + ":" + oneBasedRange(sv.partner);
    if (sv.kind == SvKind::InversionDeletion)
        text += ";deleted=" + oneBasedRange(sv.partner);
    if (fromLibrary)
        text += ";element=" + sv.element;
    if (sv.kind == SvKind::Insertion)
        text += ";seq=" + sv.insertedBases;
    return text;
}

}  // namespace

std::string formatSvInfoLine(SvInfo const & sv, TNameSet const & genomeNames, bool diploid)
{
    // An insertion prints its single position as both start and end, and takes its size from the
    // inserted bases instead of the segment.
    bool const insertion = sv.kind == SvKind::Insertion;
    uint64_t const start = sv.segment.begin + 1;
    uint64_t const end = insertion ? start : sv.segment.end;
    uint64_t const size = insertion ? sv.insertedBases.size() : sv.segment.size();
    std::string line = wholeName(genomeNames[sv.segment.genomeId]);
    line += "\tsimulated\t";
    line += svKindName(sv.kind);
    line += "\t" + std::to_string(start) + "\t" + std::to_string(end) + "\t.\t+\t.\tID=" + sv.id +
            ";size=" + std::to_string(size);
    // A haploid run writes posA without looking at inHaplotypeA; posB needs both a diploid run and
    // a carrying haplotype B.
    if (!diploid || sv.inHaplotypeA)
        line += ";posA=" + std::to_string(sv.posA + 1);
    if (diploid && sv.inHaplotypeB)
        line += ";posB=" + std::to_string(sv.posB + 1);
    line += kindAttributes(sv, genomeNames);
    line += sv.heterozygous ? ";geno=het\n" : ";geno=homo\n";
    return line;
}

bool saveSvInfos(SvCatalog const & catalog, TNameSet const & genomeNames, TessiroOptions<IndelCheck> const & options,
                 std::string const & genomeFile)
{
    return saveLines(catalog.svs, svInfoOutputName(options, genomeFile), "\nWriting SV infos to ",
                     options.verbosity,
                     [&](SvInfo const & sv) { return formatSvInfoLine(sv, genomeNames, options.diploid); });
}

}  // namespace seqan

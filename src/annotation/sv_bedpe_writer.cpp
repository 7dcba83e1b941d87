/*
 * Turns each translocation into one tab-separated line of ten columns, and hands the catalog to
 * saveLines with a callback that picks and formats the entries.
 */
#include "annotation/sv_bedpe_writer.h"

#include "annotation/info_writers.h"
#include "io/output_names.h"

namespace seqan {

namespace {

// Function appendBedInterval(): "\tNAME\tSTART\tEND" of a stretch, 0-based half-open; the first one goes
// without its leading tab.
void appendBedInterval(std::string & line, SvSite const & site, TNameSet const & genomeNames)
{
    auto const & name = genomeNames[site.genomeId];  // whole, NUL bytes included
    // The tab depends on what the line already holds, so the caller has to start from an empty
    // string and add the intervals before any other column.
    if (!line.empty())
        line += '\t';
    line.append(toCString(name), length(name));
    line += "\t" + std::to_string(site.begin) + "\t" + std::to_string(site.end);
}

}  // namespace

std::string formatSvBedpeLine(SvInfo const & sv, TNameSet const & genomeNames)
{
    std::string line;
    appendBedInterval(line, sv.segment, genomeNames);
    appendBedInterval(line, sv.partner, genomeNames);
    line += "\t" + sv.id + "\t.\t+\t+\n";
    return line;
}

bool saveSvBedpe(SvCatalog const & catalog, TNameSet const & genomeNames, TessiroOptions<IndelCheck> const & options,
                 std::string const & genomeFile)
{
    return saveLines(catalog.svs, svBedpeOutputName(options, genomeFile), "\nWriting translocations to ",
                     options.verbosity, [&](SvInfo const & sv) {
                         // Other kinds give an empty string and so add no text, while the
                         // translocations keep their catalog order.
                         return sv.kind == SvKind::Translocation ? formatSvBedpeLine(sv, genomeNames) : std::string();
                     });
}

}  // namespace seqan

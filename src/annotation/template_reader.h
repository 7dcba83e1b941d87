// Reading the template indels of a GFF-like file.
#ifndef TESSIRO_ANNOTATION_TEMPLATE_READER_H_
#define TESSIRO_ANNOTATION_TEMPLATE_READER_H_

#include <cstdint>
#include <vector>

#include "model/run_summary.h"
#include "model/variant_records.h"

namespace seqan {

// The sequences a template file is read against: their names and lengths.
struct TemplateTargets
{
    TNameIndex const & indexByName;
    std::vector<uint64_t> lengths;
};

// Function templateTargetsOf(): the names and lengths of a genome, held in any form.
template <typename TGenome>
TemplateTargets templateTargetsOf(TGenome const & genomes, TNameIndex const & indexByName)
{
    TemplateTargets targets{indexByName, std::vector<uint64_t>()};
    for (unsigned g = 0; g < length(genomes); ++g)
        targets.lengths.push_back(length(genomes[g]));
    return targets;
}

// Function parseGffText(): the records of a template file held in memory, appended to templateIndels in file
// order; with trace, every token read is printed. Column 1 is looked up as written, then without a leading chr.
// Lines of unknown sequences and lines whose end lies past their sequence are dropped; a last line cut short
// inside its columns is dropped with a message naming path and line; counts, when given, count what became of
// the lines. Returns maxAbs, the largest |size| among
// the accepted records, at least 1.
int64_t parseGffText(String<IndelInfo> & templateIndels, char const * data, size_t dataLength,
                     TemplateTargets const & targets, bool trace, char const * path, TemplateCounts * counts = nullptr);

// Function readTemplateFile(): reads the template indels of the file at path (plain, gzip or BGZF compressed) into
// templateIndels, in file order, and their largest |size| into maxAbs. Returns false, with nothing changed, when
// the file cannot be read (silently, errno set), cannot be inflated, or holds lines of which not one reads as a
// template line (nine tab-separated columns with integer start and end; both with a message naming the file).
// readPath, when given, is read in place of path, which the messages name (a copy of a stream).
bool readTemplateFile(String<IndelInfo> & templateIndels, int64_t & maxAbs, char const * path,
                      TemplateTargets const & targets, bool trace, TemplateCounts * counts = nullptr,
                      char const * readPath = nullptr);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_TEMPLATE_READER_H_

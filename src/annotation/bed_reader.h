// Reading the intervals of a BED file (--include, --exclude).
#ifndef TESSIRO_ANNOTATION_BED_READER_H_
#define TESSIRO_ANNOTATION_BED_READER_H_

#include <cstdint>
#include <string>

#include "annotation/template_reader.h"
#include "model/placement_regions.h"

namespace seqan {

// What a BED file held for the genome.
struct BedIntervals
{
    TSequenceIntervals intervals;  // per sequence of the genome, merged and clipped to the sequence
    uint64_t unknownLines = 0;     // lines naming a sequence the genome does not hold
};

// Function parseBedText(): the intervals of BED text (0-based, half-open). Blank lines and lines starting with
// "#", "track" or "browser" are passed over; names are looked up as written, then without a leading "chr";
// intervals past a sequence's end are clipped. Returns an empty string, or the fault of a malformed line
// ("line N: ..."): fewer than three columns, a bound that is not a non-negative integer, an end before its start.
std::string parseBedText(BedIntervals & result, char const * data, size_t length, TemplateTargets const & targets);

// Function readBedFile(): the same for a file, plain or gzip compressed; role names the option in messages.
// Returns false, after a message naming the file (and line), when it cannot be read or is malformed; names one
// line on standard error when lines named unknown sequences.
bool readBedFile(BedIntervals & result, char const * path, char const * role, TemplateTargets const & targets);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_BED_READER_H_

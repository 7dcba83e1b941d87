// Reading the indel size buckets of a ranges file.
#ifndef TESSIRO_ANNOTATION_RANGES_READER_H_
#define TESSIRO_ANNOTATION_RANGES_READER_H_

#include <string>

#include <seqan/basic.h>
#include <seqan/sequence.h>
#include <seqan/stream.h>

namespace seqan {

// What a ranges file held.
struct RangesText
{
    String<Pair<int, int> > ranges;
    int maxAbsBound;  // largest |bound| of all pairs, 0 when none
};

// Function parseRangesText(): cuts the bytes of a ranges file into bucket pairs. Returns an empty string on
// success, otherwise a description of the fault (odd count of values, a value out of range).
std::string parseRangesText(RangesText & result, char const * data, size_t length);

// Function readRanges(): the buckets of rangesFile and their largest bound. Without a ranges option (named false)
// nothing is read and no bucket is given. Returns false, after a message on standard error, when the named file
// (the empty path included) cannot be read or holds a fault.
bool readRanges(RangesText & ranges, CharString const & rangesFile, bool named);

// Function parseWeightedRangesText(): the lines of a weighted ranges file: "begin end weight" each, blank and "#"
// lines left out. Bounds are integers of a magnitude below 2^30, weights finite and not negative, and not all 0.
// Returns an empty string on success, otherwise the fault, beginning with "line N: " where it has a line.
std::string parseWeightedRangesText(RangesText & result, String<double> & weights, char const * data, size_t length);

// Function readWeightedRanges(): the buckets and weights of a weighted ranges file. Returns false, after a message
// on standard error naming the file (and line), when it cannot be read or holds a fault.
bool readWeightedRanges(RangesText & ranges, String<double> & weights, CharString const & path);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_RANGES_READER_H_

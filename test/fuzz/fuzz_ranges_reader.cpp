// Fuzz target: the ranges reader. The input is the content of a ranges file. An accepted file must hold only
// bounds of a magnitude below 2^30, and maxAbsBound must be the largest of them. Values are separated by
// whitespace, so a line end after the last value, or a blank before the first, changes nothing: the file is
// accepted or refused as before, with the same buckets.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "annotation/ranges_reader.h"

using namespace seqan;

namespace {

bool sameBuckets(RangesText const & a, RangesText const & b)
{
    if (length(a.ranges) != length(b.ranges) || a.maxAbsBound != b.maxAbsBound)
        return false;
    for (unsigned i = 0; i < length(a.ranges); ++i)
        if (a.ranges[i].i1 != b.ranges[i].i1 || a.ranges[i].i2 != b.ranges[i].i2)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    std::string const text(reinterpret_cast<char const *>(data), size);
    RangesText result;
    bool const accepted = parseRangesText(result, text.data(), text.size()).empty();
    if (accepted)
    {
        int largest = 0;
        for (unsigned i = 0; i < length(result.ranges); ++i)
        {
            for (int bound : {result.ranges[i].i1, result.ranges[i].i2})
            {
                if (bound <= -(1 << 30) || bound >= (1 << 30))
                    abort();
                largest = std::max(largest, std::abs(bound));
            }
        }
        if (result.maxAbsBound != largest)
            abort();
    }

    for (std::string const & padded : {text + "\n", " " + text})
    {
        RangesText other;
        bool const otherAccepted = parseRangesText(other, padded.data(), padded.size()).empty();
        if (otherAccepted != accepted || (accepted && !sameBuckets(result, other)))
            abort();
    }
    return 0;
}

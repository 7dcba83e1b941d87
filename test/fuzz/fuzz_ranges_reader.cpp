// Fuzz target: the ranges reader. The input is the content of a ranges file. An accepted file must hold only
// bounds of a magnitude below 2^30, and maxAbsBound must be the largest of them. Values are separated by
// whitespace, so a line end after the last value, or a blank before the first, changes nothing: the file is
// accepted or refused as before, with the same buckets. The same input is read as a weighted ranges file too:
// an accepted one holds one finite weight of 0 or more per bucket, summing to at least 1e-8, and a comment line
// before it or a line end after it changes nothing.
#include <cmath>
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

bool boundsHold(RangesText const & result)
{
    int largest = 0;
    for (unsigned i = 0; i < length(result.ranges); ++i)
    {
        for (int bound : {result.ranges[i].i1, result.ranges[i].i2})
        {
            if (bound <= -(1 << 30) || bound >= (1 << 30))
                return false;
            largest = std::max(largest, std::abs(bound));
        }
    }
    return result.maxAbsBound == largest;
}

void checkWeighted(std::string const & text)
{
    RangesText result;
    String<double> weights;
    std::string const error = parseWeightedRangesText(result, weights, text.data(), text.size());
    bool const accepted = error.empty();
    if (accepted)
    {
        if (!boundsHold(result) || length(weights) != length(result.ranges) || empty(weights))
            abort();
        double sum = 0;
        for (unsigned i = 0; i < length(weights); ++i)
        {
            if (!std::isfinite(weights[i]) || weights[i] < 0)
                abort();
            sum += weights[i];
        }
        if (!(sum >= 1e-8))
            abort();
    }
    // A line end after the text could join a last line cut short to nothing new; a comment line before it
    // shifts every line number by one, so only the verdict and the buckets are compared.
    for (std::string const & padded : {std::string("# comment\n") + text, text + "\n"})
    {
        RangesText other;
        String<double> otherWeights;
        bool const otherAccepted = parseWeightedRangesText(other, otherWeights, padded.data(), padded.size()).empty();
        if (otherAccepted != accepted || (accepted && (!sameBuckets(result, other) || otherWeights != weights)))
            abort();
    }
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
    checkWeighted(text);
    return 0;
}

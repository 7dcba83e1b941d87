/*
 * Turns the text of two kinds of bucket file into integer pairs and the largest absolute bound
 * among them. In the plain form, parseRangesText() drives a RangesCursor that hands over one value
 * at a time, and convertBound() makes each an int. In the weighted form, parseWeightedRangesText()
 * cuts each line into fields and checks two bounds and a weight. Both parsers return a fault as
 * text, empty on success, and print nothing; readRanges() and readWeightedRanges() load the file,
 * add its name and write to standard error. After a fault the results may still hold the pairs
 * read before it.
 */
#include "annotation/ranges_reader.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "annotation/reader_messages.h"
#include "io/whole_file.h"

namespace seqan {

namespace {

// Bounds of this magnitude or more would let bucket widths and distances overflow an int.
constexpr double kBoundLimit = 1073741824.0;  // 2^30

inline bool isRangesWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isValueChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Reads the text one character at a time with one current character, as the format is defined: a value
// starts with whatever character is current and runs over the digits and dots that follow.
class RangesCursor
{
public:
    // The cursor points into the caller's bytes and copies nothing, so they must outlive it.
    // length must be above 0 before current() is called, as current() does no check.
    RangesCursor(char const * data, size_t length) : data_(data), length_(length) {}

    bool empty() const { return length_ == 0; }
    char current() const { return data_[pos_]; }
    bool hasNext() const { return pos_ + 1 < length_; }
    // True once the current character has been used up by a value that met the end of the text.
    bool stale() const { return stale_; }

    // Stops on the first character that is not whitespace or on the last character of the text, as
    // the position never moves past the end. If that last one is whitespace too, no value can
    // follow and the cursor turns stale.
    void skipWhitespace()
    {
        while (isRangesWhitespace(current()) && hasNext())
            ++pos_;
        if (isRangesWhitespace(current()))
            stale_ = true;
    }

    // The first character is taken whatever it is, which is how a minus sign gets in. After it, a
    // character other than a digit or dot ends the value and stays current, so "10-20" gives "10"
    // and then "-20".
    std::string readValue()
    {
        std::string text(1, current());
        while (hasNext())
        {
            ++pos_;
            if (!isValueChar(current()))
                return text;
            text += current();
        }
        // The text ended inside the value and the position still rests on its last character;
        // stale_ keeps that character from being read or counted again.
        stale_ = true;
        return text;
    }

private:
    char const * data_;
    size_t length_;
    size_t pos_ = 0;
    bool stale_ = false;
};

// Fractions are cut towards zero, so "-3.9" becomes -3. bound is set on success alone.
std::string convertBound(int & bound, std::string const & text)
{
    double value = std::trunc(std::atof(text.c_str()));
    if (value < -2147483648.0 || value > 2147483647.0)
        return "the value " + shownText(text) + " lies outside the signed 32-bit range";
    // This is the limit that decides, and the 32-bit test above it only gives larger values
    // another message: 1073741823 passes, 1073741824 does not.
    if (std::fabs(value) >= kBoundLimit)
        return "the bound " + shownText(text) + " has a magnitude of 2^30 (1073741824) or more";
    bound = static_cast<int>(value);
    return std::string();
}

// Function splitFields(): the blank-separated words of a line.
std::vector<std::string> splitFields(std::string const & line)
{
    std::vector<std::string> fields;
    size_t k = 0;
    while (k < line.size())
    {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r'))
            ++k;
        size_t const start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '\t' && line[k] != '\r')
            ++k;
        if (k > start)
            fields.push_back(line.substr(start, k - start));
    }
    return fields;
}

// Function parseIntegerBound(): a whole decimal integer, optionally signed, of a magnitude below 2^30.
std::string parseIntegerBound(int & bound, std::string const & text)
{
    char * end = nullptr;
    // strtoll() sets errno on overflow but does not reset it on success, so an ERANGE left by an
    // earlier call would refuse a good value.
    errno = 0;
    long long value = std::strtoll(text.c_str(), &end, 10);
    // The conversion must use up the whole text: "12x" and "1.5" stop early and are refused.
    // Comparing with size() also refuses a text with a NUL byte inside.
    if (end != text.c_str() + text.size() || text.empty() || errno == ERANGE)
        return "the bound " + shownText(text) + " is not an integer";
    if (value <= -static_cast<long long>(kBoundLimit) || value >= static_cast<long long>(kBoundLimit))
        return "the bound " + shownText(text) + " has a magnitude of 2^30 (1073741824) or more";
    bound = static_cast<int>(value);
    return std::string();
}

// Function parseWeight(): a finite decimal number of 0 or more. strtod() alone would take hexadecimal
// numbers ("0x10") as well, so the characters are checked first.
std::string parseWeight(double & weight, std::string const & text)
{
    bool const decimal = text.find_first_not_of("0123456789.eE+-") == std::string::npos;
    char * end = nullptr;
    weight = decimal ? std::strtod(text.c_str(), &end) : 0;
    // !decimal must be tested first, because end is still null when the characters were refused.
    // "1e999" passes the character check but becomes infinite and fails isfinite().
    if (!decimal || end == text.c_str() || *end != '\0' || !std::isfinite(weight) || weight < 0)
        return "the weight " + shownText(text) + " is not a finite number of 0 or more";
    return std::string();
}

}  // namespace

std::string parseWeightedRangesText(RangesText & result, String<double> & weights, char const * data, size_t length)
{
    clear(result.ranges);
    clear(weights);
    result.maxAbsBound = 0;
    double sum = 0;
    size_t lineNumber = 0;
    // start ends at length + 1 when the last line has no newline, so the loop tests with < and not
    // with !=.
    for (size_t start = 0; start < length;)
    {
        char const * newline = static_cast<char const *>(std::memchr(data + start, '\n', length - start));
        size_t const stop = newline == nullptr ? length : static_cast<size_t>(newline - data);
        std::string const line(data + start, stop - start);
        start = stop + 1;
        // Counted before blank and "#" lines are left out, so that the number in a message is the
        // line's place in the file.
        ++lineNumber;
        std::vector<std::string> const fields = splitFields(line);
        // A "#" counts only at the start of the first field; behind a bucket it adds fields, and
        // the test for 3 values refuses the line.
        if (fields.empty() || fields[0][0] == '#')
            continue;
        std::string const where = "line " + std::to_string(lineNumber) + ": ";
        if (fields.size() != 3)
            return where + "it holds " + std::to_string(fields.size()) +
                   " values; a bucket line holds a begin, an end and a weight";
        int bounds[2] = {0, 0};
        double weight = 0;
        std::string error = parseIntegerBound(bounds[0], fields[0]);
        if (error.empty())
            error = parseIntegerBound(bounds[1], fields[1]);
        if (error.empty())
            error = parseWeight(weight, fields[2]);
        if (!error.empty())
            return where + error;
        result.maxAbsBound = std::max(result.maxAbsBound, std::max(std::abs(bounds[0]), std::abs(bounds[1])));
        // ranges and weights grow together: entry b of one belongs to entry b of the other.
        appendValue(result.ranges, Pair<int, int>(bounds[0], bounds[1]));
        appendValue(weights, weight);
        sum += weight;
    }
    if (empty(result.ranges))
        return "it holds no bucket";
    if (sum < 1e-8)
        return "its weights sum to less than 1e-8; at least one bucket needs a weight";
    return std::string();
}

bool readWeightedRanges(RangesText & ranges, String<double> & weights, CharString const & path)
{
    std::string content;
    if (!readWholeFile(content, toCString(path)))
    {
        std::cerr << "Weighted ranges file " << path << " can't be loaded." << std::endl;
        return false;
    }
    std::string error = parseWeightedRangesText(ranges, weights, content.data(), content.size());
    if (!error.empty())
    {
        bool const atLine = error.compare(0, 5, "line ") == 0;
        std::cerr << "Weighted ranges file " << path << (atLine ? ", " : " can't be used: ") << error << "."
                  << std::endl;
        return false;
    }
    return true;
}

std::string parseRangesText(RangesText & result, char const * data, size_t length)
{
    clear(result.ranges);
    result.maxAbsBound = 0;
    // An empty file is valid and gives no bucket. The cursor below relies on at least one
    // character.
    if (length == 0)
        return std::string();

    RangesCursor cursor(data, length);
    unsigned values = 0;
    while (true)
    {
        // At most the last character is left here. In "1 2" it belongs to the value 2 and the
        // cursor is stale; in the text "5" nothing has read it yet, so it counts.
        if (!cursor.hasNext())
        {
            // A last character that no value has used is a value without a partner.
            if (!cursor.stale() && !isRangesWhitespace(cursor.current()))
                ++values;
            break;
        }
        cursor.skipWhitespace();
        if (cursor.stale())
            break;
        int bounds[2] = {0, 0};
        for (int k = 0; k < 2; ++k)
        {
            if (k == 1)
                cursor.skipWhitespace();
            if (cursor.stale() && k == 1)
                break;  // the text ended after a begin: no end value follows
            std::string error = convertBound(bounds[k], cursor.readValue());
            if (!error.empty())
                return error;
            ++values;
        }
        // An odd count means that the end value is missing, so the pair is not appended. For "1 2
        // 3" the pair (1, 2) is kept, 3 is read as a begin, the cursor is stale and the message
        // names 3 values.
        if (values % 2 == 1)
            break;
        result.maxAbsBound = std::max(result.maxAbsBound, std::max(std::abs(bounds[0]), std::abs(bounds[1])));
        appendValue(result.ranges, Pair<int, int>(bounds[0], bounds[1]));
    }
    if (values % 2 == 1)
    {
        std::ostringstream message;
        message << "it holds an odd number of values (" << values
                << "); every bucket needs a begin and an end";
        return message.str();
    }
    return std::string();
}

bool readRanges(RangesText & ranges, CharString const & rangesFile, bool named)
{
    // Cleared before named is tested, so that a run without the option does not keep earlier
    // buckets.
    clear(ranges.ranges);
    ranges.maxAbsBound = 0;
    if (!named)
        return true;
    std::string content;
    if (!readWholeFile(content, toCString(rangesFile)))
    {
        std::cerr << "Ranges file " << rangesFile << " can't be loaded." << std::endl;
        return false;
    }
    std::string error = parseRangesText(ranges, content.data(), content.size());
    if (!error.empty())
    {
        std::cerr << "Ranges file " << rangesFile << " can't be used: " << error << "." << std::endl;
        return false;
    }
    return true;
}

}  // namespace seqan

/*
 * Parses a text table of structural variant classes, one per line, into SvClass records.
 * readSvTable loads the text and parseSvTableText cuts it into lines, which parseClassLine checks
 * field by field: kind, count and sizes first, then key=value fields looked up in kKeyRules.
 * Helpers return an error text, empty on success, and the line number is put in front of it in one
 * place. The first fault ends the parse and leaves the class list empty.
 */
#include "annotation/sv_table_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>

#include "annotation/reader_messages.h"

namespace seqan {

namespace {

// Function splitTableFields(): the fields of a line, separated by runs of tabs and blanks.
std::vector<std::string> splitTableFields(std::string const & line)
{
    std::vector<std::string> fields;
    size_t k = 0;
    while (k < line.size())
    {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t'))
            ++k;
        size_t const start = k;
        while (k < line.size() && line[k] != ' ' && line[k] != '\t')
            ++k;
        // Trailing separators leave an empty stretch here, so no returned field is ever empty;
        // parseSvTableText relies on this when it reads fields[0][0].
        if (k > start)
            fields.push_back(line.substr(start, k - start));
    }
    return fields;
}

// Function parsePlainDecimal(): digits only, no sign or blank; a value past the 64-bit range becomes the largest
// one, which every limit refuses.
bool parsePlainDecimal(uint64_t & value, std::string const & text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    uint64_t const largest = std::numeric_limits<uint64_t>::max();
    value = 0;
    for (char c : text)
    {
        unsigned const digit = static_cast<unsigned>(c - '0');
        // The test runs before the multiplication, so nothing wraps: 1844674407370955161 followed
        // by 5 still gives the largest value exactly, while a following 6 saturates. Once
        // saturated, the value stays there for the remaining digits.
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    return true;
}

// Function parseShare(): a decimal number from 0 to 1: digits with at most one point, no sign or exponent.
bool parseShare(double & share, std::string const & text)
{
    size_t const point = text.find('.');
    bool const digitsOnly = text.find_first_not_of("0123456789.") == std::string::npos;
    bool const onePoint = point == std::string::npos || text.find('.', point + 1) == std::string::npos;
    // A digit is required so that a lone "." is refused, while ".5" and "1." pass.
    if (!digitsOnly || !onePoint || text.find_first_of("0123456789") == std::string::npos)
        return false;
    share = std::strtod(text.c_str(), nullptr);
    return share >= 0 && share <= 1;
}

// Function parseRange(): "LO-HI" or "N" (for N-N) of plain decimal integers, each from least to largest.
std::string parseRange(uint64_t & lo, uint64_t & hi, std::string const & key, std::string const & value,
                       uint64_t least, uint64_t largest, char const * unit)
{
    std::string const field = key + "=" + shownText(value);
    size_t const dash = value.find('-');
    // A single number such as "5" gives lo = hi = 5. The comma expression yields true even when
    // the number is 0, so a zero gets the message about the lower limit and not the one about the
    // format. "-5" and "3-5-7" fail because one side is empty or still holds a dash.
    bool const ok = dash == std::string::npos
                        ? parsePlainDecimal(lo, value) && (hi = lo, true)
                        : parsePlainDecimal(lo, value.substr(0, dash)) && parsePlainDecimal(hi, value.substr(dash + 1));
    if (!ok)
        return field + " is neither a range LO-HI nor a single number of decimal integers";
    // With lo <= hi settled first, checking lo against the lower limit and hi against the upper
    // one bounds both ends.
    if (lo > hi)
        return field + " has LO larger than HI";
    if (lo < least)
        return field + " is below " + std::to_string(least) + " " + unit;
    if (hi > largest)
        return field + " is above " + std::to_string(largest) + " " + unit;
    return std::string();
}

// A relative path is taken from the table's folder: library=x.fa in a table under "runs/" gives
// "runs/x.fa". Reading value[0] is sound because parseKeyField turns away empty values, and plain
// joining works because the folder is empty or ends in a slash. The path is only stored here, not
// opened.
std::string parseLibrary(SvClass & svClass, std::string const & value, std::string const & folder)
{
    svClass.library = value[0] == '/' ? value : folder + value;
    return std::string();
}

std::string parseStrand(SvClass & svClass, std::string const & value, std::string const &)
{
    if (value != "forward" && value != "both")
        return "strand=" + shownText(value) + " is neither forward nor both";
    svClass.bothStrands = value == "both";
    return std::string();
}

std::string parseCopies(SvClass & svClass, std::string const & value, std::string const &)
{
    // Starting from zero keeps the casts below defined when parseRange fails before setting either
    // end; the class is then dropped with the error.
    uint64_t lo = 0, hi = 0;
    std::string const error = parseRange(lo, hi, "copies", value, 2, kSvMaxCopies, "copies (the original counts)");
    svClass.minCopies = static_cast<uint32_t>(lo);
    svClass.maxCopies = static_cast<uint32_t>(hi);
    return error;
}

std::string parseFlank(SvClass & svClass, std::string const & value, std::string const &)
{
    // The lower limit of 1 means a given flank never leaves minFlank at 0, which parseClassLine
    // uses to tell that the key is absent.
    return parseRange(svClass.minFlank, svClass.maxFlank, "flank", value, 1, kSvMaxSize, "bases");
}

std::string parseShareKey(double & share, char const * key, std::string const & value)
{
    if (!parseShare(share, value))
        return std::string(key) + "=" + shownText(value) + " is not a decimal number from 0 to 1";
    return std::string();
}

std::string parseInverted(SvClass & svClass, std::string const & value, std::string const &)
{
    return parseShareKey(svClass.invertedShare, "inverted", value);
}

std::string parseIntra(SvClass & svClass, std::string const & value, std::string const &)
{
    return parseShareKey(svClass.intraShare, "intra", value);
}

// The keys of the table, the kinds that take each and how its value is read.
struct KeyRule
{
    char const * key;
    SvKind kinds[2];
    // How many entries of kinds are in use. With one kind the second slot is merely zero-filled
    // and must not be compared, as zero could match a real kind.
    unsigned kindCount;
    std::string (*parse)(SvClass &, std::string const & value, std::string const & folder);
};

// A new key needs a row here and a parse function; the lookup, the duplicate check and the lists
// in the messages follow from the table. A key for more than two kinds also needs a larger kinds
// array.
KeyRule const kKeyRules[] = {
    {"library", {SvKind::Insertion}, 1, parseLibrary},
    {"strand", {SvKind::Insertion}, 1, parseStrand},
    {"copies", {SvKind::TandemDuplication}, 1, parseCopies},
    {"inverted", {SvKind::DispersedDuplication}, 1, parseInverted},
    {"flank", {SvKind::InversionDeletion, SvKind::InversionDuplication}, 2, parseFlank},
    {"intra", {SvKind::Translocation}, 1, parseIntra},
};
constexpr unsigned kKeyCount = sizeof(kKeyRules) / sizeof(kKeyRules[0]);

bool ruleTakes(KeyRule const & rule, SvKind kind)
{
    for (unsigned k = 0; k < rule.kindCount; ++k)
        if (rule.kinds[k] == kind)
            return true;
    return false;
}

// Function keysTakenBy(): the keys of a kind as the messages list them: "library= and strand=", "no key".
std::string keysTakenBy(SvKind kind)
{
    std::vector<std::string> keys;
    for (KeyRule const & rule : kKeyRules)
        if (ruleTakes(rule, kind))
            keys.push_back(std::string(rule.key) + "=");
    if (keys.empty())
        return "no key";
    std::string list = keys[0];
    // The last key is joined with " and " and earlier ones with commas, so three keys would read
    // "a=, b= and c=".
    for (size_t k = 1; k < keys.size(); ++k)
        list += (k + 1 == keys.size() ? " and " : ", ") + keys[k];
    return list;
}

std::string parseCount(SvClass & svClass, std::string const & text)
{
    if (!parsePlainDecimal(svClass.count, text))
        return "the count " + shownText(text) + " is not a plain decimal integer";
    // Only the upper end is limited, so a count of 0 is accepted. A number too long for 64 bits
    // was saturated and is reported here as too large.
    if (svClass.count > kSvMaxCount)
        return "the count " + shownText(text) + " is larger than " + std::to_string(kSvMaxCount);
    return std::string();
}

std::string parseSize(uint64_t & size, char const * name, std::string const & text)
{
    if (!parsePlainDecimal(size, text))
        return std::string(name) + " " + shownText(text) + " is not a plain decimal integer";
    if (size < 1)
        return std::string(name) + " " + shownText(text) + " is below 1";
    if (size > kSvMaxSize)
        return std::string(name) + " " + shownText(text) + " is larger than " + std::to_string(kSvMaxSize);
    return std::string();
}

// Function parseKeyField(): one key=value field; seen marks the keys given before on the line.
std::string parseKeyField(SvClass & svClass, bool (&seen)[kKeyCount], std::string const & field,
                          std::string const & folder)
{
    // The first "=" splits the field, so a value may itself contain "=". It cannot contain a blank
    // or tab, as the line was split at those before.
    size_t const equals = field.find('=');
    if (equals == std::string::npos || equals == 0)
        return "the field " + shownText(field) + " is not a key=value pair";
    std::string const key = field.substr(0, equals);
    std::string const value = field.substr(equals + 1);
    char const * const kindName = svKindName(svClass.kind);
    for (unsigned k = 0; k < kKeyCount; ++k)
    {
        if (key != kKeyRules[k].key)
            continue;
        // The checks go from kind to repetition to empty value, so a key foreign to the kind is
        // reported as such even when it is also repeated or empty. The parse functions can
        // therefore count on a fitting kind and a value that is not empty.
        if (!ruleTakes(kKeyRules[k], svClass.kind))
            return "the key " + key + "= does not apply to " + kindName + ", which takes " + keysTakenBy(svClass.kind);
        if (seen[k])
            return "the key " + key + "= is given twice";
        seen[k] = true;
        if (value.empty())
            return "the key " + key + "= has no value";
        return kKeyRules[k].parse(svClass, value, folder);
    }
    return "unknown key " + shownText(key) + "= (" + kindName + " takes " + keysTakenBy(svClass.kind) + ")";
}

// Function parseClassLine(): the class of one line's fields.
std::string parseClassLine(SvClass & svClass, std::vector<std::string> const & fields, std::string const & folder)
{
    if (fields.size() < 4)
        return "it holds " + std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
               "; a line holds KIND COUNT MIN MAX and then key=value fields";
    // The kind has to be known before the key fields, since parseKeyField decides by svClass.kind
    // which keys are allowed.
    if (!svKindOfName(svClass.kind, fields[0]))
        return "unknown kind " + shownText(fields[0]) + "; the kinds are DEL, INS, DUP, DISDUP, INV, INVDEL, INVDUP, TRA";
    std::string error = parseCount(svClass, fields[1]);
    if (error.empty())
        error = parseSize(svClass.minSize, "MIN", fields[2]);
    if (error.empty())
        error = parseSize(svClass.maxSize, "MAX", fields[3]);
    // Equal sizes are allowed and fix the size to one value.
    if (error.empty() && svClass.minSize > svClass.maxSize)
        error = "MIN " + shownText(fields[2]) + " is larger than MAX " + shownText(fields[3]);
    bool seen[kKeyCount] = {};
    for (size_t k = 4; k < fields.size() && error.empty(); ++k)
        error = parseKeyField(svClass, seen, fields[k], folder);
    if (!error.empty())
        return error;
    // This waits until all keys are read because they may come in any order, with strand= before
    // library=.
    if (svClass.bothStrands && svClass.library.empty())
        return "strand=both applies to the elements of a library, and the line names no library=";
    bool const takesFlank = svClass.kind == SvKind::InversionDeletion || svClass.kind == SvKind::InversionDuplication;
    // Without flank= the flanks take the size range of the line, so MIN 100 and MAX 200 give
    // flanks of 100 to 200. This has to follow the size checks, so that the copied range is valid.
    if (takesFlank && svClass.minFlank == 0)
    {
        svClass.minFlank = svClass.minSize;
        svClass.maxFlank = svClass.maxSize;
    }
    return std::string();
}

}  // namespace

std::string parseSvTableText(std::vector<SvClass> & classes, char const * data, size_t length,
                             std::string const & libraryFolder)
{
    classes.clear();
    uint64_t lineNumber = 0;
    for (size_t start = 0; start < length;)
    {
        char const * newline = static_cast<char const *>(std::memchr(data + start, '\n', length - start));
        size_t const stop = newline == nullptr ? length : static_cast<size_t>(newline - data);
        std::string line(data + start, stop - start);
        // For a last line without a newline this goes one past length, which ends the loop.
        // Counting comes before any skipping, so blank and comment lines keep the numbers in step
        // with the file.
        start = stop + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> const fields = splitTableFields(line);
        // Only a "#" at the start of the first field makes a comment; further along the line it is
        // read as part of an ordinary field.
        if (fields.empty() || fields[0][0] == '#')
            continue;
        SvClass svClass;
        svClass.line = lineNumber;
        std::string const error = parseClassLine(svClass, fields, libraryFolder);
        if (!error.empty())
        {
            // Classes from earlier lines are dropped too, so the caller never sees part of a
            // table.
            classes.clear();
            return "line " + std::to_string(lineNumber) + ": " + error;
        }
        classes.push_back(svClass);
    }
    // A table of blank lines and comments alone counts as a fault, not as an empty request.
    if (classes.empty())
        return "it holds no SV line";
    return std::string();
}

// Keeps the final slash, so "runs/sv.txt" gives "runs/"; a bare file name gives an empty string,
// leaving library paths relative to the working directory.
std::string svTableFolder(char const * tablePath)
{
    std::string const path(tablePath);
    size_t const slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool readSvTable(std::vector<SvClass> & classes, char const * path)
{
    // Clearing first keeps old entries from surviving when the text cannot be read, as
    // parseSvTableText is not reached then.
    classes.clear();
    std::string text;
    if (!readReportedText(text, path, "SV table"))
        return false;
    std::string const error = parseSvTableText(classes, text.data(), text.size(), svTableFolder(path));
    if (!error.empty())
    {
        reportParseFailure("SV table", path, error);
        return false;
    }
    return true;
}

}  // namespace seqan

#include "annotation/sv_library_reader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <unordered_map>

#include "annotation/reader_messages.h"

namespace seqan {

namespace {

// Function shownByte(): a byte of a sequence line as the messages name it: 'R', or its code when it is not
// a printable character.
std::string shownByte(char c)
{
    unsigned char const byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7f)
        return std::string("'") + c + "'";
    char code[16];
    std::snprintf(code, sizeof(code), "the byte 0x%02x", byte);
    return code;
}

// Function upperBase(): the base of a sequence byte in upper case, or 0 for any byte but ACGT in either case.
char upperBase(char c)
{
    switch (c)
    {
    case 'A': case 'a': return 'A';
    case 'C': case 'c': return 'C';
    case 'G': case 'g': return 'G';
    case 'T': case 't': return 'T';
    default: return 0;
    }
}

// Function trimLineEnd(): the length of a line without its trailing blanks, tabs and CR.
size_t trimLineEnd(char const * line, size_t length)
{
    while (length > 0 && (line[length - 1] == ' ' || line[length - 1] == '\t' || line[length - 1] == '\r'))
        --length;
    return length;
}

// Function nameOfHeader(): the name of a header line (without its ">"): up to the first blank or tab.
std::string nameOfHeader(char const * header, size_t length)
{
    size_t end = 0;
    while (end < length && header[end] != ' ' && header[end] != '\t')
        ++end;
    return std::string(header, end);
}

// Function appendSequenceLine(): the bases of one sequence line appended to bases; the fault of its first byte
// that is no base otherwise.
std::string appendSequenceLine(std::string & bases, char const * line, size_t length, std::string const & name)
{
    for (size_t k = 0; k < length; ++k)
    {
        char const base = upperBase(line[k]);
        if (base == 0)
            return "the element " + shownText(name) + " holds " + shownByte(line[k]) + " at column " +
                   std::to_string(k + 1) + "; an element holds only the bases A, C, G and T";
        bases += base;
    }
    return std::string();
}

// Function closeElement(): the fault of the last element, begun on headerLine (0 before the first record), when
// it holds no bases.
std::string closeElement(std::vector<SvElement> const & elements, uint64_t headerLine)
{
    if (headerLine != 0 && elements.back().bases.empty())
        return "line " + std::to_string(headerLine) + ": the element " + shownText(elements.back().name) +
               " holds no bases";
    return std::string();
}

// Function openElement(): a new element of the name on the header of line lineNumber; the fault of a name that
// is empty or given before.
std::string openElement(std::vector<SvElement> & elements, std::unordered_map<std::string, uint64_t> & lineOfName,
                        std::string name, uint64_t lineNumber)
{
    std::string const where = "line " + std::to_string(lineNumber) + ": ";
    if (name.empty())
        return where + "a record without a name; a name follows '>' directly";
    auto const known = lineOfName.emplace(name, lineNumber);
    if (!known.second)
        return where + "the element " + shownText(name) + " is named on line " + std::to_string(known.first->second) +
               " already";
    elements.push_back(SvElement{std::move(name), std::string()});
    return std::string();
}

}  // namespace

std::string parseSvLibraryText(std::vector<SvElement> & elements, char const * data, size_t length)
{
    elements.clear();
    std::unordered_map<std::string, uint64_t> lineOfName;
    uint64_t headerLine = 0;
    uint64_t lineNumber = 0;
    std::string error;
    for (size_t start = 0; start < length && error.empty();)
    {
        char const * newline = static_cast<char const *>(std::memchr(data + start, '\n', length - start));
        size_t const stop = newline == nullptr ? length : static_cast<size_t>(newline - data);
        char const * const line = data + start;
        size_t const size = trimLineEnd(line, stop - start);
        start = stop + 1;
        ++lineNumber;
        if (size > 0 && line[0] == '>')
        {
            error = closeElement(elements, headerLine);
            if (error.empty())
                error = openElement(elements, lineOfName, nameOfHeader(line + 1, size - 1), lineNumber);
            headerLine = lineNumber;
        }
        else if (size == 0)
        {
            continue;
        }
        else if (headerLine == 0)
        {
            error = "line " + std::to_string(lineNumber) + ": the file is not FASTA: its first line that is not blank does not start with '>'";
        }
        else
        {
            error = appendSequenceLine(elements.back().bases, line, size, elements.back().name);
            if (!error.empty())
                error = "line " + std::to_string(lineNumber) + ": " + error;
        }
    }
    if (error.empty())
        error = closeElement(elements, headerLine);
    if (error.empty() && elements.empty())
        error = "it holds no element";
    if (!error.empty())
        elements.clear();
    return error;
}

bool readSvLibrary(std::vector<SvElement> & elements, char const * path)
{
    elements.clear();
    std::string text;
    if (!readReportedText(text, path, "Element library"))
        return false;
    std::string const error = parseSvLibraryText(elements, text.data(), text.size());
    if (!error.empty())
    {
        reportParseFailure("Element library", path, error);
        return false;
    }
    return true;
}

}  // namespace seqan

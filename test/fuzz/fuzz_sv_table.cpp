// Fuzz target: the SV table reader. The input is the text of an SV table, read with the library folder "lib/".
// Besides not crashing:
// - an accepted table holds classes within their bounds (count up to 10^9, 1 <= MIN <= MAX <= 2^32 - 1, copies
//   2 <= LO <= HI <= 10^6, shares 0 to 1, flanks 1 <= LO <= HI), with the defaults in every field of a key
//   its kind does not take, a relative library under "lib/", and rising line numbers inside the text;
// - a refusal names a line of the text, or says that it holds no line;
// - a line end after the text, CRLF line ends (in a text without CR) and a comment line in front change
//   nothing but the line numbers;
// - the classes written back as a table (every key given) read as the same classes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotation/sv_table_reader.h"
#include "fuzz/refusal_lines.h"

using namespace seqan;

namespace {

std::string parse(std::vector<SvClass> & classes, std::string const & text, std::string const & folder = "lib/")
{
    return parseSvTableText(classes, text.data(), text.size(), folder);
}

using tessiro_fuzz::lineCount;
using tessiro_fuzz::lineOf;
using tessiro_fuzz::movedBy;
using tessiro_fuzz::TextVariant;
using tessiro_fuzz::textVariants;

bool sameClass(SvClass const & a, SvClass const & b)
{
    return a.kind == b.kind && a.count == b.count && a.minSize == b.minSize && a.maxSize == b.maxSize &&
           a.library == b.library && a.bothStrands == b.bothStrands && a.minCopies == b.minCopies &&
           a.maxCopies == b.maxCopies && a.invertedShare == b.invertedShare && a.minFlank == b.minFlank &&
           a.maxFlank == b.maxFlank && a.intraShare == b.intraShare;
}

bool sameClasses(std::vector<SvClass> const & a, std::vector<SvClass> const & b, int64_t lineDelta)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (!sameClass(a[k], b[k]) || static_cast<int64_t>(a[k].line) + lineDelta != static_cast<int64_t>(b[k].line))
            return false;
    return true;
}

bool holdsBounds(SvClass const & c)
{
    SvClass const defaults;
    bool const ins = c.kind == SvKind::Insertion;
    bool const dup = c.kind == SvKind::TandemDuplication;
    bool const flank = c.kind == SvKind::InversionDeletion || c.kind == SvKind::InversionDuplication;
    if (c.count > 1000000000u || c.minSize < 1 || c.minSize > c.maxSize || c.maxSize > 4294967295u)
        return false;
    if (c.minCopies < 2 || c.minCopies > c.maxCopies || c.maxCopies > 1000000u || (!dup && c.maxCopies != 2))
        return false;
    if (!(c.invertedShare >= 0 && c.invertedShare <= 1) || !(c.intraShare >= 0 && c.intraShare <= 1))
        return false;
    if ((c.kind != SvKind::DispersedDuplication && c.invertedShare != 0) ||
        (c.kind != SvKind::Translocation && c.intraShare != 0))
        return false;
    if (flank ? (c.minFlank < 1 || c.minFlank > c.maxFlank || c.maxFlank > 4294967295u)
              : (c.minFlank != defaults.minFlank || c.maxFlank != defaults.maxFlank))
        return false;
    if (!ins && (!c.library.empty() || c.bothStrands))
        return false;
    if (c.bothStrands && c.library.empty())
        return false;
    return c.library.empty() || c.library[0] == '/' || c.library.compare(0, 4, "lib/") == 0;
}

// Function writtenBack(): the classes as table lines with every key of their kind given; shares in the
// exact decimal expansion of the double.
std::string writtenBack(std::vector<SvClass> const & classes)
{
    std::string text;
    for (SvClass const & c : classes)
    {
        text += std::string(svKindName(c.kind)) + "\t" + std::to_string(c.count) + "\t" + std::to_string(c.minSize) +
                "\t" + std::to_string(c.maxSize);
        static char share[1200];
        switch (c.kind)
        {
        case SvKind::Insertion:
            if (!c.library.empty())
                text += "\tlibrary=" + c.library + (c.bothStrands ? "\tstrand=both" : "\tstrand=forward");
            break;
        case SvKind::TandemDuplication:
            text += "\tcopies=" + std::to_string(c.minCopies) + "-" + std::to_string(c.maxCopies);
            break;
        case SvKind::DispersedDuplication:
            std::snprintf(share, sizeof(share), "%.1100f", c.invertedShare);
            text += std::string("\tinverted=") + share;
            break;
        case SvKind::InversionDeletion:
        case SvKind::InversionDuplication:
            text += "\tflank=" + std::to_string(c.minFlank) + "-" + std::to_string(c.maxFlank);
            break;
        case SvKind::Translocation:
            std::snprintf(share, sizeof(share), "%.1100f", c.intraShare);
            text += std::string("\tintra=") + share;
            break;
        default:
            break;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    std::string const text(reinterpret_cast<char const *>(data), size);
    uint64_t const lines = lineCount(text);
    std::vector<SvClass> classes;
    std::string const error = parse(classes, text);
    if (error.empty())
    {
        if (classes.empty())
            abort();
        for (size_t k = 0; k < classes.size(); ++k)
        {
            if (!holdsBounds(classes[k]) || classes[k].line < 1 || classes[k].line > lines ||
                (k > 0 && classes[k].line <= classes[k - 1].line))
                abort();
        }
    }
    else if (!classes.empty() || (lineOf(error) == 0 ? error != "it holds no SV line" : lineOf(error) > lines))
    {
        abort();
    }

    for (TextVariant const & variant : textVariants(text, "# comment\n"))
    {
        std::vector<SvClass> other;
        std::string const otherError = parse(other, variant.text);
        if (otherError != movedBy(error, variant.lineDelta))
            abort();
        if (error.empty() && !sameClasses(classes, other, variant.lineDelta))
            abort();
    }

    if (error.empty())
    {
        std::vector<SvClass> again;
        if (!parse(again, writtenBack(classes), "").empty() || again.size() != classes.size())
            abort();
        for (size_t k = 0; k < classes.size(); ++k)
            if (!sameClass(classes[k], again[k]) || again[k].line != k + 1)
                abort();
    }
    return 0;
}

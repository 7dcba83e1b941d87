// Fuzz target: the element library reader. The input is the text of a library. Besides not crashing:
// - an accepted library holds at least one element; each has a name that is not empty and holds no blank, tab
//   or line end, names differ, and each has bases, only A, C, G and T;
// - a refusal names a line of the text, or says that it holds no element;
// - a line end after the text, CRLF line ends (in a text without CR) and a blank line in front change
//   nothing but the line numbers;
// - the elements written back as FASTA, in lines of 7 bases, read as the same elements.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotation/sv_library_reader.h"
#include "fuzz/refusal_lines.h"

using namespace seqan;

namespace {

std::string parse(std::vector<SvElement> & elements, std::string const & text)
{
    return parseSvLibraryText(elements, text.data(), text.size());
}

using tessiro_fuzz::lineCount;
using tessiro_fuzz::lineOf;
using tessiro_fuzz::movedBy;
using tessiro_fuzz::TextVariant;
using tessiro_fuzz::textVariants;

bool sameElements(std::vector<SvElement> const & a, std::vector<SvElement> const & b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].name != b[k].name || a[k].bases != b[k].bases)
            return false;
    return true;
}

bool wellFormed(std::vector<SvElement> const & elements)
{
    if (elements.empty())
        return false;
    for (size_t k = 0; k < elements.size(); ++k)
    {
        SvElement const & e = elements[k];
        if (e.name.empty() || e.name.find_first_of(" \t\n") != std::string::npos || e.bases.empty() ||
            e.bases.find_first_not_of("ACGT") != std::string::npos)
            return false;
        for (size_t j = 0; j < k; ++j)
            if (elements[j].name == e.name)
                return false;
    }
    return true;
}

std::string writtenBack(std::vector<SvElement> const & elements)
{
    std::string text;
    for (SvElement const & e : elements)
    {
        text += ">" + e.name + " written back\n";
        for (size_t k = 0; k < e.bases.size(); k += 7)
            text += e.bases.substr(k, 7) + "\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    std::string const text(reinterpret_cast<char const *>(data), size);
    std::vector<SvElement> elements;
    std::string const error = parse(elements, text);
    if (error.empty() ? !wellFormed(elements)
                      : !elements.empty() ||
                            (lineOf(error) == 0 ? error != "it holds no element" : lineOf(error) > lineCount(text)))
        abort();

    for (TextVariant const & variant : textVariants(text, "\n"))
    {
        std::vector<SvElement> other;
        if (parse(other, variant.text) != movedBy(error, variant.lineDelta) || !sameElements(elements, other))
            abort();
    }

    if (error.empty())
    {
        std::vector<SvElement> again;
        if (!parse(again, writtenBack(elements)).empty() || !sameElements(elements, again))
            abort();
    }
    return 0;
}

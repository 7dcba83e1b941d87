/*
 * Turns the text of --haploid into a list of names, and the names into one flag per genome
 * sequence. The first step needs only the text or its file, the second the name index of a loaded
 * genome. Both stop at the first failure, returning false with the reason in error.
 */
#include "run/haploid_sequences.h"

#include "io/whole_file.h"

namespace seqan {

namespace {

std::string trimmed(std::string const & text)
{
    // The set includes '\r', so names from a file with CRLF line ends match as well.
    size_t const first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    size_t const last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Appends the non-empty pieces of text between separators.
void appendPieces(std::vector<std::string> & names, std::string const & text, char separator)
{
    size_t start = 0;
    // The bound is inclusive: "a," gives "a" and then an empty last piece at start 2, which is
    // dropped, and start 3 ends the loop.
    while (start <= text.size())
    {
        size_t stop = text.find(separator, start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string name = trimmed(text.substr(start, stop - start));
        if (!name.empty())
            names.push_back(name);
        start = stop + 1;
    }
}

}  // namespace

bool parseHaploidNames(std::vector<std::string> & names, std::string const & given, std::string & error)
{
    names.clear();
    if (!given.empty() && given[0] == '@')
    {
        std::string content;
        if (!readWholeFile(content, given.c_str() + 1))
        {
            error = "the file of --haploid names " + given.substr(1) + " can't be read.";
            return false;
        }
        appendPieces(names, content, '\n');
    }
    else
    {
        appendPieces(names, given, ',');
    }
    if (names.empty())
    {
        error = "--haploid names no sequence.";
        return false;
    }
    return true;
}

bool markHaploidSequences(std::vector<char> & flags, std::vector<std::string> const & names,
                          TNameIndex const & indexByName, unsigned sequenceCount, std::string & error)
{
    flags.assign(sequenceCount, 0);
    for (std::string const & name : names)
    {
        TNameIndex::const_iterator found = indexByName.find(CharString(name));
        // The prefix is dropped but not added: chr7 can find a sequence named 7, while 7 does not
        // find chr7.
        if (found == indexByName.end() && name.compare(0, 3, "chr") == 0)
            found = indexByName.find(CharString(name.substr(3)));
        if (found == indexByName.end())
        {
            error = "--haploid names the sequence " + name + ", which the genome does not hold.";
            return false;
        }
        flags[found->second] = 1;
    }
    return true;
}

}  // namespace seqan

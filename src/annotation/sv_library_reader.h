// Reading an element library: the FASTA of named elements (mobile elements such as Alu, L1, SVA) that the
// insertions of an SV table line with library= draw from.
#ifndef TESSIRO_ANNOTATION_SV_LIBRARY_READER_H_
#define TESSIRO_ANNOTATION_SV_LIBRARY_READER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "model/sv_records.h"

namespace seqan {

// Function parseSvLibraryText(): the elements of a library's text, in the order of the file. A record starts at
// a line beginning with ">"; its sequence lines follow, each of the letters ACGT in either case (upper-cased),
// with trailing blanks, tabs and CR passed over; blank lines are passed over. Refused, with "line N: " in front
// where a line is at fault: text before the first record that is not blank (the file is not FASTA), a record
// without a name or without bases, a name given twice, any other byte in a sequence line (N and IUPAC codes
// included), and a text without any record.
std::string parseSvLibraryText(std::vector<SvElement> & elements, char const * data, size_t length);

// Function readSvLibrary(): the elements of the library at path, plain or gzip compressed. Returns false, after a
// message on standard error naming the file (and line), when it cannot be read or holds a fault.
bool readSvLibrary(std::vector<SvElement> & elements, char const * path);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_SV_LIBRARY_READER_H_

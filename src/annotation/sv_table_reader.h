// Reading an SV table: one line per kind and size class of structural variants.
#ifndef TESSIRO_ANNOTATION_SV_TABLE_READER_H_
#define TESSIRO_ANNOTATION_SV_TABLE_READER_H_

#include <cstddef>
#include <string>
#include <vector>

#include "model/sv_records.h"

namespace seqan {

// Function parseSvTableText(): the classes of an SV table's text. A line is "KIND COUNT MIN MAX [key=value ...]",
// its fields separated by runs of tabs and blanks; a line whose first field starts with "#" and a blank line are
// passed over; LF and CRLF line ends are accepted. KIND is one of the names of svKindName(), in upper case;
// COUNT (0 to 10^9), MIN and MAX (1 <= MIN <= MAX <= 2^32 - 1) are plain decimal integers. The keys each kind
// takes are those of SvClass; a range is "LO-HI" or "N" (for N-N), a share a decimal number from 0 to 1 ("0.25",
// "1"). A relative library= path gets libraryFolder in front ("" or a folder ending in "/"). Returns an empty
// string on success, otherwise the fault, beginning with "line N: " where it has a line.
std::string parseSvTableText(std::vector<SvClass> & classes, char const * data, size_t length,
                             std::string const & libraryFolder);

// Function svTableFolder(): the folder of a table's path that its relative library paths are taken from: the
// path up to and with its last "/", or "" when it holds none.
std::string svTableFolder(char const * tablePath);

// Function readSvTable(): the classes of the SV table at path, plain or gzip compressed. Returns false, after a
// message on standard error naming the file (and line), when it cannot be read, holds a fault or holds no line.
bool readSvTable(std::vector<SvClass> & classes, char const * path);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_SV_TABLE_READER_H_

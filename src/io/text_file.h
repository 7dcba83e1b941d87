// Reading a whole text input file that may be gzip compressed.
#ifndef TESSIRO_IO_TEXT_FILE_H_
#define TESSIRO_IO_TEXT_FILE_H_

#include <string>

namespace seqan {

// Function inflateGzipText(): every gzip member of data, inflated. False, with error set, when it is damaged,
// truncated or followed by bytes that are not gzip data.
bool inflateGzipText(std::string & text, std::string const & data, std::string & error);

// Function readTextFile(): the bytes of the file at path, inflated when they begin with the gzip magic bytes.
// False, with error set ("can't be loaded" faults leave it empty and errno set), when it cannot be read or
// inflated.
bool readTextFile(std::string & text, char const * path, std::string & error);

// Function readTextFileStart(): the first count bytes of the file at path (fewer when it is shorter), inflated
// when it is gzip compressed. False, with errno set, when it cannot be opened or read; a damaged gzip stream
// gives what could be inflated before the damage.
bool readTextFileStart(std::string & start, char const * path, size_t count);

}  // namespace seqan

#endif  // TESSIRO_IO_TEXT_FILE_H_

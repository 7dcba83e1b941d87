// Reading a whole input file into memory.
#ifndef TESSIRO_IO_WHOLE_FILE_H_
#define TESSIRO_IO_WHOLE_FILE_H_

#include <string>

namespace seqan {

// Function readWholeFile(): reads every byte of the file at path into content. Works for regular files,
// pipes and devices. Returns false (errno set) when the file cannot be opened or read, e.g. a directory.
bool readWholeFile(std::string & content, char const * path);

// Function readWholeDescriptor(): the same for an open descriptor, which it does not close.
bool readWholeDescriptor(std::string & content, int fd);

}  // namespace seqan

#endif  // TESSIRO_IO_WHOLE_FILE_H_

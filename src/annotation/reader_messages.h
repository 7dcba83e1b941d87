// What the readers of outside files share in their messages: long values shown by their start, and the report
// of a file that cannot be read or parsed.
#ifndef TESSIRO_ANNOTATION_READER_MESSAGES_H_
#define TESSIRO_ANNOTATION_READER_MESSAGES_H_

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "io/text_file.h"

namespace seqan {

// Function shownText(): a value as the messages name it: a value of millions of characters by its first ones.
inline std::string shownText(std::string const & text)
{
    if (text.size() <= 40)
        return text;
    return text.substr(0, 32) + "... (" + std::to_string(text.size()) + " characters)";
}

// Function readReportedText(): the file at path, inflated when it is gzip (see readTextFile()); false after
// "ROLE PATH can't be loaded: REASON." or "ROLE PATH: REASON." on standard error.
inline bool readReportedText(std::string & text, char const * path, char const * role)
{
    std::string error;
    if (readTextFile(text, path, error))
        return true;
    if (error.empty())
        std::cerr << role << " " << path << " can't be loaded: " << std::strerror(errno) << "." << std::endl;
    else
        std::cerr << role << " " << path << ": " << error << "." << std::endl;
    return false;
}

// Function reportParseFailure(): "ROLE PATH, line N: REASON." for a reason that starts with its line, else
// "ROLE PATH: REASON.".
inline void reportParseFailure(char const * role, char const * path, std::string const & reason)
{
    bool const atLine = reason.compare(0, 5, "line ") == 0;
    std::cerr << role << " " << path << (atLine ? ", " : ": ") << reason << "." << std::endl;
}

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_READER_MESSAGES_H_

// What the fuzz targets of line-based readers share: the lines of a text and the line numbers in a refusal.
#ifndef TESSIRO_TEST_FUZZ_REFUSAL_LINES_H_
#define TESSIRO_TEST_FUZZ_REFUSAL_LINES_H_

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace tessiro_fuzz {

// Function lineCount(): the lines of text, a last one without its line end included.
inline uint64_t lineCount(std::string const & text)
{
    uint64_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

// Function lineOf(): the line a refusal names ("line N: ..."), 0 when it names none.
inline uint64_t lineOf(std::string const & error)
{
    if (error.compare(0, 5, "line ") != 0)
        return 0;
    return std::strtoull(error.c_str() + 5, nullptr, 10);
}

// Function movedBy(): the refusal with every line number in it ("line N") moved by delta.
inline std::string movedBy(std::string const & error, int64_t delta)
{
    std::string moved;
    size_t at = 0;
    for (size_t found = error.find("line ", at); found != std::string::npos; found = error.find("line ", at))
    {
        size_t const digits = found + 5;
        size_t end = digits;
        while (end < error.size() && error[end] >= '0' && error[end] <= '9')
            ++end;
        moved += error.substr(at, digits - at);
        if (end > digits)
            moved += std::to_string(std::strtoll(error.c_str() + digits, nullptr, 10) + delta);
        at = end;
    }
    return moved + error.substr(at);
}

// A text a reader must read as it reads another: the same, or with every line number moved by lineDelta.
struct TextVariant
{
    std::string text;
    int64_t lineDelta;
};

// Function textVariants(): text with a line end after it, with skippedLine (a line the reader passes over) in
// front of it, and, when it holds no CR, with CRLF line ends.
inline std::vector<TextVariant> textVariants(std::string const & text, std::string const & skippedLine)
{
    std::vector<TextVariant> variants = {{text + "\n", 0}, {skippedLine + text, 1}};
    if (text.find('\r') == std::string::npos)
    {
        std::string crlf;
        for (char c : text)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        variants.push_back({crlf, 0});
    }
    return variants;
}

}  // namespace tessiro_fuzz

#endif  // TESSIRO_TEST_FUZZ_REFUSAL_LINES_H_

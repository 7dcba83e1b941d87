/*
 * Loads text that may be gzip compressed, whole or only its start. readTextFile reads the raw
 * bytes first and hands them to inflateGzipText when they begin with the gzip magic, while
 * readTextFileStart leaves detection and inflating to zlib's gz functions.
 */
#include "io/text_file.h"

#include <cerrno>
#include <cstring>
#include <zlib.h>

#include "io/whole_file.h"

namespace seqan {

namespace {

// at must not exceed data.size(), or the subtraction wraps around.
bool startsGzip(std::string const & data, size_t at)
{
    return data.size() - at >= 2 && static_cast<unsigned char>(data[at]) == 0x1f &&
           static_cast<unsigned char>(data[at + 1]) == 0x8b;
}

}  // namespace

bool inflateGzipText(std::string & text, std::string const & data, std::string & error)
{
    text.clear();
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    // 15 is the largest window, and + 16 makes zlib accept only the gzip wrapper.
    if (inflateInit2(&stream, 15 + 16) != Z_OK)
    {
        error = "out of memory";
        return false;
    }
    size_t at = 0;
    char out[1 << 16];
    bool ok = true;
    while (ok && at < data.size())
    {
        if (!startsGzip(data, at))
        {
            error = "the compressed data is followed by bytes that are not gzip data";
            ok = false;
            break;
        }
        inflateReset(&stream);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data() + at));
        stream.avail_in = static_cast<uInt>(data.size() - at);
        int result = Z_OK;
        // Each turn empties out into text; input that stops inside a member ends the loop with an
        // error code instead of Z_STREAM_END.
        while (result == Z_OK)
        {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof(out);
            result = inflate(&stream, Z_NO_FLUSH);
            text.append(out, sizeof(out) - stream.avail_out);
        }
        if (result != Z_STREAM_END)
        {
            error = "the compressed data is damaged or truncated";
            ok = false;
        }
        // avail_in is what the member left over: with 100 bytes and 40 left, the next member
        // starts at 60.
        at = data.size() - stream.avail_in;
    }
    inflateEnd(&stream);
    return ok;
}

bool readTextFileStart(std::string & start, char const * path, size_t count)
{
    start.clear();
    // gzread passes bytes without the gzip magic through unchanged.
    gzFile file = gzopen(path, "rb");
    if (file == nullptr)
        return false;
    start.resize(count);
    int const got = gzread(file, &start[0], static_cast<unsigned>(count));
    int errnum = Z_OK;
    gzerror(file, &errnum);
    int const savedErrno = errno;
    gzclose(file);
    errno = savedErrno;
    start.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // Only a read fault returns false; a damaged stream reports another code.
    return errnum != Z_ERRNO;
}

bool readTextFile(std::string & text, char const * path, std::string & error)
{
    std::string content;
    if (!readWholeFile(content, path))
    {
        // An empty error tells the caller to look at errno, while failures of inflateGzipText set
        // a text.
        error.clear();
        return false;
    }
    if (!startsGzip(content, 0))
    {
        text.swap(content);
        return true;
    }
    return inflateGzipText(text, content, error);
}

}  // namespace seqan

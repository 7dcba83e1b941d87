// gzip members and BGZF blocks made in the tests, so that every member layout can be had without tools.
#ifndef TESSIRO_TEST_SUPPORT_COMPRESSION_H_
#define TESSIRO_TEST_SUPPORT_COMPRESSION_H_

#include <cstdint>
#include <cstring>
#include <string>

#include <libdeflate.h>
#include <zlib.h>

namespace tessiro_test {

// Function gzipMember(): one gzip member holding text, as libdeflate writes it (no optional header fields).
inline std::string gzipMember(std::string const & text, int level = 6)
{
    libdeflate_compressor * c = libdeflate_alloc_compressor(level);
    std::string out(libdeflate_gzip_compress_bound(c, text.size()), '\0');
    size_t const n = libdeflate_gzip_compress(c, text.data(), text.size(), &out[0], out.size());
    libdeflate_free_compressor(c);
    out.resize(n);
    return out;
}

// Function zlibGzipMember(): one gzip member written by zlib with a file name, a comment, an extra field that is
// not BGZF's and a header CRC.
inline std::string zlibGzipMember(std::string const & text)
{
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    deflateInit2(&s, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    gz_header header;
    std::memset(&header, 0, sizeof(header));
    static unsigned char extra[] = {'X', 'Y', 2, 0, 'h', 'i'};
    static char name[] = "genome.fa";
    static char comment[] = "made by a test";
    header.extra = extra;
    header.extra_len = sizeof(extra);
    header.name = reinterpret_cast<Bytef *>(name);
    header.comment = reinterpret_cast<Bytef *>(comment);
    header.hcrc = 1;
    deflateSetHeader(&s, &header);
    std::string out(deflateBound(&s, text.size()) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    s.avail_in = static_cast<uInt>(text.size());
    s.next_out = reinterpret_cast<Bytef *>(&out[0]);
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Function bgzfBlock(): one BGZF block: a gzip member whose extra field holds the BC subfield with the size of
// the block less one.
inline std::string bgzfBlock(std::string const & payload, int level = 6)
{
    libdeflate_compressor * c = libdeflate_alloc_compressor(level);
    std::string body(libdeflate_deflate_compress_bound(c, payload.size()), '\0');
    size_t const n = libdeflate_deflate_compress(c, payload.data(), payload.size(), &body[0], body.size());
    libdeflate_free_compressor(c);
    body.resize(n);
    size_t const total = 18 + body.size() + 8;
    unsigned char const header[18] = {0x1f, 0x8b, 8, 4, 0, 0, 0, 0, 0, 0xff, 6, 0, 'B', 'C', 2, 0,
                                      static_cast<unsigned char>((total - 1) & 0xff),
                                      static_cast<unsigned char>((total - 1) >> 8)};
    std::string block(reinterpret_cast<char const *>(header), 18);
    block += body;
    uint32_t const crc = libdeflate_crc32(0, payload.data(), payload.size());
    uint32_t const isize = static_cast<uint32_t>(payload.size());
    for (uint32_t v : {crc, isize})
        for (unsigned k = 0; k < 4; ++k)
            block += static_cast<char>((v >> (8 * k)) & 0xff);
    return block;
}

// Function bgzf(): text cut into BGZF blocks of at most payload bytes, then the empty end-of-file block.
inline std::string bgzf(std::string const & text, size_t payload = 65280)
{
    std::string out;
    for (size_t k = 0; k < text.size(); k += payload)
        out += bgzfBlock(text.substr(k, payload));
    return out + bgzfBlock(std::string());
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_COMPRESSION_H_

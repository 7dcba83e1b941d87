// Writing output that is produced in blocks: filled by several threads at once, written in order.
#ifndef TESSIRO_IO_BLOCK_WRITER_H_
#define TESSIRO_IO_BLOCK_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <functional>

#include "io/output_file.h"

namespace seqan {

// Fills count bytes from output position begin on into out; may be called from several threads at once.
typedef std::function<void(uint64_t begin, size_t count, char * out)> TBlockFiller;

// Function writeFilledBlocks(): writes total bytes, as fill produces them, to file in blocks of blockSize. With
// more than one thread, that many threads fill blocks ahead while this one writes them in order; the bytes are
// the same for every number of threads. Returns false once a write has failed.
// progress, when given, hears the bytes written so far after every block.
bool writeFilledBlocks(OutputFile & file, uint64_t total, TBlockFiller const & fill, unsigned threads,
                       size_t blockSize = size_t(256) << 10,
                       std::function<void(uint64_t)> const & progress = std::function<void(uint64_t)>());

}  // namespace seqan

#endif  // TESSIRO_IO_BLOCK_WRITER_H_

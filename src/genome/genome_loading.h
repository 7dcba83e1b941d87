// Reading the source genome: a multi-sequence FASTA file, plain or gzip/BGZF compressed, in blocks.
#ifndef TESSIRO_GENOME_GENOME_LOADING_H_
#define TESSIRO_GENOME_GENOME_LOADING_H_

#include <cstddef>
#include <string>

#include "genome/packed_genome.h"
#include "io/progress_bar.h"

namespace seqan {

// How the loader reads: the size of its blocks (small ones in tests reach every boundary case) and the
// threads that may inflate BGZF blocks.
struct GenomeReading
{
    size_t blockSize = size_t(4) << 20;
    unsigned threads = 1;
    ProgressBar * progress = nullptr;  // shows the bytes of the file read so far
};

// Function isGzipData(): tells compressed data by its magic bytes.
inline bool isGzipData(char const * data, size_t length)
{
    return length >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

// Function packGenomeBytes(): the genome in bytes held in memory (plain, gzip or BGZF), read as a file would be.
// A record starts at every '>' that is the first byte or follows '\n' or '\r'; bytes before the first record
// are ignored, and bytes without any record start form one record with the empty name. Names end at the first
// space, tab or backspace; every sequence byte but a line end becomes one base. Returns false with a
// description in error (damaged compressed data, a sequence of 2^32 bases or more), the genome left empty.
bool packGenomeBytes(PackedGenome & genome, char const * data, size_t length, std::string & error,
                     GenomeReading const & reading = GenomeReading());

// Function loadGenomeFile(): reads the file (a pipe too) in blocks into genome. Prints its own messages on
// standard error; returns false when the genome cannot be loaded, leaving it empty.
bool loadGenomeFile(PackedGenome & genome, char const * fileName, GenomeReading const & reading = GenomeReading());

}  // namespace seqan

#endif  // TESSIRO_GENOME_GENOME_LOADING_H_

// Reading the source genome: a multi-sequence FASTA file, plain or gzip/BGZF compressed.
#ifndef TESSIRO_GENOME_GENOME_LOADING_H_
#define TESSIRO_GENOME_GENOME_LOADING_H_

#include <cstdlib>
#include <memory>
#include <string>

#include "model/variant_records.h"

namespace seqan {

// Function cutGenomeRecords(): cuts FASTA bytes into records. A record starts at every '>' that is the first
// byte or follows '\n' or '\r'; bytes before the first record are ignored, and bytes without any record start
// form one record with the empty name. Names end at the first space, tab or backspace; every sequence byte
// but a line end becomes one base. Returns false with a description in error when a sequence is too long.
bool cutGenomeRecords(TGenomeSet & genomes, TNameSet & genomeNames, TNameIndex & genomeIndexByName,
                      char const * data, size_t length, std::string & error);

// Class InflatedBytes: a heap buffer that is grown without being filled first.
struct InflatedBytes
{
    std::unique_ptr<char, void (*)(void *)> data{nullptr, std::free};
    size_t size = 0;
};

// Function decompressGzip(): inflates every gzip member (BGZF included) of data into content. Returns false
// with a description in error when the data is damaged or truncated.
bool decompressGzip(InflatedBytes & content, char const * data, size_t length, std::string & error);

// Function isGzipData(): tells compressed data by its magic bytes.
inline bool isGzipData(char const * data, size_t length)
{
    return length >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

// Function loadGenomeFile(): maps (or, for pipes, reads) the file and cuts it into records. Prints its own
// messages on standard error; returns false when the genome cannot be loaded, leaving the collections empty.
bool loadGenomeFile(TGenomeSet & genomes, TNameSet & genomeNames, TNameIndex & genomeIndexByName,
                    char const * fileName);

// Function loadGenomes()
template <typename TOptions>
bool loadGenomes(char const * fileName, TGenomeSet & genomes, TNameSet & genomeNames,
                 TNameIndex & genomeIndexByName, TOptions const & /*options*/)
{
    return loadGenomeFile(genomes, genomeNames, genomeIndexByName, fileName);
}

}  // namespace seqan

#endif  // TESSIRO_GENOME_GENOME_LOADING_H_

// Writing the simulated sequences as FASTA.
#ifndef TESSIRO_GENOME_FASTA_WRITER_H_
#define TESSIRO_GENOME_FASTA_WRITER_H_

#include <iostream>
#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "io/output_file.h"
#include "io/output_names.h"
#include "io/progress_bar.h"

namespace seqan {

// Function writeSequenceLetters(): the bases as upper-case ACGTN, converted in blocks large enough to be
// written without another copy through the file's buffer.
inline bool writeSequenceLetters(OutputFile & file, std::vector<char> & block, Dna5String const & seq)
{
    static char const letters[5] = {'A', 'C', 'G', 'T', 'N'};
    size_t const blockSize = block.size();
    unsigned char const * bases = reinterpret_cast<unsigned char const *>(begin(seq, Standard()));
    size_t const total = length(seq);
    for (size_t done = 0; done < total;)
    {
        size_t count = std::min(blockSize, total - done);
        for (size_t k = 0; k < count; ++k)
            block[k] = letters[bases[done + k]];
        if (!file.write(block.data(), count))
            return false;
        done += count;
    }
    return true;
}

// Function saveHaplotypeFasta(): streams the simulated genome from the packed source and the settled variants:
// one header line per simulated sequence and its letters in lines of options.lineWidth (0: one line), every
// haplotype A (or haploid) sequence, then every B sequence; with options.splitHaplotypes each haplotype into a
// file of its own (fastaOutputNames()). The bytes are filled in blocks by threads threads and written in order,
// so a file is the same for every number of threads and, unwrapped, the same as saveFasta() writes from
// sequences built in memory. A file gets the index files indexSuffixes() names, the .fai computed from the
// records. Returns false when a file could not be written completely.
// A progress bar, when given, shows the share of each haplotype written.
bool saveHaplotypeFasta(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                        TessiroOptions<IndelCheck> const & options, std::string const & genomeFile, unsigned threads,
                        ProgressBar * progress = nullptr);

// Function saveFasta(): from sequences built in memory, one header line and one unwrapped sequence line per
// simulated sequence. Returns false when the file could not be written completely.
template <typename TGenomeSet, typename TNameSet, typename TOptions>
bool saveFasta(TGenomeSet const & simGenomes, TNameSet const & simGenomeNames, TOptions const & options,
               std::string const & genomeFile)
{
    std::string const fileName = fastaOutputName(options, genomeFile);
    OutputFile file;
    if (!file.open(fileName))
        return false;
    if (options.verbosity >= 1)
        std::cout << "\nWriting simulated genome to " << fileName << "\n";
    if (options.verbosity >= 2)
        std::cout << "Simulated " << length(simGenomes) << "genomes\n";
    std::vector<char> block(OutputFile::kBufferSize);
    unsigned const sources = options.diploid ? length(simGenomes) / 2 : length(simGenomes);
    for (unsigned i = 0; i < length(simGenomes); ++i)
    {
        if (i >= sources && isHaploidSequence(options, i - sources))
            continue;  // written once, as simA
        // The whole name: a NUL byte of a header is part of the name and must not cut it short.
        auto const & name = simGenomeNames[i];
        std::string header = ">" + std::string(toCString(name), length(name)) + "\n";
        if (!file.write(header) || !writeSequenceLetters(file, block, simGenomes[i]) || !file.write("\n", 1))
            break;
    }
    return file.commit();
}

}  // namespace seqan

#endif  // TESSIRO_GENOME_FASTA_WRITER_H_

#include "genome/fasta_writer.h"

#include "genome/haplotype_layout.h"
#include "io/block_writer.h"

namespace seqan {

bool saveHaplotypeFasta(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                        TessiroOptions<IndelCheck> const & options, std::string const & genomeFile, unsigned threads,
                        ProgressBar * progress)
{
    std::string const fileName = fastaOutputName(options, genomeFile);
    OutputFile file;
    if (!file.open(fileName))
        return false;
    unsigned const n = genome.sequenceCount();
    if (options.verbosity >= 1)
        std::cout << "\nWriting simulated genome to " << fileName << "\n";
    if (options.verbosity >= 2)
        std::cout << "Simulated " << (options.diploid ? 2 * n : n) << "genomes\n";
    bool ok = true;
    HaplotypeLayout layout(genome);
    for (Haplotype h : options.diploid ? std::vector<Haplotype>{Haplotype::A, Haplotype::B}
                                       : std::vector<Haplotype>{Haplotype::Haploid})
    {
        layout.clear();
        uint64_t sequenceStart = 0;
        for (unsigned g = 0; g < n; ++g)
        {
            if (h == Haplotype::B && isHaploidSequence(options, g))
            {
                sequenceStart += genome.sequenceLength(g);
                continue;  // written once, as simA
            }
            // The whole name: a NUL byte of a header is part of the name and must not cut it short.
            CharString const & name = genome.names()[g];
            std::string const header = ">" + simulatedSequenceName(options, name, h == Haplotype::B) + "\n";
            layout.addLiteral(header);
            addHaplotypeStretch(layout, genome, indelInfos, snpInfos, h, g, sequenceStart, 0,
                                genome.sequenceLength(g));
            layout.addLiteral("\n", 1);
            sequenceStart += genome.sequenceLength(g);
        }
        if (progress != nullptr)
            progress->stage(h == Haplotype::B ? "Writing haplotype B" : "Writing the simulated genome", layout.size());
        auto const advance = [progress](uint64_t written) {
            if (progress != nullptr)
                progress->advance(written);
        };
        ok = writeFilledBlocks(file, layout.size(),
                               [&layout](uint64_t begin, size_t count, char * out) { layout.fill(begin, count, out); },
                               threads, size_t(256) << 10, advance);
        if (progress != nullptr)
            progress->clear();
        if (!ok)
            break;
    }
    return file.commit() && ok;
}

}  // namespace seqan

/*
 * Streams the simulated genome to one or two FASTA files without holding the simulated sequences
 * in memory. For each file, the haplotypes it holds are written one after another: each gets a
 * layout of source stretches and variants, wrapped into FASTA records, whose bytes are filled
 * block by block as they are written. A running byte count passes from one haplotype to the next,
 * so that index offsets are positions in the whole file.
 */
#include "genome/fasta_writer.h"

#include <algorithm>

#include "genome/fasta_layout.h"
#include "genome/haplotype_layout.h"
#include "io/block_writer.h"

namespace seqan {

namespace {

// The haplotypes each FASTA file holds, in order: one file of all of them, or one file each.
std::vector<std::vector<Haplotype> > haplotypesPerFile(TessiroOptions<IndelCheck> const & options)
{
    // Tested first, so splitHaplotypes has no effect on a haploid run. The outer list is indexed
    // by file number and must stay in step with the names from fastaOutputNames().
    if (!options.diploid)
        return {{Haplotype::Haploid}};
    if (options.splitHaplotypes)
        return {{Haplotype::A}, {Haplotype::B}};
    return {{Haplotype::A, Haplotype::B}};
}

// Function writeHaplotype(): the records of haplotype h, from file position written on; adds their .fai lines
// to fai when it is given.
bool writeHaplotype(OutputFile & file, uint64_t & written, std::string * fai, PackedGenome const & genome,
                    TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                    TessiroOptions<IndelCheck> const & options, Haplotype h, unsigned threads, ProgressBar * progress)
{
    HaplotypeLayout letters(genome);
    FastaLayout layout(letters, options.lineWidth);
    uint64_t sequenceStart = 0;
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        uint64_t const start = sequenceStart;
        // Advanced before the skip below, so that start counts the source bases of haploid
        // sequences too: with lengths 100, 50 and 70 and the second one haploid, the third starts
        // at 150 in B as well.
        sequenceStart += genome.sequenceLength(g);
        if (h == Haplotype::B && isHaploidSequence(options, g))
            continue;  // written once, in haplotype A
        // The record's length is the growth of letters, not the source length, because indels
        // change it: 100 source bases with a net gain of 3 give a record of 103.
        uint64_t const before = letters.size();
        if (options.svs != nullptr)
            addSequenceWithSvs(letters, genome, indelInfos, snpInfos, options.svs->edits(h, g), h, g, start);
        else
            addHaplotypeStretch(letters, genome, indelInfos, snpInfos, h, g, start, 0, genome.sequenceLength(g));
        // The whole name: a NUL byte of a header is part of the name and must not cut it short.
        layout.addRecord(simulatedSequenceName(options, genome.names()[g], h == Haplotype::B), letters.size() - before);
    }
    // Must come before written grows: the offset is the bytes already in the file, so if A took
    // 1000 bytes, B's entries are shifted by 1000.
    if (fai != nullptr)
        layout.appendFaiLines(*fai, written);
    if (progress != nullptr)
        progress->stage(h == Haplotype::B ? "Writing haplotype B" : "Writing the simulated genome", layout.size());
    auto const advance = [progress](uint64_t done) {
        if (progress != nullptr)
            progress->advance(done);
    };
    // Several threads may call fill() at once because it is const; no record may be added from
    // here on. Blocks are 256 KiB.
    bool const ok = writeFilledBlocks(file, layout.size(),
                                      [&layout](uint64_t begin, size_t count, char * out) { layout.fill(begin, count, out); },
                                      threads, size_t(256) << 10, advance);
    written += layout.size();
    if (progress != nullptr)
        progress->clear();
    return ok;
}

}  // namespace

bool saveHaplotypeFasta(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                        TessiroOptions<IndelCheck> const & options, std::string const & genomeFile, unsigned threads,
                        ProgressBar * progress)
{
    std::vector<std::string> const fileNames = fastaOutputNames(options, genomeFile);
    std::vector<std::vector<Haplotype> > const haplotypes = haplotypesPerFile(options);
    bool ok = true;
    for (size_t f = 0; f < fileNames.size(); ++f)
    {
        std::string const & fileName = fileNames[f];
        std::vector<std::string> const indexes =
            indexSuffixes(fileName, false, options.bgzfIndexes, options.plainFastaIndex);
        bool const gzi = std::find(indexes.begin(), indexes.end(), ".gzi") != indexes.end();
        bool const withFai = std::find(indexes.begin(), indexes.end(), ".fai") != indexes.end();
        OutputSettings settings;
        settings.threads = threads;
        settings.index = gzi ? OutputIndex::Gzi : OutputIndex::None;
        OutputFile file;
        if (!file.open(fileName, settings))
        {
            // A file that can't be opened fails the whole call, but the next one is still tried.
            ok = false;
            continue;
        }
        unsigned const n = genome.sequenceCount();
        if (options.verbosity >= 1)
            std::cout << "\nWriting simulated genome to " << fileName << "\n";
        if (options.verbosity >= 2 && f == 0)
            std::cout << "Simulated " << (options.diploid ? 2 * n : n) << "genomes\n";
        uint64_t written = 0;
        std::string fai;
        bool fileOk = true;
        // The first failed haplotype ends this file, as later ones would follow incomplete data.
        for (Haplotype h : haplotypes[f])
            if (!(fileOk = writeHaplotype(file, written, withFai ? &fai : nullptr, genome, indelInfos, snpInfos,
                                          options, h, threads, progress)))
                break;
        if (withFai)
            file.addCompanion(".fai", fai);
        // commit() stands first so that short-circuiting can't skip it after an earlier failure.
        ok = file.commit() && fileOk && ok;
    }
    return ok;
}

}  // namespace seqan

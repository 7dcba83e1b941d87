// Fuzz target: a template file told by its content and read as the run reads it: the VCF/BCF reader for VCF and
// BCF, the template reader otherwise. The input is written to a temporary file (htslib reads files), against a
// genome of four sequences named 1 (120 bases), chr2 (60), s (1) and e (empty). Besides not crashing:
// - every change names a sequence of the genome and lies inside it: a SNP on a base, to a new base A, C, G or T;
//   a deletion ends inside the sequence; an insertion goes before a base or the end, with -size bases of A, C,
//   G and T for each allele;
// - records come in file order, the changes of one record in position order, and the counts add up;
// - a GT that is missing holds no change, a haploid one none on its second allele;
// - a refusal leaves a message on stderr.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "annotation/template_format.h"
#include "annotation/template_reader.h"
#include "annotation/vcf_template_reader.h"
#include "support/stream_capture.h"

using namespace seqan;

namespace {

struct Genome
{
    TNameIndex index;
    std::vector<std::string> sequences = {std::string(), std::string(), "G", ""};
    std::vector<uint64_t> lengths;

    Genome()
    {
        char const * const names[] = {"1", "chr2", "s", "e"};
        for (unsigned i = 0; i < 4; ++i)
            index[CharString(names[i])] = i;
        for (unsigned k = 0; k < 120; ++k)
            sequences[0] += "ACGTTGCA"[k % 8];
        for (unsigned k = 0; k < 60; ++k)
            sequences[1] += "GATTACA"[k % 7];
        for (std::string const & s : sequences)
            lengths.push_back(s.size());
    }
};

// Function inputPath(): one temporary file per process, rewritten for every input.
std::string const & inputPath()
{
    static std::string const path = [] {
        char pattern[] = "/tmp/vcf-template-fuzz-XXXXXX";
        int const fd = mkstemp(pattern);
        if (fd < 0)
            abort();
        close(fd);
        return std::string(pattern);
    }();
    return path;
}

bool bases(std::string const & s)
{
    return s.find_first_not_of("ACGT") == std::string::npos;
}

void checkChanges(std::vector<KnownChange> const & changes, VcfTemplateCounts const & counts, Genome const & genome)
{
    if (counts.changes != changes.size())
        abort();
    for (size_t k = 0; k < changes.size(); ++k)
    {
        KnownChange const & c = changes[k];
        if (c.genomeId >= genome.lengths.size() || c.record >= counts.records)
            abort();
        uint64_t const length = genome.lengths[c.genomeId];
        if (c.size == 0 && (c.pos >= length || !bases(std::string(1, c.base)) ||
                            genome.sequences[c.genomeId][c.pos] == c.base))
            abort();
        if (c.size > 0 && uint64_t(c.pos) + c.size > length)
            abort();
        if (c.size < 0 && (c.pos > length || c.insertedFirst.size() != size_t(-int64_t(c.size)) ||
                           c.insertedSecond.size() != c.insertedFirst.size() || !bases(c.insertedFirst) ||
                           !bases(c.insertedSecond)))
            abort();
        if (c.genotypeMissing && (c.onFirst || c.onSecond))
            abort();
        if (c.haploidGenotype && c.onSecond)
            abort();
        if (k > 0)
        {
            KnownChange const & p = changes[k - 1];
            if (p.record > c.record || (p.record == c.record && p.pos > c.pos))
                abort();
        }
    }
}

bool sameChanges(std::vector<KnownChange> const & a, std::vector<KnownChange> const & b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
    {
        KnownChange const & x = a[k];
        KnownChange const & y = b[k];
        if (x.record != y.record || x.genomeId != y.genomeId || x.pos != y.pos || x.size != y.size ||
            x.base != y.base || x.insertedFirst != y.insertedFirst || x.insertedSecond != y.insertedSecond ||
            x.duplication != y.duplication || x.genotypeMissing != y.genotypeMissing || x.onFirst != y.onFirst ||
            x.onSecond != y.onSecond || x.haploidGenotype != y.haploidGenotype || x.phased != y.phased)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    static Genome const genome;
    std::string const & path = inputPath();
    FILE * file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        abort();

    // std::cout and std::cerr go into buffers while the file is read.
    tessiro_test::StreamCapture out(std::cout);
    tessiro_test::StreamCapture err(std::cerr);
    TemplateFormat format = TemplateFormat::Gff;
    if (!detectTemplateFormat(format, path.c_str()))
        abort();
    TemplateTargets const targets{genome.index, genome.lengths};
    bool read = false;
    if (format == TemplateFormat::Gff)
    {
        String<IndelInfo> templates;
        int64_t maxAbs = 0;
        read = readTemplateFile(templates, maxAbs, path.c_str(), targets, false);
        for (unsigned i = 0; i < length(templates); ++i)
            if (templates[i].genomeId >= genome.lengths.size())
                abort();
    }
    else
    {
        RefCheck const refMatches = [](unsigned g, uint64_t pos, char const * ref, size_t n) {
            std::string const & sequence = genome.sequences[g];
            return pos + n <= sequence.size() && sequence.compare(pos, n, ref, n) == 0;
        };
        std::vector<KnownChange> changes;
        VcfTemplateCounts counts;
        read = readVcfChanges(changes, counts, path.c_str(), targets, "", refMatches);
        if (read)
            checkChanges(changes, counts, genome);
        // Parsing on a thread of its own ahead of the splitting gives the same changes. (Only files that read:
        // htslib 1.16 leaks a few bytes of its inflating threads on a stream damaged past its header. Only one
        // input in eight: starting the threads costs more than reading these small files.)
        std::vector<KnownChange> threaded;
        VcfTemplateCounts threadedCounts;
        if (read && size % 8 == 0 && (!readVcfChanges(threaded, threadedCounts, path.c_str(), targets, "", refMatches, 3) ||
                     !sameChanges(changes, threaded) || threadedCounts.records != counts.records ||
                                      threadedCounts.changes != counts.changes ||
                                      threadedCounts.refMismatch != counts.refMismatch ||
                                      threadedCounts.pastEnd != counts.pastEnd))
            abort();
    }
    if (!read && out.text().empty() && err.text().empty())
        abort();
    return 0;
}

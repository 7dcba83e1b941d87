// The simulation of one run: the checks, the template file read at its point of the run, the samplers, and
// the implanting, settled for the streaming writers or built in memory.
#ifndef TESSIRO_RUN_VARIANT_SIMULATION_H_
#define TESSIRO_RUN_VARIANT_SIMULATION_H_

#include <iostream>

#include "annotation/known_variants.h"
#include "annotation/template_format.h"
#include "annotation/template_reader.h"
#include "annotation/vcf_template_reader.h"
#include "io/input_spool.h"
#include "simulation/implanting.h"
#include "simulation/indel_sampling_ranges.h"
#include "simulation/indel_sampling_templates.h"
#include "simulation/placement_settings.h"
#include "simulation/snp_sampling.h"
#include "simulation/snp_sampling_templates.h"

namespace seqan {

// How a simulation ended.
enum class SimulationOutcome
{
    Done,           // the variant maps are complete (a shortfall is warned of, not fatal)
    NothingToDo,    // an empty genome, no source of indels, or no indel asked for
    TemplatesLost   // the template file cannot be read
};

// Function buildGenomeOffsets(): the start of every sequence in the concatenated coordinate, then the total.
template <typename TGenome>
void buildGenomeOffsets(TGenomeOffsets & genomeOffsets, TGenome const & genomes)
{
    resize(genomeOffsets, length(genomes) + 1, Exact());
    genomeOffsets[0] = 0;
    for (unsigned i = 0; i < length(genomes); ++i)
        genomeOffsets[i + 1] = genomeOffsets[i] + length(genomes[i]);
}

// Function nameSimulatedGenomes(): the source names followed by "simA", then (diploid) by "simB".
template <typename TNameSet>
void nameSimulatedGenomes(TNameSet & simGenomeNames, TNameSet const & genomeNames, bool diploid)
{
    unsigned const n = length(genomeNames);
    resize(simGenomeNames, diploid ? 2 * n : n);
    for (unsigned i = 0; i < n; ++i)
    {
        simGenomeNames[i] = genomeNames[i];
        append(simGenomeNames[i], "simA");
        if (diploid)
        {
            simGenomeNames[n + i] = genomeNames[i];
            append(simGenomeNames[n + i], "simB");
        }
    }
}

// Function hasWork(): false, after the message, when the run has nothing to simulate. A run of SNPs alone
// (no indel asked for) needs neither buckets nor templates.
template <typename TOptions>
bool hasWork(unsigned sequenceCount, TOptions const & options)
{
    if (sequenceCount == 0)
    {
        std::cerr << "Nothing to do, genome empty.\n";
        return false;
    }
    bool const snpsAlone = options.numIndels == 0 && options.numSnps > 0;
    if (snpsAlone)
        return true;
    if (empty(options.ranges) && empty(options.inputIndel))
    {
        std::cerr << "Nothing to do, neither ranges nor indel information given.\n";
        return false;
    }
    if (options.numIndels == 0)
    {
        std::cerr << "Nothing to do, number of indels is zero.\n";
        return false;
    }
    return true;
}


// Class KnownChanges: the primitive changes of a VCF or BCF file, read once for -i and --snp-templates.
struct KnownChanges
{
    std::string path;  // the file read; empty: none yet
    std::vector<KnownChange> changes;
    VcfTemplateCounts counts;
};

// Function reportSkippedRecords(): one line on standard error when records of a VCF could not be used.
inline void reportSkippedRecords(VcfTemplateCounts const & c, std::string const & path)
{
    uint64_t const alleles = c.symbolic + c.breakend + c.spanningDeletion + c.ambiguous;
    if (alleles + c.refMismatch == 0)
        return;
    std::cerr << "Known variants " << path << ": skipped " << c.symbolic << " symbolic, " << c.breakend
              << " breakend, " << c.spanningDeletion << " spanning-deletion and " << c.ambiguous
              << " ambiguous (N or IUPAC) alleles, and " << c.refMismatch
              << " records whose REF differs from the genome." << std::endl;
}

// Function readKnownChanges(): the changes of the VCF or BCF file at path, with the sample's genotypes; the
// file read last is kept, so that -i and --snp-templates naming one file read it once.
template <typename TGenome, typename TOptions>
bool readKnownChanges(KnownChanges & known, std::string const & path, std::string const & readPath,
                      TGenome const & genomes, TNameIndex const & indexByName, TOptions const & options)
{
    if (known.path == path)
        return true;
    known = KnownChanges();
    TemplateTargets const targets = templateTargetsOf(genomes, indexByName);
    RefCheck const refMatches = [&genomes](unsigned g, uint64_t pos, char const * ref, size_t count) {
        if (g >= length(genomes) || pos + count > length(genomes[g]))
            return false;
        for (size_t k = 0; k < count; ++k)
            if (Dna5(ref[k]) != genomes[g][pos + k])
                return false;
        return true;
    };
    if (!readVcfChanges(known.changes, known.counts, path.c_str(), targets, options.sample, refMatches,
                        options.threads, readPath.c_str()))
        return false;
    known.path = path;
    reportSkippedRecords(known.counts, path);
    return true;
}

// Function countKnownTemplates(): the counts of a VCF read, for the summary.
inline void countKnownTemplates(TemplateCounts & counts, VcfTemplateCounts const & read, uint64_t accepted)
{
    counts.read = true;
    counts.vcf = true;
    counts.accepted = accepted;
    counts.unknownSequence = read.unknownSequence;
    counts.pastEnd = read.pastEnd;
    counts.symbolic = read.symbolic;
    counts.breakend = read.breakend;
    counts.spanningDeletion = read.spanningDeletion;
    counts.ambiguous = read.ambiguous;
    counts.refMismatch = read.refMismatch;
}

// Function genotypeUseOf(): how the run's templates take their haplotypes.
template <typename TOptions>
GenotypeUse genotypeUseOf(TOptions const & options)
{
    GenotypeUse use;
    use.keep = options.keepGenotypes;
    use.diploid = options.diploid;
    use.haploidSequences = &options.haploidSequences;
    return use;
}

// Function readTemplates(): the template file of the run (the GFF-like format, or a VCF or BCF file whose
// insertions and deletions are the templates), and the least distance its sizes imply.
template <typename TGenome, typename TOptions>
bool readTemplates(String<IndelInfo> & templateIndels, KnownChanges & known, TGenome const & genomes,
                   TNameIndex const & indexByName, TOptions & options)
{
    int64_t maxAbs = 1;
    std::string const path = toCString(options.inputIndel);
    TemplateCounts * const counts = options.summary != nullptr ? &options.summary->templates : nullptr;
    // The format is told by the first bytes, then the file is read whole: a stream is read once, into a copy.
    bool const alreadyRead = known.path == path;
    InputSpool spool;
    if (!alreadyRead && !spool.open(path))
    {
        std::cerr << "Template indels " << options.inputIndel << " can't be loaded." << std::endl;
        return false;
    }
    TemplateFormat format = TemplateFormat::Gff;
    if (!alreadyRead && !detectTemplateFormat(format, spool.readPath().c_str()))
        format = TemplateFormat::Gff;  // the GFF-like reader reports what cannot be read
    if (alreadyRead || format != TemplateFormat::Gff)
    {
        if (!readKnownChanges(known, path, spool.readPath(), genomes, indexByName, options))
        {
            std::cerr << "Template indels " << options.inputIndel << " can't be loaded." << std::endl;
            return false;
        }
        knownIndelTemplates(templateIndels, known.changes, genotypeUseOf(options));
        for (IndelInfo const & indel : templateIndels)
            maxAbs = std::max<int64_t>(maxAbs, indel.size < 0 ? -int64_t(indel.size) : indel.size);
        if (counts != nullptr)
            countKnownTemplates(*counts, known.counts, length(templateIndels));
    }
    else if (!readTemplateFile(templateIndels, maxAbs, path.c_str(), templateTargetsOf(genomes, indexByName),
                               options.verbosity >= 2, counts, spool.readPath().c_str()))
    {
        std::cerr << "Template indels " << options.inputIndel << " can't be loaded." << std::endl;
        return false;
    }
    applyTemplateSizes(options, maxAbs, length(templateIndels));
    return true;
}

template <typename TGenome, typename TOptions>
bool readTemplates(String<IndelInfo> & templateIndels, TGenome const & genomes, TNameIndex const & indexByName,
                   TOptions & options)
{
    KnownChanges known;
    return readTemplates(templateIndels, known, genomes, indexByName, options);
}

// Function readSnpTemplates(): the SNPs of the --snp-templates file.
template <typename TGenome, typename TOptions>
bool readSnpTemplates(std::vector<SnpInfo> & templates, KnownChanges & known, TGenome const & genomes,
                      TNameIndex const & indexByName, TOptions & options)
{
    std::string const & path = options.snpTemplates;
    InputSpool spool;
    TemplateFormat format = TemplateFormat::Vcf;
    bool const readable = known.path == path ||
                          (spool.open(path) && detectTemplateFormat(format, spool.readPath().c_str()));
    if (!readable || format == TemplateFormat::Gff ||
        !readKnownChanges(known, path, spool.readPath(), genomes, indexByName, options))
    {
        std::cerr << "SNP templates " << path << " can't be loaded"
                  << (format == TemplateFormat::Gff ? ": a VCF or BCF file is needed." : ".") << std::endl;
        return false;
    }
    knownSnpTemplates(templates, known.changes, genotypeUseOf(options));
    if (options.summary != nullptr)
        countKnownTemplates(options.summary->snpTemplates, known.counts, templates.size());
    return true;
}

// Function sampleIndels(): the indels from the templates or the size buckets, with a warning when they fell
// short. False when the template file cannot be read.
template <typename TGenome, typename TOptions>
bool sampleIndels(TIndelInfos & indelInfos, KnownChanges & known, TGenome const & genomes,
                  TGenomeOffsets const & genomeOffsets, TNameIndex const & indexByName, TOptions & options)
{
    bool allIndels = false;
    if (!empty(options.inputIndel))
    {
        if (options.verbosity >= 1)
            std::cout << "Start generating positions." << std::endl;
        String<IndelInfo> templateIndels;
        if (!readTemplates(templateIndels, known, genomes, indexByName, options))
            return false;
        allIndels = sampleIndelsFromTemplates(indelInfos, templateIndels, genomeOffsets, genomes, options);
    }
    else
    {
        allIndels = simulateIndelsFromRanges(indelInfos, genomes, genomeOffsets, options);
    }
    if (!allIndels)
        std::cout << "WARNING! Only " << indelInfos.size() << " indels could be implanted.\n";
    return true;
}

// Function sampleVariants(): fills both variant maps: the indels (none in a run of SNPs alone), then the SNPs,
// with a warning for each kind that fell short.
template <typename TGenome, typename TOptions>
SimulationOutcome sampleVariants(TIndelInfos & indelInfos, TSnpInfos & snpInfos, TGenome const & genomes,
                                 TNameIndex const & indexByName, TOptions & options)
{
    if (!hasWork(length(genomes), options))
        return SimulationOutcome::NothingToDo;
    TGenomeOffsets genomeOffsets;
    buildGenomeOffsets(genomeOffsets, genomes);
    if (options.verbosity >= 1)
        std::cout << "Creating genome names." << std::endl;
    // A run without its templates is not the run asked for.
    KnownChanges known;
    if (options.numIndels > 0 && !sampleIndels(indelInfos, known, genomes, genomeOffsets, indexByName, options))
        return SimulationOutcome::TemplatesLost;
    // A run of SNPs alone places no template, but a template file it names must still be there to be read.
    String<IndelInfo> unused;
    if (options.numIndels == 0 && !empty(options.inputIndel) &&
        !readTemplates(unused, known, genomes, indexByName, options))
        return SimulationOutcome::TemplatesLost;
    bool allSnps = true;
    if (!options.snpTemplates.empty())
    {
        std::vector<SnpInfo> templates;
        if (!readSnpTemplates(templates, known, genomes, indexByName, options))
            return SimulationOutcome::TemplatesLost;
        allSnps = sampleSnpsFromTemplates(snpInfos, templates, genomes, genomeOffsets, options);
    }
    else
    {
        allSnps = simulateSnps(snpInfos, genomes, genomeOffsets, options);
    }
    if (!allSnps)
        std::cout << "WARNING! Only " << snpInfos.size() << " SNPs could be implanted.\n";
    return SimulationOutcome::Done;
}

// Function simulateIndels(): the whole simulation in memory: the variants sampled and implanted into simulated
// sequences built from the sources (which are written to during the implanting and restored, see
// implantVariants()). Returns 0 when the sequences and both maps are complete, 1 when the run has nothing to
// do, 2 when the template file cannot be loaded.
template <typename TOptions>
int simulateIndels(TGenomeSet & genomes, TNameSet const & genomeNames, TNameIndex const & genomeIndexByName,
                   TGenomeSet & simGenomes, TNameSet & simGenomeNames, TIndelInfos & indelInfos, TSnpInfos & snpInfos,
                   TOptions & options)
{
    SimulationOutcome outcome = sampleVariants(indelInfos, snpInfos, genomes, genomeIndexByName, options);
    if (outcome == SimulationOutcome::NothingToDo)
        return 1;
    if (outcome == SimulationOutcome::TemplatesLost)
        return 2;
    nameSimulatedGenomes(simGenomeNames, genomeNames, options.diploid);
    resize(simGenomes, length(simGenomeNames));
    implantVariants(simGenomes, indelInfos, snpInfos, genomes, options);
    return 0;
}

}  // namespace seqan

#endif  // TESSIRO_RUN_VARIANT_SIMULATION_H_

// The settings of one run, as the command line gives them and the placement rules derive them.
#ifndef TESSIRO_MODEL_RUN_OPTIONS_H_
#define TESSIRO_MODEL_RUN_OPTIONS_H_

#include <string>
#include <vector>

#include <seqan/basic.h>

#include "model/placement_regions.h"
#include "model/run_summary.h"
#include "model/structural_variants.h"
#include <seqan/sequence.h>
#include <seqan/stream.h>

namespace seqan {

// Tag type of the options record.
struct IndelCheck
{};

// Class TessiroOptions: every setting of one run.
template <typename TSpec = IndelCheck>
struct TessiroOptions
{
    CharString output;       // simulated FASTA; also the base of the info-file names
    CharString outputIndel;  // indel info file
    CharString outputSnp;    // SNP info file
    CharString outputVcf;    // VCF truth set; empty: none written
    CharString inputIndel;   // template indel file; non-empty selects the template sampler
    unsigned numIndels;      // indels to place
    String<Pair<int, int> > ranges;  // size buckets [rangeBegin, rangeEnd), file order
    String<double> rangeProbs;       // one weight per bucket, normalised by the samplers
    unsigned numSnps;        // SNPs to place
    int minDistance;         // least distance between two indels, in the concatenated coordinate
    double duplicationProb;  // chance that a simulated insertion copies the bases before it
    int nFreeMargin;         // half-width of the window that must hold no N
    bool diploid;            // two haplotypes per source sequence
    int verbosity;           // 0 quiet; the command line yields 0, 1 or 3
    unsigned threads;        // threads for loading and writing; no output depends on them
    double homFraction;      // diploid: the share of homozygous variants; negative: the one-third draw
    double titv;             // transitions per transversion of the SNPs; 0: the new base drawn uniformly
    std::vector<char> haploidSequences;  // diploid: per sequence, whether it has one haplotype only
    PlacementRegions regions;            // --include and --exclude; none: anywhere
    RunSummary * summary;                // counts for --summary; null: none kept
    std::string snpTemplates;            // VCF/BCF whose SNPs the SNPs are drawn from; empty: uniform positions
    bool keepGenotypes;                  // template haplotypes come from the sample's GT
    std::string sample;                  // the sample whose GT is kept; empty: the first
    double novelFraction;                // the share of sampled templates moved to a drawn position
    std::string nameSuffixA;             // appended to a source name to name its haplotype A (or haploid) record
    std::string nameSuffixB;             // the same for haplotype B
    bool hapPositions;                   // --hap-positions: the info files give posA= and posB= after simPos
    bool splitHaplotypes;    // one FASTA per haplotype instead of output
    unsigned lineWidth;      // letters per sequence line of the FASTA; 0: one line per record
    bool bgzfIndexes;        // a BGZF FASTA gets its .fai and .gzi, a BGZF VCF its .csi
    bool plainFastaIndex;    // a plain FASTA gets its .fai
    std::string svTable;     // --sv: the SV table; empty: no structural variants
    std::string outputSv;    // --output-sv: the SV info file; empty: OUTPUT.sv.info
    unsigned svMargin;       // --sv-margin: least distance of an SV from another and from a sequence end
    bool svSymbolic;         // --sv-symbolic: DEL, INS, DUP and INV written with symbolic alleles in the VCF
    SvCatalog const * svs;   // the placed SVs once sampled; null: none

    TessiroOptions() :
        numIndels(100), numSnps(0), minDistance(60), duplicationProb(0.5), nFreeMargin(10),
        diploid(false), verbosity(0), threads(1), homFraction(-1), titv(0), summary(nullptr),
        keepGenotypes(false), novelFraction(0), nameSuffixA("simA"), nameSuffixB("simB"), hapPositions(false),
        splitHaplotypes(false), lineWidth(0), bgzfIndexes(true), plainFastaIndex(false), svMargin(100),
        svSymbolic(false), svs(nullptr)
    {}
};

// Function isHaploidSequence(): a sequence that a diploid run gives one haplotype only (--haploid).
template <typename TOptions>
bool isHaploidSequence(TOptions const & options, unsigned g)
{
    return g < options.haploidSequences.size() && options.haploidSequences[g];
}

// Function simulatedSequenceName(): the name of a source sequence's record in haplotype B, or else in A (or the
// haploid run): the whole source name, NUL bytes included, and the haplotype's suffix.
template <typename TOptions, typename TName>
std::string simulatedSequenceName(TOptions const & options, TName const & sourceName, bool haplotypeB)
{
    return wholeName(sourceName) + (haplotypeB ? options.nameSuffixB : options.nameSuffixA);
}

}  // namespace seqan

#endif  // TESSIRO_MODEL_RUN_OPTIONS_H_

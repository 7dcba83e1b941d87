// The records and collections shared by every stage of a run.
#ifndef TESSIRO_MODEL_VARIANT_RECORDS_H_
#define TESSIRO_MODEL_VARIANT_RECORDS_H_

#include <cstdint>
#include <map>

#include <seqan/basic.h>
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

    TessiroOptions() :
        numIndels(100), numSnps(0), minDistance(60), duplicationProb(0.5), nFreeMargin(10),
        diploid(false), verbosity(0)
    {}
};

// Class IndelInfo: one template or simulated indel.
struct IndelInfo
{
    unsigned genomeId;     // index of the source sequence
    unsigned originalPos;  // 0-based, in the source sequence
    unsigned simPos;       // 0-based, in the simulated sequence; written by the implanting
    int size;              // > 0: deletion of size bases at originalPos; <= 0: insertion of -size bases before it
    bool duplication;      // insertion copies the -size bases before originalPos
    bool inHaplotypeA;
    bool inHaplotypeB;
    bool heterozygous;     // in one haplotype only
    CharString id;         // template ID; empty for indels drawn from size ranges

    IndelInfo() :
        genomeId(0), originalPos(0), simPos(0), size(0), duplication(false), inHaplotypeA(false),
        inHaplotypeB(false), heterozygous(false)
    {}
};

// Class SnpInfo: one simulated single-base substitution.
struct SnpInfo
{
    unsigned genomeId;     // index of the source sequence
    unsigned originalPos;  // 0-based, in the source sequence
    unsigned simPos;       // 0-based, in the simulated sequence of the haplotype that reports it
    Dna5 base;             // the new base, never N and never the source base
    bool inHaplotypeA;
    bool inHaplotypeB;
    bool heterozygous;

    SnpInfo() :
        genomeId(0), originalPos(0), simPos(0), base(0), inHaplotypeA(false), inHaplotypeB(false),
        heterozygous(false)
    {}
};

// Both maps are keyed by the concatenated coordinate, genomeOffsets[genomeId] + originalPos, which is
// 64-bit so that genomes of 2^31 bases and more can be simulated.
typedef std::map<int64_t, IndelInfo> TIndelInfos;
typedef std::map<int64_t, SnpInfo> TSnpInfos;

typedef StringSet<Dna5String> TGenomeSet;
typedef StringSet<CharString> TNameSet;
typedef std::map<CharString, unsigned> TNameIndex;
// Start of every source sequence in the concatenated coordinate, then the total length.
typedef String<uint64_t> TGenomeOffsets;

}  // namespace seqan

#endif  // TESSIRO_MODEL_VARIANT_RECORDS_H_

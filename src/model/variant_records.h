// The variant records and the collections that hold them and the genome.
#ifndef TESSIRO_MODEL_VARIANT_RECORDS_H_
#define TESSIRO_MODEL_VARIANT_RECORDS_H_

#include <cstdint>
#include <map>
#include <string>

#include <seqan/basic.h>
#include <seqan/sequence.h>
#include <seqan/stream.h>

namespace seqan {

// Where a variant's haplotypes come from: drawn when it is placed, or kept from a template's genotype.
enum class KeptGenotype : unsigned char
{
    None,            // drawn when placed
    Given,           // inHaplotypeA and inHaplotypeB hold the template's haplotypes
    EitherHaplotype  // one haplotype, drawn when placed (an unphased heterozygous genotype)
};

// Class IndelInfo: one template or simulated indel.
struct IndelInfo
{
    unsigned genomeId;     // index of the source sequence
    unsigned originalPos;  // 0-based, in the source sequence
    unsigned simPos;       // 0-based, in the simulated sequence; written by the implanting
    unsigned simPosA;      // 0-based, simPos in haplotype A's (or the haploid) sequence
    int size;              // > 0: deletion of size bases at originalPos; <= 0: insertion of -size bases before it
    bool duplication;      // insertion copies the -size bases before originalPos
    bool inHaplotypeA;
    bool inHaplotypeB;
    bool heterozygous;     // in one haplotype only
    CharString id;         // template ID; empty for indels drawn from size ranges
    std::string insertedBases;  // the letters a random insertion puts in, drawn when it is implanted
    std::string insertedBasesB;  // haplotype B's letters where they differ from insertedBases (known variants)
    bool basesGiven;             // the inserted letters come with the template: neither drawn nor copied
    KeptGenotype genotype;

    IndelInfo() :
        genomeId(0), originalPos(0), simPos(0), simPosA(0), size(0), duplication(false), inHaplotypeA(false),
        inHaplotypeB(false), heterozygous(false), basesGiven(false), genotype(KeptGenotype::None)
    {}
};

// Class SnpInfo: one simulated single-base substitution.
struct SnpInfo
{
    unsigned genomeId;     // index of the source sequence
    unsigned originalPos;  // 0-based, in the source sequence
    unsigned simPos;       // 0-based, in the simulated sequence of the haplotype that reports it
    unsigned simPosA;      // 0-based, simPos in haplotype A's (or the haploid) sequence
    Dna5 base;             // the new base, never N and never the source base
    bool inHaplotypeA;
    bool inHaplotypeB;
    bool heterozygous;
    KeptGenotype genotype;

    SnpInfo() :
        genomeId(0), originalPos(0), simPos(0), simPosA(0), base(0), inHaplotypeA(false), inHaplotypeB(false),
        heterozygous(false), genotype(KeptGenotype::None)
    {}
};

// Which haplotype a pass builds or a writer walks. A haploid run has the one haplotype Haploid.
enum class Haplotype
{
    Haploid,
    A,
    B
};

// Function takesPart(): whether the haplotype carries the variant; the haploid one carries every variant.
template <typename TVariant>
bool takesPart(TVariant const & variant, Haplotype haplotype)
{
    return haplotype == Haplotype::Haploid || (haplotype == Haplotype::A ? variant.inHaplotypeA : variant.inHaplotypeB);
}

// Function insertedLetters(): the letters an insertion puts into haplotype h.
inline std::string const & insertedLetters(IndelInfo const & indel, Haplotype h)
{
    return h == Haplotype::B && !indel.insertedBasesB.empty() ? indel.insertedBasesB : indel.insertedBases;
}

// Function fitsItsSequence(): an indel whose implanting reads no base outside its sequence: it starts inside
// it, a deletion ends inside it, and a duplication copies only bases of it.
inline bool fitsItsSequence(IndelInfo const & indel, uint64_t seqLength)
{
    int64_t const pos = indel.originalPos;
    if (static_cast<uint64_t>(pos) >= seqLength)
        return false;
    if (indel.size > 0)
        return static_cast<uint64_t>(pos + indel.size) <= seqLength;
    return !indel.duplication || pos + indel.size >= 0;
}

// Both maps are keyed by the concatenated coordinate, genomeOffsets[genomeId] + originalPos, which is
// 64-bit so that genomes of 2^31 bases and more can be simulated.
typedef std::map<int64_t, IndelInfo> TIndelInfos;
typedef std::map<int64_t, SnpInfo> TSnpInfos;

typedef StringSet<Dna5String> TGenomeSet;
typedef StringSet<CharString> TNameSet;
typedef std::map<CharString, unsigned> TNameIndex;
// Start of every source sequence in the concatenated coordinate, then the total length.
typedef String<uint64_t> TGenomeOffsets;

// Function wholeName(): a sequence name as stored, NUL bytes included.
inline std::string wholeName(CharString const & name)
{
    return std::string(toCString(name), length(name));
}

}  // namespace seqan

#endif  // TESSIRO_MODEL_VARIANT_RECORDS_H_

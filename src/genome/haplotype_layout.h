// A haplotype's letters described, not held: stretches of the packed source and literal letters (SNP bases,
// inserted bases, header lines), from which any range of the output can be filled on demand.
#ifndef TESSIRO_GENOME_HAPLOTYPE_LAYOUT_H_
#define TESSIRO_GENOME_HAPLOTYPE_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "model/structural_variants.h"

namespace seqan {

// Class HaplotypeLayout: the output as a list of pieces in order. Filling is const and may run in several
// threads at once.
class HaplotypeLayout
{
public:
    explicit HaplotypeLayout(PackedGenome const & genome) : genome_(genome) {}

    void addLiteral(char const * letters, size_t count);
    void addLiteral(std::string const & letters) { addLiteral(letters.data(), letters.size()); }
    void addSource(unsigned g, uint64_t begin, uint64_t end);
    // Function addReverseSource(): the reverse complement of the source bases [begin, end) of sequence g.
    void addReverseSource(unsigned g, uint64_t begin, uint64_t end);
    // Function addRepeatedSource(): copies copies in a row of the source bases [begin, end) of sequence g, each
    // reverse-complemented when reverse.
    void addRepeatedSource(unsigned g, uint64_t begin, uint64_t end, uint32_t copies, bool reverse);

    uint64_t size() const { return pieces_.empty() ? 0 : pieces_.back().outEnd; }
    // Function fill(): the count letters from output position begin on, into out.
    void fill(uint64_t begin, size_t count, char * out) const;
    // Function letters(): the whole output as a string (small layouts: VCF alleles, tests).
    std::string letters() const;
    // Function heldBytes(): the bytes the pieces and literal letters take, for the tests.
    size_t heldBytes() const;
    void clear();

private:
    struct Piece
    {
        uint64_t outEnd;  // output length after the piece
        uint64_t from;    // source position, offset in the literal pool, or index in repeats_
        uint32_t genomeId;
        bool literal;
        bool reverse;     // a source stretch read as its reverse complement
        bool repeated;    // copies in a row of the source stretch repeats_[from]
    };
    static_assert(sizeof(Piece) <= 24, "a piece takes no more than 24 bytes");

    // The source stretch of a repeated piece: its first base and its length (the piece holds whole copies).
    struct RepeatedStretch
    {
        uint64_t begin;
        uint64_t length;
    };

    // Function fillSource(): count letters of the source stretch [begin, begin + length) of g (reverse-complemented
    // when reverse) from letter within of the stretch on.
    void fillSource(unsigned g, uint64_t begin, uint64_t length, bool reverse, uint64_t within, size_t count,
                    char * out) const;

    PackedGenome const & genome_;
    std::vector<Piece> pieces_;
    std::string pool_;
    std::vector<RepeatedStretch> repeats_;
};

// Function addHaplotypeStretch(): the letters haplotype h holds in place of the source bases [begin, end) of
// sequence g (whose first base has the key sequenceStart in the variant maps): the source with the SNPs that h
// carries there, less the stretches its deletions remove, with its insertions put in. An insertion at begin
// belongs to the stretch only when begin is 0; one at end belongs to it. A duplication copies the source bases
// before it with the haplotype's SNPs in place.
void addHaplotypeStretch(HaplotypeLayout & layout, PackedGenome const & genome, TIndelInfos const & indelInfos,
                         TSnpInfos const & snpInfos, Haplotype h, unsigned g, uint64_t sequenceStart, uint64_t begin,
                         uint64_t end);

// Function addSequenceWithSvs(): the whole record of sequence g in haplotype h when h's SVs edit it: the
// stretches between the edits as addHaplotypeStretch() lays them out, and in place of each edited stretch what
// the edit puts there. Small variants never lie in an edited stretch, so the edits' source pieces are plain.
void addSequenceWithSvs(HaplotypeLayout & layout, PackedGenome const & genome, TIndelInfos const & indelInfos,
                        TSnpInfos const & snpInfos, std::vector<SvEdit> const & edits, Haplotype h, unsigned g,
                        uint64_t sequenceStart);

}  // namespace seqan

#endif  // TESSIRO_GENOME_HAPLOTYPE_LAYOUT_H_

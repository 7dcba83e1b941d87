// The source genome held packed: two bits a base, with the N runs of each sequence kept aside.
#ifndef TESSIRO_GENOME_PACKED_GENOME_H_
#define TESSIRO_GENOME_PACKED_GENOME_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/variant_records.h"

namespace seqan {

// Class GrowableBytes: anonymous memory that grows by remapping its pages, so a buffer of gigabytes is never
// copied nor held twice while it grows; pages not yet written are not resident.
class GrowableBytes
{
public:
    GrowableBytes() = default;
    GrowableBytes(GrowableBytes const &) = delete;
    GrowableBytes & operator=(GrowableBytes const &) = delete;
    GrowableBytes(GrowableBytes && other) noexcept { swap(other); }
    GrowableBytes & operator=(GrowableBytes && other) noexcept
    {
        GrowableBytes moved(std::move(other));
        swap(moved);
        return *this;
    }
    ~GrowableBytes();

    // Function ensureCapacity(): room for at least capacity bytes, contents kept; false when no memory is had.
    bool ensureCapacity(size_t capacity);
    // Function resize(): size must not exceed the capacity; new bytes are zero.
    void resize(size_t size) { size_ = size; }
    size_t size() const { return size_; }
    unsigned char * data() { return data_; }
    unsigned char const * data() const { return data_; }
    void clear();

private:
    void swap(GrowableBytes & other) noexcept;

    unsigned char * data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// A stretch [begin, end) of N bases in one sequence.
struct NRun
{
    uint32_t begin;
    uint32_t end;
};

// Where one sequence's bases are kept.
struct PackedSequenceInfo
{
    uint64_t length = 0;
    uint64_t codeOffset = 0;  // first byte of its two-bit codes; every sequence starts on a byte
    size_t runsBegin = 0;     // its N runs: runs[runsBegin, runsEnd), sorted and apart
    size_t runsEnd = 0;
    int plainIndex = -1;      // >= 0: held one Dna5 ordinal a byte in plain[plainIndex] (dense N), no codes
};

// Class PackedGenome: the named sequences of a genome. The two-bit codes are A 0, C 1, T 2, G 3, the second and
// third bits of the letter's ASCII code, which lets the loader pack a letter without a table; an N is stored as
// code 0 and told by its run. A sequence whose N runs would cost more than a byte a base is held plain instead.
class PackedGenome;

// Class PackedSequenceRef: one sequence of a packed genome, read like a Dna5 string.
struct PackedSequenceRef
{
    PackedGenome const * genome;
    unsigned id;

    Dna5 operator[](uint64_t pos) const;
};

class PackedGenome
{
public:
    PackedSequenceRef operator[](unsigned g) const { return PackedSequenceRef{this, g}; }
    unsigned sequenceCount() const { return static_cast<unsigned>(sequences_.size()); }
    uint64_t sequenceLength(unsigned g) const { return sequences_[g].length; }
    uint64_t totalLength() const;
    TNameSet const & names() const { return names_; }
    TNameIndex const & indexByName() const { return indexByName_; }

    // Function base(): the base at pos as a Dna5 value.
    Dna5 base(unsigned g, uint64_t pos) const;
    // Function holdsN(): whether [begin, end) of sequence g holds an N.
    bool holdsN(unsigned g, uint64_t begin, uint64_t end) const;
    // Function decodeLetters(): writes the bases [begin, end) of sequence g as upper-case ACGTN to out.
    void decodeLetters(unsigned g, uint64_t begin, uint64_t end, char * out) const;
    // Function nRuns(): the N runs of sequence g in order.
    std::vector<NRun> nRuns(unsigned g) const;
    // Function heldBytes(): the bytes the bases take, for the benchmarks and tests.
    size_t heldBytes() const;

    void clear();

private:
    friend class PackedGenomeBuilder;

    std::vector<PackedSequenceInfo> sequences_;
    GrowableBytes codes_;
    std::vector<NRun> runs_;
    std::vector<GrowableBytes> plain_;
    TNameSet names_;
    TNameIndex indexByName_;
};

// Class PackedGenomeBuilder: appends sequences to a genome, one at a time, from text bytes.
class PackedGenomeBuilder
{
public:
    explicit PackedGenomeBuilder(PackedGenome & genome) : genome_(genome) {}

    // Function beginSequence(): starts the next sequence.
    void beginSequence(CharString const & name);
    // Function appendText(): every byte a base (A, C, G, T, U in either case, any other byte N); the text holds no
    // line ends. False, with error set, when the sequence reaches 2^32 bases or memory runs out.
    bool appendText(char const * text, size_t length, std::string & error);
    // Function appendLines(): the same for text with line ends (LF, CR), which are passed over; a large text is
    // packed by the builder's threads, with the same result.
    bool appendLines(char const * text, size_t length, std::string & error);
    void setThreads(unsigned threads) { threads_ = threads < 1 ? 1 : threads; }
    // Function endSequence(): closes the current sequence and registers its name.
    bool endSequence(std::string & error);
    // Function dropSequence(): forgets the current sequence, as though it had not begun.
    void dropSequence();
    bool inSequence() const { return open_; }

private:
    bool appendPacked(unsigned char const * in, size_t length);
    bool appendLinesInParallel(unsigned char const * in, unsigned char const * stop, bool carriageReturns,
                               std::string & error);
    bool checkDensity(std::string & error);
    bool reportTooLong(std::string & error);
    void appendPlain(unsigned char const * in, size_t length);
    void flushCodes();
    bool switchToPlain(std::string & error);

    PackedGenome & genome_;
    bool open_ = false;
    CharString name_;
    PackedSequenceInfo current_;
    uint64_t acc_ = 0;     // codes not yet stored, the lowest first
    unsigned accBases_ = 0;
    unsigned threads_ = 1;
};

inline uint64_t length(PackedSequenceRef const & sequence)
{
    return sequence.genome->sequenceLength(sequence.id);
}

inline unsigned length(PackedGenome const & genome)
{
    return genome.sequenceCount();
}

// Function isNFreeWindow(): true when the 2 * margin bases center - margin ... center + margin - 1 exist and none
// is N. A window that leaves the sequence fails; an empty window passes.
inline bool isNFreeWindow(PackedSequenceRef const & seq, int64_t center, int64_t margin)
{
    if (margin <= 0)
        return true;
    if (center < margin || center + margin > static_cast<int64_t>(length(seq)))
        return false;
    return !seq.genome->holdsN(seq.id, static_cast<uint64_t>(center - margin), static_cast<uint64_t>(center + margin));
}


inline Dna5 PackedSequenceRef::operator[](uint64_t pos) const
{
    return genome->base(id, pos);
}

// Function nRunsOfOrdinals(): the N runs of bases held one Dna5 ordinal a byte.
std::vector<NRun> nRunsOfOrdinals(unsigned char const * bases, uint64_t length);

// Function packGenome(): a packed copy of sequences held one Dna5 value a byte.
PackedGenome packGenome(TGenomeSet const & genomes, TNameSet const & names);

// Function unpackGenome(): the sequences one Dna5 value a byte, for the in-memory implanting.
void unpackGenome(TGenomeSet & genomes, PackedGenome const & genome);

}  // namespace seqan

#endif  // TESSIRO_GENOME_PACKED_GENOME_H_

/*
 * Packs text bytes into two-bit codes and reads them back as letters or Dna5 values. A sequence
 * passes through beginSequence(), then appendText() or appendLines(), then endSequence(), which
 * makes it visible to readers, or dropSequence(). Up to 31 codes wait in the builder between
 * appends; full words of 32 go straight into the shared code buffer, and an N leaves code 0 there
 * plus a place in the shared run list, so readers need both. When runs get too dense, the current
 * sequence moves to one ordinal a byte, and appending and reading branch on plainIndex.
 */
#include "genome/packed_genome.h"

#include <algorithm>
#include <cstring>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace seqan {

namespace {

// Lies outside the two-bit range, so it must be replaced by 0 before it is merged into a code
// word: its set bit would land in the next base's code.
constexpr unsigned char kNCode = 4;

// Where a packer stands: the next base position, and the codes not yet stored.
struct PackState
{
    // While a sequence is packed, filled equals pos % 32: it starts at 0 with nothing held, and a
    // later parallel piece starts on a multiple of 32 with nothing held. So pos - filled is the
    // first base of the current word and divides evenly by 4 into a byte offset.
    uint64_t pos;
    uint64_t acc;
    unsigned filled;
};

// Byte to two-bit code: A 0, C 1, T and U 2, G 3 in either case; every other byte kNCode.
struct CodeTable
{
    unsigned char code[256];
    unsigned char ordinal[256];  // byte to Dna5 ordinal, for plain sequences
    CodeTable()
    {
        std::fill(code, code + 256, kNCode);
        std::fill(ordinal, ordinal + 256, 4);
        char const * letters = "ACGTUacgtu";
        unsigned char const ordinals[10] = {0, 1, 2, 3, 3, 0, 1, 2, 3, 3};
        for (unsigned k = 0; k < 10; ++k)
        {
            unsigned char c = static_cast<unsigned char>(letters[k]);
            // Bits 1 and 2 give the code: 'G' is 0x47, and 0x47 >> 1 is 0x23, whose low two bits
            // are 3. Lower case differs in bit 5 only, and U (0x55) yields 2 as T (0x54) does.
            code[c] = (c >> 1) & 3;
            ordinal[c] = ordinals[k];
        }
    }
};

CodeTable const & codeTable()
{
    static CodeTable const table;
    return table;
}

char const kCodeLetters[4] = {'A', 'C', 'T', 'G'};
// Dna5 orders its letters A, C, G, T, so the last two swap: code 2 is T, ordinal 3, and code 3 is
// G, ordinal 2.
unsigned char const kCodeOrdinals[4] = {0, 1, 3, 2};
char const kOrdinalLetters[5] = {'A', 'C', 'G', 'T', 'N'};

// Packed byte to its four letters, the lowest code first.
struct LetterTable
{
    char letters[256][4];
    LetterTable()
    {
        for (unsigned b = 0; b < 256; ++b)
            for (unsigned k = 0; k < 4; ++k)
                letters[b][k] = kCodeLetters[(b >> (2 * k)) & 3];
    }
};

LetterTable const & letterTable()
{
    static LetterTable const table;
    return table;
}

size_t pageRounded(size_t size)
{
    size_t const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (size + page - 1) / page * page;
}

// The runs of [first, last) with end above begin and begin below end.
std::pair<NRun const *, NRun const *> runsMeeting(NRun const * first, NRun const * last, uint64_t begin, uint64_t end)
{
    // Runs are sorted and apart, so their ends ascend too and can be searched. For runs [10, 20)
    // and [30, 40) and the range [20, 35), the first end above 20 is 40, so the run that merely
    // touches the range is left out.
    NRun const * from = std::upper_bound(first, last, begin,
                                         [](uint64_t pos, NRun const & run) { return pos < run.end; });
    NRun const * to = from;
    while (to != last && to->begin < end)
        ++to;
    return std::make_pair(from, to);
}

}  // namespace

GrowableBytes::~GrowableBytes()
{
    clear();
}

void GrowableBytes::clear()
{
    if (data_ != nullptr)
        munmap(data_, capacity_);
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
}

void GrowableBytes::swap(GrowableBytes & other) noexcept
{
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
}

bool GrowableBytes::ensureCapacity(size_t capacity)
{
    if (capacity <= capacity_)
        return true;
    // At least doubling keeps remappings few when a sequence arrives line by line. A buffer of 1
    // MiB, the smallest mapping, grows to 2 MiB when asked for one byte more.
    size_t const grown = pageRounded(std::max({capacity, 2 * capacity_, size_t(1) << 20}));
    // The mapping may move, so a pointer taken from data() is invalid after a call that grows the
    // buffer.
    void * memory = data_ == nullptr
                        ? mmap(nullptr, grown, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                        : mremap(data_, capacity_, grown, MREMAP_MAYMOVE);
    // The members are still untouched here, so on failure the old buffer and its contents stay
    // usable.
    if (memory == MAP_FAILED)
        return false;
    data_ = static_cast<unsigned char *>(memory);
    capacity_ = grown;
    return true;
}

uint64_t PackedGenome::totalLength() const
{
    uint64_t total = 0;
    for (PackedSequenceInfo const & info : sequences_)
        total += info.length;
    return total;
}

Dna5 PackedGenome::base(unsigned g, uint64_t pos) const
{
    PackedSequenceInfo const & info = sequences_[g];
    if (info.plainIndex >= 0)
        return Dna5(plain_[info.plainIndex].data()[pos]);
    NRun const * first = runs_.data() + info.runsBegin;
    NRun const * last = runs_.data() + info.runsEnd;
    // The search finds the first run that begins above pos, so only the run before it can hold
    // pos. With runs [10, 20) and [30, 40), position 15 lies below the end 20 and is N; position
    // 25 does not and goes on to the codes.
    NRun const * above = std::upper_bound(first, last, pos, [](uint64_t p, NRun const & run) { return p < run.begin; });
    if (above != first && above[-1].end > pos)
        return Dna5(4);
    unsigned char const packed = codes_.data()[info.codeOffset + pos / 4];
    return Dna5(kCodeOrdinals[(packed >> (2 * (pos % 4))) & 3]);
}

bool PackedGenome::holdsN(unsigned g, uint64_t begin, uint64_t end) const
{
    // An empty range has to be answered here: one inside a run, such as [15, 15) in [10, 20),
    // would count as met by runsMeeting(), and a reversed one would give memchr() a huge length.
    if (begin >= end)
        return false;
    PackedSequenceInfo const & info = sequences_[g];
    if (info.plainIndex >= 0)
        return std::memchr(plain_[info.plainIndex].data() + begin, 4, end - begin) != nullptr;
    auto met = runsMeeting(runs_.data() + info.runsBegin, runs_.data() + info.runsEnd, begin, end);
    return met.first != met.second;
}

void PackedGenome::decodeLetters(unsigned g, uint64_t begin, uint64_t end, char * out) const
{
    if (begin >= end)
        return;
    PackedSequenceInfo const & info = sequences_[g];
    if (info.plainIndex >= 0)
    {
        unsigned char const * bases = plain_[info.plainIndex].data();
        for (uint64_t p = begin; p < end; ++p)
            *out++ = kOrdinalLetters[bases[p]];
        return;
    }
    unsigned char const * codes = codes_.data() + info.codeOffset;
    char * o = out;
    uint64_t p = begin;
    // Single letters up to a byte boundary, whole bytes through the table, then the rest: [3, 13)
    // takes base 3 alone, the bytes of bases 4 to 7 and 8 to 11, and base 12 alone.
    for (; p < end && p % 4 != 0; ++p)
        *o++ = kCodeLetters[(codes[p / 4] >> (2 * (p % 4))) & 3];
    LetterTable const & table = letterTable();
    for (; p + 4 <= end; p += 4, o += 4)
        std::memcpy(o, table.letters[codes[p / 4]], 4);
    for (; p < end; ++p)
        *o++ = kCodeLetters[(codes[p / 4] >> (2 * (p % 4))) & 3];
    // Stretches of N have come out as A, their stored code being 0, so the runs are written over
    // them last, clipped to the range: run [10, 20) in the range [15, 30) fills out[0] to out[4].
    auto met = runsMeeting(runs_.data() + info.runsBegin, runs_.data() + info.runsEnd, begin, end);
    for (NRun const * run = met.first; run != met.second; ++run)
    {
        uint64_t const from = std::max<uint64_t>(run->begin, begin);
        uint64_t const to = std::min<uint64_t>(run->end, end);
        std::memset(out + (from - begin), 'N', to - from);
    }
}

std::vector<NRun> PackedGenome::nRuns(unsigned g) const
{
    PackedSequenceInfo const & info = sequences_[g];
    // A plain sequence has no entries in runs_, so its runs are found anew by a scan of all its
    // bases.
    if (info.plainIndex < 0)
        return std::vector<NRun>(runs_.begin() + info.runsBegin, runs_.begin() + info.runsEnd);
    return nRunsOfOrdinals(plain_[info.plainIndex].data(), info.length);
}

std::vector<NRun> nRunsOfOrdinals(unsigned char const * bases, uint64_t length)
{
    std::vector<NRun> runs;
    for (uint64_t p = 0; p < length; ++p)
    {
        if (bases[p] != 4)
            continue;
        if (!runs.empty() && runs.back().end == p)
            ++runs.back().end;
        else
            runs.push_back(NRun{static_cast<uint32_t>(p), static_cast<uint32_t>(p + 1)});
    }
    return runs;
}

size_t PackedGenome::heldBytes() const
{
    size_t bytes = codes_.size() + runs_.size() * sizeof(NRun);
    for (GrowableBytes const & plain : plain_)
        bytes += plain.size();
    return bytes;
}

void PackedGenome::clear()
{
    sequences_.clear();
    codes_.clear();
    runs_.clear();
    plain_.clear();
    // Qualified because the member clear() hides the free function of the same name.
    seqan::clear(names_);
    indexByName_.clear();
}

void PackedGenomeBuilder::beginSequence(CharString const & name)
{
    name_ = name;
    current_ = PackedSequenceInfo();
    // The size of the code buffer advances only in endSequence(), so the preceding sequence must
    // be ended or dropped first; otherwise both would start at the same byte.
    current_.codeOffset = genome_.codes_.size();
    current_.runsBegin = current_.runsEnd = genome_.runs_.size();
    acc_ = 0;
    accBases_ = 0;
    open_ = true;
}

namespace {

#if defined(__SSE2__)
// Function packSixteen(): the codes of 16 letters as 32 bits, the first letter lowest; false when one of them
// is not A, C, G, T or U in either case.
inline bool packSixteen(unsigned char const * in, uint32_t & packed)
{
    __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const *>(in));
    __m128i const upper = _mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xDF)));
    __m128i valid = _mm_cmpeq_epi8(upper, _mm_set1_epi8('A'));
    valid = _mm_or_si128(valid, _mm_cmpeq_epi8(upper, _mm_set1_epi8('C')));
    valid = _mm_or_si128(valid, _mm_cmpeq_epi8(upper, _mm_set1_epi8('G')));
    valid = _mm_or_si128(valid, _mm_cmpeq_epi8(upper, _mm_set1_epi8('T')));
    valid = _mm_or_si128(valid, _mm_cmpeq_epi8(upper, _mm_set1_epi8('U')));
    if (_mm_movemask_epi8(valid) != 0xFFFF)
        return false;
    // The code of a letter is bits 1 and 2 of its byte.
    __m128i codes = _mm_and_si128(_mm_srli_epi16(v, 1), _mm_set1_epi8(3));
    // Within 16 bits the second code moves from bit 8 to bit 2; then, within 32 bits, the second
    // pair moves from bit 16 to bit 4. The mask afterwards leaves values of at most 255, so
    // neither pack saturates.
    codes = _mm_or_si128(codes, _mm_srli_epi16(codes, 6));   // two codes in the low byte of every 16 bits
    codes = _mm_or_si128(codes, _mm_srli_epi32(codes, 12));  // four codes in the low byte of every 32 bits
    codes = _mm_and_si128(codes, _mm_set1_epi32(0xFF));
    codes = _mm_packs_epi32(codes, codes);
    codes = _mm_packus_epi16(codes, codes);
    packed = static_cast<uint32_t>(_mm_cvtsi128_si32(codes));
    return true;
}
#endif

// Function noteN(): position pos is an N; runs[firstOwned ...] are the runs of the stretch being packed.
inline void noteN(std::vector<NRun> & runs, size_t firstOwned, uint64_t pos)
{
    // The firstOwned bound keeps a sequence from extending the last run of the one before it,
    // whose end may happen to equal pos because positions restart at 0.
    if (runs.size() > firstOwned && runs.back().end == pos)
        ++runs.back().end;
    else
        runs.push_back(NRun{static_cast<uint32_t>(pos), static_cast<uint32_t>(pos + 1)});
}

// Function packLetters(): packs letters (no line ends) into the codes of a sequence from state.pos on. Codes
// are stored eight bytes at a time once 32 are held, so a packer that starts on a multiple of 32 writes only
// whole words of its own.
void packLetters(unsigned char const * in, size_t length, PackState & state, unsigned char * out,
                 std::vector<NRun> & runs, size_t firstOwned)
{
    unsigned char const * table = codeTable().code;
    uint64_t pos = state.pos;
    uint64_t acc = state.acc;
    unsigned filled = state.filled;
    unsigned char const * const stop = in + length;
    while (in < stop)
    {
#if defined(__SSE2__)
        // Sixteen letters at a time while they are all bases; the codes join those held in acc.
        uint32_t packed = 0;
        if (stop - in >= 16 && packSixteen(in, packed))
        {
            acc |= static_cast<uint64_t>(packed) << (2 * filled);
            filled += 16;
            if (filled >= 32)
            {
                // pos is not yet advanced, so pos + 16 - filled is the word's first base. At pos
                // 52 with 20 codes held, filled becomes 36 and the word starts at base 32, byte 8;
                // the 4 codes that did not fit are the top ones of packed, moved down by 24 bits.
                // The copy relies on little-endian order to put the lowest codes in the first
                // byte, where the readers look for them.
                std::memcpy(out + (pos + 16 - filled) / 4, &acc, 8);
                filled -= 32;
                acc = filled == 0 ? 0 : static_cast<uint64_t>(packed) >> (2 * (16 - filled));
            }
            in += 16;
            pos += 16;
            continue;
        }
        // Sixteen letters one by one, an N among them, then the fast path is tried again.
        unsigned char const * const single = std::min(stop, in + 16);
#else
        unsigned char const * const single = stop;
#endif
        for (; in < single; ++in, ++pos)
        {
            unsigned code = table[*in];
            if (code == kNCode)
            {
                noteN(runs, firstOwned, pos);
                // The place must still be filled, since positions map straight to bits; the run
                // just recorded tells this 0 from an A.
                code = 0;
            }
            acc |= static_cast<uint64_t>(code) << (2 * filled);
            if (++filled == 32)
            {
                std::memcpy(out + (pos - 31) / 4, &acc, 8);
                acc = 0;
                filled = 0;
            }
        }
    }
    state.pos = pos;
    state.acc = acc;
    state.filled = filled;
}

inline bool isLineEndByte(unsigned char c)
{
    return c == '\n' || c == '\r';
}

// Function nextLineEnd(): the first line end in [in, stop), or stop.
inline unsigned char const * nextLineEnd(unsigned char const * in, unsigned char const * stop, bool carriageReturns)
{
    if (!carriageReturns)
    {
        void const * hit = std::memchr(in, '\n', static_cast<size_t>(stop - in));
        return hit == nullptr ? stop : static_cast<unsigned char const *>(hit);
    }
    while (in < stop && !isLineEndByte(*in))
        ++in;
    return in;
}

// Function packLines(): packLetters() for text with line ends, which are passed over. The state is worked on in a
// copy: the states of the threads lie side by side, and writing them line by line would share their cache line.
void packLines(unsigned char const * in, unsigned char const * stop, bool carriageReturns, PackState & state,
               unsigned char * out, std::vector<NRun> & runs, size_t firstOwned)
{
    PackState local = state;
    while (in < stop)
    {
        unsigned char const * lineEnd = nextLineEnd(in, stop, carriageReturns);
        // Positions count letters only, so a stretch of N that goes on across a line end stays one
        // run.
        packLetters(in, static_cast<size_t>(lineEnd - in), local, out, runs, firstOwned);
        in = lineEnd;
        while (in < stop && isLineEndByte(*in))
            ++in;
    }
    state = local;
}

// Function countLetters(): the bytes of [in, stop) that are not line ends.
uint64_t countLetters(unsigned char const * in, unsigned char const * stop, bool carriageReturns)
{
    uint64_t lineEnds = static_cast<uint64_t>(std::count(in, stop, '\n'));
    if (carriageReturns)
        lineEnds += static_cast<uint64_t>(std::count(in, stop, '\r'));
    return static_cast<uint64_t>(stop - in) - lineEnds;
}

// Function runInParallel(): work(0) ... work(workers - 1), each in a thread of its own but the first.
template <typename TWork>
void runInParallel(unsigned workers, TWork const & work)
{
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0);
    for (std::thread & t : threads)
        t.join();
}

}  // namespace

bool PackedGenomeBuilder::appendPacked(unsigned char const * in, size_t length)
{
    // Growth may move the buffer, so it comes before data(). The 16 bytes beyond a quarter byte a
    // base leave room for the partial word that flushCodes() writes.
    if (!genome_.codes_.ensureCapacity(current_.codeOffset + (current_.length + length) / 4 + 16))
        return false;
    PackState state{current_.length, acc_, accBases_};
    packLetters(in, length, state, genome_.codes_.data() + current_.codeOffset, genome_.runs_, current_.runsBegin);
    current_.length = state.pos;
    acc_ = state.acc;
    accBases_ = state.filled;
    return true;
}

// The text is cut into one piece per thread, each starting on a base position that is a multiple of 32, so
// that every thread writes whole code words of its own; the N runs of the pieces are joined afterwards.
bool PackedGenomeBuilder::appendLinesInParallel(unsigned char const * in, unsigned char const * stop,
                                                bool carriageReturns, std::string & error)
{
    unsigned const pieces = threads_;
    std::vector<unsigned char const *> cuts(pieces + 1);
    for (unsigned k = 0; k <= pieces; ++k)
        cuts[k] = in + (stop - in) * k / pieces;
    std::vector<uint64_t> letters(pieces);
    runInParallel(pieces, [&](unsigned k) { letters[k] = countLetters(cuts[k], cuts[k + 1], carriageReturns); });
    uint64_t total = 0;
    for (uint64_t count : letters)
        total += count;
    if (current_.length + total >= (uint64_t(1) << 32))
        return reportTooLong(error);
    // All growth happens before the packing threads start, since they write through one shared
    // pointer that a move would invalidate.
    if (!genome_.codes_.ensureCapacity(current_.codeOffset + (current_.length + total) / 4 + 16))
    {
        error = "out of memory";
        return false;
    }
    // Every inner cut moves forward to the next base position that is a multiple of 32.
    std::vector<uint64_t> startPos(pieces + 1);
    uint64_t pos = current_.length;
    for (unsigned k = 0; k < pieces; ++k)
    {
        startPos[k] = pos;
        pos += letters[k];
    }
    startPos[pieces] = pos;
    for (unsigned k = 1; k < pieces; ++k)
    {
        unsigned char const * cut = cuts[k];
        uint64_t at = startPos[k];
        // An earlier cut may have moved past this one; taking over its place leaves piece k - 1
        // empty and keeps the cuts in order.
        if (cut < cuts[k - 1])
        {
            cut = cuts[k - 1];
            at = startPos[k - 1];
        }
        // A cut at base 100 passes 28 letters and stops at base 128. Line ends are passed too, so
        // a cut short of stop rests on a letter. A cut that reaches stop may keep a position that
        // is no multiple of 32, but its piece is then empty.
        while (cut < stop && (at % 32 != 0 || isLineEndByte(*cut)))
        {
            if (!isLineEndByte(*cut))
                ++at;
            ++cut;
        }
        cuts[k] = cut;
        startPos[k] = at;
    }
    std::vector<PackState> states(pieces);
    std::vector<std::vector<NRun> > runs(pieces);
    unsigned char * out = genome_.codes_.data() + current_.codeOffset;
    // Only the first piece takes over codes held from the previous append. Every piece followed by
    // more text ends on a multiple of 32, so no codes are left over at the inner borders.
    states[0] = PackState{current_.length, acc_, accBases_};
    for (unsigned k = 1; k < pieces; ++k)
        states[k] = PackState{startPos[k], 0, 0};
    runInParallel(pieces, [&](unsigned k) {
        if (cuts[k] < cuts[k + 1])
            packLines(cuts[k], cuts[k + 1], carriageReturns, states[k], out, runs[k], 0);
    });
    for (unsigned k = 0; k < pieces; ++k)
    {
        for (NRun const & run : runs[k])
        {
            // A stretch of N across a cut, or one that goes on from the previous append, arrives
            // as two runs that meet: [90, 128) and [128, 140) become [90, 140). Taking the pieces
            // in order keeps the list sorted.
            if (genome_.runs_.size() > current_.runsBegin && genome_.runs_.back().end == run.begin)
                genome_.runs_.back().end = run.end;
            else
                genome_.runs_.push_back(run);
        }
    }
    // The last piece that holds text ends where the text ends.
    unsigned last = pieces - 1;
    // Empty pieces were skipped and still hold their starting state, so the end position and
    // leftover codes come from the last piece that ran.
    while (last > 0 && cuts[last] >= cuts[last + 1])
        --last;
    current_.length = states[last].pos;
    acc_ = states[last].acc;
    accBases_ = states[last].filled;
    return true;
}

bool PackedGenomeBuilder::reportTooLong(std::string & error)
{
    error = "sequence " + std::string(toCString(name_), seqan::length(name_)) +
            " holds 2^32 bases or more; such sequences are not supported";
    return false;
}

bool PackedGenomeBuilder::appendLines(char const * text, size_t length, std::string & error)
{
    unsigned char const * in = reinterpret_cast<unsigned char const *>(text);
    unsigned char const * const stop = in + length;
    bool const carriageReturns = std::memchr(text, '\r', length) != nullptr;
    // Here density is checked once, after the whole text. The serial path below checks it after
    // each line, and a switch to plain in mid-text is picked up by the next appendText() call.
    if (threads_ > 1 && current_.plainIndex < 0 && length >= (size_t(1) << 20))
        return appendLinesInParallel(in, stop, carriageReturns, error) && checkDensity(error);
    while (in < stop)
    {
        unsigned char const * lineEnd = nextLineEnd(in, stop, carriageReturns);
        if (lineEnd > in && !appendText(reinterpret_cast<char const *>(in), static_cast<size_t>(lineEnd - in), error))
            return false;
        in = lineEnd;
        while (in < stop && isLineEndByte(*in))
            ++in;
    }
    return true;
}

void PackedGenomeBuilder::flushCodes()
{
    if (accBases_ == 0)
        return;
    // With 37 bases, 5 are held: they begin at base 32, byte 8, and take 2 bytes. The sequence
    // must not be packed further after this, as the held count would no longer match the position;
    // both callers are done packing it.
    unsigned char * out = genome_.codes_.data() + current_.codeOffset + (current_.length - accBases_) / 4;
    std::memcpy(out, &acc_, (accBases_ + 3) / 4);
    acc_ = 0;
    accBases_ = 0;
}

void PackedGenomeBuilder::appendPlain(unsigned char const * in, size_t length)
{
    GrowableBytes & plain = genome_.plain_[current_.plainIndex];
    unsigned char * out = plain.data() + current_.length;
    unsigned char const * table = codeTable().ordinal;
    for (size_t k = 0; k < length; ++k)
        out[k] = table[in[k]];
    current_.length += length;
    plain.resize(current_.length);
}

// A sequence of densely scattered N is held one ordinal a byte: its runs would cost more than that.
bool PackedGenomeBuilder::switchToPlain(std::string & error)
{
    GrowableBytes plain;
    // Memory is claimed before anything changes, so a failure leaves the packed form whole.
    if (!plain.ensureCapacity(current_.length + (size_t(1) << 20)))
    {
        error = "out of memory";
        return false;
    }
    // The held codes must be in the buffer before the loop below reads them back.
    flushCodes();
    unsigned char const * codes = genome_.codes_.data() + current_.codeOffset;
    unsigned char * out = plain.data();
    for (uint64_t p = 0; p < current_.length; ++p)
        out[p] = kCodeOrdinals[(codes[p / 4] >> (2 * (p % 4))) & 3];
    // Each N has just come out as ordinal 0, an A; the runs restore it, and only then can they be
    // dropped.
    for (size_t r = current_.runsBegin; r < genome_.runs_.size(); ++r)
        std::memset(out + genome_.runs_[r].begin, 4, genome_.runs_[r].end - genome_.runs_[r].begin);
    plain.resize(current_.length);
    // The sequence's runs are the last in the list, so cutting at runsBegin removes just them. Its
    // codes lie beyond the size of codes_, where the next packed sequence overwrites them.
    genome_.runs_.resize(current_.runsBegin);
    genome_.runs_.shrink_to_fit();
    current_.plainIndex = static_cast<int>(genome_.plain_.size());
    genome_.plain_.push_back(std::move(plain));
    return true;
}

bool PackedGenomeBuilder::appendText(char const * text, size_t length, std::string & error)
{
    // Run bounds are 32 bits wide with exclusive ends, so the greatest length is 2^32 - 1.
    if (current_.length + length >= (uint64_t(1) << 32))
        return reportTooLong(error);
    unsigned char const * in = reinterpret_cast<unsigned char const *>(text);
    if (current_.plainIndex >= 0)
    {
        if (!genome_.plain_[current_.plainIndex].ensureCapacity(current_.length + length))
        {
            error = "out of memory";
            return false;
        }
        appendPlain(in, length);
        return true;
    }
    if (!appendPacked(in, length))
    {
        error = "out of memory";
        return false;
    }
    return checkDensity(error);
}

bool PackedGenomeBuilder::checkDensity(std::string & error)
{
    size_t const runs = genome_.runs_.size() - current_.runsBegin;
    // A run takes 8 bytes, so at one per 16 bases the runs add half a byte a base to the quarter
    // byte of the codes. 1025 runs cause the switch when the sequence is shorter than 16400 bases;
    // 1024 or fewer never do. Once switched, a sequence stays plain.
    if (current_.plainIndex < 0 && runs > 1024 && runs * 16 > current_.length)
        return switchToPlain(error);
    return true;
}

bool PackedGenomeBuilder::endSequence(std::string & error)
{
    (void)error;
    if (current_.plainIndex < 0)
    {
        flushCodes();
        // Rounded up to a whole byte: 37 bases take 10, and the next sequence starts on a byte of
        // its own.
        genome_.codes_.resize(current_.codeOffset + (current_.length + 3) / 4);
        current_.runsEnd = genome_.runs_.size();
    }
    else
    {
        current_.runsBegin = current_.runsEnd = genome_.runs_.size();
    }
    unsigned const id = static_cast<unsigned>(genome_.sequences_.size());
    genome_.sequences_.push_back(current_);
    appendValue(genome_.names_, name_);
    genome_.indexByName_.insert(std::make_pair(name_, id));
    open_ = false;
    return true;
}

void PackedGenomeBuilder::dropSequence()
{
    if (!open_)
        return;
    genome_.runs_.resize(current_.runsBegin);
    // The last plain buffer is the current sequence's own, since the switch appended it and no
    // other sequence begins in between.
    if (current_.plainIndex >= 0)
        genome_.plain_.pop_back();
    genome_.codes_.resize(current_.codeOffset);
    open_ = false;
}

PackedGenome packGenome(TGenomeSet const & genomes, TNameSet const & names)
{
    PackedGenome genome;
    PackedGenomeBuilder builder(genome);
    std::string letters;
    std::string error;
    for (unsigned g = 0; g < length(genomes); ++g)
    {
        builder.beginSequence(names[g]);
        letters.resize(length(genomes[g]));
        // The builder takes text, so ordinals become letters first: ordinal 2 turns into 'G',
        // which is then packed as code 3.
        for (size_t k = 0; k < letters.size(); ++k)
            letters[k] = kOrdinalLetters[ordValue(genomes[g][k])];
        builder.appendText(letters.data(), letters.size(), error);
        builder.endSequence(error);
    }
    return genome;
}

void unpackGenome(TGenomeSet & genomes, PackedGenome const & genome)
{
    clear(genomes);
    resize(genomes, genome.sequenceCount());
    std::string letters;
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        letters.resize(genome.sequenceLength(g));
        genome.decodeLetters(g, 0, letters.size(), &letters[0]);
        resize(genomes[g], letters.size(), Exact());
        // The elements are char, which SeqAn converts by letter rather than by ordinal.
        for (size_t k = 0; k < letters.size(); ++k)
            genomes[g][k] = Dna5(letters[k]);
    }
}

}  // namespace seqan

// The structural variant classes of an SV table: one line each, a kind, a count, a size range and the keys of
// its kind.
#ifndef TESSIRO_MODEL_SV_RECORDS_H_
#define TESSIRO_MODEL_SV_RECORDS_H_

#include <cstdint>
#include <string>

namespace seqan {

// The kinds of structural variants, in the order of their table names DEL, INS, DUP, DISDUP, INV, INVDEL,
// INVDUP, TRA.
enum class SvKind : unsigned char
{
    Deletion,
    Insertion,             // random bases, or an element of a library
    TandemDuplication,     // copies of the segment one after the other
    DispersedDuplication,  // a copy of the segment inserted elsewhere
    Inversion,
    InversionDeletion,     // an inversion with a deletion at one flank
    InversionDuplication,  // an inverted tandem duplication
    Translocation          // two segments trade places
};

constexpr unsigned kSvKindCount = 8;

// Function svKindName(): the table name of a kind.
inline char const * svKindName(SvKind kind)
{
    static char const * const names[kSvKindCount] = {"DEL", "INS", "DUP", "DISDUP", "INV", "INVDEL", "INVDUP", "TRA"};
    return names[static_cast<unsigned>(kind)];
}

// Function svKindOfName(): the kind of a table name, which is matched as written (upper case); false for any
// other word.
inline bool svKindOfName(SvKind & kind, std::string const & name)
{
    for (unsigned k = 0; k < kSvKindCount; ++k)
    {
        if (name == svKindName(static_cast<SvKind>(k)))
        {
            kind = static_cast<SvKind>(k);
            return true;
        }
    }
    return false;
}

// The largest SV size and flank: no sequence holds 2^32 bases or more.
constexpr uint64_t kSvMaxSize = 4294967295u;
// The largest count of one table line, and the largest number of copies of a tandem duplication.
constexpr uint64_t kSvMaxCount = 1000000000u;
constexpr uint32_t kSvMaxCopies = 1000000u;

// Class SvClass: one line of an SV table. The keys each kind takes (any other key is refused):
//   INS     library=FILE (an element library; a relative path is taken from the table's folder) and
//           strand=forward|both (only with library=; both: elements go in reverse-complemented too)
//   DUP     copies=LO-HI or copies=N: the total copies of the segment, the original included (2 to 10^6)
//   DISDUP  inverted=P: the share of copies that are reverse-complemented
//   INVDEL  flank=LO-HI or flank=N: the size of the deleted flank
//   INVDUP  flank=LO-HI or flank=N: the size of the flank of the inverted copy
//   TRA     intra=P: the share of translocations between two places of one sequence
//   DEL, INV take no key.
// Fields of keys a kind does not take keep their defaults.
struct SvClass
{
    SvKind kind = SvKind::Deletion;
    uint64_t count = 0;    // 0 to kSvMaxCount
    uint64_t minSize = 1;  // 1 to maxSize
    uint64_t maxSize = 1;  // up to kSvMaxSize

    std::string library;       // INS: the library's path as it is opened; empty for random bases
    bool bothStrands = false;  // INS: strand=both
    uint32_t minCopies = 2;    // DUP: copies=, total copies, 2 <= minCopies <= maxCopies
    uint32_t maxCopies = 2;
    double invertedShare = 0;  // DISDUP: inverted=, 0 to 1
    uint64_t minFlank = 0;     // INVDEL, INVDUP: flank=, 1 <= minFlank <= maxFlank; without the key the
    uint64_t maxFlank = 0;     //   line's own size range
    double intraShare = 0;     // TRA: intra=, 0 to 1

    uint64_t line = 0;  // 1-based line of the table
};

// One element of an INS line's library.
struct SvElement
{
    std::string name;   // the header after ">" up to the first blank or tab
    std::string bases;  // A, C, G and T only, upper case
};

}  // namespace seqan

#endif  // TESSIRO_MODEL_SV_RECORDS_H_

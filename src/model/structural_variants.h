// The structural variants of a run once placed: where each one lies in the source, what it puts in its place,
// and the edits each haplotype's sequences take from them.
#ifndef TESSIRO_MODEL_STRUCTURAL_VARIANTS_H_
#define TESSIRO_MODEL_STRUCTURAL_VARIANTS_H_

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/sv_records.h"
#include "model/variant_records.h"

namespace seqan {

// A stretch [begin, end) of one source sequence, 0-based; begin == end is the point before base begin.
struct SvSite
{
    unsigned genomeId = 0;
    uint64_t begin = 0;
    uint64_t end = 0;

    uint64_t size() const { return end - begin; }
};

// Class SvInfo: one placed structural variant. Every stretch lies inside its sequence with a base before it and
// a base after it (the anchor and breakend bases), none of them N.
//   kind      segment                          partner
//   DEL       the deleted bases                -
//   INS       the point the bases go in        -
//   DUP       the duplicated bases             -        (copies in a row, the original included)
//   DISDUP    the copied bases                 the point the copy goes in (any sequence)
//   INV       the inverted bases               -
//   INVDEL    the inverted bases               the deleted flank, right before or after the segment
//   INVDUP    the copied bases                 the point the inverted copy goes in: the end of the flank
//                                              that follows the segment (A S F B becomes A S F S' B)
//   TRA       the first segment                the second segment (another sequence, or apart on the same)
struct SvInfo
{
    SvKind kind = SvKind::Deletion;
    uint64_t line = 0;  // the table line it was drawn for
    std::string id;     // "sv1", "sv2", ... in source order
    SvSite segment;
    SvSite partner;
    uint32_t copies = 2;        // DUP: total copies
    bool reverse = false;       // DISDUP: the copy is reverse-complemented; INS: the element is
    std::string insertedBases;  // INS: the bases put in, as they appear in the haplotype
    std::string element;        // INS from a library: the element's name; empty for random bases
    uint64_t elementLength = 0; // INS from a library: the whole element's length (the insertion keeps its 3' end)
    bool inHaplotypeA = true;
    bool inHaplotypeB = false;
    bool heterozygous = false;
    uint64_t posA = 0;  // 0-based: where the SV's first changed base lies in haplotype A (or the haploid one)
    uint64_t posB = 0;  // the same in haplotype B, when B carries it
};

// Function svSpan(): the stretch from the first to the last base of the segment and the partner, for the kinds
// whose partner lies beside the segment on its sequence (INVDEL: the flank; INVDUP: the flank's end).
inline SvSite svSpan(SvInfo const & sv)
{
    return SvSite{sv.segment.genomeId, std::min(sv.segment.begin, sv.partner.begin),
                  std::max(sv.segment.end, sv.partner.end)};
}

// Function svStretches(): the source stretches an SV changes, reads or sits between.
inline std::vector<SvSite> svStretches(SvInfo const & sv)
{
    switch (sv.kind)
    {
    case SvKind::DispersedDuplication:
    case SvKind::Translocation:
        return {sv.segment, sv.partner};
    case SvKind::InversionDeletion:
    case SvKind::InversionDuplication:
        return {svSpan(sv)};
    default:
        return {sv.segment};
    }
}

// Function complementLetter(): the complement of an upper-case base; any other byte becomes N.
inline char complementLetter(char c)
{
    switch (c)
    {
    case 'A': return 'T';
    case 'C': return 'G';
    case 'G': return 'C';
    case 'T': return 'A';
    default: return 'N';
    }
}

// Function reverseComplementLetters(): the letters of [letters, letters + count) turned into their reverse
// complement in place.
inline void reverseComplementLetters(char * letters, size_t count)
{
    std::reverse(letters, letters + count);
    for (size_t i = 0; i < count; ++i)
        letters[i] = complementLetter(letters[i]);
}

// One change an SV makes to one sequence: the source stretch [begin, end) of genomeId is replaced by repeats
// copies of the source stretch piece (reverse-complemented when reverse), or by letters when given. A deletion
// has no piece (repeats 0) and no letters.
struct SvEdit
{
    SvSite site;
    SvSite piece;
    bool reverse = false;
    uint32_t repeats = 0;
    std::string const * letters = nullptr;
    size_t sv = 0;  // index of the SV in its catalog

    uint64_t insertedSize() const
    {
        return letters != nullptr ? letters->size() : piece.size() * repeats;
    }
    // Function lengthChange(): the bases the edit adds to its sequence (negative: removes).
    int64_t lengthChange() const
    {
        return static_cast<int64_t>(insertedSize()) - static_cast<int64_t>(site.size());
    }
};

// Function svEdits(): the edits one SV makes, in source order of their sites.
inline std::vector<SvEdit> svEdits(SvInfo const & sv, size_t index)
{
    std::vector<SvEdit> edits;
    SvEdit edit;
    edit.sv = index;
    edit.site = sv.segment;
    switch (sv.kind)
    {
    case SvKind::Deletion:
        edits.push_back(edit);
        break;
    case SvKind::Insertion:
        edit.letters = &sv.insertedBases;
        edits.push_back(edit);
        break;
    case SvKind::TandemDuplication:
        edit.site = SvSite{sv.segment.genomeId, sv.segment.end, sv.segment.end};
        edit.piece = sv.segment;
        edit.repeats = sv.copies - 1;
        edits.push_back(edit);
        break;
    case SvKind::DispersedDuplication:
    case SvKind::InversionDuplication:
        edit.site = sv.partner;
        edit.piece = sv.segment;
        edit.reverse = sv.kind == SvKind::InversionDuplication || sv.reverse;
        edit.repeats = 1;
        edits.push_back(edit);
        break;
    case SvKind::Inversion:
        edit.piece = sv.segment;
        edit.reverse = true;
        edit.repeats = 1;
        edits.push_back(edit);
        break;
    case SvKind::InversionDeletion:
        edit.site = svSpan(sv);
        edit.piece = sv.segment;
        edit.reverse = true;
        edit.repeats = 1;
        edits.push_back(edit);
        break;
    case SvKind::Translocation:
    {
        edit.piece = sv.partner;
        edit.repeats = 1;
        SvEdit other = edit;
        other.site = sv.partner;
        other.piece = sv.segment;
        bool const partnerFirst = sv.partner.genomeId < sv.segment.genomeId ||
                                  (sv.partner.genomeId == sv.segment.genomeId && sv.partner.begin < sv.segment.begin);
        edits.push_back(partnerFirst ? other : edit);
        edits.push_back(partnerFirst ? edit : other);
        break;
    }
    }
    return edits;
}

// Function svCarriedBy(): whether haplotype h holds the SV; the haploid one holds every SV.
inline bool svCarriedBy(SvInfo const & sv, Haplotype h)
{
    return h == Haplotype::Haploid || (h == Haplotype::A ? sv.inHaplotypeA : sv.inHaplotypeB);
}

// Class SvCatalog: the placed SVs in source order (by the sequence and start of their segment), and per
// haplotype (A, or the haploid one, then B) and sequence the edits it takes, sorted by their sites, which never
// overlap.
class SvCatalog
{
public:
    std::vector<SvInfo> svs;

    // Function index(): builds the edit lists; call once the SVs are settled.
    void index(unsigned sequenceCount)
    {
        for (unsigned h = 0; h < 2; ++h)
            edits_[h].assign(sequenceCount, std::vector<SvEdit>());
        for (size_t k = 0; k < svs.size(); ++k)
            for (SvEdit const & edit : svEdits(svs[k], k))
                for (unsigned h = 0; h < 2; ++h)
                    if (h == 0 ? svs[k].inHaplotypeA : svs[k].inHaplotypeB)
                        edits_[h][edit.site.genomeId].push_back(edit);
        for (unsigned h = 0; h < 2; ++h)
            for (std::vector<SvEdit> & list : edits_[h])
                std::sort(list.begin(), list.end(), [](SvEdit const & a, SvEdit const & b) {
                    return a.site.begin < b.site.begin || (a.site.begin == b.site.begin && a.site.end < b.site.end);
                });
    }

    // Function edits(): the edits haplotype h makes to sequence g, sorted.
    std::vector<SvEdit> const & edits(Haplotype h, unsigned g) const
    {
        unsigned const slot = h == Haplotype::B ? 1 : 0;
        return g < edits_[slot].size() ? edits_[slot][g] : none_;
    }

    bool empty() const { return svs.empty(); }

private:
    std::vector<std::vector<SvEdit> > edits_[2];
    std::vector<SvEdit> none_;
};

}  // namespace seqan

#endif  // TESSIRO_MODEL_STRUCTURAL_VARIANTS_H_

#include "simulation/sv_positions.h"

#include <algorithm>

namespace seqan {

namespace {

// Class LengthShifts: per sequence, the places where a haplotype's length changes and the summed change up to
// each, so that the change before any position is one binary search.
class LengthShifts
{
public:
    explicit LengthShifts(unsigned sequenceCount) : places_(sequenceCount), sums_(sequenceCount) {}

    // Changes must come in order of place within each sequence.
    void add(unsigned g, uint64_t place, int64_t change)
    {
        int64_t const before = sums_[g].empty() ? 0 : sums_[g].back();
        places_[g].push_back(place);
        sums_[g].push_back(before + change);
    }

    // Function before(): the summed change of the changes placed before x.
    int64_t before(unsigned g, uint64_t x) const
    {
        std::vector<uint64_t> const & places = places_[g];
        size_t const k = static_cast<size_t>(std::lower_bound(places.begin(), places.end(), x) - places.begin());
        return k == 0 ? 0 : sums_[g][k - 1];
    }

private:
    std::vector<std::vector<uint64_t> > places_;
    std::vector<std::vector<int64_t> > sums_;
};

LengthShifts svShiftsOf(SvCatalog const & catalog, Haplotype h, unsigned sequenceCount)
{
    LengthShifts shifts(sequenceCount);
    for (unsigned g = 0; g < sequenceCount; ++g)
        for (SvEdit const & edit : catalog.edits(h, g))
            shifts.add(g, edit.site.begin, edit.lengthChange());
    return shifts;
}

// A small indel changes the length at its position: an insertion goes in before it, a deletion starts there.
LengthShifts indelShiftsOf(TIndelInfos const & indelInfos, Haplotype h, unsigned sequenceCount)
{
    LengthShifts shifts(sequenceCount);
    for (TIndelInfos::const_iterator it = indelInfos.begin(); it != indelInfos.end(); ++it)
    {
        IndelInfo const & indel = it->second;
        if (indel.size != 0 && takesPart(indel, h) && indel.genomeId < sequenceCount)
            shifts.add(indel.genomeId, indel.originalPos, -static_cast<int64_t>(indel.size));
    }
    return shifts;
}

unsigned shifted(unsigned pos, int64_t shift)
{
    return static_cast<unsigned>(static_cast<int64_t>(pos) + shift);
}

// Function shiftSmallVariant(): simPosA by haplotype A's SVs (or the haploid one's), simPos by those of the
// haplotype it reports: B when B carries the variant.
template <typename TVariant>
void shiftSmallVariant(TVariant & variant, LengthShifts const & a, LengthShifts const * b)
{
    unsigned const g = variant.genomeId;
    uint64_t const x = variant.originalPos;
    int64_t const shiftA = a.before(g, x);
    bool const reportsB = b != nullptr && variant.inHaplotypeB;
    if (b == nullptr || variant.inHaplotypeA)
        variant.simPosA = shifted(variant.simPosA, shiftA);
    variant.simPos = shifted(variant.simPos, reportsB ? b->before(g, x) : shiftA);
}

}  // namespace

SvSite svAnchorPoint(SvInfo const & sv)
{
    if (sv.kind == SvKind::DispersedDuplication || sv.kind == SvKind::InversionDuplication)
        return sv.partner;
    uint64_t const start = sv.kind == SvKind::InversionDeletion ? svSpan(sv).begin : sv.segment.begin;
    return SvSite{sv.segment.genomeId, start, start};
}

void placeSvsInHaplotypes(SvCatalog & catalog, TIndelInfos & indelInfos, TSnpInfos & snpInfos,
                          unsigned sequenceCount, bool diploid)
{
    unsigned const n = sequenceCount;
    Haplotype const first = diploid ? Haplotype::A : Haplotype::Haploid;
    LengthShifts const svA = svShiftsOf(catalog, first, n);
    LengthShifts const svB = svShiftsOf(catalog, Haplotype::B, n);
    LengthShifts const * const b = diploid ? &svB : nullptr;
    // The SVs' places first: the indel shifts are of the small indels' source positions, which do not move.
    LengthShifts const indelA = indelShiftsOf(indelInfos, first, n);
    LengthShifts const indelB = indelShiftsOf(indelInfos, Haplotype::B, n);
    for (SvInfo & sv : catalog.svs)
    {
        SvSite const point = svAnchorPoint(sv);
        unsigned const g = point.genomeId;
        uint64_t const x = point.begin;
        if (sv.inHaplotypeA)
            sv.posA = static_cast<uint64_t>(static_cast<int64_t>(x) + indelA.before(g, x) + svA.before(g, x));
        if (diploid && sv.inHaplotypeB)
            sv.posB = static_cast<uint64_t>(static_cast<int64_t>(x) + indelB.before(g, x) + svB.before(g, x));
    }
    for (TIndelInfos::iterator it = indelInfos.begin(); it != indelInfos.end(); ++it)
        shiftSmallVariant(it->second, svA, b);
    for (TSnpInfos::iterator it = snpInfos.begin(); it != snpInfos.end(); ++it)
        shiftSmallVariant(it->second, svA, b);
}

}  // namespace seqan

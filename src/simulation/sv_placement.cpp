#include "simulation/sv_placement.h"

#include <algorithm>
#include <iostream>

#include "simulation/random_draws.h"

namespace seqan {

namespace {

// Class PositionDrawer: uniform draws of a base the regions allow, over the genome or over one sequence.
class PositionDrawer
{
public:
    PositionDrawer(PackedGenome const & genome, PlacementRegions const & regions)
    {
        firstOfSequence_.push_back(0);
        for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        {
            uint64_t const len = genome.sequenceLength(g);
            std::vector<Interval> allowed = regions.active() ? regions.allowedIntervals(g, len)
                                                             : std::vector<Interval>(1, Interval{0, len});
            for (Interval const & interval : allowed)
            {
                if (interval.begin >= interval.end)
                    continue;
                total_ += interval.end - interval.begin;
                stretches_.push_back(Stretch{g, interval.begin, total_});
            }
            firstOfSequence_.push_back(stretches_.size());
        }
    }

    bool empty() const { return total_ == 0; }

    // Function draw(): a base of the genome.
    void draw(unsigned & g, uint64_t & pos) const { locate(drawPosition(total_), g, pos); }

    // Function drawOn(): a base of sequence g; false when it has no allowed base.
    bool drawOn(unsigned g, uint64_t & pos) const
    {
        size_t const first = firstOfSequence_[g];
        size_t const last = firstOfSequence_[g + 1];
        if (first == last)
            return false;
        uint64_t const low = first == 0 ? 0 : stretches_[first - 1].cumulativeEnd;
        uint64_t const high = stretches_[last - 1].cumulativeEnd;
        unsigned drawnSequence = 0;
        locate(low + drawPosition(high - low), drawnSequence, pos);
        return true;
    }

    // Function drawOff(): a base of any sequence but g; false when no other sequence has an allowed base.
    bool drawOff(unsigned g, unsigned & drawn, uint64_t & pos) const
    {
        uint64_t const low = firstOfSequence_[g] == 0 ? 0 : stretches_[firstOfSequence_[g] - 1].cumulativeEnd;
        uint64_t const high = firstOfSequence_[g + 1] == 0 ? 0 : stretches_[firstOfSequence_[g + 1] - 1].cumulativeEnd;
        uint64_t const others = total_ - (high - low);
        if (others == 0)
            return false;
        uint64_t r = drawPosition(others);
        if (r >= low)
            r += high - low;
        locate(r, drawn, pos);
        return true;
    }

private:
    struct Stretch
    {
        unsigned genomeId;
        uint64_t begin;
        uint64_t cumulativeEnd;  // allowed bases up to the end of this stretch
    };

    void locate(uint64_t r, unsigned & g, uint64_t & pos) const
    {
        auto it = std::upper_bound(stretches_.begin(), stretches_.end(), r,
                                   [](uint64_t value, Stretch const & s) { return value < s.cumulativeEnd; });
        uint64_t const start = it == stretches_.begin() ? 0 : std::prev(it)->cumulativeEnd;
        g = it->genomeId;
        pos = it->begin + (r - start);
    }

    std::vector<Stretch> stretches_;
    std::vector<size_t> firstOfSequence_;
    uint64_t total_ = 0;
};

// Class SvOccupancy: the footprints of the SVs placed so far (each stretch with its anchor base and the base
// after it), in the concatenated coordinate; a check costs O(log n).
class SvOccupancy
{
public:
    bool isFree(uint64_t begin, uint64_t end, uint64_t margin) const
    {
        uint64_t const low = begin >= margin ? begin - margin : 0;
        uint64_t const high = end + margin;
        auto it = taken_.lower_bound(low);
        if (it != taken_.end() && it->first < high)
            return false;
        return it == taken_.begin() || std::prev(it)->second <= low;
    }

    void take(uint64_t begin, uint64_t end) { taken_[begin] = end; }

    // Function takenIn(): the footprints in [begin, end), in order.
    std::vector<Interval> takenIn(uint64_t begin, uint64_t end) const
    {
        std::vector<Interval> taken;
        for (auto it = taken_.lower_bound(begin); it != taken_.end() && it->first < end; ++it)
            taken.push_back(Interval{it->first, it->second});
        return taken;
    }

private:
    std::map<uint64_t, uint64_t> taken_;
};

// Class SvPlacer: the trials of the table lines.
class SvPlacer
{
public:
    SvPlacer(SvCatalog & catalog, TSvLibraries const & libraries, PackedGenome const & genome,
             TessiroOptions<IndelCheck> const & options) :
        catalog_(catalog), libraries_(libraries), genome_(genome), options_(options),
        drawer_(genome, options.regions), grown_(genome.sequenceCount(), 0)
    {
        uint64_t start = 0;
        for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        {
            offsets_.push_back(start);
            start += genome.sequenceLength(g);
        }
        for (auto const & library : libraries)
            longestElement_[library.first] = longestElementOf(library.second);
    }

    SvLineOutcome placeLine(SvClass const & svClass)
    {
        SvLineOutcome outcome;
        outcome.line = svClass.line;
        outcome.kind = svClass.kind;
        outcome.asked = svClass.count;
        uint64_t const trials = svClass.count * 1000;
        uint64_t failures = 0;  // since the last placed SV
        uint64_t nextCheck = kFirstRoomCheck;
        for (uint64_t t = 0; t < trials && outcome.placed < svClass.count && !drawer_.empty(); ++t)
        {
            if (tryPlace(svClass))
            {
                ++outcome.placed;
                failures = 0;
                nextCheck = kFirstRoomCheck;
            }
            else if (++failures == nextCheck)
            {
                // A long run of refused trials: stop when no footprint of the line fits anywhere any more. The
                // check draws nothing, so it changes no placement while an SV can still fit.
                if (!canStillFit(svClass))
                    break;
                nextCheck *= 2;
            }
        }
        return outcome;
    }

private:
    // The refused trials in a row after which a line checks whether any SV of it still fits; then after twice
    // as many, and so on.
    static constexpr uint64_t kFirstRoomCheck = uint64_t(1) << 16;

    // Function leastFootprint(): the bases the smallest footprint of a line's SVs (its first or only stretch, with
    // the anchor base and the base after it) takes.
    static uint64_t leastFootprint(SvClass const & svClass)
    {
        switch (svClass.kind)
        {
        case SvKind::Insertion:
            return 2;
        case SvKind::InversionDeletion:
        case SvKind::InversionDuplication:
            return svClass.minSize + (svClass.maxFlank == 0 ? svClass.minSize : svClass.minFlank) + 2;
        default:
            return svClass.minSize + 2;
        }
    }

    // Function leastGrowth(): the fewest bases an SV of the line adds to the sequence its first stretch lies on.
    uint64_t leastGrowth(SvClass const & svClass) const
    {
        switch (svClass.kind)
        {
        case SvKind::Insertion:
            return svClass.library.empty()
                       ? svClass.minSize
                       : std::min<uint64_t>(svClass.minSize, longestElement_.at(svClass.library));
        case SvKind::TandemDuplication:
            return svClass.minSize * (svClass.minCopies - 1);
        case SvKind::InversionDuplication:
            return svClass.minSize;
        default:
            return 0;
        }
    }

    // Function canStillFit(): false only when no trial of the line can pass any more: no sequence has a free
    // stretch for its smallest footprint and the bases it adds, or a second one a translocation between two
    // sequences or a copy needs.
    bool canStillFit(SvClass const & svClass)
    {
        std::vector<uint64_t> const widest = widestFreeStretches();
        uint64_t const footprint = leastFootprint(svClass);
        uint64_t const growth = leastGrowth(svClass);
        unsigned roomy = 0;
        bool copyRoom = false;  // DISDUP: a point for the copy on a sequence that can take it
        for (unsigned g = 0; g < genome_.sequenceCount(); ++g)
        {
            roomy += widest[g] >= footprint && canGrow(g, growth);
            copyRoom = copyRoom || (widest[g] >= 2 && canGrow(g, svClass.minSize));
        }
        if (svClass.kind == SvKind::DispersedDuplication)
            return roomy > 0 && copyRoom;
        if (svClass.kind == SvKind::Translocation && svClass.intraShare <= 0)
            return roomy > 1;
        return roomy > 0;
    }

    // Function widestFreeStretches(): per sequence, the longest stretch a footprint could still take by fits():
    // the margin away from the sequence ends, in one allowed region, without N, the margin away from every
    // placed footprint.
    std::vector<uint64_t> widestFreeStretches()
    {
        uint64_t const margin = options_.svMargin;
        if (freeStretches_.empty())
        {
            freeStretches_.resize(genome_.sequenceCount());
            for (unsigned g = 0; g < genome_.sequenceCount(); ++g)
            {
                uint64_t const len = genome_.sequenceLength(g);
                if (len < 2 * margin)
                    continue;
                std::vector<Interval> const allowed = options_.regions.active()
                                                          ? options_.regions.allowedIntervals(g, len)
                                                          : std::vector<Interval>(1, Interval{0, len});
                std::vector<Interval> cut{Interval{0, margin}, Interval{len - margin, len}};
                for (NRun const & run : genome_.nRuns(g))
                    cut.push_back(Interval{run.begin, run.end});
                mergeIntervals(cut);
                freeStretches_[g] = subtractIntervals(allowed, cut);
            }
        }
        std::vector<uint64_t> widest(genome_.sequenceCount(), 0);
        for (unsigned g = 0; g < genome_.sequenceCount(); ++g)
        {
            uint64_t const offset = offsets_[g];
            std::vector<Interval> near;
            for (Interval const & f : occupancy_.takenIn(offset, offset + genome_.sequenceLength(g)))
                near.push_back(Interval{f.begin - offset >= margin ? f.begin - offset - margin : 0,
                                        f.end - offset + margin});
            mergeIntervals(near);
            for (Interval const & gap : subtractIntervals(freeStretches_[g], near))
                widest[g] = std::max(widest[g], gap.end - gap.begin);
        }
        return widest;
    }

    // Function footprintOf(): the site with its anchor base and the base after it.
    static Interval footprintOf(SvSite const & site) { return Interval{site.begin - 1, site.end + 1}; }

    // Function fits(): the site, with its anchor and breakend bases, lies margin bases inside its sequence, in
    // an allowed region, holds no N and keeps the margin from every placed SV.
    bool fits(SvSite const & site) const
    {
        uint64_t const len = genome_.sequenceLength(site.genomeId);
        uint64_t const margin = options_.svMargin;
        if (site.begin < 1 + margin || site.end > len || len - site.end < 1 + margin)
            return false;
        Interval const f = footprintOf(site);
        if (!options_.regions.allows(site.genomeId, f.begin, f.end) || genome_.holdsN(site.genomeId, f.begin, f.end))
            return false;
        uint64_t const offset = offsets_[site.genomeId];
        return occupancy_.isFree(offset + f.begin, offset + f.end, margin);
    }

    // Function apart(): two sites of one SV keep the margin from each other.
    bool apart(SvSite const & a, SvSite const & b) const
    {
        if (a.genomeId != b.genomeId)
            return true;
        Interval const fa = footprintOf(a);
        Interval const fb = footprintOf(b);
        uint64_t const margin = options_.svMargin;
        return fa.end + margin <= fb.begin || fb.end + margin <= fa.begin;
    }

    void take(SvSite const & site)
    {
        Interval const f = footprintOf(site);
        occupancy_.take(offsets_[site.genomeId] + f.begin, offsets_[site.genomeId] + f.end);
    }

    // Function canGrow(): whether a sequence can gain bases more and stay below 2^32 bases.
    bool canGrow(unsigned g, uint64_t bases) const
    {
        return genome_.sequenceLength(g) + grown_[g] + bases <= kSvMaxSize;
    }

    // Function drawSegment(): a stretch of size bases starting at a drawn base.
    SvSite drawSegment(uint64_t size) const
    {
        SvSite site;
        drawer_.draw(site.genomeId, site.begin);
        site.end = site.begin + size;
        return site;
    }

    static SvSite pointAt(unsigned g, uint64_t pos) { return SvSite{g, pos, pos}; }

    uint64_t drawFlank(SvClass const & svClass) const
    {
        return svClass.maxFlank == 0 ? drawLogUniformSize(svClass.minSize, svClass.maxSize)
                                     : drawLogUniformSize(svClass.minFlank, svClass.maxFlank);
    }

    static bool drawShare(double share) { return share >= 1 || drawFraction() < share; }

    bool tryPlace(SvClass const & svClass)
    {
        SvInfo sv;
        sv.kind = svClass.kind;
        sv.line = svClass.line;
        uint64_t const size = drawLogUniformSize(svClass.minSize, svClass.maxSize);
        switch (svClass.kind)
        {
        case SvKind::Deletion:
        case SvKind::Inversion:
            sv.segment = drawSegment(size);
            if (!fits(sv.segment))
                return false;
            break;
        case SvKind::Insertion:
            if (!placeInsertion(sv, svClass, size))
                return false;
            break;
        case SvKind::TandemDuplication:
            sv.copies = svClass.minCopies + static_cast<uint32_t>(drawBelow(svClass.maxCopies - svClass.minCopies + 1));
            sv.segment = drawSegment(size);
            if (!fits(sv.segment) || !canGrow(sv.segment.genomeId, size * (sv.copies - 1)))
                return false;
            grown_[sv.segment.genomeId] += size * (sv.copies - 1);
            break;
        case SvKind::DispersedDuplication:
            if (!placeDispersedCopy(sv, svClass, size))
                return false;
            break;
        case SvKind::InversionDeletion:
        case SvKind::InversionDuplication:
            if (!placeWithFlank(sv, svClass, size))
                return false;
            break;
        case SvKind::Translocation:
            if (!placeTranslocation(sv, svClass, size))
                return false;
            break;
        }
        for (SvSite const & site : svStretches(sv))
            take(site);
        assignSvGenotype(sv);
        catalog_.svs.push_back(std::move(sv));
        return true;
    }

    bool placeInsertion(SvInfo & sv, SvClass const & svClass, uint64_t size)
    {
        unsigned g = 0;
        uint64_t pos = 0;
        drawer_.draw(g, pos);
        sv.segment = pointAt(g, pos);
        std::vector<SvElement> const * elements = nullptr;
        if (!svClass.library.empty())
            elements = &libraries_.at(svClass.library);
        uint64_t const inserted =
            elements == nullptr ? size : std::min<uint64_t>(size, longestElement_.at(svClass.library));
        if (!fits(sv.segment) || !canGrow(g, inserted))
            return false;
        if (elements == nullptr)
        {
            sv.insertedBases = drawBases(size);
        }
        else
        {
            SvElement const & element = (*elements)[drawBelow(elements->size())];
            uint64_t const kept = std::min<uint64_t>(size, element.bases.size());
            sv.element = element.name;
            sv.elementLength = element.bases.size();
            sv.insertedBases = element.bases.substr(element.bases.size() - kept);  // 5' truncated
            sv.reverse = svClass.bothStrands && drawFraction() < 0.5;
            if (sv.reverse)
                reverseComplementLetters(&sv.insertedBases[0], sv.insertedBases.size());
        }
        grown_[g] += sv.insertedBases.size();
        return true;
    }

    static uint64_t longestElementOf(std::vector<SvElement> const & elements)
    {
        uint64_t longest = 0;
        for (SvElement const & element : elements)
            longest = std::max<uint64_t>(longest, element.bases.size());
        return longest;
    }

    bool placeDispersedCopy(SvInfo & sv, SvClass const & svClass, uint64_t size)
    {
        sv.segment = drawSegment(size);
        if (!fits(sv.segment))
            return false;
        unsigned g = 0;
        uint64_t pos = 0;
        drawer_.draw(g, pos);
        sv.partner = pointAt(g, pos);
        if (!fits(sv.partner) || !apart(sv.segment, sv.partner) || !canGrow(g, size))
            return false;
        sv.reverse = drawShare(svClass.invertedShare);
        grown_[g] += size;
        return true;
    }

    // INVDEL: the deleted flank right before or right after the inverted segment; INVDUP: the flank after the
    // segment, at whose end the inverted copy goes in.
    bool placeWithFlank(SvInfo & sv, SvClass const & svClass, uint64_t size)
    {
        uint64_t const flank = drawFlank(svClass);
        SvSite whole = drawSegment(size + flank);
        if (!fits(whole))
            return false;
        unsigned const g = whole.genomeId;
        if (sv.kind == SvKind::InversionDuplication)
        {
            if (!canGrow(g, size))
                return false;
            sv.segment = SvSite{g, whole.begin, whole.begin + size};
            sv.partner = pointAt(g, whole.end);
            grown_[g] += size;
        }
        else if (drawFraction() < 0.5)
        {
            sv.partner = SvSite{g, whole.begin, whole.begin + flank};
            sv.segment = SvSite{g, whole.begin + flank, whole.end};
        }
        else
        {
            sv.segment = SvSite{g, whole.begin, whole.begin + size};
            sv.partner = SvSite{g, whole.begin + size, whole.end};
        }
        return true;
    }

    bool placeTranslocation(SvInfo & sv, SvClass const & svClass, uint64_t size)
    {
        uint64_t const partnerSize = drawLogUniformSize(svClass.minSize, svClass.maxSize);
        bool const intra = drawShare(svClass.intraShare);
        sv.segment = drawSegment(size);
        if (!fits(sv.segment))
            return false;
        SvSite partner;
        if (intra)
        {
            partner.genomeId = sv.segment.genomeId;
            if (!drawer_.drawOn(partner.genomeId, partner.begin))
                return false;
        }
        else if (!drawer_.drawOff(sv.segment.genomeId, partner.genomeId, partner.begin))
        {
            return false;
        }
        partner.end = partner.begin + partnerSize;
        if (!fits(partner) || !apart(sv.segment, partner))
            return false;
        bool const gainsOnFirst = partnerSize > size;
        uint64_t const gain = gainsOnFirst ? partnerSize - size : size - partnerSize;
        unsigned const gaining = gainsOnFirst ? sv.segment.genomeId : partner.genomeId;
        if (!intra && !canGrow(gaining, gain))
            return false;
        if (!intra)
            grown_[gaining] += gain;
        sv.partner = partner;
        return true;
    }

    // Diploid genotypes as for indels; an SV that touches a sequence with one haplotype goes to haplotype A.
    void assignSvGenotype(SvInfo & sv) const
    {
        sv.inHaplotypeA = true;
        sv.inHaplotypeB = false;
        sv.heterozygous = false;
        if (!options_.diploid)
            return;
        bool const twoSites = sv.kind == SvKind::DispersedDuplication || sv.kind == SvKind::Translocation;
        if (isHaploidSequence(options_, sv.segment.genomeId) ||
            (twoSites && isHaploidSequence(options_, sv.partner.genomeId)))
            return;
        if (options_.homFraction >= 0)
            drawZygosity(sv, options_.homFraction);
        else
            drawGenotype(sv);
    }

    SvCatalog & catalog_;
    TSvLibraries const & libraries_;
    PackedGenome const & genome_;
    TessiroOptions<IndelCheck> const & options_;
    PositionDrawer drawer_;
    SvOccupancy occupancy_;
    std::vector<uint64_t> offsets_;
    std::vector<uint64_t> grown_;  // per sequence, the most bases its SVs can add
    std::map<std::string, uint64_t> longestElement_;  // per library, its longest element's length
    std::vector<std::vector<Interval> > freeStretches_;  // per sequence, where footprints may lie, before any SV
};

// Function sortAndName(): source order by the segment, ids from sv1.
void sortAndName(std::vector<SvInfo> & svs)
{
    std::stable_sort(svs.begin(), svs.end(), [](SvInfo const & a, SvInfo const & b) {
        return a.segment.genomeId < b.segment.genomeId ||
               (a.segment.genomeId == b.segment.genomeId && a.segment.begin < b.segment.begin);
    });
    for (size_t k = 0; k < svs.size(); ++k)
        svs[k].id = "sv" + std::to_string(k + 1);
}

}  // namespace

std::vector<SvLineOutcome> placeSvs(SvCatalog & catalog, std::vector<SvClass> const & classes,
                                    TSvLibraries const & libraries, PackedGenome const & genome,
                                    TessiroOptions<IndelCheck> const & options)
{
    std::vector<SvLineOutcome> outcomes;
    SvPlacer placer(catalog, libraries, genome, options);
    for (SvClass const & svClass : classes)
        outcomes.push_back(placer.placeLine(svClass));
    sortAndName(catalog.svs);
    catalog.index(genome.sequenceCount());
    return outcomes;
}

void excludeSvStretches(PlacementRegions & regions, SvCatalog const & catalog, PackedGenome const & genome,
                        uint64_t distance)
{
    distance = std::max<uint64_t>(distance, 1);
    TSequenceIntervals & clear = regions.exclude;
    clear.resize(std::max<size_t>(clear.size(), genome.sequenceCount()));
    for (SvInfo const & sv : catalog.svs)
    {
        for (SvSite const & site : svStretches(sv))
        {
            uint64_t const len = genome.sequenceLength(site.genomeId);
            uint64_t const begin = site.begin > distance ? site.begin - distance : 0;
            clear[site.genomeId].push_back(Interval{begin, std::min(site.end + distance, len)});
        }
    }
    for (std::vector<Interval> & intervals : clear)
        mergeIntervals(intervals);
}

bool reportSvShortfalls(std::vector<SvLineOutcome> const & outcomes)
{
    bool any = false;
    for (SvLineOutcome const & outcome : outcomes)
    {
        if (outcome.placed >= outcome.asked)
            continue;
        any = true;
        std::cout << "WARNING! Only " << outcome.placed << " of " << outcome.asked << ' ' << svKindName(outcome.kind)
                  << " SVs of SV table line " << outcome.line << " could be implanted.\n";
    }
    return any;
}

}  // namespace seqan

// Where variants may be placed: the merged intervals of --include and --exclude, per sequence.
#ifndef TESSIRO_MODEL_PLACEMENT_REGIONS_H_
#define TESSIRO_MODEL_PLACEMENT_REGIONS_H_

#include <algorithm>
#include <cstdint>
#include <vector>

namespace seqan {

// A half-open stretch [begin, end) of one sequence.
struct Interval
{
    uint64_t begin;
    uint64_t end;
};

typedef std::vector<std::vector<Interval> > TSequenceIntervals;  // per sequence, sorted and apart

// Function mergeIntervals(): sorts the intervals and joins those that overlap or touch.
inline void mergeIntervals(std::vector<Interval> & intervals)
{
    std::sort(intervals.begin(), intervals.end(),
              [](Interval const & a, Interval const & b) { return a.begin < b.begin || (a.begin == b.begin && a.end < b.end); });
    size_t kept = 0;
    for (Interval const & interval : intervals)
    {
        if (interval.begin >= interval.end)
            continue;
        if (kept > 0 && interval.begin <= intervals[kept - 1].end)
            intervals[kept - 1].end = std::max(intervals[kept - 1].end, interval.end);
        else
            intervals[kept++] = interval;
    }
    intervals.resize(kept);
}

// Function subtractIntervals(): the parts of the sorted, apart intervals of from that no interval of cut covers.
inline std::vector<Interval> subtractIntervals(std::vector<Interval> const & from, std::vector<Interval> const & cut)
{
    std::vector<Interval> rest;
    size_t k = 0;
    for (Interval piece : from)
    {
        while (k < cut.size() && cut[k].end <= piece.begin)
            ++k;
        for (size_t c = k; c < cut.size() && cut[c].begin < piece.end; ++c)
        {
            if (cut[c].begin > piece.begin)
                rest.push_back(Interval{piece.begin, cut[c].begin});
            piece.begin = std::max(piece.begin, cut[c].end);
        }
        if (piece.begin < piece.end)
            rest.push_back(piece);
    }
    return rest;
}

// Function indelRegionSpan(): the bases an indel at p of size s occupies for the region rules: its anchoring
// base, the one before it, and a deletion's deleted bases; at a sequence's first base, the base it takes.
inline Interval indelRegionSpan(uint64_t p, int size)
{
    uint64_t const begin = p > 0 ? p - 1 : 0;
    uint64_t const end = p + static_cast<uint64_t>(size > 0 ? size : 0);
    return Interval{begin, std::max(end, begin + 1)};
}

// Class PlacementRegions: a span is placeable when it lies wholly inside one included interval (when there are
// any) and touches no excluded one. Both checks cost O(log intervals).
struct PlacementRegions
{
    bool hasInclude = false;
    TSequenceIntervals include;
    TSequenceIntervals exclude;

    bool active() const { return hasInclude || !exclude.empty(); }

    // Function allowedIntervals(): the bases of sequence g (of length len) a SNP may take by these rules.
    std::vector<Interval> allowedIntervals(unsigned g, uint64_t len) const
    {
        std::vector<Interval> allowed;
        if (hasInclude)
            allowed = g < include.size() ? include[g] : std::vector<Interval>();
        else if (len > 0)
            allowed.push_back(Interval{0, len});
        return g < exclude.size() ? subtractIntervals(allowed, exclude[g]) : allowed;
    }

    bool allows(unsigned g, uint64_t begin, uint64_t end) const
    {
        // include[g] by reference: a conditional with an empty vector beside it would copy it on every check.
        if (hasInclude && (g >= include.size() || !insideOne(include[g], begin, end)))
            return false;
        return g >= exclude.size() || !touches(exclude[g], begin, end);
    }

private:
    static bool insideOne(std::vector<Interval> const & intervals, uint64_t begin, uint64_t end)
    {
        auto above = std::upper_bound(intervals.begin(), intervals.end(), begin,
                                      [](uint64_t pos, Interval const & i) { return pos < i.begin; });
        return above != intervals.begin() && std::prev(above)->begin <= begin && end <= std::prev(above)->end;
    }

    static bool touches(std::vector<Interval> const & intervals, uint64_t begin, uint64_t end)
    {
        auto after = std::upper_bound(intervals.begin(), intervals.end(), begin,
                                      [](uint64_t pos, Interval const & i) { return pos < i.end; });
        return after != intervals.end() && after->begin < end;
    }
};

}  // namespace seqan

#endif  // TESSIRO_MODEL_PLACEMENT_REGIONS_H_

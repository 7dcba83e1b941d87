// The truth files of an --sv run read back on their own: the SV info file's lines, the source stretches each SV
// occupies, and an independent replay of the SV info file and the small variants' info files onto the source
// that rebuilds every haplotype record, checking each variant's stated haplotype position on the way.
#ifndef TESSIRO_TEST_SUPPORT_SV_RUN_REPLAY_H_
#define TESSIRO_TEST_SUPPORT_SV_RUN_REPLAY_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/sv_replay.h"

namespace tessiro_test {
namespace sv_run {

// One line of an info file (indel, SNP or SV): nine tab-separated columns.
struct TruthLine
{
    std::string name;
    std::string kind;
    uint64_t start = 0;  // 1-based
    uint64_t end = 0;
    std::map<std::string, std::string> attributes;
    std::string text;

    bool has(std::string const & key) const { return attributes.count(key) != 0; }
    std::string const & at(std::string const & key) const { return attributes.at(key); }
    uint64_t number(std::string const & key) const { return std::stoull(attributes.at(key)); }
};

// Function parseTruthLines(): the lines of an info file; a line that is not nine columns with `simulated`,
// `.`, `+`, `.` in their places, or repeats an attribute, sets error.
inline std::vector<TruthLine> parseTruthLines(std::string const & text, std::string & error)
{
    std::vector<TruthLine> lines;
    std::istringstream in(text);
    std::string row;
    while (std::getline(in, row))
    {
        sv_replay_detail::Line split;
        if (!sv_replay_detail::splitLine(split, row))
        {
            error = "malformed info line: " + row;
            return lines;
        }
        TruthLine line;
        line.text = row;
        line.name = split.name;
        line.kind = split.kind;
        line.start = split.start;
        line.end = split.end;
        line.attributes = split.attributes;
        lines.push_back(line);
    }
    return lines;
}

// A stretch [begin, end) of a source sequence, 0-based; begin == end is the point before base begin.
struct Stretch
{
    std::string name;
    uint64_t begin = 0;
    uint64_t end = 0;
};

// Function placeOf(): "SEQ:POS" (a point before 1-based POS) or "SEQ:START-END" (1-based inclusive).
inline Stretch placeOf(std::string const & text)
{
    size_t const colon = text.rfind(':');
    Stretch place;
    place.name = text.substr(0, colon);
    std::string const rest = text.substr(colon + 1);
    size_t const dash = rest.find('-');
    if (dash == std::string::npos)
    {
        place.begin = place.end = std::stoull(rest) - 1;
    }
    else
    {
        place.begin = std::stoull(rest.substr(0, dash)) - 1;
        place.end = std::stoull(rest.substr(dash + 1));
    }
    return place;
}

// Function segmentOf(): the SV's segment; an INS line's point is the one before its 1-based start.
inline Stretch segmentOf(TruthLine const & sv)
{
    if (sv.kind == "INS")
        return Stretch{sv.name, sv.start - 1, sv.start - 1};
    return Stretch{sv.name, sv.start - 1, sv.end};
}

// Function svStretches(): the source stretches an SV changes, reads or lies between, each of which keeps its
// anchor base and the base after it free of N and the margin from the other SVs.
inline std::vector<Stretch> svStretches(TruthLine const & sv)
{
    Stretch const segment = segmentOf(sv);
    if (sv.kind == "DISDUP" || sv.kind == "TRA")
        return {segment, placeOf(sv.at("partner"))};
    if (sv.kind == "INVDEL")
    {
        Stretch const flank = placeOf(sv.name + ":" + sv.at("deleted"));
        return {Stretch{sv.name, std::min(segment.begin, flank.begin), std::max(segment.end, flank.end)}};
    }
    if (sv.kind == "INVDUP")
        return {Stretch{sv.name, segment.begin, placeOf(sv.at("partner")).end}};
    return {segment};
}

// Function anchorOf(): the source point whose place in a haplotype the SV's posA and posB give: where the copy
// goes in (DISDUP, INVDUP), the first of flank and segment (INVDEL), else the start of the segment.
inline Stretch anchorOf(TruthLine const & sv)
{
    if (sv.kind == "DISDUP" || sv.kind == "INVDUP")
        return placeOf(sv.at("partner"));
    Stretch const first = svStretches(sv).front();
    return Stretch{first.name, first.begin, first.begin};
}

// Function carries(): whether haplotype h (0: A or the haploid one, 1: B) holds a line's variant.
inline bool carries(TruthLine const & line, unsigned h) { return line.has(h == 0 ? "posA" : "posB"); }

// One change a haplotype makes to a source sequence: [begin, end) replaced by bases. taken: the bases come
// from the simulated record at the variant's stated position (random insertion bases, SNPs); position: the
// 1-based place the variant states for the change's begin, 0 when it states none.
struct Change
{
    uint64_t begin = 0;
    uint64_t end = 0;
    std::string bases;
    bool taken = false;
    uint64_t takenSize = 0;
    bool duplication = false;  // a small insertion that copies the bases right before it
    uint64_t position = 0;
    std::string what;
};

typedef std::map<std::string, std::string> TSequences;

// Function svChanges(): the changes an SV line makes, by source sequence name.
inline std::map<std::string, std::vector<Change> > svChanges(TruthLine const & sv, TSequences const & source)
{
    std::map<std::string, std::vector<Change> > changes;
    Stretch const segment = segmentOf(sv);
    std::string const & bases = source.at(sv.name);
    std::string const segmentBases = bases.substr(segment.begin, segment.end - segment.begin);
    auto add = [&](Stretch const & site, std::string const & put) {
        Change change;
        change.begin = site.begin;
        change.end = site.end;
        change.bases = put;
        change.what = sv.text;
        changes[site.name].push_back(change);
    };
    if (sv.kind == "DEL")
    {
        add(segment, "");
    }
    else if (sv.kind == "INS")
    {
        add(segment, sv.at("seq"));
    }
    else if (sv.kind == "DUP")
    {
        std::string copies;
        for (uint64_t k = 1; k < sv.number("copies"); ++k)
            copies += segmentBases;
        add(Stretch{sv.name, segment.end, segment.end}, copies);
    }
    else if (sv.kind == "DISDUP")
    {
        add(placeOf(sv.at("partner")), sv.at("strand") == "-" ? reverseComplement(segmentBases) : segmentBases);
    }
    else if (sv.kind == "INV")
    {
        add(segment, reverseComplement(segmentBases));
    }
    else if (sv.kind == "INVDEL")
    {
        add(svStretches(sv).front(), reverseComplement(segmentBases));
    }
    else if (sv.kind == "INVDUP")
    {
        add(placeOf(sv.at("partner")), reverseComplement(segmentBases));
    }
    else if (sv.kind == "TRA")
    {
        Stretch const partner = placeOf(sv.at("partner"));
        std::string const partnerBases = source.at(partner.name).substr(partner.begin, partner.end - partner.begin);
        add(segment, partnerBases);
        add(partner, segmentBases);
    }
    return changes;
}

// The outcome of a replay: the rebuilt records of each haplotype, by source name, and the first fault.
struct Replay
{
    TSequences rebuilt[2];
    std::string error;
};

// Function replayRun(): every haplotype of a run rebuilt from the source, the SV info lines and the indel and
// SNP info lines of a run with --hap-positions; records holds the simulated records by source name, per
// haplotype (B empty in a haploid run, and without the sequences a diploid run writes once). Checks on the way
// that the changes of a haplotype never overlap, that each SV's posA/posB and each small variant's is its place
// in the rebuilt record, that a SNP changes its base and that a duplication repeats the bases before it.
inline Replay replayRun(TSequences const & source, TSequences const records[2], std::vector<TruthLine> const & svs,
                        std::vector<TruthLine> const & indels, std::vector<TruthLine> const & snps)
{
    Replay replay;
    for (unsigned h = 0; h < 2; ++h)
    {
        std::map<std::string, std::vector<Change> > changes;
        std::map<std::string, std::vector<std::pair<uint64_t, std::pair<uint64_t, std::string> > > > anchors;
        for (TruthLine const & sv : svs)
        {
            if (!carries(sv, h))
                continue;
            for (auto const & entry : svChanges(sv, source))
                changes[entry.first].insert(changes[entry.first].end(), entry.second.begin(), entry.second.end());
            Stretch const anchor = anchorOf(sv);
            anchors[anchor.name].push_back({anchor.begin, {sv.number(h == 0 ? "posA" : "posB"), sv.text}});
        }
        for (TruthLine const & indel : indels)
        {
            if (!carries(indel, h))
                continue;
            Change change;
            int64_t const size = std::stoll(indel.at("size"));
            change.begin = indel.start - 1;
            change.end = change.begin + (size > 0 ? size : 0);
            change.taken = size < 0;
            change.takenSize = size < 0 ? static_cast<uint64_t>(-size) : 0;
            change.duplication = indel.has("duplication");
            change.position = indel.number(h == 0 ? "posA" : "posB");
            change.what = indel.text;
            changes[indel.name].push_back(change);
        }
        for (TruthLine const & snp : snps)
        {
            if (!carries(snp, h))
                continue;
            // A SNP on a base the haplotype deleted changes nothing and states the deletion's place.
            bool deleted = false;
            for (TruthLine const & indel : indels)
            {
                int64_t const size = std::stoll(indel.at("size"));
                if (carries(indel, h) && indel.name == snp.name && size > 0 && indel.start <= snp.start &&
                    snp.start < indel.start + static_cast<uint64_t>(size))
                {
                    anchors[snp.name].push_back({indel.start - 1, {snp.number(h == 0 ? "posA" : "posB"), snp.text}});
                    deleted = true;
                }
            }
            if (deleted)
                continue;
            Change change;
            change.begin = snp.start - 1;
            change.end = snp.start;
            change.taken = true;
            change.takenSize = 1;
            change.position = snp.number(h == 0 ? "posA" : "posB");
            change.what = snp.text;
            changes[snp.name].push_back(change);
        }
        for (auto const & record : records[h])
        {
            std::string const & name = record.first;
            std::string const & simulated = record.second;
            std::string const & bases = source.at(name);
            std::vector<Change> & list = changes[name];
            std::stable_sort(list.begin(), list.end(), [](Change const & a, Change const & b) {
                return a.begin < b.begin || (a.begin == b.begin && a.end < b.end);
            });
            auto & points = anchors[name];
            std::sort(points.begin(), points.end());
            size_t nextPoint = 0;
            std::string rebuilt;
            uint64_t p = 0;
            // The place of every source point up to x: a point inside a change has the place of the change.
            auto settlePoints = [&](uint64_t x) {
                for (; nextPoint < points.size() && points[nextPoint].first <= x; ++nextPoint)
                {
                    uint64_t const at = rebuilt.size() + (points[nextPoint].first - std::min(points[nextPoint].first, p));
                    if (points[nextPoint].second.first != at + 1 && replay.error.empty())
                        replay.error = "haplotype " + std::to_string(h) + ": position " +
                                       std::to_string(points[nextPoint].second.first) + " stated, " +
                                       std::to_string(at + 1) + " found: " + points[nextPoint].second.second;
                }
            };
            for (Change const & change : list)
            {
                if (change.begin < p || change.end > bases.size())
                {
                    replay.error = "haplotype " + std::to_string(h) + ": overlapping or outside change: " + change.what;
                    return replay;
                }
                settlePoints(change.begin);
                rebuilt += bases.substr(p, change.begin - p);
                p = change.end;
                if (change.position != 0 && change.position != rebuilt.size() + 1)
                {
                    replay.error = "haplotype " + std::to_string(h) + ": position " + std::to_string(change.position) +
                                   " stated, " + std::to_string(rebuilt.size() + 1) + " found: " + change.what;
                    return replay;
                }
                if (!change.taken)
                {
                    rebuilt += change.bases;
                    continue;
                }
                if (rebuilt.size() + change.takenSize > simulated.size())
                {
                    replay.error = "haplotype " + std::to_string(h) + ": past the record's end: " + change.what;
                    return replay;
                }
                std::string const put = simulated.substr(rebuilt.size(), change.takenSize);
                if (change.end == change.begin + 1 && put == bases.substr(change.begin, 1))
                {
                    replay.error = "haplotype " + std::to_string(h) + ": SNP keeps the source base: " + change.what;
                    return replay;
                }
                if (change.duplication &&
                    (rebuilt.size() < put.size() || rebuilt.compare(rebuilt.size() - put.size(), put.size(), put) != 0))
                {
                    replay.error = "haplotype " + std::to_string(h) + ": duplication repeats no bases: " + change.what;
                    return replay;
                }
                rebuilt += put;
            }
            settlePoints(bases.size());
            rebuilt += bases.substr(p);
            replay.rebuilt[h][name] = rebuilt;
            if (replay.error.empty() && rebuilt != simulated)
            {
                size_t k = 0;
                while (k < rebuilt.size() && k < simulated.size() && rebuilt[k] == simulated[k])
                    ++k;
                replay.error = "haplotype " + std::to_string(h) + ": " + name + " rebuilt (" +
                               std::to_string(rebuilt.size()) + " bases) differs from the record (" +
                               std::to_string(simulated.size()) + " bases) from 0-based " + std::to_string(k);
            }
            if (!replay.error.empty())
                return replay;
        }
    }
    return replay;
}

}  // namespace sv_run
}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_SV_RUN_REPLAY_H_

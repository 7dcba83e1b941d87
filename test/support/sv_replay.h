// An independent replay of an SV info file onto the source sequences (without small variants), used as the
// oracle of the tests: it reads only the file's lines and rebuilds each haplotype's sequences.
#ifndef TESSIRO_TEST_SUPPORT_SV_REPLAY_H_
#define TESSIRO_TEST_SUPPORT_SV_REPLAY_H_

#include <algorithm>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tessiro_test {

inline std::string reverseComplement(std::string const & bases)
{
    std::string out(bases.rbegin(), bases.rend());
    for (char & c : out)
        c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : 'N';
    return out;
}

constexpr uint64_t kNotCarried = ~uint64_t(0);

// Class SvReplay: the rebuilt sequences, sequences[h][g] with h 0 for A (or the haploid one) and 1 for B; B is
// left empty in a haploid replay. anchorPlaces[h][line] is the 0-based place in h's rebuilt sequence of the
// line's anchor point (what posA and posB give, less 1, in a run without small variants), kNotCarried for a
// line h does not carry. The anchor: where the copy goes in for DISDUP and INVDUP, the start of the segment or
// of the deleted flank, whichever comes first, for INVDEL, else the start of the segment.
struct SvReplay
{
    std::vector<std::string> sequences[2];
    std::vector<uint64_t> anchorPlaces[2];
    std::string error;  // the first fault found; empty when the file replayed
};

namespace sv_replay_detail {

// A source stretch [begin, end) of sequence g replaced by bases.
struct Change
{
    unsigned g;
    uint64_t begin;
    uint64_t end;
    std::string bases;
    size_t line;
};

// A source point: the place before base pos of sequence g.
struct Point
{
    unsigned g = 0;
    uint64_t pos = 0;
};

struct Line
{
    std::string name;
    std::string kind;
    uint64_t start = 0;
    uint64_t end = 0;
    std::map<std::string, std::string> attributes;
};

inline bool splitLine(Line & line, std::string const & text)
{
    std::vector<std::string> columns;
    std::istringstream in(text);
    std::string column;
    while (std::getline(in, column, '\t'))
        columns.push_back(column);
    if (columns.size() != 9 || columns[1] != "simulated" || columns[5] != "." || columns[6] != "+" ||
        columns[7] != ".")
        return false;
    line.name = columns[0];
    line.kind = columns[2];
    line.start = std::stoull(columns[3]);
    line.end = std::stoull(columns[4]);
    std::istringstream pairs(columns[8]);
    std::string pair;
    while (std::getline(pairs, pair, ';'))
    {
        size_t const eq = pair.find('=');
        if (eq == std::string::npos || !line.attributes.emplace(pair.substr(0, eq), pair.substr(eq + 1)).second)
            return false;
    }
    return true;
}

// Function splitPlace(): "SEQ:POS" or "SEQ:START-END" (1-based) into the sequence name and the 0-based
// half-open stretch; a point has begin == end.
inline bool splitPlace(std::string & name, uint64_t & begin, uint64_t & end, std::string const & text, bool range)
{
    size_t const colon = text.rfind(':');
    if (colon == std::string::npos)
        return false;
    name = text.substr(0, colon);
    std::string const where = text.substr(colon + 1);
    size_t const dash = where.find('-');
    if (range != (dash != std::string::npos))
        return false;
    begin = std::stoull(where) - 1;
    end = range ? std::stoull(where.substr(dash + 1)) : begin;
    return true;
}

class Replayer
{
public:
    Replayer(std::vector<std::string> const & names, std::vector<std::string> const & sources) : sources_(sources)
    {
        for (size_t g = 0; g < names.size(); ++g)
            index_[names[g]] = static_cast<unsigned>(g);
    }

    // Function changesOf(): the source changes a line makes, or an error.
    std::string changesOf(std::vector<Change> & changes, Point & anchor, Line const & line, size_t n) const
    {
        unsigned g = 0;
        if (!lookUp(g, line.name) || line.start == 0 || line.end < line.start || line.end > sources_[g].size())
            return "line " + std::to_string(n + 1) + " names no stretch of a source";
        uint64_t const b = line.start - 1;
        uint64_t const e = line.end;
        anchor = Point{g, b};
        std::string const segment = sources_[g].substr(b, e - b);
        std::string const size = attribute(line, "size");
        auto add = [&](unsigned seq, uint64_t begin, uint64_t end, std::string const & bases) {
            changes.push_back(Change{seq, begin, end, bases, n});
        };
        if (line.kind == "INS")
        {
            std::string const seq = attribute(line, "seq");
            if (line.end != line.start || std::to_string(seq.size()) != size)
                return "INS line " + std::to_string(n + 1) + " has a size other than its bases'";
            add(g, b, b, seq);
            return std::string();
        }
        if (std::to_string(segment.size()) != size)
            return "line " + std::to_string(n + 1) + " has a size other than its stretch's";
        if (line.kind == "DEL")
        {
            add(g, b, e, "");
        }
        else if (line.kind == "DUP")
        {
            std::string copies;
            for (int k = std::stoi(attribute(line, "copies")); k > 1; --k)
                copies += segment;
            add(g, e, e, copies);
        }
        else if (line.kind == "INV")
        {
            add(g, b, e, reverseComplement(segment));
        }
        else if (line.kind == "INVDEL")
        {
            std::string const deleted = attribute(line, "deleted");
            uint64_t const d1 = std::stoull(deleted) - 1;
            uint64_t const d2 = std::stoull(deleted.substr(deleted.find('-') + 1));
            if (d2 != b && d1 != e)
                return "INVDEL line " + std::to_string(n + 1) + " deletes no flank of its segment";
            add(g, std::min(b, d1), std::max(e, d2), reverseComplement(segment));
            anchor.pos = std::min(b, d1);
        }
        else if (line.kind == "DISDUP" || line.kind == "INVDUP" || line.kind == "TRA")
        {
            return partnerChanges(changes, anchor, line, n, g, b, e);
        }
        else
        {
            return "line " + std::to_string(n + 1) + " has the unknown kind " + line.kind;
        }
        return std::string();
    }

    // Function apply(): the changes of one haplotype, applied to every source; the sorted changes must not
    // overlap.
    std::string apply(std::vector<std::string> & out, std::vector<Change> changes) const
    {
        std::stable_sort(changes.begin(), changes.end(), [](Change const & x, Change const & y) {
            return x.g < y.g || (x.g == y.g && x.begin < y.begin);
        });
        out.assign(sources_.size(), std::string());
        size_t k = 0;
        for (unsigned g = 0; g < sources_.size(); ++g)
        {
            uint64_t p = 0;
            for (; k < changes.size() && changes[k].g == g; ++k)
            {
                Change const & c = changes[k];
                bool const samePoint = k > 0 && changes[k - 1].g == g && changes[k - 1].begin == c.begin &&
                                       changes[k - 1].end == c.begin;
                if (c.begin < p || samePoint)
                    return "changes overlap at " + std::to_string(c.begin) + " of sequence " + std::to_string(g);
                out[g] += sources_[g].substr(p, c.begin - p);
                out[g] += c.bases;
                p = c.end;
            }
            out[g] += sources_[g].substr(p);
        }
        return std::string();
    }

    // Function placeOf(): where a source point lies once the changes are made: the point moved by the length
    // changes of the changes that begin before it (an anchor never lies inside a change).
    static uint64_t placeOf(Point const & point, std::vector<Change> const & changes)
    {
        int64_t place = static_cast<int64_t>(point.pos);
        for (Change const & c : changes)
            if (c.g == point.g && c.begin < point.pos)
                place += static_cast<int64_t>(c.bases.size()) - static_cast<int64_t>(c.end - c.begin);
        return static_cast<uint64_t>(place);
    }

private:
    bool lookUp(unsigned & g, std::string const & name) const
    {
        auto const found = index_.find(name);
        if (found == index_.end())
            return false;
        g = found->second;
        return true;
    }

    static std::string attribute(Line const & line, char const * key)
    {
        auto const found = line.attributes.find(key);
        return found == line.attributes.end() ? std::string() : found->second;
    }

    std::string partnerChanges(std::vector<Change> & changes, Point & anchor, Line const & line, size_t n,
                               unsigned g, uint64_t b, uint64_t e) const
    {
        bool const range = line.kind == "TRA";
        std::string name;
        uint64_t pb = 0;
        uint64_t pe = 0;
        unsigned pg = 0;
        if (!splitPlace(name, pb, pe, attribute(line, "partner"), range) || !lookUp(pg, name) || pe < pb ||
            pe > sources_[pg].size())
            return "line " + std::to_string(n + 1) + " has no partner place of a source";
        std::string const segment = sources_[g].substr(b, e - b);
        if (range)
        {
            changes.push_back(Change{g, b, e, sources_[pg].substr(pb, pe - pb), n});
            changes.push_back(Change{pg, pb, pe, segment, n});
            return std::string();
        }
        std::string const strand = line.kind == "INVDUP" ? "-" : attribute(line, "strand");
        if (strand != "+" && strand != "-")
            return "line " + std::to_string(n + 1) + " has no strand";
        changes.push_back(Change{pg, pb, pb, strand == "-" ? reverseComplement(segment) : segment, n});
        anchor = Point{pg, pb};
        return std::string();
    }

    std::vector<std::string> const & sources_;
    std::map<std::string, unsigned> index_;
};

}  // namespace sv_replay_detail

// Function replaySvInfos(): the haplotypes an SV info file describes. A line goes into A when it gives posA and
// into B when it gives posB; a haploid replay takes every line into its one haplotype and expects no posB.
inline SvReplay replaySvInfos(std::string const & infoText, std::vector<std::string> const & names,
                              std::vector<std::string> const & sources, bool diploid)
{
    using namespace sv_replay_detail;
    SvReplay replay;
    Replayer const replayer(names, sources);
    std::vector<Change> changes[2];
    std::vector<Point> anchors;
    std::vector<bool> carried[2];
    std::istringstream in(infoText);
    std::string text;
    size_t n = 0;
    for (; std::getline(in, text); ++n)
    {
        Line line;
        if (!splitLine(line, text))
        {
            replay.error = "line " + std::to_string(n + 1) + " is no SV info line";
            return replay;
        }
        bool const inA = line.attributes.count("posA") != 0;
        bool const inB = line.attributes.count("posB") != 0;
        std::string const geno = line.attributes.count("geno") != 0 ? line.attributes.at("geno") : "";
        bool const genoFits = diploid ? (geno == (inA && inB ? "homo" : "het") && (inA || inB))
                                      : (geno == "homo" && inA && !inB);
        if (!genoFits)
        {
            replay.error = "line " + std::to_string(n + 1) + " has haplotypes that do not fit its genotype";
            return replay;
        }
        std::vector<Change> lineChanges;
        Point anchor;
        replay.error = replayer.changesOf(lineChanges, anchor, line, n);
        if (!replay.error.empty())
            return replay;
        anchors.push_back(anchor);
        for (unsigned h = 0; h < 2; ++h)
        {
            carried[h].push_back(h == 0 ? inA : inB);
            if (carried[h].back())
                changes[h].insert(changes[h].end(), lineChanges.begin(), lineChanges.end());
        }
    }
    for (unsigned h = 0; h < (diploid ? 2u : 1u) && replay.error.empty(); ++h)
    {
        replay.error = replayer.apply(replay.sequences[h], changes[h]);
        for (size_t k = 0; k < anchors.size(); ++k)
            replay.anchorPlaces[h].push_back(carried[h][k] ? Replayer::placeOf(anchors[k], changes[h]) : kNotCarried);
    }
    return replay;
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_SV_REPLAY_H_

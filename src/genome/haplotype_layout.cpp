/*
 * Describes a haplotype as a list of pieces laid end to end, each either literal letters or a
 * stretch of the source genome, and spells out letters only for the window asked for. The add
 * calls append in output order, and each piece keeps the output position where it ends, so a
 * lookup is a binary search. addSequenceWithSvs() walks the structural edits of a sequence and
 * hands the gaps between them to addHaplotypeStretch(), which merges small indels and SNPs into
 * pieces. fill() later turns pieces back into letters through the genome's decoder.
 */
#include "genome/haplotype_layout.h"

#include <algorithm>
#include <cstring>

namespace seqan {

void HaplotypeLayout::addLiteral(char const * letters, size_t count)
{
    if (count == 0)
        return;
    // The pool's size before the append is where these letters will start, so the piece must be
    // pushed first.
    pieces_.push_back(Piece{size() + count, pool_.size(), 0, true, false, false});
    pool_.append(letters, count);
}

void HaplotypeLayout::addSource(unsigned g, uint64_t begin, uint64_t end)
{
    if (begin >= end)
        return;
    pieces_.push_back(Piece{size() + (end - begin), begin, g, false, false, false});
}

void HaplotypeLayout::addReverseSource(unsigned g, uint64_t begin, uint64_t end)
{
    if (begin >= end)
        return;
    pieces_.push_back(Piece{size() + (end - begin), begin, g, false, true, false});
}

// With reverse set, each copy is reverse complemented by itself. The piece's from is then an index
// into repeats_, not a source position, since the piece's own length covers all copies and no
// longer tells that of one.
void HaplotypeLayout::addRepeatedSource(unsigned g, uint64_t begin, uint64_t end, uint32_t copies, bool reverse)
{
    if (begin >= end || copies == 0)
        return;
    if (copies == 1)
        return reverse ? addReverseSource(g, begin, end) : addSource(g, begin, end);
    // One piece for all copies, so that a duplication of many copies takes no memory per copy.
    pieces_.push_back(Piece{size() + (end - begin) * copies, repeats_.size(), g, false, reverse, true});
    repeats_.push_back(RepeatedStretch{begin, end - begin});
}

// Counts the elements in use, not the spare capacity of the containers.
size_t HaplotypeLayout::heldBytes() const
{
    return pieces_.size() * sizeof(Piece) + pool_.size() + repeats_.size() * sizeof(RepeatedStretch);
}

void HaplotypeLayout::fillSource(unsigned g, uint64_t begin, uint64_t length, bool reverse, uint64_t within,
                                 size_t count, char * out) const
{
    if (!reverse)
        return genome_.decodeLetters(g, begin + within, begin + within + count, out);
    // Output letter i of the stretch is the complement of source base begin + length - 1 - i.
    uint64_t const last = begin + length;
    // For begin 100, length 10, within 2 and count 3, this decodes [105, 108); once reversed, the
    // first letter out is the complement of base 107.
    genome_.decodeLetters(g, last - within - count, last - within, out);
    reverseComplementLetters(out, count);
}

void HaplotypeLayout::fill(uint64_t begin, size_t count, char * out) const
{
    // The first piece ending after begin holds it: with ends 4 and 10, position 4 falls in the
    // second piece. Beyond the last piece nothing is written, so out keeps its old content there.
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), begin,
                               [](uint64_t pos, Piece const & piece) { return pos < piece.outEnd; });
    while (count > 0 && it != pieces_.end())
    {
        uint64_t const pieceStart = it == pieces_.begin() ? 0 : std::prev(it)->outEnd;
        uint64_t const within = begin - pieceStart;
        size_t const take = static_cast<size_t>(std::min<uint64_t>(count, it->outEnd - begin));
        if (it->literal)
        {
            std::memcpy(out, pool_.data() + it->from + within, take);
        }
        else if (it->repeated)
        {
            RepeatedStretch const & stretch = repeats_[it->from];
            for (size_t done = 0; done < take;)
            {
                // A copy may be entered midway: with length 5, within 3 and take 9, the parts are
                // 2, 5 and 2 letters.
                uint64_t const offset = (within + done) % stretch.length;
                size_t const part = static_cast<size_t>(std::min<uint64_t>(take - done, stretch.length - offset));
                fillSource(it->genomeId, stretch.begin, stretch.length, it->reverse, offset, part, out + done);
                done += part;
            }
        }
        else
        {
            // The whole piece's length is passed, not take, because a reversed piece is counted
            // back from its far end.
            fillSource(it->genomeId, it->from, it->outEnd - pieceStart, it->reverse, within, take, out);
        }
        out += take;
        begin += take;
        count -= take;
        ++it;
    }
}

std::string HaplotypeLayout::letters() const
{
    std::string text(size(), '\0');
    fill(0, text.size(), &text[0]);
    return text;
}

void HaplotypeLayout::clear()
{
    pieces_.clear();
    pool_.clear();
    repeats_.clear();
}

namespace {

char snpLetter(SnpInfo const & snp)
{
    // Indexes by the base's ordinal, which must be 0 to 4; 2 gives 'G'.
    return "ACGTN"[ordValue(snp.base)];
}

// The source bases [begin, end) with the SNPs of h in place, as a duplication copies them.
void addSourceWithSnps(HaplotypeLayout & layout, TSnpInfos const & snpInfos, Haplotype h, unsigned g,
                       uint64_t sequenceStart, uint64_t begin, uint64_t end)
{
    uint64_t pos = begin;
    TSnpInfos::const_iterator snp = snpInfos.lower_bound(static_cast<int64_t>(sequenceStart + begin));
    TSnpInfos::const_iterator const stop = snpInfos.lower_bound(static_cast<int64_t>(sequenceStart + end));
    for (; snp != stop; ++snp)
    {
        if (!takesPart(snp->second, h))
            continue;
        uint64_t const s = snp->second.originalPos;
        layout.addSource(g, pos, s);
        char const letter = snpLetter(snp->second);
        layout.addLiteral(&letter, 1);
        pos = s + 1;
    }
    layout.addSource(g, pos, end);
}

}  // namespace

// Merges two position-ordered lists into pieces. For [0, 10) with a deletion of 2 bases at 3 and
// SNPs at 4 and 7, it lays out source [0, 3) and [5, 7), the new letter, then [8, 10); the SNP at
// 4 is gone with the deletion.
void addHaplotypeStretch(HaplotypeLayout & layout, PackedGenome const & genome, TIndelInfos const & indelInfos,
                         TSnpInfos const & snpInfos, Haplotype h, unsigned g, uint64_t sequenceStart, uint64_t begin,
                         uint64_t end)
{
    (void)genome;
    TIndelInfos::const_iterator indel = indelInfos.lower_bound(static_cast<int64_t>(sequenceStart + begin));
    // Indels at end itself are included, unlike SNPs, because an insertion there goes after this
    // stretch's last base. A deletion at end is skipped below.
    TIndelInfos::const_iterator const indelStop = indelInfos.upper_bound(static_cast<int64_t>(sequenceStart + end));
    TSnpInfos::const_iterator snp = snpInfos.lower_bound(static_cast<int64_t>(sequenceStart + begin));
    TSnpInfos::const_iterator const snpStop = snpInfos.lower_bound(static_cast<int64_t>(sequenceStart + end));
    uint64_t pos = begin;  // the source position up to which the stretch is laid out
    while (true)
    {
        // The key just past a sequence's last base is the first base of the next one: an insertion there
        // belongs to the next sequence.
        while (indel != indelStop && (!takesPart(indel->second, h) || indel->second.genomeId != g))
            ++indel;
        while (snp != snpStop && !takesPart(snp->second, h))
            ++snp;
        bool const haveIndel = indel != indelStop;
        if (!haveIndel && snp == snpStop)
            break;
        // At one position an indel comes first: an insertion goes before the base a SNP changes.
        if (haveIndel && (snp == snpStop || indel->first <= snp->first))
        {
            IndelInfo const & change = indel->second;
            ++indel;
            uint64_t const p = change.originalPos;
            // A change starting inside bases already deleted has nothing left to act on.
            if (p < pos || change.size == 0)
                continue;
            if (change.size > 0)
            {
                if (p >= end)
                    continue;
                layout.addSource(g, pos, p);
                // May run past end; the closing addSource() then gets an empty range and adds
                // nothing.
                pos = p + static_cast<uint64_t>(change.size);
                continue;
            }
            if (p == begin && begin != 0)
                continue;  // inserted before the stretch
            layout.addSource(g, pos, p);
            // Insertions have a negative size, widened before it is negated.
            uint64_t const inserted = static_cast<uint64_t>(-static_cast<int64_t>(change.size));
            // A duplication repeats the bases just before p: size -10 at 50 lays out [40, 50)
            // again, with this haplotype's SNPs but not its indels. It relies on p being at least
            // the inserted length.
            if (change.duplication && !change.basesGiven)
                addSourceWithSnps(layout, snpInfos, h, g, sequenceStart, p - inserted, p);
            else
                layout.addLiteral(insertedLetters(change, h));
            // An insertion uses up no source base, so a SNP at p still applies afterwards.
            pos = p;
            continue;
        }
        SnpInfo const & change = snp->second;
        ++snp;
        uint64_t const s = change.originalPos;
        if (s < pos)
            continue;  // removed by a deletion
        layout.addSource(g, pos, s);
        char const letter = snpLetter(change);
        layout.addLiteral(&letter, 1);
        pos = s + 1;
    }
    layout.addSource(g, pos, end);
}

// Expects edits in ascending order with sites that don't overlap, as pos moves on to the end of
// each site. Bases within a site are replaced by the edit's letters, then its piece; an edit with
// neither is a plain deletion. The piece is copied from the source without indels or SNPs.
void addSequenceWithSvs(HaplotypeLayout & layout, PackedGenome const & genome, TIndelInfos const & indelInfos,
                        TSnpInfos const & snpInfos, std::vector<SvEdit> const & edits, Haplotype h, unsigned g,
                        uint64_t sequenceStart)
{
    uint64_t pos = 0;
    for (SvEdit const & edit : edits)
    {
        addHaplotypeStretch(layout, genome, indelInfos, snpInfos, h, g, sequenceStart, pos, edit.site.begin);
        if (edit.letters != nullptr)
            layout.addLiteral(*edit.letters);
        layout.addRepeatedSource(edit.piece.genomeId, edit.piece.begin, edit.piece.end, edit.repeats, edit.reverse);
        pos = edit.site.end;
    }
    addHaplotypeStretch(layout, genome, indelInfos, snpInfos, h, g, sequenceStart, pos, genome.sequenceLength(g));
}

}  // namespace seqan

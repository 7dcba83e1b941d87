#include "annotation/chain_writer.h"

#include <algorithm>
#include <iostream>

#include "io/output_file.h"

namespace seqan {

namespace {

// Class ChainBuilder: collects aligned runs and gaps in source order into a chain.
class ChainBuilder
{
public:
    explicit ChainBuilder(SequenceChain & chain) : chain_(chain) {}

    void align(uint64_t count)
    {
        if (count == 0)
            return;
        settleGap();
        run_ += count;
    }
    void deleteBases(uint64_t count) { gapT_ += count; }
    void insertBases(uint64_t count) { gapQ_ += count; }
    // Function replaceBases(): an SV site; the gap it joins is never aligned, as its bases are no counterparts.
    void replaceBases(uint64_t sourceCount, uint64_t recordCount)
    {
        gapT_ += sourceCount;
        gapQ_ += recordCount;
        pinned_ = true;
    }

    // Function finish(): false when no base is aligned. A gap left at the end stays outside the chain.
    bool finish(uint64_t tSize)
    {
        uint64_t trailingT = 0;
        uint64_t trailingQ = 0;
        if (gapT_ == gapQ_ && !pinned_)
        {
            run_ += gapT_;
        }
        else
        {
            trailingT = gapT_;
            trailingQ = gapQ_;
        }
        if (run_ == 0)
            return false;
        chain_.blocks.push_back(ChainBlock{run_, 0, 0});
        chain_.tSize = tSize;
        chain_.tEnd = tSize - trailingT;
        chain_.qEnd = chain_.qStart;
        for (ChainBlock const & block : chain_.blocks)
            chain_.qEnd += block.size + block.dq;
        chain_.qSize = chain_.qEnd + trailingQ;
        return true;
    }

private:
    // A gap before aligned bases: at the start it moves the chain's start; as long on both sides it is aligned.
    void settleGap()
    {
        if (gapT_ == gapQ_ && !pinned_)
        {
            run_ += gapT_;
        }
        else if (run_ == 0 && chain_.blocks.empty())
        {
            chain_.tStart = gapT_;
            chain_.qStart = gapQ_;
        }
        else
        {
            chain_.blocks.push_back(ChainBlock{run_, gapT_, gapQ_});
            run_ = 0;
        }
        gapT_ = 0;
        gapQ_ = 0;
        pinned_ = false;
    }

    SequenceChain & chain_;
    uint64_t run_ = 0;   // aligned bases of the open block
    uint64_t gapT_ = 0;  // source bases of the open gap
    uint64_t gapQ_ = 0;  // haplotype bases of the open gap
    bool pinned_ = false;  // the open gap holds an SV site
};

// Class RecordWalk: lays out a haplotype record along its source sequence, the kept bases and the gaps into the
// chain builder, and keeps where each SV piece goes in the record.
class RecordWalk
{
public:
    RecordWalk(ChainBuilder & builder, std::vector<PlacedPiece> & pieces) : builder_(builder), pieces_(pieces) {}

    uint64_t sourcePos() const { return pos_; }
    uint64_t recordPos() const { return qPos_; }

    // Function alignUpTo(): the source bases up to end kept in place.
    void alignUpTo(uint64_t end)
    {
        builder_.align(end - pos_);
        qPos_ += end - pos_;
        pos_ = end;
    }
    void deleteUpTo(uint64_t end)
    {
        builder_.deleteBases(end - pos_);
        pos_ = end;
    }
    void insert(uint64_t count)
    {
        builder_.insertBases(count);
        qPos_ += count;
    }
    // Function applyEdit(): the edit's site gives way to its letters or to its copies of the piece.
    void applyEdit(SvEdit const & edit)
    {
        alignUpTo(edit.site.begin);
        if (edit.letters == nullptr && edit.repeats != 0 && edit.piece.size() != 0)
            pieces_.push_back(PlacedPiece{edit.piece, edit.reverse, qPos_, edit.repeats});
        builder_.replaceBases(edit.site.size(), edit.insertedSize());
        qPos_ += edit.insertedSize();
        pos_ = edit.site.end;
    }

private:
    ChainBuilder & builder_;
    std::vector<PlacedPiece> & pieces_;
    uint64_t pos_ = 0;   // the source position up to which the record is laid out
    uint64_t qPos_ = 0;  // the record bases laid out
};

void appendNumber(std::string & out, uint64_t value)
{
    out += std::to_string(value);
}

// Class RecordPieces: the pieces laid into one record, whose chains are written once every sequence's own
// chain is.
struct RecordPieces
{
    std::vector<PlacedPiece> pieces;
    uint64_t recordLength;
    std::string qName;
};

// Function writePieceChains(): the chains of the pieces laid into one record, one per copy; id is the last id
// written.
bool writePieceChains(OutputFile & file, RecordPieces const & record, PackedGenome const & genome, unsigned & id)
{
    std::string text;
    for (PlacedPiece const & placed : record.pieces)
    {
        std::string const tName = wholeName(genome.names()[placed.piece.genomeId]);
        uint64_t const tSize = genome.sequenceLength(placed.piece.genomeId);
        for (uint32_t copy = 0; copy < placed.copies; ++copy)
        {
            text.clear();
            appendChain(text, pieceChain(placed, copy, tSize, record.recordLength), tName, record.qName, ++id);
            if (!file.write(text))
                return false;
        }
    }
    return true;
}

// Function writeChainFile(): the chains of one haplotype; B leaves out the sequences with one haplotype.
bool writeChainFile(std::string const & fileName, PackedGenome const & genome, TIndelInfos const & indelInfos,
                    TessiroOptions<IndelCheck> const & options, Haplotype h)
{
    OutputFile file;
    if (!file.open(fileName))
        return false;
    if (options.verbosity != 0)
        std::cout << "\nWriting chains to " << fileName << "\n";
    // One chain at a time; the file buffers the writes.
    std::string text;
    unsigned id = 0;
    uint64_t sequenceStart = 0;
    bool ok = true;
    std::vector<PlacedPiece> pieces;
    std::vector<RecordPieces> placed;
    std::vector<SvEdit> const noEdits;
    for (unsigned g = 0; g < genome.sequenceCount() && ok; ++g)
    {
        uint64_t const seqLength = genome.sequenceLength(g);
        bool const held = h != Haplotype::B || !isHaploidSequence(options, g);
        if (held)
        {
            std::vector<SvEdit> const & edits = options.svs != nullptr ? options.svs->edits(h, g) : noEdits;
            std::string const qName = simulatedSequenceName(options, genome.names()[g], h == Haplotype::B);
            SequenceChain chain;
            uint64_t recordLength = 0;
            if (buildSequenceChain(chain, pieces, recordLength, indelInfos, edits, h, g, sequenceStart, seqLength))
            {
                text.clear();
                appendChain(text, chain, wholeName(genome.names()[g]), qName, ++id);
                ok = file.write(text);
            }
            if (!pieces.empty())
                placed.push_back(RecordPieces{pieces, recordLength, qName});
        }
        sequenceStart += seqLength;
    }
    for (size_t r = 0; r < placed.size() && ok; ++r)
        ok = writePieceChains(file, placed[r], genome, id);
    return file.commit();
}

}  // namespace

uint64_t SequenceChain::alignedBases() const
{
    uint64_t total = 0;
    for (ChainBlock const & block : blocks)
        total += block.size;
    return total;
}

bool buildSequenceChain(SequenceChain & chain, TIndelInfos const & indelInfos, Haplotype h, unsigned g,
                        uint64_t sequenceStart, uint64_t seqLength)
{
    std::vector<PlacedPiece> pieces;
    uint64_t recordLength = 0;
    return buildSequenceChain(chain, pieces, recordLength, indelInfos, std::vector<SvEdit>(), h, g, sequenceStart,
                              seqLength);
}

bool buildSequenceChain(SequenceChain & chain, std::vector<PlacedPiece> & pieces, uint64_t & recordLength,
                        TIndelInfos const & indelInfos, std::vector<SvEdit> const & svEdits, Haplotype h, unsigned g,
                        uint64_t sequenceStart, uint64_t seqLength)
{
    chain = SequenceChain();
    pieces.clear();
    ChainBuilder builder(chain);
    RecordWalk walk(builder, pieces);
    // The key of a sequence's end is the first key of the next one, so the range stops before it.
    TIndelInfos::const_iterator it = indelInfos.lower_bound(static_cast<int64_t>(sequenceStart));
    TIndelInfos::const_iterator const stop = indelInfos.lower_bound(static_cast<int64_t>(sequenceStart + seqLength));
    auto const passesOver = [&](IndelInfo const & indel) {
        return indel.genomeId != g || indel.size == 0 || !takesPart(indel, h) || indel.originalPos < walk.sourcePos();
    };
    std::vector<SvEdit>::const_iterator edit = svEdits.begin();
    while (true)
    {
        while (it != stop && passesOver(it->second))
            ++it;
        while (edit != svEdits.end() && edit->site.begin < walk.sourcePos())
            ++edit;  // overrun by a deletion: the stretches of small variants and SVs never overlap
        if (edit != svEdits.end() && (it == stop || edit->site.begin < it->second.originalPos))
        {
            walk.applyEdit(*edit++);
            continue;
        }
        if (it == stop)
            break;
        IndelInfo const & indel = it->second;
        walk.alignUpTo(indel.originalPos);
        if (indel.size > 0)
            walk.deleteUpTo(std::min<uint64_t>(walk.sourcePos() + static_cast<uint64_t>(indel.size), seqLength));
        else
            walk.insert(static_cast<uint64_t>(-static_cast<int64_t>(indel.size)));
        ++it;
    }
    walk.alignUpTo(seqLength);
    recordLength = walk.recordPos();
    return builder.finish(seqLength);
}

SequenceChain pieceChain(PlacedPiece const & placed, uint32_t copy, uint64_t tSize, uint64_t qSize)
{
    uint64_t const size = placed.piece.size();
    uint64_t const qBegin = placed.qBegin + copy * size;
    SequenceChain chain;
    chain.tSize = tSize;
    chain.tStart = placed.piece.begin;
    chain.tEnd = placed.piece.end;
    chain.qSize = qSize;
    chain.qReverse = placed.reverse;
    chain.qStart = placed.reverse ? qSize - qBegin - size : qBegin;
    chain.qEnd = chain.qStart + size;
    chain.blocks.push_back(ChainBlock{size, 0, 0});
    return chain;
}

void appendChain(std::string & out, SequenceChain const & chain, std::string const & tName, std::string const & qName,
                 unsigned id)
{
    out += "chain ";
    appendNumber(out, chain.alignedBases());
    for (std::string const * name : {&tName, &qName})
    {
        bool const source = name == &tName;
        out += ' ';
        out += *name;
        out += ' ';
        appendNumber(out, source ? chain.tSize : chain.qSize);
        out += source || !chain.qReverse ? " + " : " - ";
        appendNumber(out, source ? chain.tStart : chain.qStart);
        out += ' ';
        appendNumber(out, source ? chain.tEnd : chain.qEnd);
    }
    out += ' ';
    appendNumber(out, id);
    out += '\n';
    for (size_t k = 0; k < chain.blocks.size(); ++k)
    {
        ChainBlock const & block = chain.blocks[k];
        appendNumber(out, block.size);
        if (k + 1 < chain.blocks.size())
        {
            out += ' ';
            appendNumber(out, block.dt);
            out += ' ';
            appendNumber(out, block.dq);
        }
        out += '\n';
    }
    out += '\n';
}

std::vector<std::string> chainOutputNames(std::string const & prefix, bool diploid)
{
    std::vector<std::string> names{prefix + ".A.chain"};
    if (diploid)
        names.push_back(prefix + ".B.chain");
    return names;
}

bool saveChains(PackedGenome const & genome, TIndelInfos const & indelInfos,
                TessiroOptions<IndelCheck> const & options, std::string const & prefix)
{
    std::vector<std::string> const names = chainOutputNames(prefix, options.diploid);
    if (!options.diploid)
        return writeChainFile(names[0], genome, indelInfos, options, Haplotype::Haploid);
    bool written = writeChainFile(names[0], genome, indelInfos, options, Haplotype::A);
    return writeChainFile(names[1], genome, indelInfos, options, Haplotype::B) && written;
}

}  // namespace seqan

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

    // Function finish(): false when no base is aligned. A gap left at the end stays outside the chain.
    bool finish(uint64_t tSize)
    {
        uint64_t trailingT = 0;
        uint64_t trailingQ = 0;
        if (gapT_ == gapQ_)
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
        if (gapT_ == gapQ_)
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
    }

    SequenceChain & chain_;
    uint64_t run_ = 0;   // aligned bases of the open block
    uint64_t gapT_ = 0;  // source bases of the open gap
    uint64_t gapQ_ = 0;  // haplotype bases of the open gap
};

void appendNumber(std::string & out, uint64_t value)
{
    out += std::to_string(value);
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
    for (unsigned g = 0; g < genome.sequenceCount() && ok; ++g)
    {
        uint64_t const seqLength = genome.sequenceLength(g);
        SequenceChain chain;
        bool const held = h != Haplotype::B || !isHaploidSequence(options, g);
        if (held && buildSequenceChain(chain, indelInfos, h, g, sequenceStart, seqLength))
        {
            CharString const & name = genome.names()[g];
            text.clear();
            appendChain(text, chain, std::string(toCString(name), length(name)),
                        simulatedSequenceName(options, name, h == Haplotype::B), ++id);
            ok = file.write(text);
        }
        sequenceStart += seqLength;
    }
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
    chain = SequenceChain();
    ChainBuilder builder(chain);
    uint64_t pos = 0;  // the source position up to which the chain is laid out
    // The key of a sequence's end is the first key of the next one, so the range stops before it.
    TIndelInfos::const_iterator it = indelInfos.lower_bound(static_cast<int64_t>(sequenceStart));
    TIndelInfos::const_iterator const stop = indelInfos.lower_bound(static_cast<int64_t>(sequenceStart + seqLength));
    for (; it != stop; ++it)
    {
        IndelInfo const & indel = it->second;
        if (indel.genomeId != g || indel.size == 0 || !takesPart(indel, h) || indel.originalPos < pos)
            continue;
        builder.align(indel.originalPos - pos);
        pos = indel.originalPos;
        if (indel.size > 0)
        {
            uint64_t const end = std::min<uint64_t>(pos + static_cast<uint64_t>(indel.size), seqLength);
            builder.deleteBases(end - pos);
            pos = end;
        }
        else
        {
            builder.insertBases(static_cast<uint64_t>(-static_cast<int64_t>(indel.size)));
        }
    }
    builder.align(seqLength - pos);
    return builder.finish(seqLength);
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
        out += " + ";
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

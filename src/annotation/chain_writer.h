// Writing liftover chains: for each haplotype, one UCSC chain per source sequence that maps it onto the
// haplotype's record of the simulated genome (tName the source sequence, qName the simulated record), and with
// structural variants one more chain per piece of source an SV puts into a record (a copy, an inverted or a
// translocated segment).
#ifndef TESSIRO_ANNOTATION_CHAIN_WRITER_H_
#define TESSIRO_ANNOTATION_CHAIN_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "model/structural_variants.h"
#include "model/variant_records.h"

namespace seqan {

// Class ChainBlock: size aligned bases, then dt source bases and dq haplotype bases without counterpart
// (both 0 after the last block).
struct ChainBlock
{
    uint64_t size;
    uint64_t dt;
    uint64_t dq;
};

// Class SequenceChain: how one source sequence lies in one haplotype's record; 0-based half-open ends.
struct SequenceChain
{
    uint64_t tSize = 0;   // source sequence length
    uint64_t tStart = 0;  // first aligned source base
    uint64_t tEnd = 0;    // past the last aligned source base
    uint64_t qSize = 0;   // haplotype record length
    uint64_t qStart = 0;  // on the record's reverse strand when qReverse, as UCSC chains count for qStrand -
    uint64_t qEnd = 0;
    bool qReverse = false;  // the source bases lie reverse-complemented in the record
    std::vector<ChainBlock> blocks;

    // Function alignedBases(): the bases the blocks align, the chain's score.
    uint64_t alignedBases() const;
};

// Function buildSequenceChain(): the chain of sequence g (of length seqLength, whose first base has the key
// sequenceStart in the variant map) in haplotype h: the bases between h's indels aligned, each deletion a gap in
// the haplotype, each insertion a gap in the source; a deletion and an insertion that meet make one gap, and
// one as long on both sides is aligned, as the bases of changes that cancel out must be. Returns false when no
// base is aligned (an empty sequence, or one whose every base h deleted): such a sequence has no chain.
bool buildSequenceChain(SequenceChain & chain, TIndelInfos const & indelInfos, Haplotype h, unsigned g,
                        uint64_t sequenceStart, uint64_t seqLength);

// Class PlacedPiece: copies of a source stretch an SV edit puts into a haplotype record one after the other, the
// first starting at the record's base qBegin (forward-strand coordinate), each reverse-complemented when reverse.
struct PlacedPiece
{
    SvSite piece;
    bool reverse = false;
    uint64_t qBegin = 0;
    uint32_t copies = 1;
};

// Function buildSequenceChain(): the same with the SV edits h makes to g (sorted, as SvCatalog::edits() gives
// them): each edit's site is a gap of its size in the record and its inserted bases a gap in the source; unlike an
// indel gap, it is never aligned when as long on both sides. pieces gets the source pieces the edits put in, in
// record order, and recordLength the record's length, whether or not the chain is built.
bool buildSequenceChain(SequenceChain & chain, std::vector<PlacedPiece> & pieces, uint64_t & recordLength,
                        TIndelInfos const & indelInfos, std::vector<SvEdit> const & svEdits, Haplotype h, unsigned g,
                        uint64_t sequenceStart, uint64_t seqLength);

// Function pieceChain(): the ungapped chain of copy (from 0) of a placed piece, from its source sequence (of length
// tSize) onto a record of length qSize.
SequenceChain pieceChain(PlacedPiece const & placed, uint32_t copy, uint64_t tSize, uint64_t qSize);

// Function appendChain(): the chain's header line, its block lines and the blank line that ends it.
void appendChain(std::string & out, SequenceChain const & chain, std::string const & tName, std::string const & qName,
                 unsigned id);

// Function chainOutputNames(): PREFIX.A.chain, and in a diploid run PREFIX.B.chain.
std::vector<std::string> chainOutputNames(std::string const & prefix, bool diploid);

// Function saveChains(): the chain files of --chain PREFIX, one chain per source sequence the haplotype holds a
// record of, ids from 1 in genome order; with options.svs, then the chains of the pieces the SVs put into the
// records, in record order, ids going on. Both files are attempted; returns false, after a message on standard
// error, when either could not be written completely.
bool saveChains(PackedGenome const & genome, TIndelInfos const & indelInfos,
                TessiroOptions<IndelCheck> const & options, std::string const & prefix);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_CHAIN_WRITER_H_

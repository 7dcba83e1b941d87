// Fuzz target: the template (GFF) reader, on a fixed genome of four sequences named 1, chr2, s and e (the last
// one empty). The input is the content of a template file. It is read twice, quietly and with the traces of
// -vv, which must not change what is read, and once more against the same genome packed, as the run holds it;
// every record must name a sequence of the genome, and maxAbs must be the largest |size| (at least 1). The
// records are then thinned to size buckets: the survivors must be records that were read, lie in a bucket, and
// be sorted by size.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "annotation/template_reader.h"
#include "genome/packed_genome.h"
#include "simulation/placement_settings.h"
#include "simulation/template_thinning.h"
#include "support/stream_capture.h"

using namespace seqan;

namespace {

struct Genome
{
    TGenomeSet sequences;
    TNameSet names;
    TNameIndex index;
    PackedGenome packed;

    Genome()
    {
        char const * const sequenceNames[] = {"1", "chr2", "s", "e"};
        size_t const lengths[] = {120, 60, 1, 0};
        for (unsigned i = 0; i < 4; ++i)
        {
            Dna5String seq;
            resize(seq, lengths[i], Dna5('A'));
            appendValue(sequences, seq);
            appendValue(names, CharString(sequenceNames[i]));
            index.insert(std::make_pair(CharString(sequenceNames[i]), i));
        }
        packed = packGenome(sequences, names);
    }
};

bool sameRecord(IndelInfo const & a, IndelInfo const & b)
{
    return a.genomeId == b.genomeId && a.originalPos == b.originalPos && a.size == b.size &&
           a.duplication == b.duplication && a.id == b.id;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    static Genome const genome;
    char const * text = reinterpret_cast<char const *>(data);
    tessiro_test::StreamCapture out(std::cout);
    tessiro_test::StreamCapture err(std::cerr);

    TemplateTargets const targets = templateTargetsOf(genome.sequences, genome.index);
    String<IndelInfo> records;
    int64_t const maxAbs = parseGffText(records, text, size, targets, false, "fuzz.gff");

    String<IndelInfo> tracedRecords;
    int64_t const tracedMaxAbs = parseGffText(tracedRecords, text, size, targets, true, "fuzz.gff");
    if (tracedMaxAbs != maxAbs || length(tracedRecords) != length(records))
        abort();

    String<IndelInfo> packedRecords;
    int64_t const packedMaxAbs = parseGffText(packedRecords, text, size,
                                              templateTargetsOf(genome.packed, genome.packed.indexByName()), false,
                                              "fuzz.gff");
    if (packedMaxAbs != maxAbs || length(packedRecords) != length(records))
        abort();

    int64_t largest = 1;
    for (unsigned i = 0; i < length(records); ++i)
    {
        if (!sameRecord(records[i], tracedRecords[i]) || !sameRecord(records[i], packedRecords[i]) ||
            records[i].genomeId >= length(genome.sequences))
            abort();
        largest = std::max(largest, std::abs(static_cast<int64_t>(records[i].size)));
    }
    if (largest != maxAbs)
        abort();
    TessiroOptions<IndelCheck> options;
    if (templateMinDistance(maxAbs, options) < 2)
        abort();

    options.numIndels = 5;
    appendValue(options.ranges, Pair<int, int>(-1073741823, -1));
    appendValue(options.ranges, Pair<int, int>(1, 11));
    appendValue(options.ranges, Pair<int, int>(5, 1073741823));
    String<IndelInfo> thinned = records;
    if (!reduceIndelSetAccordingToProbs(thinned, options))
        abort();
    if (length(thinned) > length(records))
        abort();
    for (unsigned i = 0; i < length(thinned); ++i)
    {
        IndelInfo const & t = thinned[i];
        if (i > 0 && thinned[i - 1].size > t.size)
            abort();
        bool inBucket = false;
        for (unsigned u = 0; u < length(options.ranges); ++u)
            inBucket = inBucket || (options.ranges[u].i1 <= t.size && t.size < options.ranges[u].i2);
        bool wasRead = false;
        for (unsigned k = 0; k < length(records) && !wasRead; ++k)
            wasRead = sameRecord(records[k], t);
        if (!inBucket || !wasRead)
            abort();
    }
    return 0;
}

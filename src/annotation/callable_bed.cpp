/*
 * Works out where variants could be placed and writes it as BED. callableIntervals() takes the
 * allowed intervals of one sequence and cuts out its N runs; saveCallableBed() calls it per
 * sequence and gathers the lines in a chunk.
 */
#include "annotation/callable_bed.h"

#include "io/output_file.h"

namespace seqan {


std::vector<Interval> callableIntervals(PackedGenome const & genome, PlacementRegions const & regions, unsigned g)
{
    std::vector<Interval> nRuns;
    for (NRun const & run : genome.nRuns(g))
        nRuns.push_back(Interval{run.begin, run.end});
    return subtractIntervals(regions.allowedIntervals(g, genome.sequenceLength(g)), nRuns);
}

bool saveCallableBed(PackedGenome const & genome, PlacementRegions const & regions, std::string const & path)
{
    OutputFile file;
    if (!file.open(path))
        return false;
    std::string chunk;
    bool ok = true;
    for (unsigned g = 0; g < genome.sequenceCount() && ok; ++g)
    {
        CharString const & name = genome.names()[g];
        std::string const prefix(toCString(name), length(name));
        for (Interval const & interval : callableIntervals(genome, regions, g))
        {
            chunk += prefix + "\t" + std::to_string(interval.begin) + "\t" + std::to_string(interval.end) + "\n";
            // Written out from 65536 bytes on, which bounds the memory held; a failed write ends
            // the outer loop through ok.
            if (chunk.size() >= (size_t(1) << 16))
            {
                ok = file.write(chunk);
                chunk.clear();
            }
        }
    }
    // The rest that never reached the chunk limit.
    if (ok)
        file.write(chunk);
    return file.commit();
}

}  // namespace seqan

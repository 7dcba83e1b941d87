/*
 * Compares the callable intervals of random genomes with a reference that asks about one base at a
 * time. Each round builds one to three sequences with their inclusion and exclusion lists, packs
 * the genome, and marks the bases of the returned intervals in a bit vector that must equal the
 * reference. The seed is fixed, so a failing round comes back on the next run.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/callable_bed.h"

using namespace seqan;

TEST(CallableBed, IntervalsAreTheBasesAVariantCouldTake)
{
    // Random genomes with N runs and random region lists, against a base-by-base reading: no N, inside the
    // inclusions when there are any, outside the exclusions.
    std::mt19937 rng(5);
    for (unsigned round = 0; round < 200; ++round)
    {
        SCOPED_TRACE(round);
        TGenomeSet genomes;
        TNameSet names;
        PlacementRegions regions;
        // Drawn apart from the lists below, so a round can hold inclusions while this is false, or
        // a sequence without any while it is true.
        regions.hasInclude = rng() % 2 == 0;
        unsigned const count = 1 + rng() % 3;
        for (unsigned g = 0; g < count; ++g)
        {
            std::string s;
            for (unsigned k = rng() % 400; k > 0; --k)
                s += rng() % (g == 1 ? 3 : 8) == 0 ? 'N' : "ACGT"[rng() % 4];  // the second dense: held plain
            for (unsigned k = 0; k < s.size(); k += 97)
                if (rng() % 3 == 0)
                    s.replace(k, std::min<size_t>(30, s.size() - k), std::min<size_t>(30, s.size() - k), 'N');
            appendValue(genomes, Dna5String(s.c_str()));
            appendValue(names, CharString(("s" + std::to_string(g)).c_str()));
            std::vector<Interval> include, exclude;
            // The check for an empty sequence keeps the modulo below from dividing by zero.
            for (unsigned k = rng() % 5; k > 0 && !s.empty(); --k)
            {
                uint64_t const b = rng() % s.size();
                include.push_back(Interval{b, std::min<uint64_t>(s.size(), b + 1 + rng() % 150)});
            }
            for (unsigned k = rng() % 5; k > 0 && !s.empty(); --k)
            {
                uint64_t const b = rng() % s.size();
                exclude.push_back(Interval{b, std::min<uint64_t>(s.size(), b + 1 + rng() % 40)});
            }
            mergeIntervals(include);
            mergeIntervals(exclude);
            // Pushed for an empty list too, so that the index stays the sequence's id.
            regions.include.push_back(include);
            regions.exclude.push_back(exclude);
        }
        PackedGenome const genome = packGenome(genomes, names);
        for (unsigned g = 0; g < count; ++g)
        {
            uint64_t const len = length(genomes[g]);
            std::vector<bool> expected(len);
            for (uint64_t p = 0; p < len; ++p)
                expected[p] = ordValue(genomes[g][p]) != 4 && regions.allows(g, p, p + 1);
            std::vector<bool> got(len, false);
            std::vector<Interval> const intervals = callableIntervals(genome, regions, g);
            for (size_t k = 0; k < intervals.size(); ++k)
            {
                // Fatal checks, because an end past len would make the marking loop below write
                // outside the vector.
                ASSERT_LT(intervals[k].begin, intervals[k].end);
                ASSERT_LE(intervals[k].end, len);
                if (k > 0)
                {
                    // Strictly less: [3,5) and [5,9) must come back as [3,9).
                    EXPECT_LT(intervals[k - 1].end, intervals[k].begin) << "merged and in order";
                }
                for (uint64_t p = intervals[k].begin; p < intervals[k].end; ++p)
                    got[p] = true;
            }
            EXPECT_EQ(got, expected) << "sequence " << g;
        }
    }
}

#!/usr/bin/env python3
"""Writes a seeded BED file of many intervals for a FASTA genome, for the --include and --exclude cases.

Each line is "name<TAB>start<TAB>end", 0-based and half-open. The count per sequence is proportional to its
length; each sequence is cut into that many equal cells and every cell holds one interval at a random offset,
of a length drawn uniformly from --min-length..--max-length. Where a cell is shorter than min + max, the
lengths shrink in proportion, so the intervals cover about half of every genome: 1,000,000 intervals on
1 Gbp have cells of 1,000 bases and lengths of about 100 to 900; on 20 Mbp, cells of 20 bases and lengths of
about 2 to 18. The intervals are sorted and never touch. N runs are not avoided.

The sequence names and lengths come from GENOME.fai when it exists and is not older than the FASTA, otherwise
from one quick scan of the FASTA (make_templates.py reads them the same way).

Example: python3 bench/make_bed.py --count 1000000 --seed 1 bench/data/genome.fa -o regions.bed
"""

import argparse
import os
import random
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_templates import genome_sequences, split_count  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("genome", help="FASTA genome (GENOME.fai is used when present)")
    parser.add_argument("--count", type=int, default=1000000, help="number of intervals (default 1000000)")
    parser.add_argument("--min-length", type=int, default=100, help="shortest interval (default 100)")
    parser.add_argument("--max-length", type=int, default=900, help="longest interval (default 900)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator (default 1)")
    parser.add_argument("-o", "--output", required=True, help="BED file to write")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing")
    args = parser.parse_args()
    if args.count < 0 or args.min_length < 1 or args.max_length < args.min_length:
        parser.error("--count must be at least 0 and 1 <= --min-length <= --max-length")

    started = time.time()
    sequences = [(name, length) for name, length in genome_sequences(args.genome) if length >= 2]
    if not sequences:
        parser.error("%s holds no sequence of at least 2 bases" % args.genome)
    counts = split_count(args.count, [length for _, length in sequences])
    rng = random.Random("bed:%d" % args.seed)
    written = 0
    temporary = args.output + ".part"
    with open(temporary, "w", buffering=1 << 22) as out:
        for (name, length), count in zip(sequences, counts):
            count = min(count, length // 2)  # cells of two bases at least: one interval and a gap
            if count == 0:
                continue
            cell = length / count
            scale = min(1.0, (cell - 1) / (args.min_length + args.max_length))
            lines = []
            for k in range(count):
                begin, end = int(k * cell), int((k + 1) * cell)
                size = max(1, round(rng.randint(args.min_length, args.max_length) * scale))
                size = min(size, end - begin - 1)
                start = begin + rng.randint(0, end - begin - 1 - size)
                lines.append("%s\t%d\t%d\n" % (name, start, start + size))
            out.write("".join(lines))
            written += count
    os.replace(temporary, args.output)
    if not args.quiet:
        sys.stderr.write("%s: %d intervals in %.1f s\n" % (args.output, written, time.time() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes a seeded template indel file (GFF-like, nine tab-separated columns) for a FASTA genome.

Each line is one indel: seqname, source, type, start (1-based), end, ".", "+", ".", "ID=<n>;size=<s>",
with s > 0 for a deletion of s bases (end = start + s - 1) and s < 0 for an insertion of -s bases
(end = start). Lines are sorted by sequence (in the order of the genome) and position; starts are
distinct within a sequence, every deletion ends inside its sequence, and the count per sequence is
proportional to its length. Sizes are uniform over 1..--max-size, insertions and deletions equally often.

The sequence names and lengths come from GENOME.fai when it exists and is not older than the FASTA (as
written by make_genome.py or samtools faidx), otherwise from one quick scan of the FASTA.

The template reader strips a leading "chr" from column 1 before it looks the name up, so a sequence
whose name begins with "chr" is written as "chr" + name, which the reader maps back to the name.

Example: python3 bench/make_templates.py --count 1000000 --seed 1 bench/data/genome.fa -o templates.gff
"""

import argparse
import os
import random
import sys
import time

CHUNK = 1 << 26


def read_index(path):
    """[(name, length)] from a samtools-style .fai file."""
    sequences = []
    with open(path) as index:
        for line in index:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2:
                sequences.append((fields[0], int(fields[1])))
    return sequences


def find_record_start(chunk, position, previous):
    """Index of the next '>' at a line start in chunk, or -1; previous is the byte before the chunk."""
    hit = chunk.find(b">", position)
    while hit >= 0:
        before = chunk[hit - 1] if hit > 0 else previous
        if before in (10, 13):  # '\n', '\r'
            return hit
        hit = chunk.find(b">", hit + 1)
    return -1


def scan_fasta(path):
    """[(name, length)] by one pass over the FASTA in large chunks; names end at the first blank."""
    sequences = []
    name = None  # None: before the first record
    length = 0
    header = None  # a header line still being read, else None
    previous = 10
    with open(path, "rb") as fasta:
        while True:
            chunk = fasta.read(CHUNK)
            if not chunk:
                break
            position = 0
            while position < len(chunk):
                if header is not None:
                    end = chunk.find(b"\n", position)
                    header += chunk[position:] if end < 0 else chunk[position:end]
                    if end < 0:
                        break
                    if name is not None:
                        sequences.append((name, length))
                    words = header.split()
                    name = words[0].decode() if words else ""
                    length = 0
                    header = None
                    position = end + 1
                    continue
                start = find_record_start(chunk, position, previous)
                piece = chunk[position:] if start < 0 else chunk[position:start]
                length += len(piece) - piece.count(b"\n") - piece.count(b"\r")
                if start < 0:
                    break
                header = bytearray()
                position = start + 1
            previous = chunk[-1]
    if header is not None:
        if name is not None:
            sequences.append((name, length))
        words = header.split()
        name, length = (words[0].decode() if words else ""), 0
    if name is not None:
        sequences.append((name, length))
    return sequences


def genome_sequences(path):
    index = path + ".fai"
    if os.path.exists(index) and os.path.getmtime(index) >= os.path.getmtime(path):
        return read_index(index)
    return scan_fasta(path)


def split_count(count, lengths):
    """Counts proportional to the lengths that add up to count (largest remainders get the rest)."""
    total = sum(lengths)
    exact = [count * length / total for length in lengths]
    counts = [int(x) for x in exact]
    by_remainder = sorted(range(len(lengths)), key=lambda i: exact[i] - counts[i], reverse=True)
    for i in by_remainder[: count - sum(counts)]:
        counts[i] += 1
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("genome", help="FASTA genome (GENOME.fai is used when present)")
    parser.add_argument("--count", type=int, default=1000000, help="number of template lines (default 1000000)")
    parser.add_argument("--max-size", type=int, default=10, help="largest indel size (default 10)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator (default 1)")
    parser.add_argument("--source", default="tessiro-bench", help="column 2 (default tessiro-bench)")
    parser.add_argument("-o", "--output", required=True, help="template file to write")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing")
    args = parser.parse_args()
    if args.count < 0 or args.max_size < 1:
        parser.error("--count must be at least 0 and --max-size at least 1")

    started = time.time()
    sequences = [(name, length) for name, length in genome_sequences(args.genome) if length >= args.max_size]
    if not sequences:
        parser.error("%s holds no sequence of at least %d bases" % (args.genome, args.max_size))
    counts = split_count(args.count, [length for _, length in sequences])
    rng = random.Random("templates:%d" % args.seed)
    identifier = 0
    temporary = args.output + ".part"
    with open(temporary, "w", buffering=1 << 22) as out:
        for (name, length), count in zip(sequences, counts):
            starts_possible = length - args.max_size + 1  # every deletion up to --max-size ends inside
            count = min(count, starts_possible)
            column1 = "chr" + name if name.startswith("chr") else name
            starts = sorted(rng.sample(range(1, starts_possible + 1), count))
            lines = []
            for start in starts:
                identifier += 1
                size = rng.randint(1, args.max_size)
                if rng.random() < 0.5:
                    lines.append("%s\t%s\tinsertion\t%d\t%d\t.\t+\t.\tID=%d;size=%d\n"
                                 % (column1, args.source, start, start, identifier, -size))
                else:
                    lines.append("%s\t%s\tdeletion\t%d\t%d\t.\t+\t.\tID=%d;size=%d\n"
                                 % (column1, args.source, start, start + size - 1, identifier, size))
            out.writelines(lines)
    os.replace(temporary, args.output)
    if not args.quiet:
        print("make_templates: %s: %d templates on %d sequences, %.1f s"
              % (args.output, identifier, len(sequences), time.time() - started), file=sys.stderr)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes a synthetic FASTA genome for the benchmarks: seeded, deterministic, fast.

The bases are random bytes (random.Random(seed).randbytes) translated to ACGT in blocks of a million
60-column lines, so 1 Gbp takes seconds rather than minutes. Like a real assembly the genome has
sequences of different lengths, leading (and some trailing) N runs, inner N runs of a few hundred to a
few thousand bases in some sequences, and optionally lower-case soft-masked stretches. A samtools-style
index (OUTPUT.fai) is written beside the FASTA; make_templates.py reads it.

Example: python3 bench/make_genome.py --size 1G --sequences 24 --seed 1 -o bench/data/genome.fa

The same arguments give the same file byte for byte (with the same Python minor version: the bytes come
from the Mersenne Twister stream of the random module).
"""

import argparse
import os
import random
import sys
import time

LINE_WIDTH = 60
LINES_PER_BLOCK = 1 << 20  # 64 Mbp of bases, 65 MB of text per block
BLOCK_BASES = LINE_WIDTH * LINES_PER_BLOCK
MAX_SEQUENCE_LENGTH = (1 << 32) - 1  # the tool refuses sequences of 2^32 bases or more

# Byte value to letter: the two low bits pick A, C, G or T, so every letter has probability 1/4.
TO_ACGT = bytes(b"ACGT"[value & 3] for value in range(256))
# Soft masking: upper case to lower case, everything else (N, line ends) unchanged.
TO_LOWER = bytes.maketrans(b"ACGT", b"acgt")
# N runs: every letter, either case, becomes N; line ends stay.
TO_N = bytes.maketrans(b"ACGTacgt", b"NNNNNNNN")


def parse_size(text):
    """'1G' -> 1000000000, '3.1G' -> 3100000000, '100M', '250k', '12345'; decimal units, as for genomes."""
    units = {"": 1, "K": 10**3, "M": 10**6, "G": 10**9, "T": 10**12}
    text = text.strip().upper()
    if text.endswith("BP"):
        text = text[:-2]
    elif text.endswith("B"):
        text = text[:-1]
    suffix = text[-1:] if text[-1:] in units and text[-1:] != "" else ""
    number = text[: len(text) - len(suffix)]
    try:
        value = float(number) if any(c in number for c in ".eE") else int(number)
    except ValueError:
        raise argparse.ArgumentTypeError("not a size: %r (examples: 1G, 3.1G, 100M, 250k, 12345)" % text)
    size = int(round(value * units[suffix]))
    if size <= 0:
        raise argparse.ArgumentTypeError("the size must be positive: %r" % text)
    return size


def sequence_lengths(layout, total, count):
    """Lengths that add up to total, in decreasing order like numbered chromosomes."""
    weights = sorted((layout.uniform(0.2, 1.0) for _ in range(count)), reverse=True)
    scale = total / sum(weights)
    lengths = [max(1, int(w * scale)) for w in weights]
    lengths[0] += total - sum(lengths)
    if lengths[0] <= 0:
        raise SystemExit("make_genome: %d bases cannot be split into %d sequences" % (total, count))
    return lengths


def sequence_features(layout, length, soft_mask, n_run_share, n_runs_per_mbp):
    """Soft-masked stretches and N runs of one sequence, as half-open base intervals, masks first."""
    masks = []
    if soft_mask > 0:
        mean = 1525  # mean of randint(50, 3000)
        for _ in range(int(length * soft_mask / mean)):
            span = layout.randint(50, 3000)
            begin = layout.randrange(max(1, length - span))
            masks.append((begin, min(length, begin + span)))
        masks.sort()
    runs = []
    # Leading N run like a telomere or an acrocentric arm, in most sequences; trailing in some.
    if layout.random() < 0.8:
        runs.append((0, min(length // 10, layout.randint(1000, 10000))))
    if layout.random() < 0.5:
        span = min(length // 10, layout.randint(1000, 10000))
        runs.append((length - span, length))
    # Inner N runs (gaps between contigs) in some of the sequences.
    if layout.random() < n_run_share:
        for _ in range(max(1, int(length / 1e6 * n_runs_per_mbp))):
            span = layout.randint(200, 5000)
            begin = layout.randrange(max(1, length - span))
            runs.append((begin, min(length, begin + span)))
    runs.sort()
    return masks, runs


def apply_features(block, block_begin, block_end, features, table):
    """Translates the bases of every feature overlapping [block_begin, block_end) within block, in place."""
    for begin, end in features:
        begin = max(begin, block_begin)
        end = min(end, block_end)
        if begin >= end:
            continue
        first = begin - block_begin
        last = end - 1 - block_begin
        lo = (first // LINE_WIDTH) * (LINE_WIDTH + 1) + first % LINE_WIDTH
        hi = (last // LINE_WIDTH) * (LINE_WIDTH + 1) + last % LINE_WIDTH + 1
        block[lo:hi] = block[lo:hi].translate(table)


def sequence_block(bases_rng, bases):
    """Text of `bases` random bases in 60-column lines, each line ended by a newline."""
    full, rest = divmod(bases, LINE_WIDTH)
    size = full * (LINE_WIDTH + 1) + (rest + 1 if rest else 0)
    block = bytearray(bases_rng.randbytes(size).translate(TO_ACGT))
    block[LINE_WIDTH :: LINE_WIDTH + 1] = b"\n" * full
    block[-1:] = b"\n"
    return block


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--size", type=parse_size, default=parse_size("1G"),
                        help="total number of bases, with an optional suffix k, M, G (default 1G)")
    parser.add_argument("--sequences", type=int, default=24, help="number of sequences (default 24)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator (default 1)")
    parser.add_argument("--soft-mask", type=float, default=0.0, metavar="FRACTION",
                        help="about this share of the bases in lower-case stretches of 50 to 3000 bases "
                             "(default 0: none)")
    parser.add_argument("--n-run-share", type=float, default=0.5, metavar="FRACTION",
                        help="share of the sequences with inner N runs of 200 to 5000 bases (default 0.5)")
    parser.add_argument("--n-runs-per-mbp", type=float, default=0.5,
                        help="inner N runs per million bases in those sequences (default 0.5)")
    parser.add_argument("--name-prefix", default="",
                        help="prefix of the sequence names 1, 2, ... (default none; note that the template "
                             "reader strips a leading 'chr' from names)")
    parser.add_argument("-o", "--output", required=True, help="FASTA file to write; OUTPUT.fai is written too")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing")
    args = parser.parse_args()
    if args.sequences < 1:
        parser.error("--sequences must be at least 1")
    if not 0 <= args.soft_mask < 1:
        parser.error("--soft-mask must lie in [0, 1)")

    started = time.time()
    layout = random.Random("layout:%d" % args.seed)
    lengths = sequence_lengths(layout, args.size, args.sequences)
    if max(lengths) > MAX_SEQUENCE_LENGTH:
        parser.error("a sequence would hold %d bases; use more --sequences" % max(lengths))

    temporary = args.output + ".part"
    index_lines = []
    offset = 0
    with open(temporary, "wb", buffering=0) as out:
        for number, length in enumerate(lengths, start=1):
            name = "%s%d" % (args.name_prefix, number)
            header = (">%s synthetic length=%d seed=%d\n" % (name, length, args.seed)).encode()
            out.write(header)
            offset += len(header)
            index_lines.append("%s\t%d\t%d\t%d\t%d\n" % (name, length, offset, LINE_WIDTH, LINE_WIDTH + 1))
            masks, runs = sequence_features(layout, length, args.soft_mask, args.n_run_share,
                                            args.n_runs_per_mbp)
            bases_rng = random.Random("bases:%d:%d" % (args.seed, number))
            for block_begin in range(0, length, BLOCK_BASES):
                block_end = min(length, block_begin + BLOCK_BASES)
                block = sequence_block(bases_rng, block_end - block_begin)
                apply_features(block, block_begin, block_end, masks, TO_LOWER)
                apply_features(block, block_begin, block_end, runs, TO_N)
                out.write(block)
                offset += len(block)
    os.replace(temporary, args.output)
    with open(args.output + ".fai", "w") as index:
        index.writelines(index_lines)
    if not args.quiet:
        print("make_genome: %s: %d bases in %d sequences, %d bytes, %.1f s"
              % (args.output, args.size, args.sequences, offset, time.time() - started), file=sys.stderr)


if __name__ == "__main__":
    main()

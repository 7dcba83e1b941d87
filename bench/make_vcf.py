#!/usr/bin/env python3
"""Writes a seeded VCF of known variants for a FASTA genome, for timing the VCF template reader.

The records are a mix of SNPs (80%), deletions (10%) and insertions (10%) of 1 to --max-size bases, each with
REF taken from the genome (upper-cased) and a phased GT column (0|1, 1|0 or 1|1 alike) of one sample. They
are sorted by sequence (genome order) and position, at distinct positions, the count per sequence
proportional to its length; REF may hold N, as in real files. The text goes to standard output (pipe it
into bgzip) or to -o.

The genome is read whole (one byte per base in memory); the names and lengths come from its .fai.

Example: python3 bench/make_vcf.py --count 10000000 --seed 1 bench/data/genome.fa | bgzip -@4 > known.vcf.gz
"""

import argparse
import random
import sys


def read_fasta(path):
    """[(name, sequence bytes)] of a FASTA file."""
    records = []
    name = None
    lines = []
    with open(path, "rb") as fasta:
        for line in fasta:
            if line.startswith(b">"):
                if name is not None:
                    records.append((name, b"".join(lines).upper()))
                name = line[1:].split()[0].decode()
                lines = []
            else:
                lines.append(line.rstrip(b"\r\n"))
    if name is not None:
        records.append((name, b"".join(lines).upper()))
    return records


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("genome")
    parser.add_argument("--count", type=int, default=10000000)
    parser.add_argument("--max-size", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("-o", "--output", default="-")
    args = parser.parse_args()

    random.seed(args.seed)
    records = read_fasta(args.genome)
    total = sum(len(s) for _, s in records)
    out = sys.stdout.buffer if args.output == "-" else open(args.output, "wb")
    out.write(b"##fileformat=VCFv4.2\n##source=tessiro-bench make_vcf.py\n")
    for name, sequence in records:
        out.write(b"##contig=<ID=%s,length=%d>\n" % (name.encode(), len(sequence)))
    out.write(b'##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">\n')
    out.write(b"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tSAMPLE\n")
    genotypes = [b"0|1", b"1|0", b"1|1"]
    bases = b"ACGT"
    m = args.max_size
    for name, sequence in records:
        n = len(sequence)
        count = min(args.count * n // total, max(0, (n - 2 * m - 2) // (m + 1)))
        # distinct positions, spaced so that a record's REF never reaches the next record
        cells = (n - 2 * m - 2) // (m + 1)
        chosen = sorted(random.sample(range(cells), count))
        lines = []
        prefix = name.encode()
        for cell in chosen:
            pos = 1 + cell * (m + 1)  # 0-based anchor, at least 1
            kind = random.random()
            size = random.randint(1, m)
            ref = sequence[pos:pos + 1]
            if kind < 0.8:
                alt = bases[(bases.find(ref) + random.randint(1, 3)) % 4:][:1] if ref in b"ACGT" else b"A"
                if alt == b"":
                    alt = b"A"
            elif kind < 0.9:
                ref = sequence[pos:pos + 1 + size]
                alt = ref[:1]
            else:
                alt = ref + bytes(random.choice(bases) for _ in range(size))
            lines.append(b"%s\t%d\t.\t%s\t%s\t.\t.\t.\tGT\t%s\n" % (prefix, pos + 1, ref, alt,
                                                                       random.choice(genotypes)))
            if len(lines) >= 100000:
                out.write(b"".join(lines))
                lines = []
        out.write(b"".join(lines))
    out.close()


if __name__ == "__main__":
    main()

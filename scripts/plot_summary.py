#!/usr/bin/env python3
"""Draws a run summary (tessiro --summary FILE) on one page, so that a user sees at a glance whether the
simulation looks as intended: the placed indel sizes against the weights asked for, the genotype shares,
the Ti/Tv of the SNPs, and the variants per 100 kbp window along the genome.

Usage: scripts/plot_summary.py SUMMARY.json OUT.png

Needs Python 3 and matplotlib (Debian: python3-matplotlib).
"""

import json
import sys


def expected_size_shares(buckets):
    """The share of each signed size the bucket weights ask for: a bucket's weight spread evenly over its
    sizes other than 0 (negative sizes are insertions)."""
    shares = {}
    total = sum(b["weight"] for b in buckets)
    if total <= 0:
        return shares
    for b in buckets:
        lo, hi = sorted((b["begin"], b["end"]))
        sizes = [s for s in range(lo, hi) if s != 0] if b["begin"] <= b["end"] else []
        for s in sizes:
            shares[s] = shares.get(s, 0.0) + b["weight"] / total / len(sizes)
    return shares


def plot_sizes(ax, summary):
    kinds = summary["sizes"]
    placed = {}
    for kind, counts in kinds.items():
        for size, count in counts.items():
            signed = int(size) if kind == "deletion" else -int(size)
            placed[signed] = placed.get(signed, 0) + count
    total = sum(placed.values())
    if total:
        xs = sorted(placed)
        ax.bar(xs, [placed[x] / total for x in xs], color="#4c72b0", label="placed")
    expected = expected_size_shares(summary["buckets"])
    if expected:
        xs = sorted(expected)
        ax.plot(xs, [expected[x] for x in xs], "o", color="#dd8452", label="asked (bucket weights)")
    ax.set_title("Indel sizes (negative: insertions)")
    ax.set_xlabel("size")
    ax.set_ylabel("share of indels")
    ax.legend(fontsize="small")


def plot_genotypes(ax, summary):
    genotypes = summary["genotypes"]
    names = sorted({g for counts in genotypes.values() for g in counts})
    kinds = sorted(genotypes)
    width = 0.8 / max(len(kinds), 1)
    for k, kind in enumerate(kinds):
        counts = genotypes[kind]
        total = sum(counts.values()) or 1
        ax.bar([i + k * width for i in range(len(names))], [counts.get(n, 0) / total for n in names], width,
               label=kind)
    ax.set_xticks([i + 0.4 - width / 2 for i in range(len(names))])
    ax.set_xticklabels(names)
    ax.set_title("Genotypes")
    ax.set_ylabel("share of the kind")
    if kinds:
        ax.legend(fontsize="small")


def plot_titv(ax, summary):
    titv = summary["titv"]
    ti, tv = titv["transitions"], titv["transversions"]
    ax.bar(["transitions", "transversions"], [ti, tv], color=["#55a868", "#c44e52"])
    ratio = "%.2f" % (ti / tv) if tv else "-"
    ax.set_title("SNPs: Ti/Tv = %s" % ratio)
    ax.set_ylabel("SNPs")


def plot_density(ax, summary):
    density = summary["density"]
    window = density["window"]
    start = 0
    ticks, labels = [], []
    for sequence in density["sequences"]:
        n = len(sequence["snp"])
        xs = [(start + i) * window / 1e6 for i in range(n)]
        ax.plot(xs, sequence["snp"], color="#4c72b0", linewidth=0.8, marker=".", markersize=4)
        ax.plot(xs, sequence["indel"], color="#dd8452", linewidth=0.8, marker=".", markersize=4)
        ticks.append(start * window / 1e6)
        labels.append(sequence["name"])
        start += n
    ax.set_title("Variants per %d kbp window (blue SNPs, orange indels)" % (window // 1000))
    ax.set_xlabel("position along the genome (Mbp); sequences start at the grey lines")
    for t in ticks:
        ax.axvline(t, color="#bbbbbb", linewidth=0.5)
    if len(ticks) <= 40:  # the sequences named at their lines, while the names fit
        for t, label in zip(ticks, labels):
            ax.text(t, 1.0, " " + label, transform=ax.get_xaxis_transform(), fontsize="x-small", rotation=90,
                    va="top", ha="right", color="#777777")
    ax.set_ylabel("variants")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], encoding="utf-8") as f:  # JSON is UTF-8 whatever the locale
        summary = json.load(f)
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, axes = plt.subplots(2, 2, figsize=(12, 8))
    plot_sizes(axes[0][0], summary)
    plot_genotypes(axes[0][1], summary)
    plot_titv(axes[1][0], summary)
    plot_density(axes[1][1], summary)
    placed = summary["placed"]
    fig.suptitle("tessiro %s, seed %d: %d SNPs, %d insertions, %d duplications, %d deletions"
                 % (summary["version"], summary["seed"], placed["snp"], placed["insertion"],
                    placed["duplication"], placed["deletion"]))
    fig.tight_layout()
    fig.savefig(argv[2], dpi=100)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

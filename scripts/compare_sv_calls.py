#!/usr/bin/env python3
"""Scores an SV caller's VCF against the truth VCF of a tessiro --sv run.

    scripts/compare_sv_calls.py truth.vcf calls.vcf [options]

A call matches a truth SV when its type is one the truth's kind maps to (--map), its breakpoints lie within
the window of the truth's breakpoints and its size within the size tolerance. Each call matches at most one
truth SV and each truth SV at most one call: of all the pairs that qualify, the closest are taken first.
Prints, per SV type and over all, the truth SVs, the calls, the matched ones of each, precision, recall and
F1, then the recall of each of tessiro's kinds. Python 3 standard library only; plain or gzip/BGZF VCFs.

Truth records are those with an SVTYPE (the small variants of the run have none). Each kind maps by default to
the SVTYPE tessiro writes for it: DEL DEL, INS INS, DUP DUP, DISDUP INS, INV INV, INVDEL INV, INVDUP DUP,
TRA BND; --map KIND=TYPE[,TYPE...] replaces a kind's types, e.g. --map DUP=DUP,INS when the caller reports
tandem duplications as insertions. A caller's SVTYPE is read up to a colon (DUP:TANDEM is DUP); TRA is BND.

Breakpoints: an insertion-like record (an INS call, or a truth record whose END is its POS) is compared by
POS alone, any other by POS and END. A breakpoint may lie --window bases (500) from the truth's either way,
or anywhere inside the truth's CIPOS interval (or HOMLEN bases to the right) when that is wider. A truth
record with DUPSRC (DISDUP, INVDUP) also matches a call on its source stretch, and a sequence-resolved tandem
DUP (END = POS) a call on POS to POS + |SVLEN|, the span of its copy: callers place duplications there.

Sizes: |SVLEN| (else END - POS, else the allele lengths) of the call lies within --size-tolerance (0.3) times
the truth's |SVLEN| of it. Translocations (BND records) are skipped unless --bnd: then each truth adjacency (a
breakend and its mate, counted once) matches a BND call whose breakend and mate lie within the window of the
adjacency's two ends, in either order; sizes are not compared.

Calls below --min-size times (1 - size tolerance), truth SVs below --min-size (50), calls genotyped 0/0
and, with --pass-only, calls whose FILTER is not PASS or '.' are left out.
"""

import argparse
import bisect
import gzip
import re
import signal
import sys

KINDS = ["DEL", "INS", "DUP", "DISDUP", "INV", "INVDEL", "INVDUP", "TRA"]
DEFAULT_MAP = {"DEL": ["DEL"], "INS": ["INS"], "DUP": ["DUP"], "DISDUP": ["INS"], "INV": ["INV"],
               "INVDEL": ["INV"], "INVDUP": ["DUP"], "TRA": ["BND"]}
MATE = re.compile(r"[\[\]]([^\[\]:]+):(\d+)[\[\]]")


class Record:
    """One SV record: where it lies and what it is, as the comparison sees it."""

    def __init__(self, chrom, pos, end, svtype, kind, size, ident, info):
        self.chrom = chrom
        self.pos = pos
        self.end = end
        self.svtype = svtype
        self.kind = kind
        self.size = size
        self.id = ident
        self.info = info
        self.loci = []       # (chrom, start, end, point-like, slide low, slide high)
        self.mate = None     # BND: (chrom, pos)
        self.matched = False
        self.partner = None  # the record it matched


def open_text(path):
    with open(path, "rb") as probe:
        magic = probe.read(2)
    if magic == b"\x1f\x8b":
        return gzip.open(path, "rt", errors="replace")
    return open(path, errors="replace")


def parse_info(text):
    info = {}
    if text == ".":
        return info
    for field in text.split(";"):
        key, _, value = field.partition("=")
        info[key] = value
    return info


def integer(text, default=None):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def read_vcf(path, truth, options):
    """The SV records of a VCF, and the number of records left out by the call filters."""
    records, skipped = [], 0
    with open_text(path) as vcf:
        for number, line in enumerate(vcf, 1):
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) < 8:
                raise SystemExit("%s: line %d: fewer than 8 columns" % (path, number))
            chrom, pos, ident, ref, alt, _qual, filt, info_text = cols[:8]
            info = parse_info(info_text)
            if "SVTYPE" not in info:
                continue
            svtype = info["SVTYPE"].split(":")[0].upper()
            if svtype == "TRA":
                svtype = "BND"
            pos = integer(pos)
            if pos is None:
                raise SystemExit("%s: line %d: POS is no number" % (path, number))
            if not truth:
                if options.pass_only and filt not in ("PASS", "."):
                    skipped += 1
                    continue
                if len(cols) >= 10 and re.fullmatch(r"0([/|]0)*", cols[9].split(":")[0]):
                    skipped += 1
                    continue
            end = integer(info.get("END"), pos)
            svlen = integer(info.get("SVLEN", "").split(",")[0])
            first_alt = alt.split(",")[0]
            if svlen is not None:
                size = abs(svlen)
            elif svtype in ("INS",) and not first_alt.startswith("<"):
                size = abs(len(first_alt) - len(ref))
            elif end > pos:
                size = end - pos
            else:
                size = abs(len(first_alt) - len(ref))
            kind = info.get("SVKIND", svtype).upper() if truth else svtype
            record = Record(chrom, pos, end, svtype, kind, size, ident, info)
            if svtype == "BND":
                mate = MATE.search(first_alt)
                if mate is None:
                    skipped += 0 if truth else 1
                    continue
                record.mate = (mate.group(1), int(mate.group(2)))
            else:
                minimum = options.min_size if truth else options.min_size * (1 - options.size_tolerance)
                if size < minimum:
                    if not truth:
                        skipped += 1
                    continue
            records.append(record)
    return records, skipped


def slide_of(record, window):
    """The offsets a call's breakpoint may have from the truth's: the window, or CIPOS / HOMLEN when wider."""
    low, high = -window, window
    cipos = record.info.get("CIPOS")
    if cipos:
        parts = [integer(p, 0) for p in cipos.split(",")]
        low, high = min(low, min(parts)), max(high, max(parts))
    homlen = integer(record.info.get("HOMLEN"), 0)
    high = max(high, homlen)
    return low, high


def set_truth_loci(record, window):
    low, high = slide_of(record, window)
    point = record.end <= record.pos
    record.loci.append((record.chrom, record.pos, record.end, point, low, high))
    source = record.info.get("DUPSRC")
    if source:
        match = re.fullmatch(r"(.+):(\d+)-(\d+)(:[+-])?", source)
        if match:
            start, stop = int(match.group(2)), int(match.group(3))
            record.loci.append((match.group(1), start - 1, stop, False, -window, window))
    elif record.svtype == "DUP" and point:
        record.loci.append((record.chrom, record.pos, record.pos + record.size, False, low, high))


def pair_score(truth, call, options):
    """How far apart a truth SV and a call are, or None when they do not match."""
    if call.svtype not in options.types[truth.kind]:
        return None
    if call.svtype == "BND":
        if truth.mate is None or call.mate is None:
            return None
        low, high = slide_of(truth, options.window)
        ends = [((truth.chrom, truth.pos), truth.mate), (truth.mate, (truth.chrom, truth.pos))]
        best = None
        for first, second in ends:
            if first[0] != call.chrom or second[0] != call.mate[0]:
                continue
            d1, d2 = call.pos - first[1], call.mate[1] - second[1]
            if low <= d1 <= high and low <= d2 <= high:
                score = abs(d1) + abs(d2)
                best = score if best is None else min(best, score)
        return None if best is None else (best, 0.0)
    if abs(call.size - truth.size) > options.size_tolerance * truth.size:
        return None
    best = None
    for chrom, start, end, point, low, high in truth.loci:
        if chrom != call.chrom:
            continue
        d_start = call.pos - start
        if not low <= d_start <= high:
            continue
        distance = abs(d_start)
        if not (point or call.svtype == "INS"):
            d_end = call.end - end
            if not low <= d_end <= high:
                continue
            distance += abs(d_end)
        best = distance if best is None else min(best, distance)
    if best is None:
        return None
    return (best, abs(call.size - truth.size) / max(truth.size, 1))


def match(truths, calls, options):
    """Pairs truth SVs and calls one to one, the closest pairs first."""
    reach = options.window
    starts = {}
    for index, truth in enumerate(truths):
        low, high = slide_of(truth, options.window)
        reach = max(reach, -low, high)
        places = [(locus[0], locus[1]) for locus in truth.loci] or [(truth.chrom, truth.pos)]
        if truth.mate is not None:
            places.append(truth.mate)
        for chrom, start in places:
            starts.setdefault(chrom, []).append((start, index))
    for entries in starts.values():
        entries.sort()
    pairs = []
    for c, call in enumerate(calls):
        entries = starts.get(call.chrom, [])
        first = bisect.bisect_left(entries, (call.pos - reach, -1))
        seen = set()
        for start, index in entries[first:]:
            if start > call.pos + reach:
                break
            if index in seen:
                continue
            seen.add(index)
            score = pair_score(truths[index], call, options)
            if score is not None:
                pairs.append((score, index, c))
    pairs.sort()
    for _score, t, c in pairs:
        if not truths[t].matched and not calls[c].matched:
            truths[t].matched = calls[c].matched = True
            truths[t].partner, calls[c].partner = calls[c], truths[t]


def adjacencies(truths):
    """The truth BND records as adjacencies: of a breakend and its mate, the one whose ID sorts first."""
    kept, by_id = [], {r.id: r for r in truths if r.svtype == "BND"}
    for record in truths:
        if record.svtype != "BND":
            kept.append(record)
            continue
        mate = by_id.get(record.info.get("MATEID"))
        if mate is None or record.id < mate.id:
            kept.append(record)
    return kept


def ratio(part, whole):
    return part / whole if whole else float("nan")


def f1(precision, recall):
    if precision != precision or recall != recall:
        return float("nan")
    if precision + recall == 0:
        return 0.0
    return 2 * precision * recall / (precision + recall)


def show(value):
    return "-" if value != value else "%.3f" % value


def report(truths, calls, skipped, options, out):
    rows = {}
    for truth in truths:
        row = rows.setdefault(options.types[truth.kind][0], [0, 0, 0, 0])
        row[0] += 1
        row[1] += truth.matched
    for call in calls:
        row = rows.setdefault(call.svtype, [0, 0, 0, 0])
        row[2] += 1
        row[3] += call.matched
    order = ["DEL", "INS", "DUP", "INV", "BND"]
    names = [t for t in order if t in rows] + sorted(t for t in rows if t not in order)
    total = [sum(rows[n][k] for n in names) for k in range(4)]
    out.write("type\ttruth\ttruth_matched\tcalls\tcalls_matched\tprecision\trecall\tf1\n")
    for name, row in [(n, rows[n]) for n in names] + [("all", total)]:
        recall, precision = ratio(row[1], row[0]), ratio(row[3], row[2])
        out.write("%s\t%d\t%d\t%d\t%d\t%s\t%s\t%s\n" % (name, row[0], row[1], row[2], row[3], show(precision),
                                                        show(recall), show(f1(precision, recall))))
    out.write("\nkind\ttruth\tmatched\trecall\n")
    for kind in KINDS + sorted({t.kind for t in truths} - set(KINDS)):
        members = [t for t in truths if t.kind == kind]
        if members:
            found = sum(t.matched for t in members)
            out.write("%s\t%d\t%d\t%s\n" % (kind, len(members), found, show(ratio(found, len(members)))))
    if skipped:
        out.write("\n%d call records left out (filtered, genotyped 0/0, below the least size, or BND)\n" % skipped)


def write_pairs(path, truths, calls):
    with open(path, "w") as out:
        out.write("truth\tcall\n")
        for truth in truths:
            out.write("%s\t%s\n" % (truth.id, truth.partner.id if truth.partner else "."))
        for call in calls:
            if call.partner is None:
                out.write(".\t%s\n" % call.id)


def parse_map(values):
    types = {kind: list(v) for kind, v in DEFAULT_MAP.items()}
    for value in values:
        kind, sep, targets = value.partition("=")
        kind = kind.strip().upper()
        targets = [t.strip().upper() for t in targets.split(",") if t.strip()]
        if not sep or kind not in types or not targets:
            raise SystemExit("compare_sv_calls: --map takes KIND=TYPE[,TYPE...] with KIND one of %s, not '%s'"
                             % (" ".join(KINDS), value))
        types[kind] = ["BND" if t == "TRA" else t for t in targets]
    return types


def main(argv=None):
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # a reader that stops early (head) ends the script quietly
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter,
                                     epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("truth", help="tessiro's VCF (-ov) of an --sv run")
    parser.add_argument("calls", help="the caller's VCF")
    parser.add_argument("--window", type=int, default=500, metavar="BASES",
                        help="breakpoint distance always allowed (default 500)")
    parser.add_argument("--size-tolerance", type=float, default=0.3, metavar="SHARE",
                        help="largest size difference as a share of the truth's size (default 0.3)")
    parser.add_argument("--min-size", type=int, default=50, metavar="BASES",
                        help="least SV size compared (default 50)")
    parser.add_argument("--map", action="append", default=[], metavar="KIND=TYPE[,TYPE...]",
                        help="the call types a truth kind matches; repeatable")
    parser.add_argument("--bnd", action="store_true", help="compare translocation breakends too")
    parser.add_argument("--pass-only", action="store_true", help="only calls whose FILTER is PASS or '.'")
    parser.add_argument("--pairs", metavar="FILE",
                        help="write the pairs: truth ID and call ID a line, '.' for the unmatched side")
    options = parser.parse_args(argv)
    if options.window < 0 or options.min_size < 0 or not 0 <= options.size_tolerance < 1:
        parser.error("--window and --min-size take 0 or more, --size-tolerance a share from 0 to below 1")
    options.types = parse_map(options.map)

    truths, _ = read_vcf(options.truth, True, options)
    calls, skipped = read_vcf(options.calls, False, options)
    unknown = sorted({t.kind for t in truths} - set(KINDS))
    for kind in unknown:
        options.types[kind] = [kind]
    if not options.bnd:
        truths = [t for t in truths if t.svtype != "BND"]
        skipped += sum(c.svtype == "BND" for c in calls)
        calls = [c for c in calls if c.svtype != "BND"]
    else:
        truths = adjacencies(truths)
        calls = adjacencies(calls)
    for truth in truths:
        if truth.svtype != "BND":
            set_truth_loci(truth, options.window)
    match(truths, calls, options)
    report(truths, calls, skipped, options, sys.stdout)
    if options.pairs:
        write_pairs(options.pairs, truths, calls)
    return 0


if __name__ == "__main__":
    sys.exit(main())

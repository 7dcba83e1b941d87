#!/usr/bin/env bash
# Times tessiro against seqtk on one synthetic genome and prints a Markdown table.
#
# Usage: bench/run_benchmarks.sh            (1 Gbp genome, every case, 3 repeats)
#        GENOME_SIZE=10M bench/run_benchmarks.sh   (a quick smoke run)
#
# Every parameter is an environment variable; see bench/README.md for the list and the cases.
# The inputs are made in DATA_DIR (git-ignored) and reused when present. Only bash and python3 are used,
# besides the programs timed (tessiro, seqtk) and GNU time.
set -euo pipefail

BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$BENCH_DIR/.." && pwd)"

GENOME_SIZE="${GENOME_SIZE:-1G}"              # total bases; suffixes k, M, G
GENOME_SEQUENCES="${GENOME_SEQUENCES:-24}"    # number of sequences
GENOME_SEED="${GENOME_SEED:-1}"
SOFT_MASK="${SOFT_MASK:-0.25}"                # about this share of the bases in lower case
NUM_INDELS="${NUM_INDELS:-1000}"              # cases haploid and diploid
NUM_SNPS="${NUM_SNPS:-100000}"                # cases haploid and diploid
MAX_INDEL_SIZE="${MAX_INDEL_SIZE:-10}"        # sizes 1..MAX_INDEL_SIZE, both ways
TEMPLATE_COUNT="${TEMPLATE_COUNT:-1000000}"   # lines of the template file
TEMPLATE_INDELS="${TEMPLATE_INDELS:-100000}"  # indels drawn from the templates
SEED="${SEED:-1}"                             # tessiro's -s
REPEATS="${REPEATS:-3}"
CASES="${CASES:-seqtk load haploid diploid vcf template template_baseline zcat loadgz}"
DATA_DIR="${DATA_DIR:-$BENCH_DIR/data}"
BUILD_DIR="${BUILD_DIR:-$REPO_DIR/build-bench}"
TESSIRO="${TESSIRO:-$BUILD_DIR/tessiro}"
SKIP_BUILD="${SKIP_BUILD:-0}"                 # 1: use TESSIRO as it is
KEEP_OUTPUTS="${KEEP_OUTPUTS:-0}"             # 1: keep the simulated genomes of the last repeat

log() { printf '%s\n' "$*" >&2; }

# --- tools ---------------------------------------------------------------------------------------------
if [[ ! -x /usr/bin/time ]] || ! command -v seqtk >/dev/null 2>&1; then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null 2>&1; then
        log "Installing GNU time and seqtk ..."
        apt-get update -qq >&2
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq time seqtk >&2
    else
        log "run_benchmarks: GNU time (/usr/bin/time) and seqtk are needed: apt-get install time seqtk"
        exit 1
    fi
fi
if [[ "$SKIP_BUILD" != 1 ]]; then
    log "Building tessiro in $BUILD_DIR ..."
    cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTESSIRO_TESTS=OFF >/dev/null
    cmake --build "$BUILD_DIR" -j8 >/dev/null
fi
[[ -x "$TESSIRO" ]] || { log "run_benchmarks: no tessiro binary at $TESSIRO"; exit 1; }

# --- inputs ----------------------------------------------------------------------------------------------
mkdir -p "$DATA_DIR/out"
stem="genome-${GENOME_SIZE}-${GENOME_SEQUENCES}seq-seed${GENOME_SEED}-mask${SOFT_MASK}"
GENOME="$DATA_DIR/$stem.fa"
TEMPLATES="$DATA_DIR/$stem.templates-${TEMPLATE_COUNT}-max${MAX_INDEL_SIZE}-seed${GENOME_SEED}.gff"
RANGES="$DATA_DIR/ranges-max${MAX_INDEL_SIZE}.txt"
if [[ ! -s "$GENOME" || ! -s "$GENOME.fai" ]]; then
    log "Making $GENOME ..."
    python3 "$BENCH_DIR/make_genome.py" --size "$GENOME_SIZE" --sequences "$GENOME_SEQUENCES" \
        --seed "$GENOME_SEED" --soft-mask "$SOFT_MASK" -o "$GENOME"
fi
if [[ " $CASES " == *" loadgz "* || " $CASES " == *" zcat "* ]] && [[ ! -s "$GENOME.gz" ]]; then
    log "Making $GENOME.gz ..."
    # pigz makes the same gzip format on several cores; the level is gzip's default either way.
    if command -v pigz >/dev/null 2>&1; then pigz -6 -c "$GENOME"; else gzip -6 -c "$GENOME"; fi >"$GENOME.gz.part"
    mv "$GENOME.gz.part" "$GENOME.gz"
fi
if [[ " $CASES " == *" template "* && ! -s "$TEMPLATES" ]]; then
    log "Making $TEMPLATES ..."
    python3 "$BENCH_DIR/make_templates.py" --count "$TEMPLATE_COUNT" --max-size "$MAX_INDEL_SIZE" \
        --seed "$GENOME_SEED" "$GENOME" -o "$TEMPLATES"
fi
printf '%d %d\n1 %d\n' "-$MAX_INDEL_SIZE" -1 "$((MAX_INDEL_SIZE + 1))" >"$RANGES"
BASES=$(python3 -c 'import sys; print(sum(int(l.split("\t")[1]) for l in open(sys.argv[1])))' "$GENOME.fai")

# --- cases -----------------------------------------------------------------------------------------------
OUT="$DATA_DIR/out"
# Each case: the command as an array, the exit status it should end with, and a message it must print
# (empty: none). Commands are shown in the table with the data directory cut off.
case_command() {
    case "$1" in
        seqtk)    CMD=(seqtk seq -l0 "$GENOME"); STDOUT="$OUT/seqtk.fa"; WANT_STATUS=0; WANT_TEXT="" ;;
        load)     CMD=("$TESSIRO" -n 0 -r "$RANGES" "$GENOME"); STDOUT=/dev/null; WANT_STATUS=1
                  WANT_TEXT="Nothing to do, number of indels is zero." ;;
        haploid)  CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED"
                       -o "$OUT/haploid.fa" -oi "$OUT/haploid.info" -os "$OUT/haploid.snp.info" "$GENOME")
                  STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        diploid)  CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED"
                       -o "$OUT/diploid.fa" -oi "$OUT/diploid.info" -os "$OUT/diploid.snp.info" "$GENOME")
                  STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        template) CMD=("$TESSIRO" -i "$TEMPLATES" -n "$TEMPLATE_INDELS" -s "$SEED"
                       -o "$OUT/template.fa" -oi "$OUT/template.info" -os "$OUT/template.snp.info" "$GENOME")
                  STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        vcf)      CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED"
                       -o "$OUT/vcf.fa" -oi "$OUT/vcf.info" -os "$OUT/vcf.snp.info" -ov "$OUT/vcf.vcf" "$GENOME")
                  STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        template_baseline) CMD=("$TESSIRO" -r "$RANGES" -n "$TEMPLATE_INDELS" -s "$SEED"
                       -o "$OUT/template_baseline.fa" -oi "$OUT/template_baseline.info" -os "$OUT/template_baseline.snp.info" "$GENOME")
                  STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        zcat)     CMD=(zcat "$GENOME.gz"); STDOUT=/dev/null; WANT_STATUS=0; WANT_TEXT="" ;;
        loadgz)   CMD=("$TESSIRO" -n 0 -r "$RANGES" "$GENOME.gz"); STDOUT=/dev/null; WANT_STATUS=1
                  WANT_TEXT="Nothing to do, number of indels is zero." ;;
        *) log "run_benchmarks: unknown case $1 (known: seqtk load haploid diploid vcf template template_baseline zcat loadgz)"
           exit 1 ;;
    esac
}

RESULTS="$DATA_DIR/results-$stem.tsv"
printf 'case\trepeat\twall_seconds\tmax_rss_kib\tstatus\tnote\tcommand\n' >"$RESULTS"
for repeat in $(seq 1 "$REPEATS"); do
    for name in $CASES; do
        case_command "$name"
        rm -f "$OUT/$name".*
        cat "$GENOME" >/dev/null  # the same warm page cache for every run
        [[ -s "$GENOME.gz" ]] && cat "$GENOME.gz" >/dev/null
        report="$OUT/$name.time"
        err="$OUT/$name.stderr"
        log "[$repeat/$REPEATS] $name: ${CMD[*]}"
        set +e
        if [[ "$STDOUT" == /dev/null ]]; then
            /usr/bin/time -v -o "$report" "${CMD[@]}" >"$OUT/$name.stdout" 2>"$err"
        else
            /usr/bin/time -v -o "$report" "${CMD[@]}" >"$STDOUT" 2>"$err"
        fi
        set -e
        python3 - "$report" "$err" "$OUT/$name.stdout" "$name" "$repeat" "$WANT_STATUS" "$WANT_TEXT" \
            "$REPO_DIR/" "${CMD[*]}" "$STDOUT" >>"$RESULTS" <<'EOF'
import os, re, sys
report, err, out, name, repeat, want_status, want_text, repo_dir, command, stdout = sys.argv[1:]
text = open(report).read()
wall = re.search(r"Elapsed \(wall clock\) time .*: (\S+)", text).group(1)
seconds = 0.0
for part in wall.split(":"):
    seconds = seconds * 60 + float(part)
rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
status = int(re.search(r"Exit status: (\d+)", text).group(1)) if "Exit status" in text else -1
messages = open(err, errors="replace").read() + (open(out, errors="replace").read() if os.path.exists(out) else "")
notes = []
if status != int(want_status):
    notes.append("exit %d" % status)
if want_text and want_text not in messages:
    notes.append("no '%s'" % want_text)
notes += [line.strip() for line in messages.splitlines() if "WARNING" in line or "rror" in line][:2]
if re.search(r"Command terminated by signal", text):
    notes.append(re.search(r"Command terminated by signal \d+", text).group(0))
if stdout != "/dev/null":
    command += " > " + stdout
command = command.replace(repo_dir, "")
print("\t".join([name, repeat, "%.2f" % seconds, str(rss), str(status), "; ".join(notes), command]))
EOF
        tail -n 1 "$RESULTS" | cut -f 1-6 | sed 's/^/    /' >&2
        if [[ "$KEEP_OUTPUTS" != 1 || "$repeat" != "$REPEATS" ]]; then
            rm -f "$OUT/$name.fa" "$OUT/$name.info" "$OUT/$name.snp.info" "$OUT/$name.vcf"
        fi
    done
done

# --- table -----------------------------------------------------------------------------------------------
python3 - "$RESULTS" "$BASES" "$GENOME_SIZE" "$REPEATS" <<'EOF' | tee "$DATA_DIR/results-$stem.md"
import statistics, sys
results, bases, size, repeats = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
rows = {}
for line in open(results).read().splitlines()[1:]:
    name, repeat, wall, rss, status, note, command = line.split("\t")
    row = rows.setdefault(name, {"walls": [], "rss": [], "notes": [], "command": command})
    row["walls"].append(float(wall))
    row["rss"].append(int(rss) * 1024)
    if note and note not in row["notes"]:
        row["notes"].append(note)
seqtk = statistics.median(rows["seqtk"]["walls"]) if "seqtk" in rows else None
print("Genome: %s (%d bases); median of %s runs; max RSS is the largest of the runs." % (size, bases, repeats))
print()
print("| case | command | median wall s | max RSS GiB | wall / seqtk | RSS bytes/base | notes |")
print("|---|---|---:|---:|---:|---:|---|")
for name, row in rows.items():
    wall = statistics.median(row["walls"])
    rss = max(row["rss"])
    ratio = "%.2f" % (wall / seqtk) if seqtk else "-"
    print("| %s | `%s` | %.2f | %.2f | %s | %.2f | %s |"
          % (name, row["command"], wall, rss / 2**30, ratio, rss / bases, "; ".join(row["notes"])))
EOF

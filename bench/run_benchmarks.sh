#!/usr/bin/env bash
# Times tessiro against seqtk on one synthetic genome and prints a Markdown table.
#
# Usage: bench/run_benchmarks.sh            (1 Gbp genome in 5 sequences, the default cases, 3 repeats)
#        GENOME_SIZE=20M REPEATS=1 bench/run_benchmarks.sh   (a quick smoke run)
#        CASES=options bench/run_benchmarks.sh   (the cost of each option of the variant models and the summary)
#        GENOME_SIZE=3.1G CASES=sv OUT_DIR=/dev/shm/tessiro-bench bench/run_benchmarks.sh   (10,000 SVs)
#
# Every parameter is an environment variable; see bench/README.md for the list and the cases.
# The inputs are made in DATA_DIR (git-ignored) and reused when present. Only bash and python3 are used,
# besides the programs timed (tessiro, seqtk, zcat, cat) and GNU time.
set -euo pipefail

BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$BENCH_DIR/.." && pwd)"

GENOME_SIZE="${GENOME_SIZE:-1G}"              # total bases; suffixes k, M, G
GENOME_SEQUENCES="${GENOME_SEQUENCES:-5}"     # number of sequences (5: about 200 Mbp each at 1G)
GENOME_SEED="${GENOME_SEED:-1}"
SOFT_MASK="${SOFT_MASK:-0}"                   # about this share of the bases in lower case
N_RUN_SHARE="${N_RUN_SHARE:-1}"               # share of the sequences with inner N runs
N_RUNS_PER_MBP="${N_RUNS_PER_MBP:-3.9}"       # inner N runs per Mbp in those: about 1% N in all
NUM_INDELS="${NUM_INDELS:-1000}"              # cases haploid and diploid
NUM_SNPS="${NUM_SNPS:-100000}"                # cases haploid and diploid
MAX_INDEL_SIZE="${MAX_INDEL_SIZE:-10}"        # sizes 1..MAX_INDEL_SIZE, both ways
TEMPLATE_COUNT="${TEMPLATE_COUNT:-1000000}"   # lines of the template file
TEMPLATE_INDELS="${TEMPLATE_INDELS:-100000}"  # indels drawn from the templates
BED_COUNT="${BED_COUNT:-1000000}"             # intervals of the BED file of the region cases
SEED="${SEED:-1}"                             # tessiro's -s
THREADS="${THREADS:-4}"                       # tessiro's -t in the cases named *_t4
SV_TABLE="${SV_TABLE:-$REPO_DIR/examples/sv.tsv}"  # --sv of the cases named *_sv*
REPEATS="${REPEATS:-3}"
CASES="${CASES:-seqtk load load_t4 haploid haploid_t4 diploid diploid_t4 vcf zcat loadgz haploid_gz diploid_gz haploid_pipe haploid_bgzf_t4 bgzip_t4}"
# "options" in CASES stands for the cases that time the options of the variant models and the run summary
# against the haploid (or diploid) run they are added to.
OPTION_CASES="seqtk haploid diploid haploid_summary diploid_hom haploid_titv haploid_weighted haploid_include"
OPTION_CASES+=" haploid_exclude haploid_callable haploid_exclude_callable snp1 snp1_exclude"
# "sv" stands for the structural variant cases and the runs without --sv they are compared with.
SV_CASES="seqtk diploid diploid_sv diploid_vcf diploid_sv_vcf"
expanded=""
for name in $CASES; do
    case "$name" in
        options) expanded+=" $OPTION_CASES" ;;
        sv) expanded+=" $SV_CASES" ;;
        *) expanded+=" $name" ;;
    esac
done
CASES="${expanded# }"
DATA_DIR="${DATA_DIR:-$BENCH_DIR/data}"
OUT_DIR="${OUT_DIR:-$DATA_DIR/out}"           # the outputs of the runs (e.g. /dev/shm/..., when it has room)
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
mkdir -p "$DATA_DIR" "$OUT_DIR"
stem="genome-${GENOME_SIZE}-${GENOME_SEQUENCES}seq-seed${GENOME_SEED}-mask${SOFT_MASK}-n${N_RUN_SHARE}x${N_RUNS_PER_MBP}"
GENOME="$DATA_DIR/$stem.fa"
TEMPLATES="$DATA_DIR/$stem.templates-${TEMPLATE_COUNT}-max${MAX_INDEL_SIZE}-seed${GENOME_SEED}.gff"
RANGES="$DATA_DIR/ranges-max${MAX_INDEL_SIZE}.txt"
BED="$DATA_DIR/$stem.regions-${BED_COUNT}-seed${GENOME_SEED}.bed"
WEIGHTED="$REPO_DIR/examples/human-indels.tsv"
if [[ ! -s "$GENOME" || ! -s "$GENOME.fai" ]]; then
    log "Making $GENOME ..."
    python3 "$BENCH_DIR/make_genome.py" --size "$GENOME_SIZE" --sequences "$GENOME_SEQUENCES" \
        --seed "$GENOME_SEED" --soft-mask "$SOFT_MASK" --n-run-share "$N_RUN_SHARE" \
        --n-runs-per-mbp "$N_RUNS_PER_MBP" -o "$GENOME"
fi
needs_gz=0
for name in $CASES; do [[ "$name" == zcat || "$name" == *gz* ]] && needs_gz=1; done
if [[ "$needs_gz" == 1 && ! -s "$GENOME.gz" ]]; then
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
needs_bed=0
for name in $CASES; do [[ "$name" == *include* || "$name" == *exclude* ]] && needs_bed=1; done
if [[ "$needs_bed" == 1 && ! -s "$BED" ]]; then
    log "Making $BED ..."
    python3 "$BENCH_DIR/make_bed.py" --count "$BED_COUNT" --seed "$GENOME_SEED" "$GENOME" -o "$BED"
fi
# Sizes 1..MAX_INDEL_SIZE as insertions ([-MAX, 0)) and as deletions ([1, MAX + 1)).
printf '%d %d\n1 %d\n' "-$MAX_INDEL_SIZE" 0 "$((MAX_INDEL_SIZE + 1))" >"$RANGES"
BASES=$(python3 -c 'import sys; print(sum(int(l.split("\t")[1]) for l in open(sys.argv[1])))' "$GENOME.fai")
# The number of N bases, counted once (one pass over the genome) and kept beside it.
if [[ ! -s "$GENOME.ncount" || "$GENOME.ncount" -ot "$GENOME" ]]; then
    python3 - "$GENOME" >"$GENOME.ncount" <<'EOF'
import sys
count = 0
with open(sys.argv[1], "rb") as genome:
    for line in genome:
        if not line.startswith(b">"):
            count += line.count(b"N") + line.count(b"n")
print(count)
EOF
fi
N_BASES=$(cat "$GENOME.ncount")

# --- cases -----------------------------------------------------------------------------------------------
OUT="$OUT_DIR"
KNOWN_CASES="seqtk zcat load loadgz haploid diploid vcf template template_baseline"
KNOWN_CASES+=" load_t4 loadgz_t4 haploid_t4 diploid_t4 vcf_t4 haploid_gz diploid_gz haploid_gz_t4 diploid_gz_t4"
KNOWN_CASES+=" haploid_pipe diploid_pipe haploid_pipe_t4 diploid_pipe_t4"
KNOWN_CASES+=" haploid_summary diploid_hom haploid_titv haploid_weighted haploid_include haploid_exclude"
KNOWN_CASES+=" haploid_callable haploid_exclude_callable snp1 snp1_exclude"
KNOWN_CASES+=" diploid_chain"
KNOWN_CASES+=" haploid_bgzf haploid_bgzf_t4"
KNOWN_CASES+=" diploid_vcf diploid_sv diploid_sv_vcf diploid_vcf_t4 diploid_sv_t4 diploid_sv_vcf_t4"
# Each case sets: the command as an array (CMD), where its standard output goes (STDOUT: a file, /dev/null,
# or empty for a file out/<case>.stdout that is searched for messages), the exit status it should end with
# and a message it must print (empty: none). SHOW is the command as the table shows it, the data directory
# cut off later.
#
# The tessiro cases are a base case (load, haploid, diploid, vcf, template, template_baseline) with
# optional suffixes, in this order: "gz" reads genome.fa.gz ("loadgz", or "_gz" after the other names),
# "_pipe" pipes the genome in (cat genome.fa | tessiro ... /dev/stdin; GNU time then reports the peak of
# the largest single process, which is tessiro's), "_t4" adds -t THREADS.
case_command() {
    local name="$1" base input="$GENOME" pipe=0 threads=()
    STDOUT=""; WANT_STATUS=0; WANT_TEXT=""
    case "$name" in
        seqtk) CMD=(seqtk seq -l0 "$GENOME"); STDOUT="$OUT/seqtk.fa"; SHOW="${CMD[*]}"; return ;;
        zcat)  CMD=(zcat "$GENOME.gz"); STDOUT=/dev/null; SHOW="${CMD[*]}"; return ;;
        # bgzip of the plain simulated genome of the haploid case, the measure of the BGZF output.
        bgzip_t4) CMD=(bgzip -@"$THREADS" -c "$OUT/bgzip-input.fa"); STDOUT="$OUT/bgzip_t4.fa.gz"
                  SHOW="${CMD[*]}"; return ;;
    esac
    if [[ " $KNOWN_CASES " != *" $name "* ]]; then
        log "run_benchmarks: unknown case $name (known: $KNOWN_CASES)"
        exit 1
    fi
    base="$name"
    if [[ "$base" == *_t4 ]]; then threads=(-t "$THREADS"); base="${base%_t4}"; fi
    if [[ "$base" == *_pipe ]]; then pipe=1; base="${base%_pipe}"; fi
    if [[ "$base" == loadgz ]]; then input="$GENOME.gz"; base=load; fi
    if [[ "$base" == *_gz ]]; then input="$GENOME.gz"; base="${base%_gz}"; fi
    local outputs=(-o "$OUT/$name.fa" -oi "$OUT/$name.info" -os "$OUT/$name.snp.info")
    case "$base" in
        load)     CMD=("$TESSIRO" -n 0 -r "$RANGES" "${threads[@]}"); WANT_STATUS=1
                  WANT_TEXT="Nothing to do, number of indels is zero." ;;
        haploid)  CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}") ;;
        diploid)  CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED" "${threads[@]}"
                       "${outputs[@]}") ;;
        vcf)      CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" -ov "$OUT/$name.vcf") ;;
        diploid_vcf) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" -ov "$OUT/$name.vcf") ;;
        # The diploid case with the SVs of SV_TABLE (the SV info and BEDPE files beside the FASTA), without
        # and with the VCF of sequence-resolved SV alleles.
        diploid_sv) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" --sv "$SV_TABLE") ;;
        diploid_sv_vcf) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED"
                       "${threads[@]}" "${outputs[@]}" --sv "$SV_TABLE" -ov "$OUT/$name.vcf") ;;
        # The simulated genome written BGZF with its .fai and .gzi.
        haploid_bgzf) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" "${threads[@]}"
                       -o "$OUT/$name.fa.gz" -oi "$OUT/$name.info" -os "$OUT/$name.snp.info") ;;
        template) CMD=("$TESSIRO" -i "$TEMPLATES" -n "$TEMPLATE_INDELS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}") ;;
        template_baseline) CMD=("$TESSIRO" -r "$RANGES" -n "$TEMPLATE_INDELS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}") ;;
        # The options, each added to the haploid (or diploid) case.
        haploid_summary) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" --summary "$OUT/$name.json") ;;
        diploid_hom) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d --hom-fraction 0.3 -s "$SEED"
                       "${threads[@]}" "${outputs[@]}") ;;
        haploid_titv) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" --titv 2 -s "$SEED"
                       "${threads[@]}" "${outputs[@]}") ;;
        haploid_weighted) CMD=("$TESSIRO" --weighted-ranges "$WEIGHTED" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED"
                       "${threads[@]}" "${outputs[@]}") ;;
        haploid_include) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" --include "$BED" -s "$SEED"
                       "${threads[@]}" "${outputs[@]}") ;;
        haploid_exclude) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" --exclude "$BED" -s "$SEED"
                       "${threads[@]}" "${outputs[@]}") ;;
        haploid_callable) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" --callable-bed "$OUT/$name.bed") ;;
        haploid_exclude_callable) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" --exclude "$BED"
                       -s "$SEED" "${threads[@]}" "${outputs[@]}" --callable-bed "$OUT/$name.bed") ;;
        diploid_chain) CMD=("$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -d -s "$SEED" "${threads[@]}"
                       "${outputs[@]}" --chain "$OUT/$name" --hap-positions) ;;
        # One SNP and no indel: loading and writing, with and without reading the BED file.
        snp1)     CMD=("$TESSIRO" -n 0 -ns 1 -s "$SEED" "${threads[@]}" "${outputs[@]}") ;;
        snp1_exclude) CMD=("$TESSIRO" -n 0 -ns 1 --exclude "$BED" -s "$SEED" "${threads[@]}" "${outputs[@]}") ;;
    esac
    if [[ "$pipe" == 1 ]]; then
        local inner
        inner="cat $(printf '%q' "$input") | $(printf '%q ' "${CMD[@]}")/dev/stdin"
        CMD=(sh -c "$inner")
        SHOW="sh -c '$inner'"
    else
        CMD+=("$input")
        SHOW="${CMD[*]}"
    fi
}

if [[ " $CASES " == *" bgzip_t4 "* ]]; then
    log "Writing the plain simulated genome that bgzip_t4 compresses ..."
    "$TESSIRO" -r "$RANGES" -n "$NUM_INDELS" -ns "$NUM_SNPS" -s "$SEED" -t "$THREADS" -o "$OUT/bgzip-input.fa" \
        -oi "$OUT/bgzip-input.info" -os "$OUT/bgzip-input.snp.info" "$GENOME" >/dev/null
fi

RESULTS="$DATA_DIR/results-$stem.tsv"
printf 'case\trepeat\twall_seconds\tmax_rss_kib\tstatus\tnote\tcommand\n' >"$RESULTS"
for repeat in $(seq 1 "$REPEATS"); do
    for name in $CASES; do
        case_command "$name"
        rm -f "$OUT/$name".*
        cat "$GENOME" >/dev/null  # the same warm page cache for every run
        if [[ -s "$GENOME.gz" ]]; then cat "$GENOME.gz" >/dev/null; fi
        report="$OUT/$name.time"
        err="$OUT/$name.stderr"
        log "[$repeat/$REPEATS] $name: $SHOW"
        set +e
        /usr/bin/time -v -o "$report" "${CMD[@]}" >"${STDOUT:-$OUT/$name.stdout}" 2>"$err"
        set -e
        python3 - "$report" "$err" "$OUT/$name.stdout" "$name" "$repeat" "$WANT_STATUS" "$WANT_TEXT" \
            "$REPO_DIR/" "$SHOW" "$STDOUT" >>"$RESULTS" <<'EOF'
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
if stdout:
    command += " > " + stdout
command = command.replace(repo_dir, "")
print("\t".join([name, repeat, "%.2f" % seconds, str(rss), str(status), "; ".join(notes), command]))
EOF
        tail -n 1 "$RESULTS" | cut -f 1-6 | sed 's/^/    /' >&2
        if [[ "$KEEP_OUTPUTS" != 1 || "$repeat" != "$REPEATS" ]]; then
            rm -f "$OUT/$name.fa" "$OUT/$name.info" "$OUT/$name.snp.info" "$OUT/$name.vcf" "$OUT/$name.json" \
                "$OUT/$name.bed" "$OUT/$name".fa.gz* "$OUT/$name".fa.sv.*
        fi
    done
done

# --- table -----------------------------------------------------------------------------------------------
python3 - "$RESULTS" "$BASES" "$GENOME_SIZE" "$REPEATS" "$GENOME_SEQUENCES" "$N_BASES" <<'EOF' | tee "$DATA_DIR/results-$stem.md"
import statistics, sys
results, bases, size, repeats, sequences, n_bases = sys.argv[1:]
bases, n_bases = int(bases), int(n_bases)
rows = {}
for line in open(results).read().splitlines()[1:]:
    name, repeat, wall, rss, status, note, command = line.split("\t")
    row = rows.setdefault(name, {"walls": [], "rss": [], "notes": [], "command": command})
    row["walls"].append(float(wall))
    row["rss"].append(int(rss) * 1024)
    if note and note not in row["notes"]:
        row["notes"].append(note)
def median_of(name):
    return statistics.median(rows[name]["walls"]) if name in rows else None
seqtk, zcat = median_of("seqtk"), median_of("zcat")
print("Genome: %s (%d bases in %s sequences, %.2f%% N); median of %s runs taken in turn; peak RSS is the "
      "largest of the runs." % (size, bases, sequences, 100 * n_bases / bases, repeats))
print()
print("| case | command | median wall s | peak RSS GiB | wall / seqtk | wall / zcat | peak bytes/base | notes |")
print("|---|---|---:|---:|---:|---:|---:|---|")
for name, row in rows.items():
    wall = statistics.median(row["walls"])
    rss = max(row["rss"])
    ratio = "%.2f" % (wall / seqtk) if seqtk else "-"
    command = row["command"].replace("|", "\\|")  # a pipe inside a table cell, even in code, is escaped
    # Against zcat only where the genome is read from its gzip file.
    gz_ratio = "%.2f" % (wall / zcat) if zcat and (name == "zcat" or "gz" in name) else "-"
    print("| %s | `%s` | %.2f | %.2f | %s | %s | %.3f | %s |"
          % (name, command, wall, rss / 2**30, ratio, gz_ratio, rss / bases, "; ".join(row["notes"])))
EOF

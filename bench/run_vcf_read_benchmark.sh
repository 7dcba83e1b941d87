#!/usr/bin/env bash
# Times reading a VCF.gz of known variants as templates (tessiro_vcf_read_bench) against
# `bcftools view -Ou FILE > /dev/null` on the same file, taken in turn, and prints the medians.
#
# Usage: bench/run_vcf_read_benchmark.sh    (10,000,000 records over the 1 Gbp bench genome, 3 repeats)
#        VCF_RECORDS=1000000 GENOME_SIZE=100M REPEATS=1 bench/run_vcf_read_benchmark.sh   (a quick run)
# The genome, the VCF.gz and its .tbi are made in DATA_DIR (git-ignored) and reused when present.
set -euo pipefail

BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$BENCH_DIR/.." && pwd)"
GENOME_SIZE="${GENOME_SIZE:-1G}"
VCF_RECORDS="${VCF_RECORDS:-10000000}"
SEED="${SEED:-1}"
THREADS="${THREADS:-4}"            # BGZF inflating threads of the reader
REPEATS="${REPEATS:-3}"
DATA_DIR="${DATA_DIR:-$BENCH_DIR/data}"
BUILD_DIR="${BUILD_DIR:-$REPO_DIR/build-bench}"
SKIP_BUILD="${SKIP_BUILD:-0}"

log() { printf '%s\n' "$*" >&2; }
for tool in bcftools bgzip /usr/bin/time; do
    command -v "$tool" >/dev/null 2>&1 || { log "run_vcf_read_benchmark: $tool is needed"; exit 1; }
done
if [[ "$SKIP_BUILD" != 1 ]]; then
    log "Building in $BUILD_DIR ..."
    cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTESSIRO_TESTS=OFF >/dev/null
    cmake --build "$BUILD_DIR" -j8 --target tessiro_vcf_read_bench >/dev/null
fi
BENCH="$BUILD_DIR/tessiro_vcf_read_bench"

mkdir -p "$DATA_DIR"
GENOME="$DATA_DIR/genome-${GENOME_SIZE}-5seq-seed${SEED}-mask0-n1x3.9.fa"
VCF="$DATA_DIR/${GENOME##*/}.known-${VCF_RECORDS}-seed${SEED}.vcf.gz"
if [[ ! -s "$GENOME" || ! -s "$GENOME.fai" ]]; then
    log "Making $GENOME ..."
    python3 "$BENCH_DIR/make_genome.py" --size "$GENOME_SIZE" --sequences 5 --seed "$SEED" --soft-mask 0 \
        --n-run-share 1 --n-runs-per-mbp 3.9 -o "$GENOME"
fi
if [[ ! -s "$VCF" || ! -s "$VCF.tbi" ]]; then
    log "Making $VCF ..."
    python3 "$BENCH_DIR/make_vcf.py" --count "$VCF_RECORDS" --seed "$SEED" "$GENOME" | bgzip -@4 >"$VCF.part"
    mv "$VCF.part" "$VCF"
    bcftools index -f -t "$VCF"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cat "$GENOME" >/dev/null
: >"$DATA_DIR/vcfread.reader" ; : >"$DATA_DIR/vcfread.whole" ; : >"$DATA_DIR/vcfread.bcftools"
for repeat in $(seq 1 "$REPEATS"); do
    /usr/bin/time -f '%e %M' -o "$DATA_DIR/vcfread.time" "$BENCH" "$GENOME" "$VCF" "$THREADS" >"$DATA_DIR/vcfread.out"
    awk '$1 == "read_seconds" { print $2 }' "$DATA_DIR/vcfread.out" >>"$DATA_DIR/vcfread.reader"
    cat "$DATA_DIR/vcfread.time" >>"$DATA_DIR/vcfread.whole"
    /usr/bin/time -f '%e %M' -o "$DATA_DIR/vcfread.time" bcftools view -Ou "$VCF" >/dev/null
    cat "$DATA_DIR/vcfread.time" >>"$DATA_DIR/vcfread.bcftools"
done
reader=$(median <"$DATA_DIR/vcfread.reader")
whole=$(cut -d' ' -f1 "$DATA_DIR/vcfread.whole" | median)
peak=$(cut -d' ' -f2 "$DATA_DIR/vcfread.whole" | sort -n | tail -1)
bcftools=$(cut -d' ' -f1 "$DATA_DIR/vcfread.bcftools" | median)
records=$(awk '$1 == "records" { print $2 }' "$DATA_DIR/vcfread.out")
changes=$(awk '$1 == "changes" { print $2 }' "$DATA_DIR/vcfread.out")
echo "$records records, $changes changes, $REPEATS repeats, reader threads $THREADS"
echo
echo "| what | median wall s | × bcftools |"
echo "|---|---:|---:|"
echo "| \`bcftools view -Ou FILE > /dev/null\` | $bcftools | 1.00 |"
awk -v r="$reader" -v b="$bcftools" 'BEGIN { printf "| reading the VCF.gz into changes (the reader alone) | %s | %.2f |\n", r, r / b }'
awk -v w="$whole" -v b="$bcftools" -v p="$peak" \
    'BEGIN { printf "| the whole program: load the genome, read (peak %.2f GiB) | %s | %.2f |\n", p / 1048576, w, w / b }'

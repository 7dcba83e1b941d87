#!/usr/bin/env bash
# Writes the outputs of the golden runs as <file>.new beside the files in test/data/golden and shows how they
# differ. The runs use a fixed --seed; a seeded rand() stream belongs to the C library (glibc here), so the
# files hold only on glibc. Move the .new files over the old ones once the differences are understood.
set -euo pipefail
cd "$(dirname "$0")/.."
binary=${1:-build/tessiro}
golden=test/data/golden
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/genome.fa "$golden/ranges.txt" "$work"/
(
    cd "$work"
    "$OLDPWD/$binary" -r ranges.txt -n 20 -ns 50 -s 1 -o haploid.fa -ov haploid.vcf genome.fa >/dev/null
    "$OLDPWD/$binary" -d -r ranges.txt -n 20 -ns 50 -s 2 -o diploid.fa -ov diploid.vcf genome.fa >/dev/null
    "$OLDPWD/$binary" -d -i haploid.fa.info -r ranges.txt -n 10 -ns 5 -s 3 -o template.fa genome.fa >/dev/null
    sed -i '/^##tessiroCommand=/d' haploid.vcf diploid.vcf
)
for f in haploid.fa haploid.fa.info haploid.fa.snp.info haploid.vcf diploid.fa diploid.fa.info \
    diploid.fa.snp.info diploid.vcf template.fa template.fa.info template.fa.snp.info; do
    cp "$work/$f" "$golden/$f.new"
    if [ -f "$golden/$f" ]; then
        diff -u "$golden/$f" "$golden/$f.new" || true
    else
        echo "new: $golden/$f.new"
    fi
done

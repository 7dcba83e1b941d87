// Times the VCF template reader: loads a genome, reads a VCF/BCF into known changes against it, and prints the
// seconds of each stage with what was read. Usage: tessiro_vcf_read_bench GENOME VCF [THREADS]
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "annotation/vcf_template_reader.h"
#include "genome/genome_loading.h"

using namespace seqan;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char ** argv)
{
    if (argc < 3)
    {
        std::cerr << "Usage: " << argv[0] << " GENOME VCF [THREADS]\n";
        return 1;
    }
    unsigned const threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
    auto start = std::chrono::steady_clock::now();
    PackedGenome genome;
    if (!loadGenomeFile(genome, argv[1]))
        return 1;
    // Taken before the length table is built, so the load time covers loadGenomeFile() and nothing
    // after it.
    double const loadSeconds = secondsSince(start);

    std::vector<uint64_t> lengths;
    // Filled in the order of the sequence numbers, so lengths[g] belongs to the sequence that
    // indexByName() maps to g.
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        lengths.push_back(genome.sequenceLength(g));
    TemplateTargets const targets{genome.indexByName(), lengths};
    std::string letters;
    // Tells the reader whether the genome holds ref at pos of sequence g: with pos 100 and n 3 it
    // decodes bases 100 to 102 and compares three bytes. The comparison is exact, so a lower-case
    // letter differs from its upper-case form.
    RefCheck const refMatches = [&genome, &letters](unsigned g, uint64_t pos, char const * ref, size_t n) {
        // Sized first because decodeLetters() gets a bare pointer and cannot grow the string.
        letters.resize(n);
        genome.decodeLetters(g, pos, pos + n, &letters[0]);
        return std::memcmp(letters.data(), ref, n) == 0;
    };
    // The clock restarts here, so the two stage times do not overlap.
    start = std::chrono::steady_clock::now();
    std::vector<KnownChange> changes;
    VcfTemplateCounts counts;
    if (!readVcfChanges(changes, counts, argv[2], targets, "", refMatches, threads))
        return 1;
    double const readSeconds = secondsSince(start);
    std::cout << "records\t" << counts.records << "\nchanges\t" << counts.changes << "\nrefMismatch\t"
              << counts.refMismatch << "\nload_seconds\t" << loadSeconds << "\nread_seconds\t" << readSeconds << "\n";
    return 0;
}

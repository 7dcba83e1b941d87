// Fuzz target: a whole run, from the command line to the written outputs. The input is split into a genome, a
// ranges file and a template file, written into a temporary folder:
//
//   <flags byte> genome bytes "\n~~~\n" ranges bytes "\n~~~\n" template bytes
//
// The flags add options to `-n 5 -ns 5 -s 1 -r r.txt -o sim.fa`:
//   bit 0 -d;  bit 1 -i t.gff;  bit 2 no -r;  bit 3 -ov sim.vcf;  bit 4 the genome gzip compressed;
//   bit 5 -vv;  bit 6 -n 20 -ns 20 (without -vv);  bit 7 -t 3.
// A run must end with status 0 or 1, leave no temporary file, and report no write failure and no internal
// mismatch (the VCF writer checks the simulated sequences against the variant maps). After a successful run
// every output exists, the FASTA holds one sequence of ACGTN per haplotype and source under its name, every info
// line names a source, and, for haploid runs on genomes with plain, distinct names, the info files replay onto
// the source into the simulated sequences.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <libdeflate.h>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "genome/genome_loading.h"
#include "run/run_driver.h"
#include "support/test_genomes.h"

using namespace seqan;

namespace {

std::string const kMarker = "\n~~~\n";

std::string g_dir;

void removeEntries(std::string const & dir)
{
    DIR * d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
    {
        std::string const name = entry->d_name;
        if (name != "." && name != "..")
            unlink((dir + "/" + name).c_str());
    }
    closedir(d);
}

void removeFolder()
{
    removeEntries(g_dir);
    rmdir(g_dir.c_str());
}

// A finding: the folder goes, libFuzzer keeps the input.
[[noreturn]] void fail()
{
    removeFolder();
    abort();
}

void writeFile(std::string const & path, std::string const & content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out.flush())
        fail();
}

std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool fileExists(std::string const & path)
{
    return access(path.c_str(), F_OK) == 0;
}

std::string const & folder()
{
    if (g_dir.empty())
    {
        char pattern[] = "/tmp/tessiro-fuzz-run-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            fail();
        g_dir = pattern;
        std::atexit(removeFolder);
    }
    return g_dir;
}

bool anyTemporaryFile(std::string const & dir)
{
    bool found = false;
    DIR * d = opendir(dir.c_str());
    for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
        found = found || std::strstr(entry->d_name, ".tmp.") != nullptr;
    closedir(d);
    return found;
}

std::string gzip(std::string const & content)
{
    libdeflate_compressor * compressor = libdeflate_alloc_compressor(1);
    std::string out(libdeflate_gzip_compress_bound(compressor, content.size()), '\0');
    out.resize(libdeflate_gzip_compress(compressor, content.data(), content.size(), &out[0], out.size()));
    libdeflate_free_compressor(compressor);
    if (out.empty())
        fail();
    return out;
}

// Sends std::cout and std::cerr into buffers for the lifetime of the object.
class Captured
{
public:
    Captured() : out_(std::cout.rdbuf(outText.rdbuf())), err_(std::cerr.rdbuf(errText.rdbuf())) {}
    ~Captured()
    {
        std::cout.rdbuf(out_);
        std::cerr.rdbuf(err_);
    }

    std::ostringstream outText;
    std::ostringstream errText;

private:
    std::streambuf * out_;
    std::streambuf * err_;
};

// Names the replay can look up in the info files: printable, without blanks, not a comment, all distinct.
bool plainDistinctNames(std::vector<std::string> const & names)
{
    std::set<std::string> seen;
    for (std::string const & name : names)
    {
        if (name.empty() || name[0] == '#' || !seen.insert(name).second)
            return false;
        for (char c : name)
            if (!std::isgraph(static_cast<unsigned char>(c)))
                return false;
    }
    return true;
}

// Function sourceOf(): the source sequences of the run, read from the bytes of the genome file as the run
// reads them.
tessiro_test::TestGenome sourceOf(std::string const & genomeText, std::string const & fileBytes)
{
    PackedGenome packed;
    std::string error;
    if (!packGenomeBytes(packed, fileBytes.data(), fileBytes.size(), error))
        fail();
    TGenomeSet genomes;
    unpackGenome(genomes, packed);
    tessiro_test::TestGenome source;
    source.file = genomeText;
    for (unsigned i = 0; i < length(genomes); ++i)
    {
        CharString const & name = packed.names()[i];
        source.names.emplace_back(begin(name, Standard()), end(name, Standard()));
        std::string bases;
        for (unsigned k = 0; k < length(genomes[i]); ++k)
            bases += "ACGTN"[ordValue(genomes[i][k])];
        source.normalized.push_back(bases);
    }
    return source;
}

// One header and one line of ACGTN per simulated sequence, named after its source and haplotype.
void checkFasta(std::string const & text, std::vector<std::string> const & names, bool diploid)
{
    tessiro_test::Fasta fasta = tessiro_test::parseFasta(text);
    size_t const sequences = (diploid ? 2 : 1) * names.size();
    if (fasta.sequences.size() != sequences ||
        static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) != 2 * sequences)
        fail();
    for (size_t i = 0; i < sequences; ++i)
    {
        if (fasta.names[i] != names[i % names.size()] + (i < names.size() ? "simA" : "simB"))
            fail();
        if (fasta.sequences[i].find_first_not_of("ACGTN") != std::string::npos)
            fail();
    }
}

// Every line of an info file starts with the name of a source sequence (names hold no tab and no line end).
void checkInfoNames(std::string const & text, std::vector<std::string> const & names)
{
    std::set<std::string> const known(names.begin(), names.end());
    for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
        if (known.count(text.substr(at, text.find('\t', at) - at)) == 0)
            fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const * data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned const flags = data[0];
    std::string const rest(reinterpret_cast<char const *>(data) + 1, size - 1);
    std::string parts[3];
    size_t from = 0;
    for (int k = 0; k < 3; ++k)
    {
        size_t const marker = k < 2 ? rest.find(kMarker, from) : std::string::npos;
        parts[k] = rest.substr(from, marker == std::string::npos ? std::string::npos : marker - from);
        if (marker == std::string::npos)
            break;
        from = marker + kMarker.size();
    }
    std::string const & genomeText = parts[0];

    std::string const & dir = folder();
    bool const diploid = flags & 1;
    bool const templates = flags & 2;
    bool const ranges = !(flags & 4);
    bool const vcf = flags & 8;
    bool const compressed = flags & 16;
    bool const trace = flags & 32;
    bool const many = (flags & 64) && !trace;
    bool const threads = flags & 128;

    std::string const genomePath = dir + (compressed ? "/g.fa.gz" : "/g.fa");
    std::string const genomeBytes = compressed ? gzip(genomeText) : genomeText;
    writeFile(genomePath, genomeBytes);
    writeFile(dir + "/r.txt", parts[1]);
    writeFile(dir + "/t.gff", parts[2]);
    std::string const rangesPath = dir + "/r.txt";
    std::string const templatePath = dir + "/t.gff";
    std::string const outPath = dir + "/sim.fa";
    std::string const vcfPath = dir + "/sim.vcf";

    std::vector<char const *> argv = {"tessiro", "-s", "1", "-n", many ? "20" : "5", "-ns", many ? "20" : "5",
                                      "-o", outPath.c_str()};
    if (ranges)
        argv.insert(argv.end(), {"-r", rangesPath.c_str()});
    if (templates)
        argv.insert(argv.end(), {"-i", templatePath.c_str()});
    if (diploid)
        argv.push_back("-d");
    if (vcf)
        argv.insert(argv.end(), {"-ov", vcfPath.c_str()});
    if (trace)
        argv.push_back("-vv");
    if (threads)
        argv.insert(argv.end(), {"-t", "3"});
    argv.push_back(genomePath.c_str());

    int status = 0;
    std::string out;
    std::string err;
    {
        Captured captured;
        status = runTessiro(static_cast<int>(argv.size()), argv.data());
        out = captured.outText.str();
        err = captured.errText.str();
    }

    if (status != 0 && status != 1)
        fail();
    if (anyTemporaryFile(dir))
        fail();
    for (char const * fault : {"Failed to write output file", "Failed to open output file", "Cannot write the VCF"})
        if (err.find(fault) != std::string::npos)
            fail();
    if (out.find("darf nicht") != std::string::npos)
        fail();

    if (status == 0)
    {
        for (std::string const & name : {outPath, outPath + ".info", outPath + ".snp.info"})
            if (!fileExists(name))
                fail();
        if (vcf && !fileExists(vcfPath))
            fail();
        tessiro_test::TestGenome source = sourceOf(genomeText, genomeBytes);
        std::string const fasta = readFile(outPath);
        std::string const indelInfo = readFile(outPath + ".info");
        std::string const snpInfo = readFile(outPath + ".snp.info");
        checkFasta(fasta, source.names, diploid);
        checkInfoNames(indelInfo, source.names);
        checkInfoNames(snpInfo, source.names);
        if (!diploid && plainDistinctNames(source.names))
        {
            std::string const mismatch = tessiro_test::replayInfoFiles(source, fasta, indelInfo, snpInfo);
            if (!mismatch.empty())
            {
                std::cerr << "replay: " << mismatch << std::endl;
                fail();
            }
        }
    }
    removeEntries(dir);
    return 0;
}

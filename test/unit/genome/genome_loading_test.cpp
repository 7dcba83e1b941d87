/*
 * Checks how FASTA bytes, plain or gzip compressed, become a packed genome, from memory and from
 * files or a pipe. Inputs go through packGenomeBytes() or loadGenomeFile(), and contentOf() turns
 * the result into plain names, letters and a name index. The default reading is compared with
 * hand-written values, and readings with other block sizes and thread counts must then give the
 * same description. The file test also checks the exact error texts and that a failed load leaves
 * no records behind.
 */
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>

#include <gtest/gtest.h>

#include "genome/genome_loading.h"

using namespace seqan;

namespace {

// Plain copy of a genome for comparisons. contentOf() leaves ok false and error empty, so its
// callers fill in the outcome of the load.
struct Loaded
{
    bool ok = false;
    std::string error;
    std::vector<std::string> names;
    std::vector<std::string> sequences;
    TNameIndex index;
};

// Function contentOf(): what a packed genome holds, its letters decoded both ways the code offers.
Loaded contentOf(PackedGenome const & genome)
{
    Loaded loaded;
    TGenomeSet unpacked;
    unpackGenome(unpacked, genome);
    EXPECT_EQ(length(unpacked), genome.sequenceCount());
    EXPECT_EQ(length(genome.names()), genome.sequenceCount());
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        CharString const & name = genome.names()[g];
        // Built from an iterator pair so that a NUL byte inside a name survives; going through a C
        // string would end the name there.
        loaded.names.emplace_back(begin(name, Standard()), end(name, Standard()));
        // decodeLetters() writes into this buffer, so it needs its full length beforehand. The
        // same letters are then compared with those of unpackGenome().
        std::string letters(genome.sequenceLength(g), '\0');
        genome.decodeLetters(g, 0, letters.size(), &letters[0]);
        loaded.sequences.push_back(letters);
        EXPECT_EQ(std::string(toCString(CharString(unpacked[g]))), letters) << "sequence " << g;
    }
    loaded.index = genome.indexByName();
    return loaded;
}

Loaded packBytes(std::string const & bytes, GenomeReading const & reading = GenomeReading())
{
    PackedGenome genome;
    std::string error;
    bool ok = packGenomeBytes(genome, bytes.data(), bytes.size(), error, reading);
    // The content is taken even after a refusal, so a test can see what the genome holds then. The
    // outcome is stored afterwards because contentOf() returns a new Loaded.
    Loaded loaded = contentOf(genome);
    loaded.ok = ok;
    loaded.error = error;
    return loaded;
}

// Function describe(): a loaded genome as text, so that two readings compare in one expectation.
std::string describe(Loaded const & loaded)
{
    std::string text = loaded.ok ? "loaded\n" : "refused: " + loaded.error + "\n";
    for (size_t i = 0; i < loaded.names.size(); ++i)
        text += ">" + loaded.names[i] + "\n" + loaded.sequences[i] + "\n";
    for (auto const & entry : loaded.index)
        text += "index " + std::string(toCString(entry.first)) + " " + std::to_string(entry.second) + "\n";
    return text;
}

// The readings every input is also put through: blocks that cut it at every byte and at odd places, and more
// than one inflating thread. None of them may change the genome.
std::vector<GenomeReading> otherReadings()
{
    // Six block sizes with one and three threads give 12 readings, and the default block size with
    // four threads is the 13th. Block size 1 puts a boundary between any two input bytes, such as
    // the CR and LF of a line end.
    std::vector<GenomeReading> readings;
    for (size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(65536)})
        for (unsigned threads : {1u, 3u})
            readings.push_back(GenomeReading{blockSize, threads});
    readings.push_back(GenomeReading{GenomeReading().blockSize, 4});
    return readings;
}

// The expected genome may come from other bytes than these: the gzip form of an input is compared
// with the reading of its plain form.
void expectSameForEveryReading(std::string const & bytes, Loaded const & expected)
{
    for (GenomeReading const & reading : otherReadings())
    {
        SCOPED_TRACE("block size " + std::to_string(reading.blockSize) + ", threads " +
                     std::to_string(reading.threads));
        EXPECT_EQ(describe(packBytes(bytes, reading)), describe(expected));
    }
}

// Function gzipMember(): one gzip member made with zlib.
std::string gzipMember(std::string const & text)
{
    // Adding 16 to the window bits 15 makes zlib write a gzip header and trailer instead of its
    // own format.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The output has to hold the whole result, because a single deflate() call with Z_FINISH
    // returns Z_STREAM_END only if nothing is left to write. The unused tail is cut off below.
    std::string out(deflateBound(&stream, text.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef *>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(std::string const & path, std::string const & content)
{
    // The temporary stream is closed at the end of the statement, so the content is on file before
    // a following shell command reads it.
    std::ofstream(path, std::ios::binary) << content;
}

// Class TempDir: a fresh directory, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        // mkdtemp() fills in the X characters in place, so path is copied after the call.
        char pattern[] = "/tmp/tessiro-load-XXXXXX";
        EXPECT_NE(mkdtemp(pattern), nullptr);
        path = pattern;
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

}  // namespace

TEST(GenomeLoading, CutsRecordsByTheByteRules)
{
    struct Case
    {
        char const * label;
        std::string content;
        std::vector<std::string> names;
        std::vector<std::string> sequences;
    };
    // The two strings with a NUL byte carry their lengths, 7 and 9, because a plain literal would
    // end at the NUL. Unknown letters count per byte: the two bytes above 127 give NN, so the line
    // becomes ANNT. Empty content still makes one record, with an empty name and no letters.
    Case const cases[] = {
        {"two records, description, lower case, empty second",
         ">chr1 Homo sapiens\nACGT\nacgtn\n>chr2\n", {"chr1", "chr2"}, {"ACGTACGTN", ""}},
        {"tab ends the name", ">chr1\tx\nAC\n", {"chr1"}, {"AC"}},
        {"backspace ends the name", ">chr1\bx\nAC\n", {"chr1"}, {"AC"}},
        {"leading blank: empty name", "> chr1\nAC\n", {""}, {"AC"}},
        {"pipe and vertical tab stay in the name", ">a|b\vc d\nA\n", {"a|b\vc"}, {"A"}},
        {"blank in a sequence line becomes N", ">s\nAC GT\n", {"s"}, {"ACNGT"}},
        {"U, IUPAC, gap and star", ">s\nUuRY-*\n", {"s"}, {"TTNNNN"}},
        {"no record start: one unnamed record", "ACGT\nAC\n", {""}, {"ACGTAC"}},
        {"junk before the first record is ignored", "junk text\n>chr1\nAC\n", {"chr1"}, {"AC"}},
        {"empty content", "", {""}, {""}},
        {"header without line end", ">chr1", {"chr1"}, {""}},
        {"CRLF equals LF", ">chr1 x\r\nAC\r\nGT\r\n>chr2\r\nT\r\n", {"chr1", "chr2"}, {"ACGT", "T"}},
        {"CR only", ">chr1\rAC\rGT\r>chr2\rT", {"chr1", "chr2"}, {"ACGT", "T"}},
        {"> inside a line is an N", ">s\nA>C\n", {"s"}, {"ANC"}},
        {"NUL byte is an N", std::string(">s\nA\0C\n", 7), {"s"}, {"ANC"}},
        {"NUL byte stays in the name", std::string(">a\0b c\nA\n", 9), {std::string("a\0b", 3)}, {"A"}},
        {"only headers", ">a\n>b\n>c\n", {"a", "b", "c"}, {"", "", ""}},
        {"bytes above 127 are N", ">s\nA\xc3\xa9T\n", {"s"}, {"ANNT"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Loaded loaded = packBytes(c.content);
        EXPECT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.names, c.names);
        EXPECT_EQ(loaded.sequences, c.sequences);
        // The default reading, already compared with the table, serves as the reference for the
        // other block sizes and thread counts.
        expectSameForEveryReading(c.content, loaded);
        SCOPED_TRACE("gzip compressed");
        expectSameForEveryReading(gzipMember(c.content), loaded);
    }
}

// Both records named x stay in the genome, but the index has one entry per name and keeps the
// first number, 0.
TEST(GenomeLoading, RepeatedNameMapsToFirstRecord)
{
    Loaded loaded = packBytes(">x\nA\n>y\nC\n>x\nG\n");
    ASSERT_EQ(loaded.sequences.size(), 3u);
    EXPECT_EQ(loaded.sequences[2], "G");
    EXPECT_EQ(loaded.index.size(), 2u);
    EXPECT_EQ(loaded.index.at("x"), 0u);
    EXPECT_EQ(loaded.index.at("y"), 1u);
}

TEST(GenomeLoading, ReadsFilesPipesAndGzip)
{
    TempDir dir;
    std::string const base = dir.path;
    std::string const fasta = ">chr1 a\nACGTN\nac\n>chr2\nTTTT\n";
    writeFile(base + "/g.fa", fasta);
    // The commands need gzip and bgzip on the path. A nonzero exit status stops the test here,
    // before a missing input could look like a loading error.
    ASSERT_EQ(std::system(("gzip -c " + base + "/g.fa > " + base + "/g.fa.gz").c_str()), 0);
    ASSERT_EQ(std::system(("bgzip -c " + base + "/g.fa > " + base + "/g.fa.bgz").c_str()), 0);
    // Two members in one file decompress to the FASTA text twice in a row, which is why this case
    // expects four records.
    ASSERT_EQ(std::system(("(gzip -c " + base + "/g.fa; gzip -c " + base + "/g.fa) > " + base + "/two.gz").c_str()), 0);
    // The first 30 bytes end before the member is complete.
    ASSERT_EQ(std::system(("head -c 30 " + base + "/g.fa.gz > " + base + "/cut.gz").c_str()), 0);
    ASSERT_EQ(std::system(("(gzip -c " + base + "/g.fa; echo junk) > " + base + "/junk.gz").c_str()), 0);

    // A pipe: the loader cannot map it or learn its size, and reads until its writer closes it.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Writes one byte at a time, so the loader may get its input in small pieces. It runs in its
    // own thread beside the loader that empties the pipe.
    std::thread writer([&] {
        std::string const content = fasta;
        for (char c : content)
            if (::write(fds[1], &c, 1) != 1)
                break;
        // The reader sees the end of input only once the write end is closed.
        close(fds[1]);
    });
    std::string const pipePath = "/dev/fd/" + std::to_string(fds[0]);

    // error is the complete text expected on stderr, so an empty one also demands that a
    // successful load prints nothing.
    struct Case
    {
        char const * label;
        std::string path;
        bool loads;
        unsigned records;
        std::string error;
    };
    Case const cases[] = {
        {"plain file", base + "/g.fa", true, 2, ""},
        {"pipe", pipePath, true, 2, ""},
        {"gzip file", base + "/g.fa.gz", true, 2, ""},
        {"BGZF file", base + "/g.fa.bgz", true, 2, ""},
        {"two gzip members", base + "/two.gz", true, 4, ""},
        {"truncated gzip", base + "/cut.gz", false, 0,
         "Reference file " + base + "/cut.gz: the compressed data is damaged or truncated.\n"},
        {"gzip and junk", base + "/junk.gz", false, 0,
         "Reference file " + base + "/junk.gz: the compressed data is followed by bytes that are not gzip data.\n"},
        {"missing file", base + "/absent.fa", false, 0,
         "Open failed on file " + base + "/absent.fa: \"No such file or directory\"\n"},
        {"directory", base, false, 0, "Open failed on file " + base + ": \"Is a directory\"\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        PackedGenome genome;
        std::string error;
        ASSERT_TRUE(packGenomeBytes(genome, ">old\nGG\n", 8, error));  // a genome held before is replaced
        testing::internal::CaptureStderr();
        bool loaded = loadGenomeFile(genome, c.path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.loads);
        // For a failed load this is 0: the record "old" must be gone as well, not kept as a
        // fallback.
        EXPECT_EQ(genome.sequenceCount(), c.records);
        EXPECT_EQ(err, c.error);
        Loaded content = contentOf(genome);
        if (c.loads)
        {
            ASSERT_EQ(content.names.size(), c.records);
            EXPECT_EQ(content.names[1], "chr2");
            // The lines ACGTN and ac are joined into one sequence and the lower case letters come
            // back in upper case.
            EXPECT_EQ(content.sequences[0], "ACGTNAC");
            EXPECT_EQ(content.sequences[1], "TTTT");
            EXPECT_EQ(content.index.count("old"), 0u);
        }
        else
        {
            EXPECT_TRUE(content.names.empty());
            EXPECT_TRUE(content.index.empty());
        }
    }
    // The read end stays open until the writer has finished, since writing to a pipe without a
    // reader raises SIGPIPE.
    writer.join();
    close(fds[0]);

    // Every reading of a file gives what its bytes give in memory.
    for (char const * name : {"/g.fa", "/g.fa.gz", "/g.fa.bgz", "/two.gz"})
    {
        SCOPED_TRACE(name);
        std::string const path = base + name;
        for (GenomeReading const & reading : otherReadings())
        {
            PackedGenome genome;
            ASSERT_TRUE(loadGenomeFile(genome, path.c_str(), reading));
            Loaded fromFile = contentOf(genome);
            // contentOf() leaves ok false, and describe() would then print a refusal. The
            // assertion above has already shown that the load succeeded.
            fromFile.ok = true;
            EXPECT_EQ(describe(fromFile), describe(packBytes(readFile(path))));
        }
    }
}

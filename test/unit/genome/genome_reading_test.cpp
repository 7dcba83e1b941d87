// The genome read in blocks: plain, gzip and BGZF input, in blocks of every size and with several inflating
// threads, against a plain model of the FASTA rules; damaged input; files, pipes and directories.
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "genome/genome_loading.h"
#include "support/compression.h"

using namespace seqan;
using tessiro_test::bgzf;
using tessiro_test::bgzfBlock;
using tessiro_test::gzipMember;
using tessiro_test::zlibGzipMember;

namespace {

// Common form of a model reading and a loaded genome, so that the two can be compared with ==.
// Entry i of names belongs to entry i of letters. The model leaves runsMatch at true, so a genome
// whose N runs are wrong compares unequal even when its names and letters are right.
struct Records
{
    std::vector<std::string> names;
    std::vector<std::string> letters;
    bool runsMatch = true;  // every sequence's N runs are its stretches of N, sorted and apart
};

bool operator==(Records const & a, Records const & b)
{
    return a.names == b.names && a.letters == b.letters && a.runsMatch == b.runsMatch;
}

// Used in failure messages. It stops after 8 records and 40 bases of each, because the texts here
// run to many megabytes.
std::ostream & operator<<(std::ostream & out, Records const & r)
{
    out << r.names.size() << " records" << (r.runsMatch ? "" : " (N runs not as the letters)") << ":";
    for (size_t i = 0; i < r.names.size() && i < 8; ++i)
        out << " [" << r.names[i] << "] " << r.letters[i].size() << " bases "
            << r.letters[i].substr(0, 40) << (r.letters[i].size() > 40 ? "..." : "") << ";";
    return out;
}

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Letters are folded to upper case and U becomes T. Whatever is left becomes N, including blanks,
// gaps, NUL and a '>' inside a line, so "AC>GT" reads as ACNGT. Line ends must be dropped before
// the call, or they would count as N.
char baseOf(char c)
{
    switch (c)
    {
    case 'A': case 'a': return 'A';
    case 'C': case 'c': return 'C';
    case 'G': case 'g': return 'G';
    case 'T': case 't': case 'U': case 'u': return 'T';
    default: return 'N';
    }
}

// Function modelRecords(): the FASTA rules read off the whole text at once.
Records modelRecords(std::string const & text)
{
    // A '>' opens a record at offset 0 or right after a CR or LF, and nowhere else. In ">>c" the
    // second '>' is therefore the first letter of the name.
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '>' && (i == 0 || isLineEnd(text[i - 1])))
            starts.push_back(i);
    Records records;
    // Reads the half-open range [from, to) and skips line ends wherever they fall, so line width
    // and the kind of line end leave no trace in the result.
    auto bases = [&](size_t from, size_t to) {
        std::string out;
        for (size_t i = from; i < to; ++i)
            if (!isLineEnd(text[i]))
                out += baseOf(text[i]);
        return out;
    };
    // Without a record start the whole text is one record with an empty name. Empty text takes
    // this path too and gives one record without letters, not zero records.
    if (starts.empty())
    {
        records.names.push_back("");
        records.letters.push_back(bases(0, text.size()));
        return records;
    }
    for (size_t r = 0; r < starts.size(); ++r)
    {
        // A record reaches to the next start or to the end of the text. Bytes before starts[0] lie
        // in no such range, which is how a preamble gets dropped.
        size_t const end = r + 1 < starts.size() ? starts[r + 1] : text.size();
        // The header stops at the first CR or LF. With CRLF the LF is left at the front of the
        // sequence range, where bases() skips it.
        size_t headerEnd = starts[r] + 1;
        while (headerEnd < end && !isLineEnd(text[headerEnd]))
            ++headerEnd;
        // A blank, tab or backspace ends the name, while other control bytes and NUL stay in it.
        // In "> named" the name is empty, since the blank comes first.
        size_t nameEnd = starts[r] + 1;
        while (nameEnd < headerEnd && text[nameEnd] != ' ' && text[nameEnd] != '\t' && text[nameEnd] != '\b')
            ++nameEnd;
        records.names.push_back(text.substr(starts[r] + 1, nameEnd - starts[r] - 1));
        // A last header without a line end, as in ">only", has headerEnd equal to end. The clamp
        // then gives the empty range [end, end) instead of one that begins past the text.
        records.letters.push_back(bases(std::min(headerEnd + 1, end), end));
    }
    return records;
}

// Unpacks a genome into letters and checks its N runs against those letters on the way. After a
// first mismatch runsMatch stays false for the whole result, and later sequences are still decoded
// but no longer checked.
Records recordsOf(PackedGenome const & genome)
{
    Records records;
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        CharString const & name = genome.names()[g];
        // The length is passed along because a name may hold NUL bytes, at which a plain C string
        // would end.
        records.names.push_back(std::string(toCString(name), length(name)));
        // The '?' filler is a letter the model never gives, so a base that decodeLetters() left
        // unwritten shows up as a difference.
        std::string letters(genome.sequenceLength(g), '?');
        genome.decodeLetters(g, 0, letters.size(), &letters[0]);
        std::vector<NRun> const runs = genome.nRuns(g);
        // r counts the stretches of N met so far and is the index of the run that must describe
        // the next one.
        size_t r = 0;
        for (size_t p = 0; p < letters.size() && records.runsMatch; ++p)
        {
            // Goes on only at the first N of a stretch, so each stretch is measured once and the
            // check stays linear in the sequence length.
            if (letters[p] != 'N' || (p > 0 && letters[p - 1] == 'N'))
                continue;
            size_t end = p;
            while (end < letters.size() && letters[end] == 'N')
                ++end;
            // Runs are half-open: ANNC needs one run with begin 1 and end 3. The same stretch
            // given as [1, 2) and [2, 3) fails, since a run must cover its stretch whole.
            records.runsMatch = r < runs.size() && runs[r].begin == p && runs[r].end == end;
            ++r;
        }
        // Catches runs left over after the last stretch, such as an empty run or one that lies
        // over other bases.
        records.runsMatch = records.runsMatch && r == runs.size();
        records.letters.push_back(letters);
    }
    return records;
}

// Function loadBytes(): packGenomeBytes() into a genome that held another genome before, which must not show.
Records loadBytes(std::string const & data, GenomeReading const & reading, bool & ok, std::string & error)
{
    PackedGenome genome;
    std::string const before = ">old\nACGTACGT\n";
    // Result and message of this first load are not looked at. The error is cleared so that what
    // the caller sees comes from the second load alone.
    packGenomeBytes(genome, before.data(), before.size(), error);
    error.clear();
    ok = packGenomeBytes(genome, data.data(), data.size(), error, reading);
    // The genome is read back after a failed load too, which lets callers check that nothing of
    // the old or the new genome is left in it.
    return recordsOf(genome);
}

// Block sizes from one byte up, so that a block edge falls between any two bytes of a text at
// least once. The thread count keeps its default.
std::vector<GenomeReading> readings()
{
    std::vector<GenomeReading> all;
    for (size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(4096), size_t(0)})
    {
        GenomeReading reading;
        // The 0 in the list is never passed on: it stands for a reading that keeps its default
        // block size.
        if (blockSize != 0)
            reading.blockSize = blockSize;
        all.push_back(reading);
    }
    return all;
}

std::string describe(GenomeReading const & reading)
{
    return "block size " + std::to_string(reading.blockSize) + ", " + std::to_string(reading.threads) + " threads";
}

// data is what gets loaded, text is what it holds once inflated; for plain input they are the
// same. The ASSERT macros return from this function only, so a failure ends the remaining readings
// of this input while the calling test goes on with its next one.
void expectLoadsAsModel(std::string const & data, std::string const & text, std::vector<GenomeReading> const & all)
{
    Records const expected = modelRecords(text);
    for (GenomeReading const & reading : all)
    {
        SCOPED_TRACE(describe(reading));
        bool ok = false;
        std::string error;
        Records got = loadBytes(data, reading, ok, error);
        ASSERT_TRUE(ok) << error;
        ASSERT_EQ(got, expected);
    }
}

struct Text
{
    char const * label;
    std::string text;
};

std::vector<Text> trickyTexts()
{
    // Longer than the largest explicit block size of readings(), 4096, so the name crosses a block
    // edge there as well. The y at each 97th letter makes a misplaced piece visible, not just a
    // wrong length.
    std::string longName(5000, 'x');
    for (size_t k = 0; k < longName.size(); k += 97)
        longName[k] = 'y';
    // Alternating n and g give 2500 separate N runs of one base each.
    std::string dense;
    for (unsigned k = 0; k < 5000; ++k)
        dense += k % 2 == 0 ? 'n' : 'g';
    // The size is taken from the array because a string built from the bare pointer would end at
    // the first NUL. The model reads two records: the name x, NUL, y with the letters ANC, and a
    // name of a single NUL with the letter G.
    static char const withNul[] = ">x\0y z\nA\0C\n>\0\nG\n";
    return {
        {"empty", ""},
        {"no record start", "ACGT\nacgu\nRY\n"},
        {"'>' only after other bytes", "junk>notarecord\nAC\r\nGT"},
        {"bytes before the first record", "ignored text\nACGT\n>chr1 desc\nAC\nGT\n"},
        {"CRLF", ">chr1 desc\r\nACGT\r\nacgt\r\n>chr2\r\nNNnn\r\nAC\r\n"},
        {"CR only", ">chr1\rAC\rGT\r>chr2\rTT\r\r>chr3\rA"},
        {"mixed line ends", ">a\n\rAC\r\n\n>b\r\r>c\n\nG\r"},
        {"'>' inside lines", ">a\nAC>GT\n>b x>y\nA>\n>>c\n>\n"},
        {"empty records", ">a\n>b\n\n>c\nA\n>d"},
        {"empty names", ">\nAC\n> named\nG\n>\tx\nT\n"},
        {"NUL bytes in names and sequences", std::string(withNul, sizeof(withNul) - 1)},
        {"tab and backspace end names, other controls stay", ">n1\tdesc\nA\n>n2\bdesc\nC\n>n\v3\fz\nG\n"},
        {"IUPAC, gaps, blanks and U", ">s\nUuRYKM-*. acgT\n"},
        {"header without line end", ">only"},
        {"header that ends the text after a record", ">a\nACGT\n>b"},
        {"leading line end", "\n>a\nA\n"},
        {"long header split across blocks", ">" + longName + " " + longName + "\nACGT\n>" + longName + "\r\nG\r\n"},
        {"dense N record between packed ones", ">a\nACGT\n>d\n" + dense + "\n>e\nTTTT\n"},
        {"no line end at the end", ">a\nAC\nGT"},
    };
}

// Random FASTA text: line ends of every kind, lower case, N runs, IUPAC letters, long and empty records.
std::string randomFasta(std::mt19937 & rng, unsigned records)
{
    char const * lineEnds[] = {"\n", "\r\n", "\r"};
    std::string text;
    // About half the texts begin with bytes that belong to no record and must not show in the
    // result.
    if (rng() % 2 == 0)
        text += "preamble ACGT\n";
    for (unsigned r = 0; r < records; ++r)
    {
        // The kind of line end is drawn per record, so one text can mix LF, CRLF and CR.
        char const * le = lineEnds[rng() % 3];
        text += ">rec" + std::to_string(r);
        if (rng() % 2 == 0)
            text += (rng() % 2 == 0 ? " " : "\t") + std::string(rng() % 300, 'd');
        text += le;
        // About one record in six is empty by choice, and the other branch can draw 0 as well.
        size_t const len = rng() % 6 == 0 ? 0 : rng() % 9000;
        size_t const width = 1 + rng() % 120;
        std::string line;
        for (size_t k = 0; k < len; ++k)
        {
            unsigned const r2 = rng() % 1000;
            // Half a percent of the steps add a run of 0 to 199 N. The run counts towards len but
            // is not cut there, so a record may grow past len. Width is checked after the append,
            // so a run stays on one line and that line may be longer than width.
            if (r2 < 5)
            {
                size_t const run = rng() % 200;
                line.append(run, rng() % 2 == 0 ? 'N' : 'n');
                k += run;
            }
            else
            {
                // Of 1000 draws, 5 to 299 give a lower-case base, 300 to 309 a letter or sign that
                // reads as N, and the rest an upper-case base.
                line += r2 < 300 ? "acgtu"[rng() % 5] : r2 < 310 ? "RYKM-*"[rng() % 6] : "ACGT"[rng() % 4];
            }
            if (line.size() >= width)
            {
                text += line + le;
                line.clear();
            }
        }
        text += line;
        // One record in four gets no closing line end. If its last line holds letters, the next
        // '>' is then inside a line and starts no record: "AC" followed by ">rec2" reads as
        // ACNNNCN. The number of records can thus be lower than asked for, and callers must take
        // it from the model.
        if (rng() % 4 != 0)
            text += le;
    }
    return text;
}

}  // namespace

TEST(GenomeReading, TrickyTextsLoadAsTheModelInEveryBlockSize)
{
    for (Text const & t : trickyTexts())
    {
        SCOPED_TRACE(t.label);
        expectLoadsAsModel(t.text, t.text, readings());
    }
    // The model itself, on the cases whose reading is plain to see.
    Records crlf = modelRecords(">chr1 desc\r\nAC\r\nGT\r\n");
    EXPECT_EQ(crlf.names, std::vector<std::string>{"chr1"});
    EXPECT_EQ(crlf.letters, std::vector<std::string>{"ACGT"});
    Records none = modelRecords("");
    EXPECT_EQ(none.names, std::vector<std::string>{""});
    EXPECT_EQ(none.letters, std::vector<std::string>{""});
}

// Each round loads one text in three wrappings and compares each with the same model, so a failure
// in the compressed cases alone points at the inflating, not at the FASTA rules. The seeds are
// fixed, so a failing round comes back on the next run.
TEST(GenomeReading, RandomTextsLoadAsTheModelPlainAndCompressed)
{
    std::mt19937 rng(91);
    for (unsigned round = 0; round < 6; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string const text = randomFasta(rng, 1 + rng() % 8);
        {
            SCOPED_TRACE("plain");
            expectLoadsAsModel(text, text, readings());
        }
        {
            SCOPED_TRACE("gzip");
            expectLoadsAsModel(gzipMember(text), text, readings());
        }
        {
            SCOPED_TRACE("BGZF");
            expectLoadsAsModel(bgzf(text, 1 + rng() % 3000), text, readings());
        }
    }
}

TEST(GenomeReading, GzipMembersSplitAnywhere)
{
    // Short enough to be cut at every offset, yet it holds CRLF, CR and LF, an empty line, a
    // header with a description and a last header without a line end.
    std::string const text = ">a x\r\nAC\r\n>b\rGT\r\r>c\n\nacgu\n>d";
    std::vector<GenomeReading> const all = readings();
    struct Case
    {
        char const * label;
        std::string data;
    };
    // The members of one file are inflated into one continuous text, so a record may begin in one
    // member and end in another. In the mixed case the cut at 9 falls between the CR and the LF
    // after AC, and the cut at 16 between the two CRs after GT.
    std::vector<Case> cases = {
        {"one member", gzipMember(text)},
        {"zlib member with name, comment, extra field and header CRC", zlibGzipMember(text)},
        {"empty members around it", gzipMember("") + gzipMember(text) + gzipMember("") + gzipMember("")},
        {"BGZF of one byte a block", bgzf(text, 1)},
        {"BGZF blocks, a plain member, BGZF blocks", bgzf(text.substr(0, 9), 2) + zlibGzipMember(text.substr(9, 7)) +
                                                         bgzf(text.substr(16), 3)},
        {"BGZF with empty blocks between", bgzfBlock("") + bgzfBlock(text.substr(0, 5)) + bgzfBlock("") +
                                               bgzfBlock("") + bgzfBlock(text.substr(5)) + bgzfBlock("")},
        {"BGZF without the end-of-file block", bgzf(text, 4).substr(0, bgzf(text, 4).size() - bgzfBlock("").size())},
    };
    // Both ends are included: cut 0 makes the first member empty, and a cut at the full size makes
    // the second one empty.
    for (size_t cut = 0; cut <= text.size(); ++cut)
        cases.push_back({"two members", gzipMember(text.substr(0, cut)) + gzipMember(text.substr(cut))});
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        expectLoadsAsModel(c.data, text, all);
    }
    // Only empty members, or only the end-of-file block: no byte of text, so one unnamed empty record.
    expectLoadsAsModel(gzipMember("") + gzipMember(""), "", all);
    expectLoadsAsModel(bgzfBlock(""), "", all);
}

// BGZF blocks are inflated a batch at a time, by several threads; the text must not depend on either.
TEST(GenomeReading, BgzfLoadsTheSameWithEveryThreadCount)
{
    std::mt19937 rng(8);
    std::string text;
    for (unsigned part = 0; part < 4; ++part)
        text += randomFasta(rng, 3);
    // Many small blocks (more than one batch of 64 a thread), full-size blocks, and one BGZF-shaped member whose
    // text is larger than a BGZF block may hold, which is inflated as a plain member.
    std::string big(200000, 'A');
    // Puts 200 single N into the long record, so that misplaced text would also move the N runs.
    for (size_t k = 0; k < big.size(); k += 1000)
        big[k] = 'N';
    // The text is 200006 bytes long, while a BGZF block may hold at most 65536.
    std::string const bigRecord = ">big\n" + big + "\n";
    std::string const mixed = bgzf(text.substr(0, text.size() / 2), 37) + bgzfBlock(bigRecord, 9) +
                              bgzf(text.substr(text.size() / 2), 65280);
    // The big record is put in at half the text, wherever that falls. If it lands inside a line,
    // its '>' starts no record; the model reads the same joined text, so the expectation holds
    // either way.
    std::string const mixedText = text.substr(0, text.size() / 2) + bigRecord + text.substr(text.size() / 2);
    for (unsigned threads = 1; threads <= 4; ++threads)
    {
        std::vector<GenomeReading> all;
        for (size_t blockSize : {size_t(1), size_t(7), size_t(4096), size_t(4) << 20})
        {
            GenomeReading reading;
            reading.blockSize = blockSize;
            reading.threads = threads;
            all.push_back(reading);
        }
        {
            SCOPED_TRACE("small blocks");
            expectLoadsAsModel(bgzf(text, 1 + rng() % 50), text, all);
        }
        {
            SCOPED_TRACE("mixed blocks");
            expectLoadsAsModel(mixed, mixedText, all);
        }
    }
}

namespace {

// Function withHeaderCrc(): a BGZF block given the FHCRC flag and a header CRC after its extra field, the right
// one or a wrong one; libdeflate does not check that CRC, so such a member must go through zlib.
std::string withHeaderCrc(std::string block, bool right)
{
    // Works on the usual 18-byte BGZF header: 10 fixed bytes, 2 for the extra length and 6 for the
    // extra field. Byte 3 holds the gzip flags, where 4 announces the extra field and 2 the header
    // CRC.
    block[3] = 4 | 2;
    // BGZF stores the size of the whole block less one, in two bytes with the low one first, and
    // the CRC adds two bytes. A block of 100 bytes grows to 102 and stores 101. The block must
    // stay within 65536 bytes, or the size no longer fits.
    size_t const size = block.size() + 2 - 1;
    block[16] = static_cast<char>(size & 0xff);
    block[17] = static_cast<char>(size >> 8);
    // The gzip header CRC is the low half of the CRC-32 of all header bytes before it. It must be
    // taken after the flag and the block size are changed, since it covers both.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<Bytef const *>(block.data()), 18)) & 0xffff;
    if (!right)
        crc ^= 0x1234;
    // Goes in at offset 18, between the extra field and the compressed data, where a gzip reader
    // expects it.
    block.insert(18, std::string{static_cast<char>(crc & 0xff), static_cast<char>(crc >> 8)});
    return block;
}

}  // namespace

TEST(GenomeReading, BgzfShapedMemberWithARightHeaderCrcLoads)
{
    std::mt19937 rng(5);
    std::string const text = randomFasta(rng, 2);
    bool ok = false;
    std::string error;
    // The plain load of the same text gives the expected records, so the two loads differ just in
    // how the bytes are wrapped.
    Records const plain = loadBytes(text, GenomeReading(), ok, error);
    Records const got = loadBytes(withHeaderCrc(bgzfBlock(text), true), GenomeReading(), ok, error);
    EXPECT_TRUE(ok) << error;
    EXPECT_EQ(got.names, plain.names);
    EXPECT_EQ(got.letters, plain.letters);
}

TEST(GenomeReading, DamagedCompressedDataIsRefused)
{
    std::mt19937 rng(4);
    std::string const text = randomFasta(rng, 4);
    std::string const gz = gzipMember(text);
    std::string const bg = bgzf(text, 1000);
    // Expected when a member is begun but cannot be read to a correct end: cut short, bad data, or
    // a wrong CRC or length.
    char const damaged[] = "the compressed data is damaged or truncated";
    // Expected when complete members are followed by something that does not begin another one. A
    // lone first magic byte counts as this, while a full magic with a cut header counts as a
    // damaged member.
    char const junk[] = "the compressed data is followed by bytes that are not gzip data";
    // XOR with a value other than zero always changes the byte. The data is taken by value, so gz
    // and bg stay whole for the other cases.
    auto flipped = [](std::string data, size_t at) {
        data[at] = static_cast<char>(data[at] ^ 0x5a);
        return data;
    };
    struct Case
    {
        std::string label;
        std::string data;
        char const * error;
    };
    // A gzip member ends in a 4-byte CRC and a 4-byte length, low byte first, so size - 6 hits the
    // CRC and size - 2 the length. In the first BGZF block, flipping the byte at size - 4 turns
    // the length 1000 (0x3e8) into 946 (0x3b2), and the one at size - 2 makes it 5899240. Taking
    // 28 off bg drops its end-of-file block, and 5 more bytes cut into the last data block.
    std::vector<Case> cases = {
        {"gzip magic alone", gz.substr(0, 2), damaged},
        {"gzip header alone", gz.substr(0, 10), damaged},
        {"gzip cut in the data", gz.substr(0, gz.size() / 2), damaged},
        {"gzip cut in the trailer", gz.substr(0, gz.size() - 3), damaged},
        {"gzip with a flipped data byte", flipped(gz, gz.size() / 2), damaged},
        {"gzip with a wrong CRC", flipped(gz, gz.size() - 6), damaged},
        {"gzip with a wrong length", flipped(gz, gz.size() - 2), damaged},
        {"gzip then text", gz + ">chr9\nACGT\n", junk},
        {"gzip then zero bytes", gz + std::string(16, '\0'), junk},
        {"gzip then half a magic", gz + "\x1f", junk},
        {"gzip then a cut member", gz + gz.substr(0, 12), damaged},
        {"BGZF cut in its last data block", bg.substr(0, bg.size() - 28 - 5), damaged},
        {"BGZF cut in the end-of-file block", bg.substr(0, bg.size() - 10), damaged},
        {"BGZF with a flipped data byte in a middle block", flipped(bg, bg.size() / 2), damaged},
        {"BGZF with a wrong CRC in the first block", flipped(bg, bgzfBlock(text.substr(0, 1000)).size() - 6), damaged},
        {"BGZF with a wrong length in the first block", flipped(bg, bgzfBlock(text.substr(0, 1000)).size() - 2),
         damaged},
        {"BGZF with a short length in the first block", flipped(bg, bgzfBlock(text.substr(0, 1000)).size() - 4),
         damaged},
        {"BGZF then text", bg + "trailing", junk},
        {"BGZF-shaped member with a wrong header CRC", withHeaderCrc(bgzfBlock(text), false), damaged},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // The message must not depend on how the work is split, so each case runs with one and
        // with several threads, in tiny blocks and in one of 4 MiB.
        for (unsigned threads : {1u, 3u})
            for (size_t blockSize : {size_t(1), size_t(5), size_t(4) << 20})
            {
                GenomeReading reading;
                reading.blockSize = blockSize;
                reading.threads = threads;
                SCOPED_TRACE(describe(reading));
                bool ok = true;
                std::string error;
                Records got = loadBytes(c.data, reading, ok, error);
                EXPECT_FALSE(ok);
                EXPECT_EQ(error, c.error);
                EXPECT_TRUE(got.names.empty()) << "the genome is left empty";
            }
    }
}

namespace {

// Large texts, for the loading that cuts a large block into one piece per thread: long N runs that a cut may
// fall into, lines of every length and kind, long stretches of line ends only, a record dense in N that is held
// plain once packed, a large preamble, and text without any record start.
std::vector<Text> largeTexts()
{
    std::mt19937 rng(77);
    // Returns exactly n letters: the last N run is cut to what is still wanted. With nEvery 0
    // there are no N runs; otherwise about one step in nEvery adds a run of 1 to 3000.
    auto bases = [&](size_t n, unsigned nEvery) {
        std::string s;
        s.reserve(n);
        while (s.size() < n)
        {
            if (nEvery != 0 && rng() % nEvery == 0)
                s.append(std::min<size_t>(1 + rng() % 3000, n - s.size()), rng() % 2 == 0 ? 'N' : 'n');
            else
                s += "ACGTacgtu"[rng() % 9];
        }
        return s;
    };
    // Each line gets a line end, also a short last one, so text added behind the result starts on
    // a new line. The headers that follow in the list below rely on this.
    auto lines = [&](std::string const & s, size_t width, char const * le) {
        std::string out;
        for (size_t k = 0; k < s.size(); k += width)
            out += s.substr(k, width) + le;
        return out;
    };
    // Every second letter is N, which makes 1310720 runs of one base in 2621440 letters.
    std::string dense;
    for (size_t k = 0; k < (size_t(5) << 19); ++k)
        dense += k % 2 == 0 ? 'N' : "ACGT"[rng() % 4];
    // A third of the lines end in CRLF and the rest in LF, so line ends take up more than half of
    // the bytes and their share is uneven.
    std::string oneBaseLines;
    for (size_t k = 0; k < (size_t(3) << 19); ++k)
        oneBaseLines += std::string(1, "ACGTN"[rng() % 5]) + (k % 3 == 0 ? "\r\n" : "\n");
    // Lines of 0 letters up, empty ones included; their length can exceed what a fixed width would
    // give, and a fifth of them end in CR.
    std::string varying;
    for (size_t k = 0; varying.size() < (size_t(5) << 20); ++k)
        varying += bases(rng() % 200, 50) + (rng() % 5 == 0 ? "\r" : "\n");
    // LargeCompressedTextsLoadTheSameWithEveryThreadCount picks entries 0, 5 and 6 by position, so
    // an entry added or moved before them changes what that test covers.
    return {
        {"LF lines with N runs", ">big one\n" + lines(bases(size_t(6) << 20, 2000), 60, "\n") + ">tail\nACGT\n"},
        {"CRLF lines of 7", ">crlf\r\n" + lines(bases(size_t(3) << 20, 500), 7, "\r\n")},
        {"CR lines, no line end at the end", ">cr\r" + lines(bases(size_t(3) << 20, 0), 80, "\r") + "ACG"},
        {"lines of varying length and kind", ">v\n" + varying},
        {"one base a line", ">ones\n" + oneBaseLines},
        // The last piece ends with fewer bases than reach the next multiple of 32, so it packs nothing.
        {"long stretches of line ends", ">gaps\n" + bases((size_t(3) << 19) + 5, 900) + std::string(size_t(5) << 19, '\n') +
                                            bases((size_t(1) << 20) + 3, 900) + std::string(size_t(3) << 20, '\r') +
                                            "ACGT\n"},
        {"dense N held plain, then packed records", ">dense\n" + lines(dense, 70, "\n") + lines(bases(size_t(1) << 20, 0), 70, "\n") +
                                                      ">after\n" + lines(bases(size_t(2) << 20, 300), 70, "\n")},
        {"large preamble", lines(bases(size_t(2) << 20, 100), 60, "\n") + ">rec\n" + lines(bases(size_t(2) << 20, 100), 60, "\n")},
        {"no record start", lines(bases(size_t(3) << 20, 100), 61, "\n")},
        {"many records", [&] {
             // Names are taken from the size of the text so far, which grows with each record, so
             // no two are alike. A record has 0 to 399999 bases, so some are far smaller than a
             // block and blocks can hold several record starts.
             std::string t;
             while (t.size() < (size_t(4) << 20))
                 t += ">r" + std::to_string(t.size()) + "\n" + lines(bases(rng() % 400000, 200), 50, "\n");
             return t;
         }()},
    };
}

}  // namespace

TEST(GenomeReading, LargeTextsLoadTheSameWithEveryThreadCount)
{
    for (Text const & t : largeTexts())
    {
        SCOPED_TRACE(t.label);
        // Six thread counts by four block sizes make 24 readings of each text. With 1 MiB + 1 the
        // block edges drift by a byte per block against those of 1 MiB, so they fall at other
        // places in the lines.
        std::vector<GenomeReading> all;
        for (unsigned threads : {1u, 2u, 3u, 4u, 7u, 8u})
            for (size_t blockSize : {size_t(4) << 20, size_t(1) << 20, (size_t(1) << 20) + 1, size_t(333333)})
            {
                GenomeReading reading;
                reading.blockSize = blockSize;
                reading.threads = threads;
                all.push_back(reading);
            }
        expectLoadsAsModel(t.text, t.text, all);
    }
}

TEST(GenomeReading, LargeCompressedTextsLoadTheSameWithEveryThreadCount)
{
    std::vector<Text> const texts = largeTexts();
    std::vector<GenomeReading> all;
    for (unsigned threads : {1u, 2u, 4u, 7u})
        for (size_t blockSize : {size_t(4) << 20, size_t(1) << 20})
        {
            GenomeReading reading;
            reading.blockSize = blockSize;
            reading.threads = threads;
            all.push_back(reading);
        }
    // Positions in largeTexts(): LF lines with N runs, long stretches of line ends, and the record
    // dense in N.
    for (size_t k : {size_t(0), size_t(5), size_t(6)})
    {
        SCOPED_TRACE(texts[k].label);
        {
            SCOPED_TRACE("gzip");
            expectLoadsAsModel(gzipMember(texts[k].text, 1), texts[k].text, all);
        }
        {
            SCOPED_TRACE("BGZF");
            expectLoadsAsModel(bgzf(texts[k].text), texts[k].text, all);
        }
    }
}

namespace {

// Gives each test a new directory of its own and removes it with its contents afterwards, so file
// names can be reused between tests.
class GenomeFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A writable array is needed, since mkdtemp() replaces the six X in place with the name it
        // chose.
        char pattern[] = "/tmp/tessiro-reading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
};

// loadGenomeFile() reports failures on stderr, so the stream is captured around the call and
// handed back as err. Each capture must be ended before the next begins, which is why both calls
// stand here together.
Records loadFile(std::string const & path, GenomeReading const & reading, bool & ok, std::string & err)
{
    PackedGenome genome;
    testing::internal::CaptureStderr();
    ok = loadGenomeFile(genome, path.c_str(), reading);
    err = testing::internal::GetCapturedStderr();
    return recordsOf(genome);
}

// write() may take fewer bytes than offered, so the loop goes on from the count it returns and
// gives up on an error or on 0. piece limits each write and must be above 0 unless data is empty,
// in which case nothing is written.
void writeAll(int fd, std::string const & data, size_t piece)
{
    for (size_t k = 0; k < data.size();)
    {
        ssize_t n = ::write(fd, data.data() + k, std::min(piece, data.size() - k));
        if (n <= 0)
            return;
        k += static_cast<size_t>(n);
    }
}

}  // namespace

// A named pipe gives its bytes in pieces, not as a file of known size; the genome must be the same.
TEST_F(GenomeFiles, PipesLoadAsTheirBytes)
{
    std::mt19937 rng(12);
    // Must come out at 5000 bytes or more, because the gzip case below calls substr(5000), which
    // throws on a shorter text. Keep this in mind when changing the seed.
    std::string const text = randomFasta(rng, 5);
    struct Case
    {
        char const * label;
        std::string data;
        unsigned threads;
    };
    Case const cases[] = {
        {"plain", text, 1},
        {"gzip", gzipMember(text.substr(0, 5000)) + gzipMember(text.substr(5000)), 2},
        {"BGZF", bgzf(text, 700), 4},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const fifo = dir_ + "/genome.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Opening a pipe for writing blocks until a reader opens it, so the writer needs its own
        // thread while loadFile() reads on this one.
        std::thread writer([&] {
            int fd = ::open(fifo.c_str(), O_WRONLY);
            // At most 13 writes: 1300 bytes, for example, go out in pieces of 101.
            writeAll(fd, c.data, 1 + c.data.size() / 13);
            ::close(fd);
        });
        GenomeReading reading;
        reading.threads = c.threads;
        reading.blockSize = 1000;
        bool ok = false;
        std::string err;
        Records got = loadFile(fifo, reading, ok, err);
        // The thread uses fifo and c by reference, so it must end before they go out of scope. The
        // pipe is then removed because the next case makes one under the same name, and mkfifo()
        // fails on a name in use.
        writer.join();
        unlink(fifo.c_str());
        EXPECT_TRUE(ok) << err;
        EXPECT_EQ(got, modelRecords(text));
    }
}

TEST_F(GenomeFiles, RegularFilesLoadAndFailuresAreNamed)
{
    std::mt19937 rng(13);
    std::string const text = randomFasta(rng, 3);
    std::string const gz = gzipMember(text);
    std::string const plainPath = dir_ + "/g.fa";
    std::string const gzPath = dir_ + "/g.fa.gz";
    std::string const cutPath = dir_ + "/cut.gz";
    std::string const junkPath = dir_ + "/junk.gz";
    std::string const emptyPath = dir_ + "/empty.fa";
    for (auto const & file : {std::make_pair(plainPath, text), std::make_pair(gzPath, gz), std::make_pair(emptyPath, std::string()),
                              std::make_pair(cutPath, gz.substr(0, gz.size() / 2)),
                              std::make_pair(junkPath, gz + "x")})
    {
        int fd = ::open(file.first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        writeAll(fd, file.second, file.second.size());
        ::close(fd);
    }
    // message is the full stderr output, with its line end, and is empty for a load that succeeds.
    // text is looked at just for files that load.
    struct Case
    {
        std::string path;
        bool loads;
        std::string message;
        std::string text;
    };
    // The directory and the absent file fail with the system's reason for the open, while the two
    // bad gzip files open and then fail on their content. The empty file is no failure: it gives
    // one unnamed empty record.
    Case const cases[] = {
        {plainPath, true, "", text},
        {gzPath, true, "", text},
        {emptyPath, true, "", ""},
        {dir_, false, "Open failed on file " + dir_ + ": \"Is a directory\"\n", ""},
        {dir_ + "/absent.fa", false, "Open failed on file " + dir_ + "/absent.fa: \"No such file or directory\"\n", ""},
        {cutPath, false, "Reference file " + cutPath + ": the compressed data is damaged or truncated.\n", ""},
        {junkPath, false,
         "Reference file " + junkPath + ": the compressed data is followed by bytes that are not gzip data.\n", ""},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.path);
        for (unsigned threads : {1u, 4u})
        {
            GenomeReading reading;
            reading.threads = threads;
            // Starts as the opposite of what is expected, so the check can pass only on a value
            // set by the load.
            bool ok = !c.loads;
            std::string err;
            Records got = loadFile(c.path, reading, ok, err);
            EXPECT_EQ(ok, c.loads);
            EXPECT_EQ(err, c.message);
            if (c.loads)
                EXPECT_EQ(got, modelRecords(c.text));
            else
                EXPECT_TRUE(got.names.empty());
        }
    }
}

// A regular file is read through a mapping whose passed pages are given back as the reading goes on; a file
// larger than the stretch given back at a time must load as its bytes do.
TEST_F(GenomeFiles, LargeRegularFilesLoadAsTheirBytes)
{
    std::mt19937 rng(31);
    std::string text = ">first desc\n";
    std::string line(60, 'A');
    // Writes at least 40 MiB of text.
    while (text.size() < (size_t(40) << 20))
    {
        for (char & c : line)
            c = "ACGTacgtN"[rng() % 9];
        text += line + "\n";
        // At 61 bytes a line the text has about 687600 lines, so roughly three more records are to
        // be expected besides the first, each many megabytes long on average.
        if (rng() % 200000 == 0)
            text += ">r" + std::to_string(text.size()) + "\n";
    }
    std::string const plainPath = dir_ + "/large.fa";
    std::string const gzPath = dir_ + "/large.fa.gz";
    for (auto const & file : {std::make_pair(plainPath, text), std::make_pair(gzPath, bgzf(text))})
    {
        int fd = ::open(file.first.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        writeAll(fd, file.second, file.second.size());
        ::close(fd);
    }
    // Worked out once and shared by the four loads, since the model goes through the whole text
    // byte by byte.
    Records const expected = modelRecords(text);
    for (std::string const & path : {plainPath, gzPath})
        for (unsigned threads : {1u, 4u})
        {
            SCOPED_TRACE(path + ", " + std::to_string(threads) + " threads");
            GenomeReading reading;
            reading.threads = threads;
            bool ok = false;
            std::string err;
            Records got = loadFile(path, reading, ok, err);
            ASSERT_TRUE(ok) << err;
            // On a mismatch the message shows the loaded records in the shortened form of
            // operator<<.
            EXPECT_TRUE(got == expected) << got;
        }
}

// The packed genome read back base by base, stretch by stretch and run by run, against plain strings.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genome/packed_genome.h"
#include "simulation/placement.h"
#include "simulation/snp_sampling.h"

using namespace seqan;

namespace {

// Function packTexts(): the sequences appended to a genome chunk bytes at a time (0: at once).
PackedGenome packTexts(std::vector<std::string> const & texts, size_t chunk = 0)
{
    PackedGenome genome;
    // The builder writes into genome by reference, so genome is declared first. Each text is one
    // beginSequence, some appendText calls and one endSequence, in that order.
    PackedGenomeBuilder builder(genome);
    std::string error;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        // Names are "s" plus the index, so the second text is "s1"; the tests look sequences up by
        // these names.
        builder.beginSequence(CharString(("s" + std::to_string(i)).c_str()));
        std::string const & text = texts[i];
        // The last piece is cut to what remains: 7 letters with chunk 3 go in as 3, 3 and 1. An
        // empty text makes no appendText call, so the builder sees only its begin and end.
        size_t const step = chunk == 0 ? std::max<size_t>(text.size(), 1) : chunk;
        for (size_t k = 0; k < text.size(); k += step)
            EXPECT_TRUE(builder.appendText(text.data() + k, std::min(step, text.size() - k), error)) << error;
        // EXPECT and not ASSERT, because ASSERT macros return without a value and cannot be used
        // in a function that returns a genome.
        EXPECT_TRUE(builder.endSequence(error)) << error;
    }
    return genome;
}

// The runs the genome should report: half-open, as long as possible and in ascending order.
// "ACNNNGT" gives one run: position 2 opens [2, 3), and positions 3 and 4 extend it to [2, 5).
std::vector<NRun> modelRuns(std::string const & letters)
{
    std::vector<NRun> runs;
    for (size_t p = 0; p < letters.size(); ++p)
    {
        if (letters[p] != 'N')
            continue;
        // The last run ends at p only if the letter before was an N too; otherwise a new run
        // begins.
        if (!runs.empty() && runs.back().end == p)
            ++runs.back().end;
        else
            runs.push_back(NRun{static_cast<uint32_t>(p), static_cast<uint32_t>(p + 1)});
    }
    return runs;
}

// The buffer starts as question marks, so a letter that decodeLetters leaves unwritten shows up in
// the comparison. begin must not exceed end, or the unsigned length wraps around.
std::string decoded(PackedGenome const & genome, unsigned g, uint64_t begin, uint64_t end)
{
    std::string out(end - begin, '?');
    genome.decodeLetters(g, begin, end, &out[0]);
    return out;
}

// Every base, every N query and every decoded stretch of sequence g against its letters; the stretches are
// all (begin, end) pairs when the sequence is short, else those that begin or end near the N runs and the
// two-bit byte and word boundaries.
void expectSequenceReads(PackedGenome const & genome, unsigned g, std::string const & letters)
{
    // A failed ASSERT here leaves only this function; the calling test goes on with its next
    // sequence.
    ASSERT_EQ(genome.sequenceLength(g), letters.size());
    for (size_t p = 0; p < letters.size(); ++p)
        ASSERT_EQ("ACGTN"[ordValue(genome.base(g, p))], letters[p]) << "base " << p;
    std::vector<NRun> const runs = genome.nRuns(g);
    std::vector<NRun> const expected = modelRuns(letters);
    // The counts must agree before the loop below indexes both lists with the same r.
    ASSERT_EQ(runs.size(), expected.size());
    for (size_t r = 0; r < runs.size(); ++r)
    {
        EXPECT_EQ(runs[r].begin, expected[r].begin) << "run " << r;
        EXPECT_EQ(runs[r].end, expected[r].end) << "run " << r;
    }
    std::vector<uint64_t> points;
    // Up to 80 letters give at most 81 points and so 3,321 ranges with b <= e, few enough to try
    // them all.
    if (letters.size() <= 80)
    {
        for (uint64_t p = 0; p <= letters.size(); ++p)
            points.push_back(p);
    }
    else
    {
        // Two positions to either side of each run's begin and end. The signed test comes first,
        // because a run that begins at 0 would otherwise wrap to a huge unsigned position.
        for (NRun const & run : expected)
            for (int64_t d = -2; d <= 2; ++d)
                for (uint64_t at : {uint64_t(run.begin), uint64_t(run.end)})
                    if (static_cast<int64_t>(at) + d >= 0 && static_cast<uint64_t>(at + d) <= letters.size())
                        points.push_back(at + d);
        // Seven shares no factor with 4 or 32, so these points fall on changing offsets inside a
        // byte and a word instead of repeating the same one.
        for (uint64_t p = 0; p <= letters.size(); p += 7)
            points.push_back(p);
        // At most about 120 of them, spread over the sequence, so that the pairs stay few.
        std::vector<uint64_t> kept;
        // With 600 points the step is 1 + 600 / 120 = 6, which keeps 100 of them.
        for (size_t k = 0; k < points.size(); k += 1 + points.size() / 120)
            kept.push_back(points[k]);
        // Thinning can lose both ends of the sequence, so they are put back. The duplicates this
        // may cause only repeat a check.
        kept.push_back(0);
        kept.push_back(letters.size());
        points = kept;
    }
    for (uint64_t b : points)
        for (uint64_t e : points)
        {
            // The points are not sorted, so each pair turns up in both orders and one of them is
            // skipped. Pairs with b == e stay: an empty range must decode to nothing and hold no
            // N.
            if (b > e)
                continue;
            std::string const want = letters.substr(b, e - b);
            ASSERT_EQ(decoded(genome, g, b, e), want) << "[" << b << ", " << e << ")";
            ASSERT_EQ(genome.holdsN(g, b, e), want.find('N') != std::string::npos) << "[" << b << ", " << e << ")";
        }
}

// Each step starts an N run with a chance of nPerMille in 1000, else adds one base. Run lengths
// are 1 to 2 * meanRun, cut at the wanted length, so the share of N is higher than nPerMille
// suggests, and runs drawn one after another merge into one. meanRun must be at least 1 unless
// nPerMille is 0, since it is a divisor.
std::string randomLetters(std::mt19937 & rng, size_t length, unsigned nPerMille, unsigned meanRun)
{
    std::string s;
    while (s.size() < length)
    {
        if (rng() % 1000 < nPerMille)
            s.append(std::min<size_t>(1 + rng() % (2 * meanRun), length - s.size()), 'N');
        else
            s += "ACGT"[rng() % 4];
    }
    return s;
}

}  // namespace

TEST(PackedGenome, ReadsBackAtRunAndByteBoundaries)
{
    // Lengths around the byte (4 bases) and the builder's word (32 bases); runs at the starts and ends.
    std::vector<std::string> const texts = {
        "",
        "A",
        "N",
        "G",
        "ACGT",
        "NNNNACGT",
        "ACGTNNNN",
        "NACGTN",
        "ACNNNGT",
        "ANANANAN",
        std::string(31, 'T') + "N",
        std::string(32, 'G'),
        "N" + std::string(32, 'C'),
        std::string(33, 'A') + "N" + std::string(30, 'G') + "NN",
        std::string(63, 'N') + "ACG",
        std::string(64, 'N'),
        "GATTACA" + std::string(25, 'N') + "CATTAG" + std::string(40, 'T') + "N",
    };
    // The same texts must read alike however they are cut: at once, base by base, in threes that
    // straddle the 4-base bytes, in whole words, and one base past a word.
    for (size_t chunk : {size_t(0), size_t(1), size_t(3), size_t(32), size_t(33)})
    {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        PackedGenome genome = packTexts(texts, chunk);
        ASSERT_EQ(genome.sequenceCount(), texts.size());
        uint64_t total = 0;
        for (unsigned g = 0; g < texts.size(); ++g)
        {
            SCOPED_TRACE("sequence " + std::to_string(g) + " \"" + texts[g] + "\"");
            expectSequenceReads(genome, g, texts[g]);
            total += texts[g].size();
        }
        // N bases and empty sequences count like the rest, so the total is the plain sum of the
        // text lengths.
        EXPECT_EQ(genome.totalLength(), total);
    }
}

TEST(PackedGenome, KeepsLettersNamesAndLengthsOfLongRandomSequences)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<std::string> texts;
    // From i = 0 to 5 the texts go from rare single or double Ns (10 per mille, mean run 1) to
    // many long runs (210 per mille, mean run 51).
    for (unsigned i = 0; i < 6; ++i)
        texts.push_back(randomLetters(rng, 1 + rng() % 5000, 10 + 40 * i, 1 + 10 * i));
    PackedGenome genome = packTexts(texts, 1 + rng() % 100);
    for (unsigned g = 0; g < texts.size(); ++g)
    {
        SCOPED_TRACE("sequence " + std::to_string(g));
        expectSequenceReads(genome, g, texts[g]);
        EXPECT_EQ(std::string(toCString(genome.names()[g])), "s" + std::to_string(g));
        EXPECT_EQ(genome.indexByName().at(genome.names()[g]), g);
    }
}

TEST(PackedGenome, AcceptsEveryByteAndFoldsCaseAndU)
{
    // Holds all 256 byte values, the zero byte included, so appendText has to go by the length it
    // is given and not stop at a terminator.
    std::string all;
    std::string expected;
    for (unsigned c = 0; c < 256; ++c)
    {
        all += static_cast<char>(c);
        char const up = static_cast<char>(std::toupper(c));
        // For example 'g' becomes 'G', 'u' becomes 'T', and a newline becomes 'N': no byte is
        // skipped, so the sequence keeps one base per byte.
        expected += up == 'A' || up == 'C' || up == 'G' || up == 'T' ? up : up == 'U' ? 'T' : 'N';
    }
    // The doubled text puts each byte value at two places 256 bases apart.
    PackedGenome genome = packTexts({all, all + all});
    expectSequenceReads(genome, 0, expected);
    expectSequenceReads(genome, 1, expected + expected);
}

// A sequence of more than 1024 N runs with more than one run per 16 bases is held one byte a base; it must read
// exactly as a packed one would.
TEST(PackedGenome, DenseNSequencesReadTheSameWhenHeldPlain)
{
    std::mt19937 rng(5);
    // 1,500 runs in 3,000 bases, one per 2 bases, which is past both limits.
    std::string alternating;
    for (unsigned k = 0; k < 3000; ++k)
        alternating += k % 2 == 0 ? 'N' : "ACGT"[rng() % 4];
    // Dense only after a long packed stretch, so that the switch comes late in the sequence.
    std::string late = randomLetters(rng, 20000, 0, 1) + alternating + randomLetters(rng, 500, 30, 3);
    std::string sparse = randomLetters(rng, 4000, 20, 5);
    // Plain, packed and empty sequences alternate, so each must find its own data after neighbours
    // held the other way. In the third, r alternating runs make a length of about 20,000 + 2r, so
    // the runs pass one per 16 bases only near r = 1,429 of 1,500.
    std::vector<std::string> const texts = {sparse, alternating, late, "", alternating + "N", sparse};
    for (size_t chunk : {size_t(0), size_t(1), size_t(5), size_t(4096)})
    {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        PackedGenome genome = packTexts(texts, chunk);
        for (unsigned g = 0; g < texts.size(); ++g)
        {
            SCOPED_TRACE("sequence " + std::to_string(g));
            expectSequenceReads(genome, g, texts[g]);
        }
        // The dense sequences cost at most a byte a base, the others about a quarter byte and their runs.
        PackedGenome dense = packTexts({alternating}, chunk);
        // One byte for each of the 3,000 bases is the whole allowance: two-bit data or run entries
        // left over from before the switch would exceed it.
        EXPECT_LE(dense.heldBytes(), alternating.size());
        // 4,000 bases at four to a byte take 1,000 bytes; the limit leaves one byte to spare and
        // no room for run entries.
        PackedGenome clean = packTexts({std::string(4000, 'C')}, chunk);
        EXPECT_LE(clean.heldBytes(), 1001u);
    }
}

TEST(PackedGenome, DroppedSequenceLeavesNoTrace)
{
    std::mt19937 rng(3);
    // 1,050 runs in 2,100 bases, enough for the plain form, so the drop also has to undo a
    // sequence that is no longer packed.
    std::string dense;
    for (unsigned k = 0; k < 2100; ++k)
        dense += k % 2 == 0 ? 'N' : 'A';
    for (std::string const & dropped : {std::string("NNACGTNNGGT"), dense, randomLetters(rng, 777, 50, 4)})
    {
        PackedGenome genome;
        PackedGenomeBuilder builder(genome);
        std::string error;
        // Five bases do not fill a whole number of bytes, so this neighbour would show damage if
        // the drop cut back too far.
        builder.beginSequence(CharString("kept"));
        ASSERT_TRUE(builder.appendText("ACGTN", 5, error));
        ASSERT_TRUE(builder.endSequence(error));
        builder.beginSequence(CharString("dropped"));
        ASSERT_TRUE(builder.appendText(dropped.data(), dropped.size(), error));
        // Takes the place of endSequence: the open sequence is discarded with its name, and the
        // builder can begin another at once.
        builder.dropSequence();
        EXPECT_FALSE(builder.inSequence());
        builder.beginSequence(CharString("next"));
        ASSERT_TRUE(builder.appendText("GGNCA", 5, error));
        ASSERT_TRUE(builder.endSequence(error));
        // The dropped sequence must not use up an index, so "next" becomes sequence 1.
        ASSERT_EQ(genome.sequenceCount(), 2u);
        EXPECT_EQ(std::string(toCString(genome.names()[1])), "next");
        EXPECT_EQ(genome.indexByName().count(CharString("dropped")), 0u);
        expectSequenceReads(genome, 0, "ACGTN");
        expectSequenceReads(genome, 1, "GGNCA");
    }
}

TEST(PackedGenome, PackAndUnpackRoundTrip)
{
    std::mt19937 rng(17);
    TGenomeSet sequences;
    TNameSet names;
    // Covers an empty sequence, a single base, mixed letters and one unbroken run of 2,500 Ns.
    std::vector<std::string> texts = {"", "T", randomLetters(rng, 3001, 30, 6), std::string(2500, 'N')};
    std::string dense;
    for (unsigned k = 0; k < 2600; ++k)
        dense += k % 3 == 0 ? 'N' : "ACGT"[rng() % 4];
    texts.push_back(dense);
    for (size_t i = 0; i < texts.size(); ++i)
    {
        appendValue(sequences, Dna5String(texts[i].c_str()));
        appendValue(names, CharString(("chr" + std::to_string(i)).c_str()));
    }
    // The packed form is checked against the texts first, so that a failure in packing can be told
    // from one in unpacking.
    PackedGenome genome = packGenome(sequences, names);
    ASSERT_EQ(genome.sequenceCount(), texts.size());
    for (unsigned g = 0; g < texts.size(); ++g)
    {
        expectSequenceReads(genome, g, texts[g]);
        EXPECT_EQ(genome.names()[g], names[g]);
    }
    TGenomeSet unpacked;
    appendValue(unpacked, Dna5String("ACGT"));  // replaced, not appended to
    unpackGenome(unpacked, genome);
    ASSERT_EQ(length(unpacked), length(sequences));
    for (unsigned g = 0; g < length(sequences); ++g)
        EXPECT_EQ(unpacked[g], sequences[g]) << "sequence " << g;
}

// The samplers ask the packed genome what they asked the Dna5 strings: the two must never disagree.
TEST(PackedGenome, NFreeWindowsAndSnpRoomMatchThePlainSequences)
{
    // Both forms are built from the same texts and put through the same function names, so the
    // overloads for packed and plain sequences are compared directly.
    std::mt19937 rng(23);
    for (unsigned round = 0; round < 40; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<std::string> texts;
        unsigned const count = 1 + rng() % 4;
        for (unsigned i = 0; i < count; ++i)
        {
            // One draw in four gives a length of 0 to 3, shorter than most of the windows asked
            // for below.
            size_t const len = rng() % 4 == 0 ? rng() % 4 : rng() % 3000;
            unsigned const kind = rng() % 4;
            if (kind == 0)
            {
                std::string dense;
                for (size_t k = 0; k < len + 2100; ++k)
                    dense += rng() % 3 == 0 ? 'N' : "ACGT"[rng() % 4];
                texts.push_back(dense);
            }
            else
            {
                // Kind 1 has no N at all, kind 2 starts runs at 5 per mille and kind 3 at 65.
                texts.push_back(randomLetters(rng, len, kind == 1 ? 0 : 5 + 60 * (kind - 2), 1 + rng() % 20));
            }
        }
        PackedGenome genome = packTexts(texts, 1 + rng() % 500);
        TGenomeSet plain;
        for (std::string const & text : texts)
            appendValue(plain, Dna5String(text.c_str()));
        for (int64_t margin : {-1, 0, 1, 2, 3, 10, 22, 30})
        {
            // The count covers the whole genome; the loop below then compares single centers,
            // which would also catch differences that cancel out in a total.
            ASSERT_EQ(countSnpPositions(genome, margin), countSnpPositions(plain, margin)) << "margin " << margin;
            for (unsigned g = 0; g < texts.size(); ++g)
            {
                // Signed, because the centers start below zero. With 5 letters and margin 10 they
                // go from -12 to 17, so the answers beyond both ends of the sequence must agree as
                // well.
                int64_t const len = static_cast<int64_t>(texts[g].size());
                for (int64_t center = -margin - 2; center <= len + margin + 2; ++center)
                    ASSERT_EQ(isNFreeWindow(genome[g], center, margin), isNFreeWindow(plain[g], center, margin))
                        << "sequence " << g << " center " << center << " margin " << margin;
            }
        }
    }
}

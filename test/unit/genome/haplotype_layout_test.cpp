// A haplotype described as pieces of the packed source and literal letters: filled in any range, and laid out
// from the settled variants as a plain rebuild of the haplotype would give it.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genome/haplotype_layout.h"

using namespace seqan;

namespace {

PackedGenome packLetters(std::vector<std::string> const & texts)
{
    TGenomeSet sequences;
    TNameSet names;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        appendValue(sequences, Dna5String(texts[i].c_str()));
        appendValue(names, CharString(("s" + std::to_string(i)).c_str()));
    }
    return packGenome(sequences, names);
}

std::string filled(HaplotypeLayout const & layout, uint64_t begin, size_t count)
{
    std::string out(count, '?');
    layout.fill(begin, count, &out[0]);
    return out;
}

}  // namespace

TEST(HaplotypeLayout, FillsEveryRangeOfItsPieces)
{
    std::string const s0 = "ACGTNNNNACGTTGCAnACGTACGTACGTAAN";
    std::string const s1 = "NNGATTACA";
    std::vector<std::string> letters = {s0, s1};
    for (char & c : letters[0])
        c = static_cast<char>(std::toupper(c));
    PackedGenome genome = packLetters(letters);
    HaplotypeLayout layout(genome);
    std::string model;
    auto source = [&](unsigned g, uint64_t b, uint64_t e) {
        layout.addSource(g, b, e);
        model += letters[g].substr(b, e - b);
    };
    auto literal = [&](std::string const & text) {
        layout.addLiteral(text);
        model += text;
    };
    literal(">s0simA\n");
    source(0, 1, 6);     // unaligned start, into the N run
    literal("T");
    source(0, 6, 6);     // empty pieces add nothing
    literal("");
    source(0, 7, 31);
    source(1, 0, 9);
    literal("GG");
    source(0, 31, 32);
    source(1, 3, 4);
    literal("\n");
    ASSERT_EQ(layout.size(), model.size());
    EXPECT_EQ(layout.letters(), model);
    for (uint64_t b = 0; b <= model.size(); ++b)
        for (size_t n = 0; b + n <= model.size(); ++n)
            ASSERT_EQ(filled(layout, b, n), model.substr(b, n)) << "fill(" << b << ", " << n << ")";
    layout.clear();
    EXPECT_EQ(layout.size(), 0u);
    EXPECT_EQ(layout.letters(), "");
}

// Reverse-complemented pieces, as inversions and inverted copies lay them out: every range of the output, also
// ranges that start or end inside a reversed piece, in a packed sequence with N runs and in a plain one (one
// whose N runs are held base by base).
TEST(HaplotypeLayout, FillsEveryRangeOfReversedPieces)
{
    std::string plainLetters;
    for (unsigned k = 0; k < 2400; ++k)  // 1,200 N runs: more than the packed form holds
        plainLetters += k % 2 == 0 ? "N" : "AC";
    std::vector<std::string> const letters = {"ACGTNNNNACGTTGCAAACGTACGTACGTAAN", "NNGATTACAG", plainLetters};
    PackedGenome genome = packLetters(letters);
    ASSERT_GE(genome.heldBytes(), plainLetters.size());  // the third sequence is held plain
    auto reverseComplement = [](std::string s) {
        std::reverse(s.begin(), s.end());
        for (char & c : s)
            c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : 'N';
        return s;
    };
    HaplotypeLayout layout(genome);
    std::string model;
    auto reversed = [&](unsigned g, uint64_t b, uint64_t e) {
        layout.addReverseSource(g, b, e);
        model += reverseComplement(letters[g].substr(b, e - b));
    };
    layout.addLiteral("G");
    model += "G";
    reversed(0, 1, 14);   // unaligned ends, an N run inside
    reversed(0, 14, 14);  // empty pieces add nothing
    layout.addSource(0, 14, 20);
    model += letters[0].substr(14, 6);
    reversed(0, 20, 32);  // the sequence's last base, an N
    reversed(1, 0, 10);   // starts with N
    reversed(1, 0, 10);   // the same stretch twice, as copies in a row
    reversed(2, 1003, 1057);
    ASSERT_EQ(layout.size(), model.size());
    for (uint64_t b = 0; b <= model.size(); ++b)
        for (size_t n = 0; b + n <= model.size(); ++n)
            ASSERT_EQ(filled(layout, b, n), model.substr(b, n)) << "fill(" << b << ", " << n << ")";
}

// A stretch repeated in a row, as the copies of a tandem duplication: every range, also ranges that start or
// end inside a copy or span several, forward and reverse-complemented; the layout holds the stretch once
// however many copies it has.
TEST(HaplotypeLayout, RepeatedStretchesFillEveryRangeAndHoldNoMemoryPerCopy)
{
    std::vector<std::string> const letters = {"ACGTNNACGGTTCAGATTACAN", "GATC"};
    PackedGenome genome = packLetters(letters);
    HaplotypeLayout layout(genome);
    std::string model;
    auto repeated = [&](unsigned g, uint64_t b, uint64_t e, uint32_t copies, bool reverse) {
        layout.addRepeatedSource(g, b, e, copies, reverse);
        std::string piece = letters[g].substr(b, e - b);
        if (reverse)
        {
            std::reverse(piece.begin(), piece.end());
            for (char & c : piece)
                c = c == 'A' ? 'T' : c == 'C' ? 'G' : c == 'G' ? 'C' : c == 'T' ? 'A' : 'N';
        }
        for (uint32_t k = 0; k < copies; ++k)
            model += piece;
    };
    layout.addLiteral("TT");
    model += "TT";
    repeated(0, 3, 10, 4, false);  // an N run inside each copy
    repeated(0, 3, 10, 1, false);
    repeated(1, 0, 4, 3, true);
    repeated(0, 8, 8, 5, false);   // empty: adds nothing
    repeated(0, 12, 13, 6, false);
    repeated(0, 1, 22, 2, true);
    repeated(0, 5, 9, 0, false);   // no copy: adds nothing
    ASSERT_EQ(layout.size(), model.size());
    for (uint64_t b = 0; b <= model.size(); ++b)
        for (size_t n = 0; b + n <= model.size(); ++n)
            ASSERT_EQ(filled(layout, b, n), model.substr(b, n)) << "fill(" << b << ", " << n << ")";

    HaplotypeLayout few(genome);
    HaplotypeLayout many(genome);
    few.addRepeatedSource(0, 12, 15, 2, false);
    many.addRepeatedSource(0, 12, 15, 1000000, false);
    EXPECT_EQ(many.size(), 3000000u);
    EXPECT_EQ(many.heldBytes(), few.heldBytes());
    EXPECT_EQ(filled(many, 2999990, 10), "GCAGCAGCAG");
}

namespace {

// Function modelHaplotype(): the haplotype of sequence g rebuilt the plain way: the SNPs it carries written into
// a copy of the source, then the indels applied from left to right.
std::string modelHaplotype(std::string const & source, unsigned g, TIndelInfos const & indels, TSnpInfos const & snps,
                           Haplotype h)
{
    std::string withSnps = source;
    for (auto const & entry : snps)
        if (entry.second.genomeId == g && takesPart(entry.second, h))
            withSnps[entry.second.originalPos] = "ACGTN"[ordValue(entry.second.base)];
    std::string out;
    uint64_t p = 0;
    for (auto const & entry : indels)
    {
        IndelInfo const & indel = entry.second;
        if (indel.genomeId != g || !takesPart(indel, h) || indel.size == 0)
            continue;
        out += withSnps.substr(p, indel.originalPos - p);
        p = indel.originalPos;
        if (indel.size > 0)
            p += static_cast<uint64_t>(indel.size);
        else if (indel.duplication)
            out += withSnps.substr(indel.originalPos + indel.size, static_cast<size_t>(-indel.size));
        else
            out += indel.insertedBases;
    }
    return out + withSnps.substr(p);
}

struct Variants
{
    std::vector<std::string> sources;
    std::vector<uint64_t> starts;
    TIndelInfos indels;
    TSnpInfos snps;

    void setStarts()
    {
        starts.clear();
        uint64_t start = 0;
        for (std::string const & s : sources)
        {
            starts.push_back(start);
            start += s.size();
        }
    }
    void indel(unsigned g, unsigned pos, int size, bool duplication, std::string const & bases, bool a = true,
               bool b = true)
    {
        IndelInfo info;
        info.genomeId = g;
        info.originalPos = pos;
        info.size = size;
        info.duplication = duplication;
        info.insertedBases = bases;
        info.inHaplotypeA = a;
        info.inHaplotypeB = b;
        info.heterozygous = a != b;
        indels[static_cast<int64_t>(starts[g] + pos)] = info;
    }
    void snp(unsigned g, unsigned pos, char base, bool a = true, bool b = true)
    {
        SnpInfo info;
        info.genomeId = g;
        info.originalPos = pos;
        info.base = Dna5(base);
        info.inHaplotypeA = a;
        info.inHaplotypeB = b;
        info.heterozygous = a != b;
        snps[static_cast<int64_t>(starts[g] + pos)] = info;
    }
};

std::string stretch(PackedGenome const & genome, Variants const & v, Haplotype h, unsigned g, uint64_t begin,
                    uint64_t end)
{
    HaplotypeLayout layout(genome);
    addHaplotypeStretch(layout, genome, v.indels, v.snps, h, g, v.starts[g], begin, end);
    return layout.letters();
}

// Every sequence whole against the model, and cut at every point that lies inside no deletion of h: the pieces
// put together are the whole (an insertion at a cut belongs to the piece before it).
void expectStretches(Variants const & v, std::vector<Haplotype> const & haplotypes)
{
    PackedGenome genome = packLetters(v.sources);
    for (Haplotype h : haplotypes)
        for (unsigned g = 0; g < v.sources.size(); ++g)
        {
            SCOPED_TRACE("sequence " + std::to_string(g) + ", haplotype " + std::to_string(static_cast<int>(h)));
            uint64_t const len = v.sources[g].size();
            std::string const whole = stretch(genome, v, h, g, 0, len);
            ASSERT_EQ(whole, modelHaplotype(v.sources[g], g, v.indels, v.snps, h));
            std::vector<bool> insideDeletion(len + 1, false);
            for (auto const & entry : v.indels)
                if (entry.second.genomeId == g && takesPart(entry.second, h) && entry.second.size > 0)
                    for (uint64_t x = entry.second.originalPos + 1;
                         x < entry.second.originalPos + static_cast<uint64_t>(entry.second.size); ++x)
                        insideDeletion[x] = true;
            for (uint64_t a = 1; a < len; ++a)
                for (uint64_t b = a; b < len; b += 1 + len / 12)
                {
                    if (insideDeletion[a] || insideDeletion[b])
                        continue;
                    ASSERT_EQ(stretch(genome, v, h, g, 0, a) + stretch(genome, v, h, g, a, b) +
                                  stretch(genome, v, h, g, b, len),
                              whole)
                        << "cut at " << a << " and " << b;
                }
        }
}

}  // namespace

TEST(HaplotypeLayout, StretchesHoldTheVariantsOfTheirHaplotype)
{
    std::string const src = "ACGTACGTACGTNNACGTAC";
    struct Case
    {
        char const * label;
        std::function<void(Variants &)> add;
    };
    std::vector<Case> const cases = {
        {"SNPs at the first and last base", [](Variants & v) { v.snp(1, 0, 'T'); v.snp(1, 19, 'G'); }},
        {"random insertion at the first base", [](Variants & v) { v.indel(1, 0, -2, false, "TT"); }},
        {"deletion of the first bases, a SNP inside and one after",
         [](Variants & v) { v.indel(1, 0, 3, false, ""); v.snp(1, 1, 'A'); v.snp(1, 3, 'C'); }},
        {"deletion of the last bases", [](Variants & v) { v.indel(1, 17, 3, false, ""); }},
        {"deletion of every base", [](Variants & v) { v.indel(1, 0, 20, false, ""); v.snp(1, 7, 'A'); }},
        {"duplication copies the SNP before it",
         [](Variants & v) { v.indel(1, 4, -3, true, ""); v.snp(1, 2, 'T'); v.snp(1, 4, 'G'); }},
        {"insertion goes before the SNP at its position",
         [](Variants & v) { v.indel(1, 5, -2, false, "GG"); v.snp(1, 5, 'T'); }},
        {"deletion takes the SNP at its position", [](Variants & v) { v.indel(1, 5, 2, false, ""); v.snp(1, 5, 'T'); }},
        {"size 0 changes nothing", [](Variants & v) { v.indel(1, 6, 0, false, ""); }},
        {"deletion over the N run, insertion right after it",
         [](Variants & v) { v.indel(1, 11, 4, false, ""); v.indel(1, 15, -1, false, "C"); }},
        {"haplotypes take their own variants",
         [](Variants & v) {
             v.indel(1, 2, -2, false, "AA", true, false);
             v.indel(1, 8, 2, false, "", false, true);
             v.snp(1, 8, 'T', true, false);
             v.snp(1, 15, 'A', false, true);
             v.indel(1, 16, -1, true, "", true, true);
         }},
        // A variant at the first base of a sequence must stay in that sequence, wherever its key falls.
        {"indels at the first base of the next sequence", [](Variants & v) {
             v.indel(2, 0, 2, false, "");
             v.indel(4, 0, -3, false, "CCC");
         }},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Variants v;
        v.sources = {"GGGGCCCC", src, "TTTTAAAA", "", "ACGT"};
        v.setStarts();
        v.snp(0, 3, 'A');  // a variant of another sequence, which must stay out
        c.add(v);
        expectStretches(v, {Haplotype::Haploid, Haplotype::A, Haplotype::B});
    }
}

TEST(HaplotypeLayout, RandomSettledVariantsLayOutAsThePlainRebuild)
{
    std::mt19937 rng(29);
    for (unsigned round = 0; round < 30; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        Variants v;
        for (unsigned g = 0; g < 4; ++g)
        {
            size_t const len = rng() % 5 == 0 ? rng() % 3 : 20 + rng() % 150;
            std::string s;
            for (size_t k = 0; k < len; ++k)
                s += rng() % 20 == 0 ? 'N' : "ACGT"[rng() % 4];
            v.sources.push_back(s);
        }
        v.setStarts();
        for (unsigned g = 0; g < v.sources.size(); ++g)
        {
            uint64_t const len = v.sources[g].size();
            uint64_t pos = rng() % 3 == 0 ? 0 : rng() % 6;
            while (pos < len)
            {
                int const genotype = rng() % 3;
                bool const a = genotype != 2;
                bool const b = genotype != 0;
                if (rng() % 2 == 0)
                {
                    int const size = 1 + static_cast<int>(rng() % std::min<uint64_t>(8, len - pos));
                    v.indel(g, static_cast<unsigned>(pos), size, false, "", a, b);
                    pos += size;
                }
                else
                {
                    int const size = 1 + rng() % 6;
                    bool const dup = pos >= static_cast<uint64_t>(size) && rng() % 2 == 0;
                    v.indel(g, static_cast<unsigned>(pos), -size, dup, dup ? "" : std::string(size, "ACGT"[rng() % 4]),
                            a, b);
                }
                pos += 1 + rng() % 15;
            }
            for (uint64_t k = 0; k < len; ++k)
                if (rng() % 6 == 0)
                {
                    int const genotype = rng() % 3;
                    v.snp(g, static_cast<unsigned>(k), "ACGT"[rng() % 4], genotype != 2, genotype != 0);
                }
        }
        expectStretches(v, {Haplotype::Haploid, Haplotype::A, Haplotype::B});
    }
}

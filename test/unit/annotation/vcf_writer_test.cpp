/*
 * Checks how indel and SNP maps become VCF records, record lines and whole files. Hand-built
 * changes pass through simulate(), which fills the variant maps and runs the real implanting. The
 * collector then works once from source plus simulated sequences and once from the packed source
 * plus the settled variants, and both results must agree. The records are compared with
 * hand-written lines, and applyRecords() also rebuilds the haplotypes from them. Other tests give
 * the collector mismatched or out-of-range variants and expect an error text, or write a file with
 * saveVcf() and search its header and the captured warning.
 */
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/vcf_writer.h"
#include "genome/packed_genome.h"
#include "simulation/implanting.h"

using namespace seqan;

namespace {

// One variant of a hand-built case; keys are computed from the sources.
struct Change
{
    bool snp;
    unsigned genomeId;
    unsigned pos;
    // A positive size deletes that many bases starting at pos; a negative one inserts -size bases
    // before pos. With 0 the sequence stays as it is and no record is expected.
    int size;          // indels
    bool duplication;  // indels
    char base;         // SNPs
    bool a;
    bool b;
};

// The sign of size is passed through unchecked, so it is the caller who makes this a deletion by
// giving a positive one. Haploid cases leave a and b at false.
Change del(unsigned g, unsigned pos, int size, bool a = false, bool b = false)
{
    return Change{false, g, pos, size, false, 0, a, b};
}
// Expects a negative size. dup(0, 8, -3) repeats the three bases that end right before position 8,
// so GCA from positions 5 to 7 of kSource appears twice.
Change dup(unsigned g, unsigned pos, int size, bool a = false, bool b = false)
{
    return Change{false, g, pos, size, true, 0, a, b};
}
// Differs from dup() in the flag alone: without it the inserted bases are random, so an
// expectation has to write them as '?'.
Change ins(unsigned g, unsigned pos, int size, bool a = false, bool b = false)
{
    return Change{false, g, pos, size, false, 0, a, b};
}
Change snp(unsigned g, unsigned pos, char base, bool a = false, bool b = false)
{
    return Change{true, g, pos, 0, false, base, a, b};
}

// The std::string is built from the character pointer before the temporary CharString dies at the
// end of the statement, so the result owns its letters.
std::string text(Dna5String const & seq)
{
    return toCString(CharString(seq));
}

// Everything the collectors need from one run. The sequences in sim are grouped by haplotype:
// first all sources for haplotype A, then, if diploid, all of them again for B.
struct Simulated
{
    TGenomeSet genomes;
    TNameSet names;
    TGenomeSet sim;
    TIndelInfos indels;
    TSnpInfos snps;
};

// Function simulate(): implants the changes with the real implanting, as a run does.
Simulated simulate(std::vector<std::string> const & sources, std::vector<Change> const & changes, bool diploid)
{
    Simulated s;
    // offsets[i] is where sequence i starts when all sources are laid end to end, and the last
    // entry is the total length. With kSource first, sequence 1 starts at 20.
    std::vector<int64_t> offsets(1, 0);
    for (size_t i = 0; i < sources.size(); ++i)
    {
        appendValue(s.genomes, Dna5String(sources[i].c_str()));
        appendValue(s.names, CharString(("s" + std::to_string(i)).c_str()));
        offsets.push_back(offsets.back() + static_cast<int64_t>(sources[i].size()));
    }
    for (Change const & c : changes)
    {
        // The maps are keyed by this position across all sequences. Two changes of the same kind
        // at one position would overwrite each other, while a SNP and an indel may share a
        // position because they live in separate maps.
        int64_t key = offsets[c.genomeId] + c.pos;
        if (c.snp)
        {
            SnpInfo info;
            info.genomeId = c.genomeId;
            info.originalPos = c.pos;
            info.base = Dna5(c.base);
            info.inHaplotypeA = c.a;
            info.inHaplotypeB = c.b;
            // True when exactly one haplotype carries the change. In haploid cases both flags are
            // false, so this is false as well.
            info.heterozygous = c.a != c.b;
            s.snps[key] = info;
        }
        else
        {
            IndelInfo info;
            info.genomeId = c.genomeId;
            info.originalPos = c.pos;
            info.size = c.size;
            info.duplication = c.duplication;
            info.inHaplotypeA = c.a;
            info.inHaplotypeB = c.b;
            info.heterozygous = c.a != c.b;
            s.indels[key] = info;
        }
    }
    TessiroOptions<IndelCheck> options;
    options.diploid = diploid;
    // The result set needs its slots before implanting: one per source, or two per source when
    // diploid.
    resize(s.sim, diploid ? 2 * sources.size() : sources.size());
    // A fixed seed makes draws from rand() repeat from run to run. The expectations still don't
    // name inserted random bases.
    srand(1);
    implantVariants(s.sim, s.indels, s.snps, s.genomes, options);
    return s;
}

// Puts the fields of the records into one text so that two lists compare in a single expectation
// with a readable difference. Positions stay 0-based here: a deletion of bases 5 to 7 in haplotype
// A reads "0:4 TGCA [T] 1|0", while compact() shows position 5.
std::string describe(std::vector<VcfRecord> const & records)
{
    std::string text;
    for (VcfRecord const & r : records)
    {
        text += std::to_string(r.genomeId) + ":" + std::to_string(r.pos) + " " + r.ref + " ";
        for (std::string const & alt : r.alts)
            text += "[" + alt + "]";
        text += " " + std::to_string(r.allele[0]) + "|" + std::to_string(r.allele[1]) + (r.duplication ? " DUP" : "") +
                "\n";
    }
    return text;
}

// A file that can't be opened gives an empty string rather than an error, so a caller notices it
// through the content it misses.
std::string readAll(char const * path)
{
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Empty fields between two tabs are kept, but an empty field after a final tab is dropped, and an
// empty line gives no fields. The column count in compact() relies on this.
std::vector<std::string> splitTabs(std::string const & line)
{
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    return fields;
}

// Function compact(): CHROM POS REF ALT INFO GT of the record as written.
std::string compact(VcfRecord const & record, TNameSet const & names, bool diploid)
{
    std::string line;
    appendVcfRecordLine(line, record, names, diploid);
    EXPECT_EQ(line.back(), '\n');
    // The newline has to go before splitting, or it would stay attached to the genotype in f[9].
    line.pop_back();
    std::vector<std::string> f = splitTabs(line);
    EXPECT_EQ(f.size(), 10u);
    // Returning the whole line avoids indexing past the fields and lets the failed comparison show
    // what was written.
    if (f.size() != 10)
        return line;
    // ID, QUAL, FILTER and FORMAT are left out here; RecordLineHasAllTenColumns compares a line in
    // full.
    return f[0] + " " + f[1] + " " + f[3] + " " + f[4] + " " + f[7] + " " + f[9];
}

// Function matches(): '?' in the expectation stands for a random insertion base.
bool matches(std::string const & expected, std::string const & actual)
{
    if (expected.size() != actual.size())
        return false;
    for (size_t k = 0; k < expected.size(); ++k)
    {
        bool const randomBase = expected[k] == '?' && std::string("ACGT").find(actual[k]) != std::string::npos;
        if (expected[k] != actual[k] && !randomBase)
            return false;
    }
    return true;
}

// Function applyRecords(): the independent reading of the records: each haplotype's sequence is the source with
// every record's REF replaced by that haplotype's allele. Fails on a REF that is not the source or on records
// that overlap.
std::string applyRecords(std::vector<VcfRecord> const & records, std::string const & source, unsigned genomeId,
                         unsigned h, std::string & result)
{
    result.clear();
    // Number of source bases already accounted for in result. It moves past the REF of each
    // applied record, so the stretch between two records is copied from the source once.
    uint64_t done = 0;
    for (VcfRecord const & r : records)
    {
        if (r.genomeId != genomeId)
            continue;
        // Records may touch but not overlap. After TGCA at position 4, done is 8, so a SNP record
        // at 8 passes and one at 7 is reported. This also rejects records that are out of order.
        if (r.pos < done)
            return "records overlap at " + std::to_string(r.pos);
        if (source.compare(r.pos, r.ref.size(), r.ref) != 0)
            return "REF differs from the source at " + std::to_string(r.pos);
        result += source.substr(done, r.pos - done);
        // Allele 0 means the reference and allele k means alts[k - 1]. For alts T and CGCA, a
        // genotype of 1|2 gives haplotype A the T and haplotype B the CGCA.
        result += r.allele[h] == 0 ? r.ref : r.alts[r.allele[h] - 1];
        done = r.pos + r.ref.size();
    }
    // Adds the source behind the last record, or the whole source if no record belongs to this
    // sequence. The empty string returned next means success; after a reported problem, result is
    // incomplete.
    result += source.substr(done);
    return std::string();
}

// One row of the table: sources[i] gets the name "s" plus i, and expected lists the compact() form
// of the records in output order.
struct RecordCase
{
    char const * label;
    bool diploid;
    std::vector<std::string> sources;
    std::vector<Change> changes;
    std::vector<std::string> expected;  // compact records
};

//                               01234567890123456789
char const * const kSource = "ACGTTGCAACGGTACCATGA";

// Function recordCases(): hand-built changes and the records they must give; A and B mark the haplotypes.
std::vector<RecordCase> recordCases()
{
    // Names for the positional haplotype flags. A call with just A leaves the last flag at its
    // default false, so a change in B alone has to pass notA first.
    bool const A = true;
    bool const B = true;
    bool const notA = false;
    // Deleting bases 5 to 7 is anchored on the T at 4, hence POS 5, TGCA to T. Records merge when
    // their bases meet: A loses 5 to 7 and B loses 8 and 9, whose anchor is base 7, inside A's
    // deletion. The shared REF is then bases 4 to 9, TGCAAC, which leaves TAC in A and TGCA in B.
    return {
        {"SNP alone", false, {kSource}, {snp(0, 5, 'A')}, {"s0 6 G A . 1"}},
        {"deletion anchored on the base before", false, {kSource}, {del(0, 5, 3)}, {"s0 5 TGCA T . 1"}},
        {"deletion at position 0 anchored on the base after", false, {kSource}, {del(0, 0, 2)}, {"s0 1 ACG G . 1"}},
        {"duplication", false, {kSource}, {dup(0, 8, -3)}, {"s0 8 A AGCA DUP 1"}},
        {"random insertion at position 0 anchored on the base after", false, {kSource}, {ins(0, 0, -2)},
         {"s0 1 A ??A . 1"}},
        {"SNP on the anchor base of a deletion", false, {kSource}, {del(0, 5, 3), snp(0, 4, 'C')},
         {"s0 5 TGCA C . 1"}},
        {"SNP on the first base of a deletion is lost", false, {kSource}, {del(0, 5, 3), snp(0, 5, 'A')},
         {"s0 5 TGCA T . 1"}},
        {"SNP inside a deletion is lost", false, {kSource}, {del(0, 5, 3), snp(0, 7, 'G')}, {"s0 5 TGCA T . 1"}},
        {"SNP right after a deletion keeps its own record", false, {kSource}, {del(0, 5, 3), snp(0, 8, 'T')},
         {"s0 5 TGCA T . 1", "s0 9 A T . 1"}},
        {"SNP at the position of an insertion keeps its own record", false, {kSource}, {dup(0, 8, -3), snp(0, 8, 'G')},
         {"s0 8 A AGCA DUP 1", "s0 9 A G . 1"}},
        {"SNP on the anchor base of a duplication is copied too", false, {kSource}, {dup(0, 8, -3), snp(0, 7, 'T')},
         {"s0 8 A TGCT DUP 1"}},
        {"SNP inside a duplicated stretch is copied", false, {kSource}, {dup(0, 8, -3), snp(0, 6, 'A')},
         {"s0 7 C A . 1", "s0 8 A AGAA DUP 1"}},
        {"SNP on base 0 with an insertion at position 0", false, {kSource}, {ins(0, 0, -2), snp(0, 0, 'G')},
         {"s0 1 A ??G . 1"}},
        {"deletion at position 0 and a SNP on the base after it", false, {kSource}, {del(0, 0, 2), snp(0, 2, 'T')},
         {"s0 1 ACG T . 1"}},
        {"adjacent deletions share a record", false, {kSource}, {del(0, 4, 2), del(0, 6, 2)}, {"s0 4 TTGCA T . 1"}},
        {"deletion undone by a duplication writes nothing", false, {kSource},
         {del(0, 5, 1), dup(0, 6, -1), snp(0, 15, 'G')}, {"s0 16 C G . 1"}},
        {"size 0 changes nothing", false, {kSource}, {ins(0, 5, 0)}, {}},
        {"records follow the genome order", false, {kSource, "GATTACA"}, {snp(1, 0, 'C'), snp(0, 19, 'G')},
         {"s0 20 A G . 1", "s1 1 G C . 1"}},
        {"deletion of every base has no anchor", false, {kSource, "GATC"}, {snp(0, 1, 'A'), del(1, 0, 4)},
         {"s0 2 C A . 1", "s1 1 GATC <DEL> . 1"}},

        {"heterozygous SNP in B", true, {kSource}, {snp(0, 5, 'A', notA, B)}, {"s0 6 G A . 0|1"}},
        {"homozygous SNP", true, {kSource}, {snp(0, 5, 'A', A, B)}, {"s0 6 G A . 1|1"}},
        {"homozygous deletion", true, {kSource}, {del(0, 5, 3, A, B)}, {"s0 5 TGCA T . 1|1"}},
        {"deletion in A and a SNP of B on its anchor", true, {kSource}, {del(0, 5, 3, A), snp(0, 4, 'C', notA, B)},
         {"s0 5 TGCA T,CGCA . 1|2"}},
        {"SNP of A inside a deletion of B", true, {kSource}, {del(0, 5, 3, notA, B), snp(0, 6, 'T', A)},
         {"s0 5 TGCA TGTA,T . 1|2"}},
        {"SNP of A inside the deletion of A is lost", true, {kSource}, {del(0, 5, 3, A), snp(0, 6, 'T', A)},
         {"s0 5 TGCA T . 1|0"}},
        {"homozygous deletion and a SNP of B on its anchor", true, {kSource},
         {del(0, 5, 3, A, B), snp(0, 4, 'C', notA, B)}, {"s0 5 TGCA T,C . 1|2"}},
        {"overlapping deletions of the two haplotypes chain into one record", true, {kSource},
         {del(0, 5, 3, A), del(0, 8, 2, notA, B)}, {"s0 5 TGCAAC TAC,TGCA . 1|2"}},
        {"homozygous random insertion after a deletion of A only", true, {kSource},
         {del(0, 2, 3, A), ins(0, 12, -3, A, B)}, {"s0 2 CGTT C . 1|0", "s0 12 G G??? . 1|1"}},
        {"homozygous duplication after a deletion of B only", true, {kSource},
         {del(0, 2, 3, notA, B), dup(0, 12, -2, A, B)}, {"s0 2 CGTT C . 0|1", "s0 12 G GGG DUP 1|1"}},
        {"deletion of every base in B only", true, {kSource, "GATC"}, {del(1, 0, 4, notA, B), snp(1, 2, 'A', A)},
         {"s1 1 GATC GAAC,<DEL> . 1|2"}},
        {"a haplotype without changes in a sequence, then an insertion at the next one's start", true,
         {kSource, "GATC"}, {del(0, 0, 20, A), ins(1, 0, -2, A, B)},
         {"s0 1 ACGTTGCAACGGTACCATGA <DEL> . 1|0", "s1 1 G ??G . 1|1"}},
    };
}

}  // namespace

// ASSERT failures leave the whole test, so the cases after a failing one don't run, while EXPECT
// failures let the loop go on. The trace label tells which case a message belongs to.
TEST(VcfRecords, MergesAndAnchorsOfHandBuiltChanges)
{
    for (RecordCase const & c : recordCases())
    {
        SCOPED_TRACE(c.label);
        Simulated s = simulate(c.sources, c.changes, c.diploid);
        std::vector<VcfRecord> records;
        std::string error;
        ASSERT_TRUE(collectVcfRecords(records, s.genomes, s.sim, s.indels, s.snps, c.diploid, error)) << error;

        // The streaming run lays the alleles out from the packed source and the settled variants, which carry
        // the inserted bases: the records must be the very same.
        PackedGenome packed = packGenome(s.genomes, s.names);
        std::vector<VcfRecord> laidOut;
        ASSERT_TRUE(collectVcfRecords(laidOut, packed, s.indels, s.snps, c.diploid, error)) << error;
        // Compared as full text, so a difference in position, alleles, genotype or the duplication
        // flag shows up, including the actual random bases that the hand-written lines can't name.
        EXPECT_EQ(describe(laidOut), describe(records));

        std::vector<std::string> actual;
        for (VcfRecord const & r : records)
            actual.push_back(compact(r, s.names, c.diploid));
        // The counts must agree before the loop below, which uses one index for both lists.
        ASSERT_EQ(actual.size(), c.expected.size()) << ::testing::PrintToString(actual);
        for (size_t k = 0; k < actual.size(); ++k)
            EXPECT_TRUE(matches(c.expected[k], actual[k])) << "expected " << c.expected[k] << ", got " << actual[k];

        // Every haplotype is the source with the records applied, except a sequence left without any base.
        unsigned const n = c.sources.size();
        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            for (unsigned g = 0; g < n; ++g)
            {
                // Haplotype h of sequence g sits at h * n + g. With two sources, haplotype B of
                // sequence 1 is entry 3.
                std::string expected = text(s.sim[h * n + g]);
                // A haplotype that lost every base has the symbolic allele <DEL>, which
                // applyRecords() would paste in as plain letters.
                if (expected.empty())
                    continue;
                std::string rebuilt;
                std::string problem = applyRecords(records, c.sources[g], g, h, rebuilt);
                EXPECT_EQ(problem, "");
                EXPECT_EQ(rebuilt, expected) << "haplotype " << h << " of sequence " << g;
            }
        }
    }
}

TEST(VcfRecords, RecordLineHasAllTenColumns)
{
    TNameSet names;
    appendValue(names, CharString("chr7"));
    VcfRecord record;
    record.genomeId = 0;
    // Positions are 0-based in the record and 1-based in the line, so 1233 is written as 1234.
    record.pos = 1233;
    record.ref = "A";
    record.alts = {"AGGT", "C"};
    record.allele[0] = 2;
    record.allele[1] = 1;
    record.duplication = true;
    std::string line;
    appendVcfRecordLine(line, record, names, true);
    EXPECT_EQ(line, "chr7\t1234\t.\tA\tAGGT,C\t.\tPASS\tDUP\tGT\t2|1\n");
    // appendVcfRecordLine() adds to the string it gets, so the first line has to be removed.
    line.clear();
    record.alts = {"T"};
    record.allele[0] = 1;
    record.duplication = false;
    // In haploid form the genotype is the single number from allele[0]. allele[1] still holds 1
    // from above and must not show up.
    appendVcfRecordLine(line, record, names, false);
    EXPECT_EQ(line, "chr7\t1234\t.\tA\tT\t.\tPASS\t.\tGT\t1\n");
}

// The simulated sequence gets the 20 source bases back, where the recorded deletion of three
// leaves 17. The collector has to notice the contradiction instead of writing records that don't
// describe the sequence.
TEST(VcfRecords, MismatchedSequencesAreRefused)
{
    Simulated s = simulate({kSource}, {del(0, 5, 3)}, false);
    s.sim[0] = kSource;  // the deletion is missing from the simulated sequence
    std::vector<VcfRecord> records;
    std::string error;
    EXPECT_FALSE(collectVcfRecords(records, s.genomes, s.sim, s.indels, s.snps, false, error));
    EXPECT_NE(error.find("does not match"), std::string::npos) << error;
}

// The variant maps are filled directly, without implanting, so the range checks of the packed
// overload are what these cases meet.
TEST(VcfRecords, VariantsOutsideTheGenomeAreRefused)
{
    struct Case
    {
        char const * label;
        Change change;
        char const * error;
    };
    // Sequence 1 has the four bases 0 to 3 and the last valid sequence number is 1. A deletion of
    // three from position 2 would need base 4, and position 4 itself is already one past the end
    // for an insertion or a SNP.
    Case const cases[] = {
        {"deletion running past the end", del(1, 2, 3), "leaves its sequence"},
        {"insertion after the last base", ins(1, 4, -2), "leaves its sequence"},
        {"indel of a sequence that does not exist", del(2, 0, 1), "names a sequence that does not exist"},
        {"SNP after the last base", snp(1, 4, 'A'), "a SNP lies outside its sequence"},
        {"SNP of a sequence that does not exist", snp(2, 0, 'A'), "a SNP lies outside its sequence"},
    };
    TGenomeSet genomes;
    TNameSet names;
    appendValue(genomes, Dna5String(kSource));
    appendValue(genomes, Dna5String("GATC"));
    appendValue(names, CharString("s0"));
    appendValue(names, CharString("s1"));
    PackedGenome packed = packGenome(genomes, names);
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        TIndelInfos indels;
        TSnpInfos snps;
        // 20 is the length of kSource and 4 that of GATC. Position 4 of sequence 1 and position 0
        // of the absent sequence 2 both give key 24, so genomeId is what tells them apart.
        int64_t const key = 20 + c.change.pos + (c.change.genomeId == 2 ? 4 : 0);
        if (c.change.snp)
        {
            SnpInfo info;
            info.genomeId = c.change.genomeId;
            info.originalPos = c.change.pos;
            info.base = Dna5(c.change.base);
            snps[key] = info;
        }
        else
        {
            IndelInfo info;
            info.genomeId = c.change.genomeId;
            info.originalPos = c.change.pos;
            info.size = c.change.size;
            // The packed overload takes inserted letters from the variant, so an insertion needs
            // exactly -size of them; a size of -2 gives "AA" and a deletion gives none.
            info.insertedBases = std::string(c.change.size < 0 ? -c.change.size : 0, 'A');
            indels[key] = info;
        }
        std::vector<VcfRecord> records;
        std::string error;
        EXPECT_FALSE(collectVcfRecords(records, packed, indels, snps, false, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The header declaration and the warning on stderr have to appear together, and both must be
// absent when an ordinary deletion leaves bases behind.
TEST(VcfFile, SymbolicDeletionIsDeclaredOnlyWhenUsed)
{
    struct FileCase
    {
        char const * label;
        std::vector<Change> changes;
        bool declared;
    };
    FileCase const cases[] = {
        {"ordinary deletion", {del(1, 1, 2)}, false},
        {"deletion of every base", {del(1, 0, 4)}, true},
    };
    for (FileCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Simulated s = simulate({kSource, "GATC"}, c.changes, false);
        // A writable array is required because mkstemp() replaces the X characters in place. The
        // path may therefore be copied into the options only after that call.
        char pattern[] = "/tmp/tessiro-vcf-XXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        // Just the unique name is needed, since saveVcf() gets a path.
        close(fd);
        TessiroOptions<IndelCheck> options;
        options.outputVcf = pattern;
        VcfRunInfo run;
        run.reference = "genome.fa";
        run.commandLine = "tessiro -s 5\ngenome.fa";
        run.seed = 5;
        testing::internal::CaptureStderr();
        bool written = saveVcf(s.genomes, s.names, s.sim, s.indels, s.snps, options, run);
        std::string err = testing::internal::GetCapturedStderr();
        // Read now, because the packed overload below writes to the same path.
        std::string vcf = readAll(pattern);

        // The packed overload, as the run calls it, writes the same file and the same warning.
        PackedGenome packed = packGenome(s.genomes, s.names);
        testing::internal::CaptureStderr();
        bool packedWritten = saveVcf(packed, s.indels, s.snps, options, run);
        std::string packedErr = testing::internal::GetCapturedStderr();
        std::string packedVcf = readAll(pattern);
        // Removed before the assertions, which would leave the test on failure and keep the
        // temporary file.
        unlink(pattern);
        ASSERT_TRUE(written) << err;
        ASSERT_TRUE(packedWritten) << packedErr;
        EXPECT_EQ(packedVcf, vcf);
        EXPECT_EQ(packedErr, err);
        // Comparing the search result with the flag tests both directions: present when expected,
        // absent otherwise.
        EXPECT_EQ(vcf.find("##ALT=<ID=DEL,") != std::string::npos, c.declared);
        EXPECT_EQ(err.find("lost every base") != std::string::npos, c.declared) << err;
        EXPECT_NE(vcf.find("##contig=<ID=s0,length=20>\n##contig=<ID=s1,length=4>\n"), std::string::npos);
        EXPECT_NE(vcf.find("\n##tessiroCommand=tessiro -s 5 genome.fa\n"), std::string::npos)
            << "a line break in the command line stays inside its header line";
    }
}

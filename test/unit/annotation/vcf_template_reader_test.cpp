/*
 * Turns small VCF and BCF files into KnownChange records with readVcfChanges and compares the
 * results, as short strings, with what each file should give. The fixture holds four in-memory
 * sequences and a temporary directory; a test writes or builds a file there, and read() passes it
 * to the reader with a name index, the sequence lengths and a REF callback, then renders changes,
 * counts and std::cerr as text. One test covers how single records are split and merged, one that
 * the same records read alike from five encodings, and one the exact message for each kind of
 * unreadable file. The last two run shell commands and need bcftools on the PATH.
 */
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/stream_capture.h"

#include "annotation/vcf_template_reader.h"

using namespace seqan;
using tessiro_test::StreamCapture;

namespace {

//                                       0         1         2         3
//                                       0123456789012345678901234567890123456789
std::string const kSequence1 = "ACGTTGCAAGGCTTACGATCCGATGCATGCAAATTTGGGC";
// Base 2 is A, which the records at POS 2 on contig 2 give as REF.
std::string const kSequence2 = "GATTACAGATTACAGATTACAGATTACAGA";
// Base 10, the last, is C: a REF of C at POS 10 fits and a REF of CA runs one base past the end.
std::string const kSequence3 = "TTTTTCCCCC";
std::string const kSequence4 = "ACGTNNNACGTNACGTACGT";  // N as the genome holds it; not in kContigs

std::string const kMeta = "##fileformat=VCFv4.2\n"
                          "##INFO=<ID=DUP,Number=0,Type=Flag,Description=\"duplication\">\n"
                          "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Genotype\">\n"
                          "##FORMAT=<ID=DP,Number=1,Type=Integer,Description=\"Depth\">\n";
// Contig 2 is named chr2 in the fixture's index, so even the default header needs the reader to
// match names across the chr prefix.
std::string const kContigs = "##contig=<ID=1,length=40>\n##contig=<ID=2,length=30>\n##contig=<ID=3,length=10>\n";
// No newline at the end, so that a header can go on with FORMAT and sample columns, or end here
// for a sites-only file.
std::string const kColumns = "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO";

// Function describe(): a change as "record:sequence:pos kind gt=..": kind "snp C", "del 2" or "ins TA" (first/second
// bases when they differ); the GT as the alleles that hold the change, "|" or "/", "." when missing.
std::string describe(KnownChange const & c)
{
    // The record number starts at 0 and counts skipped records too: after a first record with a
    // wrong REF, a change of the second still reads "1:...". The position is 0-based, so POS 3
    // shows as 2.
    std::ostringstream out;
    out << c.record << ':' << c.genomeId << ':' << c.pos << ' ';
    // The sign of size gives the kind: 0 is a SNP, a positive number the bases deleted, a negative
    // one the bases inserted, so "ins TA" has size -2.
    if (c.size == 0)
        out << "snp " << c.base;
    else if (c.size > 0)
        out << "del " << c.size;
    else
        out << "ins " << c.insertedFirst << (c.insertedSecond != c.insertedFirst ? "/" + c.insertedSecond : "");
    // An insertion whose size disagrees with the length of its bases gets a suffix that no
    // expected string holds, so the mismatch fails the comparison instead of going unseen.
    if (c.size < 0 && static_cast<size_t>(-c.size) != c.insertedFirst.size())
        out << " (size " << c.size << ")";
    if (c.duplication)
        out << " dup";
    // A missing genotype is tested first, so its allele flags are not shown. A haploid one shows a
    // single digit, and a second allele set on it adds a text that makes the comparison fail.
    out << " gt=";
    if (c.genotypeMissing)
        out << '.';
    else if (c.haploidGenotype)
        out << (c.onFirst ? '1' : '0') << (c.onSecond ? " (second on a haploid GT)" : "");
    else
        out << (c.onFirst ? '1' : '0') << (c.phased ? '|' : '/') << (c.onSecond ? '1' : '0');
    return out.str();
}

// Function describe(): the counts that are not 0.
std::string describe(VcfTemplateCounts const & n)
{
    // Records and changes are shown even when 0, the other counts only when they are not. An
    // expected "records=1 changes=0" therefore also states that nothing was counted as skipped.
    std::ostringstream out;
    out << "records=" << n.records << " changes=" << n.changes;
    std::pair<char const *, uint64_t> const fields[] = {
        {"symbolic", n.symbolic},       {"breakend", n.breakend},       {"spanning", n.spanningDeletion},
        {"ambiguous", n.ambiguous},     {"refMismatch", n.refMismatch}, {"unknown", n.unknownSequence},
        {"pastEnd", n.pastEnd}};
    for (auto const & field : fields)
        if (field.second != 0)
            out << ' ' << field.first << '=' << field.second;
    return out.str();
}

// Class VcfReaderTest: the sequences "1" (40 bases), "chr2" (30) and "3" (10), and a directory for the files.
class VcfReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // It has to be a writable array and not a literal, because mkdtemp puts the name it chose
        // in place of the X's.
        char pattern[] = "/tmp/tessiro-vcf-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The numbers are indices into sequences_ and into the lengths that read() passes, so the
        // three lists must keep one order. One name has the chr prefix and the others do not,
        // which lets the cases look names up with the prefix added as well as removed.
        index_[CharString("1")] = 0;
        index_[CharString("chr2")] = 1;
        index_[CharString("3")] = 2;
        index_[CharString("4")] = 3;
        sequences_ = {kSequence1, kSequence2, kSequence3, kSequence4};
    }

    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string write(std::string const & name, std::string const & text) const
    {
        // The stream is a temporary that is destroyed at the end of its statement, so the file is
        // flushed and closed before the path is returned. Writing the same name again replaces the
        // old content.
        std::string const path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Function shell(): runs a command in the test directory; its status.
    int shell(std::string const & command) const
    {
        // The commands run after a cd, so they can use bare file names, while a file outside the
        // directory needs an absolute path. A result of 0 means success; for a pipeline that is
        // the status of its last command.
        return std::system(("cd '" + dir_ + "' && " + command + " 2>/dev/null").c_str());
    }

    RefCheck refCheck() const
    {
        // A reference to the member, so the returned callback stays valid after this function
        // ends, for as long as the fixture lives.
        std::vector<std::string> const & sequences = sequences_;
        return [&sequences](unsigned g, uint64_t pos, char const * ref, size_t n) {
            // Comes before the loop, which would otherwise index past the end of the string: pos 9
            // with two bases on the sequence of 10 gives 11 > 10 and false.
            if (pos + n > sequences[g].size())
                return false;
            // Only REF is upper-cased, so the test sequences must be written in upper case. N has
            // no special meaning: a REF of N matches where the sequence holds N and nowhere else.
            for (size_t k = 0; k < n; ++k)
                if (std::toupper(static_cast<unsigned char>(ref[k])) != sequences[g][pos + k])
                    return false;
            return true;
        };
    }

    // What one call gave, already rendered as text, so that a failed comparison prints something
    // readable.
    struct Outcome
    {
        bool read = false;
        std::vector<std::string> changes;
        std::string counts;
        std::string err;
    };

    Outcome read(std::string const & path, std::string const & sample = "", unsigned threads = 1)
    {
        Outcome outcome;
        // Both outputs go in already filled. A reader that added to them instead of starting
        // afresh would give an extra change, and records=100 for a file of one record.
        std::vector<KnownChange> changes(1);  // replaced
        VcfTemplateCounts counts;
        counts.records = 99;  // replaced
        // The lengths of kSequence1 to kSequence4, in the order of the numbers in index_. They
        // must change together with the sequences.
        TemplateTargets const targets{index_, {40, 30, 10, 20}};
        // Has to exist before the call to catch its messages on std::cerr; the text is taken
        // straight after the call.
        StreamCapture err(std::cerr);
        outcome.read = readVcfChanges(changes, counts, path.c_str(), targets, sample, refCheck(), threads);
        outcome.err = err.text();
        for (KnownChange const & c : changes)
            outcome.changes.push_back(describe(c));
        outcome.counts = describe(counts);
        return outcome;
    }

    std::string dir_;
    TNameIndex index_;
    std::vector<std::string> sequences_;
};

// The members stand in the order of the braces in the table. The last two have defaults, so a case
// names a header only when it needs other contigs or samples, and a sample only together with a
// header.
struct RecordCase
{
    char const * label;
    std::string records;  // data lines; a file of one sample S1 unless header says otherwise
    std::vector<std::string> changes;
    char const * counts;
    std::string header = "";  // replaces the contig lines and the column line
    char const * sample = "";
};

// Built from kContigs and kColumns while the program starts, so it must stay below them: constants
// of one source file are initialised in the order they are written. It declares no contig 4, so
// the cases on sequence 4 also show that an undeclared contig is found by name.
std::string const kOneSample = kContigs + kColumns + "\tFORMAT\tS1\n";

// Changes are compared as a list, so their order counts: by position, and at one position longer
// insertions before shorter ones, shorter deletions before longer ones and SNPs by base. A change
// that the sample does not hold is still listed, as with the haploid GT 2 on T,C, which gives C
// with 1 and T with 0. Skipped alleles keep their number: with <DEL>,T and 1|2 the T is allele 2
// and reads 0|1.
TEST_F(VcfReaderTest, RecordsIntoChanges)
{
    // An allele that changes length is split at its anchor. TTGC to TA at POS 4 keeps the T at
    // index 3, deletes the two bases from index 4, and compares the remaining C at index 6 with A,
    // a SNP. At POS 1 the anchor may follow instead: ACG to G deletes two bases from index 0.
    // Insertions of one size at one place become one change with bases for each haplotype; for 0|2
    // the first still carries the bases of allele 1. DUP is kept only if enough bases precede the
    // insertion: three inserted at index 1 have just one before them.
    std::vector<RecordCase> const cases = {
        // sequence 1: ACGTTGCAAGGCTTAC..., 1-based POS p is index p - 1
        {"a SNP", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t0|1\n", {"0:0:2 snp T gt=0|1"}, "records=1 changes=1"},
        {"an MNP: a SNP at every differing base", "1\t3\t.\tGTT\tCTA\t.\t.\t.\tGT\t1|1\n",
         {"0:0:2 snp C gt=1|1", "0:0:4 snp A gt=1|1"}, "records=1 changes=2"},
        {"a deletion after its anchor", "1\t4\t.\tTTG\tT\t.\t.\t.\tGT\t1|0\n", {"0:0:4 del 2 gt=1|0"},
         "records=1 changes=1"},
        {"an insertion after its anchor", "1\t4\t.\tT\tTAC\t.\t.\t.\tGT\t1|0\n", {"0:0:4 ins AC gt=1|0"},
         "records=1 changes=1"},
        {"a SNP on the anchor of a deletion", "1\t4\t.\tTTG\tA\t.\t.\t.\tGT\t0|1\n",
         {"0:0:3 snp A gt=0|1", "0:0:4 del 2 gt=0|1"}, "records=1 changes=2"},
        {"a deletion and a SNP in the rest", "1\t4\t.\tTTGC\tTA\t.\t.\t.\tGT\t1|1\n",
         {"0:0:4 del 2 gt=1|1", "0:0:6 snp A gt=1|1"}, "records=1 changes=2"},
        {"an insertion and a SNP in the rest", "1\t4\t.\tTTG\tTAATC\t.\t.\t.\tGT\t1|1\n",
         {"0:0:4 ins AA gt=1|1", "0:0:5 snp C gt=1|1"}, "records=1 changes=2"},
        {"a change two alleles share is one change", "1\t6\t.\tG\tA,AC\t.\t.\t.\tGT\t1|2\n",
         {"0:0:5 snp A gt=1|1", "0:0:6 ins C gt=0|1"}, "records=1 changes=2"},
        {"different bases inserted at one place by 1|2", "1\t8\t.\tA\tATA,AGA\t.\t.\t.\tGT\t1|2\n",
         {"0:0:8 ins TA/GA gt=1|1"}, "records=1 changes=1"},
        {"the second allele's bases when the first holds none", "1\t8\t.\tA\tATA,AGA\t.\t.\t.\tGT\t0|2\n",
         {"0:0:8 ins TA/GA gt=0|1"}, "records=1 changes=1"},
        {"insertions of different sizes at one place are two", "1\t8\t.\tA\tAT,AGG\t.\t.\t.\tGT\t1|2\n",
         {"0:0:8 ins GG gt=0|1", "0:0:8 ins T gt=1|0"}, "records=1 changes=2"},
        {"two SNPs of one base", "1\t3\t.\tG\tC,A\t.\t.\t.\tGT\t2|1\n", {"0:0:2 snp A gt=1|0", "0:0:2 snp C gt=0|1"},
         "records=1 changes=2"},
        {"POS 1: a deletion anchored after it", "1\t1\t.\tACG\tG\t.\t.\t.\tGT\t1|1\n", {"0:0:0 del 2 gt=1|1"},
         "records=1 changes=1"},
        {"POS 1: an insertion before the first base", "1\t1\t.\tA\tTTA\t.\t.\t.\tGT\t1|1\n", {"0:0:0 ins TT gt=1|1"},
         "records=1 changes=1"},
        {"POS 1: a deletion anchored after it, a SNP in the rest", "1\t1\t.\tACGTT\tGAT\t.\t.\t.\tGT\t1|1\n",
         {"0:0:0 del 2 gt=1|1", "0:0:3 snp A gt=1|1"}, "records=1 changes=2"},
        {"POS 1: anchored on the first base when the last bases differ", "1\t1\t.\tACG\tT\t.\t.\t.\tGT\t1|1\n",
         {"0:0:0 snp T gt=1|1", "0:0:1 del 2 gt=1|1"}, "records=1 changes=2"},
        {"POS 1: anchored on the first base when it is shared", "1\t1\t.\tA\tAGA\t.\t.\t.\tGT\t1|1\n",
         {"0:0:1 ins GA gt=1|1"}, "records=1 changes=1"},
        {"lower-case REF and ALT", "1\t4\t.\tttg\ttg,c\t.\t.\t.\tGT\t1|2\n",
         {"0:0:3 snp C gt=0|1", "0:0:4 del 1 gt=1|0", "0:0:4 del 2 gt=0|1"}, "records=1 changes=3"},
        {"a symbolic allele is skipped", "1\t10\t.\tG\t<DEL>,T\t.\t.\t.\tGT\t1|2\n", {"0:0:9 snp T gt=0|1"},
         "records=1 changes=1 symbolic=1"},
        {"breakends are skipped", "1\t10\t.\tG\tG]2:5],.G,G.\t.\t.\t.\tGT\t1|2\n", {},
         "records=1 changes=0 breakend=3"},
        {"a spanning deletion is skipped", "1\t10\t.\tG\t*,A\t.\t.\t.\tGT\t1|2\n", {"0:0:9 snp A gt=0|1"},
         "records=1 changes=1 spanning=1"},
        {"an allele with N is skipped", "1\t10\t.\tGG\tNG,AG\t.\t.\t.\tGT\t1|2\n", {"0:0:9 snp A gt=0|1"},
         "records=1 changes=1 ambiguous=1"},
        // sequence 4: ACGTNNNACGTNACGTACGT; an N the allele keeps from REF or a DUP copies is the genome's base
        {"a deletion anchored on an N of the genome", "4\t7\t.\tNAC\tN\t.\t.\t.\tGT\t1|0\n",
         {"0:3:7 del 2 gt=1|0"}, "records=1 changes=1"},
        {"a SNP beside an N the allele keeps", "4\t11\t.\tTNA\tCNA\t.\t.\t.\tGT\t0|1\n",
         {"0:3:10 snp C gt=0|1"}, "records=1 changes=1"},
        {"a DUP copying Ns of the genome", "4\t7\t.\tN\tNNN\t.\t.\tDUP\tGT\t1|1\n",
         {"0:3:7 ins NN dup gt=1|1"}, "records=1 changes=1"},
        {"an insertion of N without DUP is skipped", "4\t7\t.\tN\tNNN,NA\t.\t.\t.\tGT\t1|2\n",
         {"0:3:7 ins A gt=0|1"}, "records=1 changes=1 ambiguous=1"},
        {"a SNP to N is skipped where REF holds an N elsewhere", "4\t4\t.\tTN\tNN\t.\t.\t.\tGT\t1|1\n", {},
         "records=1 changes=0 ambiguous=1"},
        {"a REF the genome does not hold skips the record",
         "1\t10\t.\tT\tA,C\t.\t.\t.\tGT\t1|2\n1\t10\t.\tG\tA\t.\t.\t.\tGT\t1|1\n", {"1:0:9 snp A gt=1|1"},
         "records=2 changes=1 refMismatch=1"},
        {"a record without ALT", "1\t10\t.\tG\t.\t.\t.\t.\tGT\t0|0\n", {}, "records=1 changes=0"},
        {"names with chr taken off and put on", "chr1\t3\t.\tG\tT\t.\t.\t.\tGT\t1|1\n2\t2\t.\tA\tC\t.\t.\t.\tGT\t1|1\n",
         {"0:0:2 snp T gt=1|1", "1:1:1 snp C gt=1|1"}, "records=2 changes=2",
         "##contig=<ID=chr1,length=40>\n##contig=<ID=2,length=30>\n" + kColumns + "\tFORMAT\tS1\n"},
        {"no contig lines", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t1|0\n9\t3\t.\tG\tT\t.\t.\t.\tGT\t1|0\n",
         {"0:0:2 snp T gt=1|0"}, "records=2 changes=1 unknown=1", kColumns + "\tFORMAT\tS1\n"},
        {"a record whose REF passes the sequence end", "3\t10\t.\tCA\tC\t.\t.\t.\tGT\t1|1\n3\t10\t.\tC\tA\t.\t.\t.\tGT\t1|1\n",
         {"1:2:9 snp A gt=1|1"}, "records=2 changes=1 pastEnd=1"},
        {"a missing GT", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t./.\n1\t4\t.\tT\tA\t.\t.\t.\tGT\t.\n", {"0:0:2 snp T gt=.", "1:0:3 snp A gt=."},
         "records=2 changes=2"},
        {"half a GT missing", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t.|1\n", {"0:0:2 snp T gt=0|1"}, "records=1 changes=1"},
        {"no GT field", "1\t3\t.\tG\tT\t.\t.\t.\tDP\t7\n", {"0:0:2 snp T gt=."}, "records=1 changes=1"},
        {"a haploid GT", "1\t3\t.\tG\tT,C\t.\t.\t.\tGT\t2\n", {"0:0:2 snp C gt=1", "0:0:2 snp T gt=0"},
         "records=1 changes=2"},
        {"an unphased GT", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t0/1\n", {"0:0:2 snp T gt=0/1"}, "records=1 changes=1"},
        {"a sites-only file", "1\t3\t.\tG\tT\t.\t.\t.\n", {"0:0:2 snp T gt=."}, "records=1 changes=1",
         kContigs + kColumns + "\n"},
        {"the first sample by default", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t1|0\t0|1\n", {"0:0:2 snp T gt=1|0"},
         "records=1 changes=1", kContigs + kColumns + "\tFORMAT\tS1\tS2\n"},
        {"the second sample chosen", "1\t3\t.\tG\tT\t.\t.\t.\tGT\t1|0\t0/1\n", {"0:0:2 snp T gt=0/1"},
         "records=1 changes=1", kContigs + kColumns + "\tFORMAT\tS1\tS2\n", "S2"},
        // bases 2 and 3 are GT: an insertion of GT before 4 copies them
        {"a duplication flagged DUP", "1\t4\t.\tT\tTGT\t.\t.\tDUP\tGT\t1|1\n", {"0:0:4 ins GT dup gt=1|1"},
         "records=1 changes=1"},
        {"DUP on an insertion of other bases (a SNP of its haplotype in the copy)",
         "1\t4\t.\tT\tTCC\t.\t.\tDUP\tGT\t1|1\n", {"0:0:4 ins CC dup gt=1|1"}, "records=1 changes=1"},
        {"DUP on an insertion with too few bases before it to copy", "1\t1\t.\tA\tACCC\t.\t.\tDUP\tGT\t1|1\n",
         {"0:0:1 ins CCC gt=1|1"}, "records=1 changes=1"},
        {"an insertion that copies without DUP", "1\t4\t.\tT\tTGT\t.\t.\t.\tGT\t1|1\n", {"0:0:4 ins GT gt=1|1"},
         "records=1 changes=1"},
    };
    // Every case overwrites the same file. A file that cannot be read ends the whole test, while a
    // wrong result only marks its case as failed and the loop goes on.
    for (RecordCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::string const path =
            write("t.vcf", kMeta + (c.header.empty() ? kOneSample : c.header) + c.records);
        Outcome const outcome = read(path, c.sample);
        ASSERT_TRUE(outcome.read) << outcome.err;
        // Skipped alleles and records are reported through the counts alone, so a file that reads
        // well must leave std::cerr empty.
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.changes, c.changes);
        EXPECT_EQ(outcome.counts, c.counts);
    }
}

}  // namespace

namespace {

// A file of several records of every kind, and what it reads as.
std::string const kMixed = kMeta + kOneSample + "1\t3\t.\tG\tT\t.\t.\t.\tGT\t0|1\n"
                                                "1\t4\t.\tTTG\tA\t.\t.\t.\tGT\t1|0\n"
                                                "1\t8\t.\tA\tATA,AGA,<DEL>\t.\t.\t.\tGT\t1|2\n"
                                                "2\t2\t.\tA\tC\t.\t.\t.\tGT\t1/1\n"
                                                "3\t1\t.\tTT\tT\t.\t.\t.\tGT\t1\n";
// The five records give 1 + 2 + 1 + 1 + 1 = 6 changes. The second, TTG to A, gives a SNP on its
// anchor and a deletion; in the third, TA and GA share one insertion and <DEL> is only counted,
// although the sample does not hold it.
std::vector<std::string> const kMixedChanges = {"0:0:2 snp T gt=0|1", "1:0:3 snp A gt=1|0", "1:0:4 del 2 gt=1|0",
                                                "2:0:8 ins TA/GA gt=1|1", "3:1:1 snp C gt=1/1", "4:2:1 del 1 gt=1"};

// The expected values are the same for every encoding and thread count, so neither may alter the
// order of changes, the record numbers or the genotypes.
TEST_F(VcfReaderTest, VcfGzipAndBcfReadAlike)
{
    write("t.vcf", kMixed);
    // The last file is made by gzip and not bgzip, so it has no BGZF blocks and no BGZF
    // end-of-file block. It must still be read in full, which means the check for a truncated file
    // may not demand that block of plain gzip. The assertion stops the test if a tool is missing,
    // before any file is read.
    ASSERT_EQ(shell("bcftools view -Oz -o t.vcf.gz t.vcf && bcftools view -Ob -o t.bcf t.vcf && "
                    "bcftools view -Ou -o t.u.bcf t.vcf && gzip -c t.vcf > t.gzip.vcf.gz"),
              0);
    for (char const * name : {"t.vcf", "t.vcf.gz", "t.bcf", "t.u.bcf", "t.gzip.vcf.gz"})
    {
        for (unsigned threads : {1u, 3u})
        {
            SCOPED_TRACE(std::string(name) + " threads " + std::to_string(threads));
            Outcome const outcome = read(dir_ + "/" + name, "", threads);
            ASSERT_TRUE(outcome.read) << outcome.err;
            EXPECT_EQ(outcome.changes, kMixedChanges);
            EXPECT_EQ(outcome.counts, "records=5 changes=6 symbolic=1");
        }
    }
}

// One file that must be refused. The commands may leave t.x absent, which is how the case of the
// missing file works, but they must end with status 0.
struct FailureCase
{
    char const * label;
    std::string make;     // shell commands that make t.x from t.vcf (kMixed)
    char const * sample;
    char const * message; // the whole of stderr, <F> for the path, <N> for a number
};

// Function matches(): text is pattern with its <N> (if any) standing for one or more digits.
bool matches(std::string const & text, std::string const & pattern)
{
    // Only the first <N> is a placeholder; without one the texts must be equal. The path has to be
    // filled in before the call, since the text in front of <N> is compared literally.
    size_t const n = pattern.find("<N>");
    if (n == std::string::npos)
        return text == pattern;
    std::string const suffix = pattern.substr(n + 3);
    // The length test asks for at least one character between prefix and suffix. It also keeps the
    // two from overlapping and the subtractions below from wrapping around, so it must come first.
    if (text.size() < n + suffix.size() + 1 || text.compare(0, n, pattern, 0, n) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    // What is left between prefix and suffix: for "record 12; ..." against "record <N>; ..." it is
    // "12". A sign or a space there makes the match fail.
    std::string const digits = text.substr(n, text.size() - suffix.size() - n);
    return digits.find_first_not_of("0123456789") == std::string::npos;
}

TEST_F(VcfReaderTest, FilesHtslibCannotParseFailNamingTheFile)
{
    std::string const badLine = kMeta + kOneSample + "1\t3\t.\tG\tT\t.\t.\t.\tGT\t0|1\n1\t3\n";
    write("bad.vcf", badLine);
    // TESSIRO_TEST_DATA is joined to its neighbours as a string literal, and must be an absolute
    // path because the commands run in the temporary directory. Most of the 5000 records in the
    // damaged BCF lie past the 40 bases of sequence 1; that alone is no error, since such records
    // are counted and skipped, so the failure has to come from the overwritten bytes. Which record
    // they hit depends on how the data was compressed, hence <N>.
    std::vector<FailureCase> const cases = {
        {"a missing file", "true", "", "Template file <F> can't be opened: No such file or directory.\n"},
        {"an unknown sample", "cp t.vcf t.x", "S9", "Template file <F> holds no sample S9.\n"},
        {"a line of two columns", "cp bad.vcf t.x", "", "Template file <F>: htslib cannot parse line 10; the file "
                                                              "is damaged or not VCF.\n"},
        {"no column line", "grep -v '^#CHROM' t.vcf > t.x", "", "Template file <F>: htslib cannot parse its header.\n"},
        {"a VCF.gz cut inside a block", "bcftools view -Oz t.vcf | head -c 150 > t.x", "",
         "Template file <F> is truncated: its BGZF end-of-file block is missing.\n"},
        // the last 28 bytes are the end-of-file block
        {"a VCF.gz without its end-of-file block",
         "bcftools view -Oz -o t.gz t.vcf && head -c $(( $(stat -c %s t.gz) - 28 )) t.gz > t.x", "",
         "Template file <F> is truncated: its BGZF end-of-file block is missing.\n"},
        {"a BCF damaged in its first block",
         "bcftools view -Ob -o t.bcf t.vcf && cp t.bcf t.x && printf 'XXXXXXXX' | dd of=t.x bs=1 seek=40 conv=notrunc",
         "", "Template file <F>: htslib cannot read it as VCF or BCF; it is damaged or of another format.\n"},
        // the records lie in the last block before the end-of-file block
        {"a BCF damaged in its records",
         "(cat t.vcf; for k in $(seq 1 5000); do printf '1\\t%d\\t.\\tA\\tC\\t.\\t.\\t.\\tGT\\t0|1\\n' $k; done) | "
         "bcftools view -Ob -o t.bcf && cp t.bcf t.x && "
         "printf 'XXXXXXXX' | dd of=t.x bs=1 seek=$(( $(stat -c %s t.bcf) - 50 )) conv=notrunc",
         "", "Template file <F>: htslib cannot parse record <N>; the file is damaged or not BCF.\n"},
        // the 4 bytes after BCF\2\2 give the length of the header text: here about 4 GB
        {"a BCF whose header length passes its end", "printf 'BCF\\2\\2\\335\\001\\000\\377\\n' > t.x", "",
         "Template file <F>: htslib cannot parse its header; the file is damaged or not BCF.\n"},
        {"a BGZF BCF whose header length passes its end",
         "printf 'BCF\\2\\2\\335\\001\\000\\377\\n' | bgzip -c > t.x", "",
         "Template file <F>: htslib cannot parse its header; the file is damaged or not BCF.\n"},
        // found by fuzz_vcf_template: read with threads, htslib leaked when such a header failed
        {"a BCF whose header is damaged in its second block",
         "cp '" TESSIRO_TEST_DATA "/bcf_header_damaged_in_its_second_block.bcf' t.x", "",
         "Template file <F>: htslib cannot parse its header.\n"},
        // found by fuzz_vcf_template: htslib ends the process when asked for a GT it did not store as integers
        {"a VCF whose GT htslib stores as another type",
         "cp '" TESSIRO_TEST_DATA "/vcf_gt_stored_as_another_type.vcf' t.x", "",
         "Template file <F>: htslib cannot parse line 9; the file is damaged or not VCF.\n"},
        {"an uncompressed BCF cut inside a record",
         "bcftools view -Ou -o t.bcf t.vcf && head -c $(( $(stat -c %s t.bcf) - 20 )) t.bcf > t.x", "",
         "Template file <F> is truncated: its BGZF end-of-file block is missing.\n"},
    };
    // Must come before the loop, as most of the commands start from this file.
    write("t.vcf", kMixed);
    for (FailureCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Removes the file of the case before, so that no case can read a leftover; the case of
        // the missing file would otherwise depend on its place in the table.
        std::remove((dir_ + "/t.x").c_str());
        ASSERT_EQ(shell(c.make), 0);
        std::string const path = dir_ + "/t.x";
        std::string expected = c.message;
        // Each message must hold <F>: without it find gives npos and replace throws
        // std::out_of_range.
        expected.replace(expected.find("<F>"), 3, path);
        // htslib 1.16 leaks a few bytes of its inflating threads when a stream fails past its header, which
        // the sanitizer build would report: that case reads on one thread only.
        bool const failsPastTheHeader = std::string(c.label) == "a BCF damaged in its records";
        // The message must be the same with one thread and with three.
        for (unsigned threads : {1u, 3u})
        {
            // The exception is found by comparing the label, so a change to that label in the
            // table has to be made in the comparison too, or the case runs with three threads
            // again.
            if (threads > 1 && failsPastTheHeader)
                continue;
            Outcome const outcome = read(path, c.sample, threads);
            EXPECT_FALSE(outcome.read) << threads << " threads";
            // The whole of the captured text is matched, so an extra line fails the case as much
            // as a wrong one. Neither check ends the loop, and the remaining cases still run.
            EXPECT_TRUE(matches(outcome.err, expected)) << outcome.err << "\nshould be\n" << expected;
        }
    }
}

}  // namespace

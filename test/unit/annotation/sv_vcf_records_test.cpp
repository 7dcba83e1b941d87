// The SV records of the VCF, written by saveVcf from a packed genome and hand-placed SVs, checked against the
// SVs' definitions and, where bcftools is installed, read, normalised and applied by bcftools.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/sv_vcf_records.h"
#include "annotation/vcf_writer.h"
#include "genome/packed_genome.h"
#include "support/sv_replay.h"

using namespace seqan;

namespace {

// The two vectors run in parallel. Their common index is the genomeId that the SV sites and SNPs
// refer to, so names and seqs must be filled in the same order.
struct Genome
{
    std::vector<std::string> names;
    std::vector<std::string> seqs;
};

// The standard fixes the output of mt19937 for a seed, so a test gets the same bases on each run
// and platform. The generator is passed by reference and moves on by one step per base: adding or
// reordering calls changes what later calls return.
std::string randomBases(std::mt19937 & rng, size_t count)
{
    std::string bases(count, 'A');
    for (char & c : bases)
        c = "ACGT"[rng() % 4];
    return bases;
}

std::string repeated(std::string const & unit, size_t times)
{
    std::string out;
    for (size_t k = 0; k < times; ++k)
        out += unit;
    return out;
}

PackedGenome pack(Genome const & genome)
{
    TGenomeSet seqs;
    TNameSet names;
    for (size_t g = 0; g < genome.seqs.size(); ++g)
    {
        appendValue(seqs, Dna5String(genome.seqs[g].c_str()));
        appendValue(names, CharString(genome.names[g].c_str()));
    }
    return packGenome(seqs, names);
}

// A file that cannot be opened gives an empty string and no error, so writeVcf() can read its
// output even after saveVcf() has failed.
std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeFile(std::string const & path, std::string const & text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Built on getline(): an empty field between two separators is kept, but a separator at the end
// adds no empty field. With ';' as separator a;;b gives three fields and a; gives one. Empty text
// gives none.
std::vector<std::string> split(std::string const & text, char separator)
{
    std::vector<std::string> fields;
    std::stringstream in(text);
    std::string field;
    while (std::getline(in, field, separator))
        fields.push_back(field);
    return fields;
}

// 0-based and half-open: the first base is begin, the last is end - 1. begin equal to end marks a
// point between two bases, where something is put in.
SvSite site(unsigned g, uint64_t begin, uint64_t end)
{
    return SvSite{g, begin, end};
}

// For an insertion, segment is the point of insertion. Kinds without a second place leave partner
// at its default; copies, reverse, inserted bases and genotype are set by the caller where a case
// needs them.
SvInfo makeSv(SvKind kind, SvSite segment, SvSite partner = SvSite())
{
    SvInfo sv;
    sv.kind = kind;
    sv.segment = segment;
    sv.partner = partner;
    return sv;
}

// Function catalogOf(): the SVs in source order by their segment, named sv1, sv2, ... as the placement does.
SvCatalog catalogOf(std::vector<SvInfo> svs, unsigned sequenceCount)
{
    // Ids follow the segment, not the place of the record. In everyKind() the dispersed
    // duplication with its segment at chr2:8000 becomes sv11 although it is put into chr1 at
    // 18000, so its record precedes that of sv9. The stable sort keeps equal segments in the order
    // given.
    std::stable_sort(svs.begin(), svs.end(), [](SvInfo const & a, SvInfo const & b) {
        return a.segment.genomeId < b.segment.genomeId ||
               (a.segment.genomeId == b.segment.genomeId && a.segment.begin < b.segment.begin);
    });
    SvCatalog catalog;
    catalog.svs = svs;
    for (size_t k = 0; k < catalog.svs.size(); ++k)
        catalog.svs[k].id = "sv" + std::to_string(k + 1);
    catalog.index(sequenceCount);
    return catalog;
}

// Class Scratch: a fresh directory, removed with its files.
class Scratch
{
public:
    Scratch()
    {
        // mkdtemp() puts the real name into the array. When it fails, dir_ stays empty and ok()
        // returns false; the tests assert ok() before they use a path.
        char pattern[] = "/tmp/tessiro-svvcf-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            dir_ = pattern;
    }
    ~Scratch()
    {
        if (!dir_.empty())
            std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    bool ok() const { return !dir_.empty(); }
    std::string path(std::string const & name) const { return dir_ + "/" + name; }

    // Function run(): a shell command inside the directory; its standard error lands in err.
    int run(std::string const & command, std::string & err) const
    {
        std::string const errPath = path("stderr.txt");
        // The parentheses make one redirection cover each part of a chain such as bgzip &&
        // bcftools. err is replaced on each call and holds the messages of this run alone. The
        // result is the raw status of system(): 0 means success, other values are not plain exit
        // codes.
        int const status = std::system(("cd '" + dir_ + "' && (" + command + ") 2> '" + errPath + "'").c_str());
        err = readFile(errPath);
        return status;
    }

private:
    std::string dir_;
};

bool haveBcftools()
{
    // Both programs are needed together, since bcftools index works on the output of bgzip.
    return std::system("command -v bcftools >/dev/null 2>&1 && command -v bgzip >/dev/null 2>&1") == 0;
}

std::string fastaOf(Genome const & genome)
{
    std::string out;
    for (size_t g = 0; g < genome.names.size(); ++g)
    {
        out += ">" + genome.names[g] + "\n";
        for (size_t k = 0; k < genome.seqs[g].size(); k += 60)
            out += genome.seqs[g].substr(k, 60) + "\n";
    }
    return out;
}

// Reverses fastaOf() for any line width: lines after a header are joined to the sequence it
// opened. The name is the whole header after '>', and text before the first header is ignored.
Genome parseFasta(std::string const & text)
{
    Genome genome;
    for (std::string const & line : split(text, '\n'))
    {
        if (!line.empty() && line[0] == '>')
        {
            genome.names.push_back(line.substr(1));
            genome.seqs.emplace_back();
        }
        else if (!genome.seqs.empty())
        {
            genome.seqs.back() += line;
        }
    }
    return genome;
}

// Function writeVcf(): the VCF of the SVs (and SNPs) as a run writes it; false with the message on failure.
bool writeVcf(std::string & vcf, std::string & err, Scratch const & scratch, Genome const & genome,
              SvCatalog const & catalog, TSnpInfos const & snps, TessiroOptions<IndelCheck> options)
{
    // options is a copy, so the path and catalog set here do not reach the caller, who can change
    // its own options and write again. The catalog is passed on as a pointer and stays owned by
    // the caller.
    PackedGenome const packed = pack(genome);
    options.outputVcf = scratch.path("out.vcf").c_str();
    options.svs = &catalog;
    VcfRunInfo run;
    run.reference = "source.fa";
    run.commandLine = "tessiro --sv table.txt source.fa";
    testing::internal::CaptureStderr();
    bool const written = saveVcf(packed, TIndelInfos(), snps, options, run);
    err = testing::internal::GetCapturedStderr();
    vcf = readFile(scratch.path("out.vcf"));
    return written;
}

// One data line of the VCF, its INFO keys apart.
struct Line
{
    std::vector<std::string> fields;
    std::map<std::string, std::string> info;
};

std::vector<Line> dataLines(std::string const & vcf)
{
    std::vector<Line> lines;
    for (std::string const & text : split(vcf, '\n'))
    {
        if (text.empty() || text[0] == '#')
            continue;
        Line line;
        line.fields = split(text, '\t');
        if (line.fields.size() > 7)
            for (std::string const & entry : split(line.fields[7], ';'))
            {
                size_t const eq = entry.find('=');
                // A flag without '=' is stored with an empty value. The cut is at the first '=',
                // so a value may hold further ones; if a key were repeated, the last value would
                // stay.
                line.info[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
            }
        lines.push_back(line);
    }
    return lines;
}

// Returns a pointer into lines, valid while that vector lives unchanged, or null when no record
// has the id. The result of dataLines() must therefore be kept in a variable first.
Line const * lineWithId(std::vector<Line> const & lines, std::string const & id)
{
    for (Line const & line : lines)
        if (line.fields.size() > 2 && line.fields[2] == id)
            return &line;
    return nullptr;
}

// A stretch of a sequence replaced by other bases.
struct Replacement
{
    // Coordinates are those of the source sequence. With begin equal to end nothing is removed and
    // the bases go in before that position.
    uint64_t begin;
    uint64_t end;
    std::string bases;
};

// Function replacementsOf(): what the SV does to sequence g, from its definition.
void addReplacements(std::vector<Replacement> & out, SvInfo const & sv, Genome const & genome, unsigned g)
{
    SvSite const & s = sv.segment;
    SvSite const & p = sv.partner;
    // Taken from the source, without SNPs, and from the sequence of the segment, which for a
    // dispersed copy can differ from g.
    std::string const segment = genome.seqs[s.genomeId].substr(s.begin, s.size());
    switch (sv.kind)
    {
    case SvKind::Deletion:
        if (s.genomeId == g)
            out.push_back({s.begin, s.end, ""});
        break;
    case SvKind::Insertion:
        if (s.genomeId == g)
            out.push_back({s.begin, s.begin, sv.insertedBases});
        break;
    // The segment itself stays, so copies - 1 further ones are put in behind it: 3 copies of
    // [5000, 5100) add 200 bases. Putting them in before the segment would give the same sequence,
    // which is how the VCF record at 5000 can agree.
    case SvKind::TandemDuplication:
        if (s.genomeId == g)
            out.push_back({s.end, s.end, repeated(segment, sv.copies - 1)});
        break;
    // The sequence that changes is the partner's, where the copy lands; the segment stays as it
    // is.
    case SvKind::DispersedDuplication:
        if (p.genomeId == g)
            out.push_back({p.begin, p.begin, sv.reverse ? tessiro_test::reverseComplement(segment) : segment});
        break;
    case SvKind::Inversion:
        if (s.genomeId == g)
            out.push_back({s.begin, s.end, tessiro_test::reverseComplement(segment)});
        break;
    // partner is the flank that is lost, on either side of the segment, hence min and max. For
    // [10000, 10400) with flank [10400, 10450), 450 bases are replaced by the 400 inverted ones.
    case SvKind::InversionDeletion:
        if (s.genomeId == g)
            out.push_back({std::min(s.begin, p.begin), std::max(s.end, p.end), tessiro_test::reverseComplement(segment)});
        break;
    case SvKind::InversionDuplication:
        if (p.genomeId == g)
            out.push_back({p.begin, p.begin, tessiro_test::reverseComplement(segment)});
        break;
    // Two separate tests, since both places can lie on the same sequence, which then gets two
    // replacements.
    case SvKind::Translocation:
        if (s.genomeId == g)
            out.push_back({s.begin, s.end, genome.seqs[p.genomeId].substr(p.begin, p.size())});
        if (p.genomeId == g)
            out.push_back({p.begin, p.end, segment});
        break;
    }
}

// Function expectedHaplotype(): sequence g of haplotype h (0: A or the haploid one, 1: B), built by string
// operations from the SNPs and the SVs (translocations aside) that the haplotype carries.
std::string expectedHaplotype(Genome const & genome, SvCatalog const & catalog, TSnpInfos const & snps, unsigned g,
                              unsigned h, bool diploid)
{
    // A haploid run carries everything on its one sequence, whatever the flags say.
    auto carried = [&](bool a, bool b) { return !diploid || (h == 0 ? a : b); };
    std::string seq = genome.seqs[g];
    // SNPs go first, while positions in seq are still source positions. Replacing one base changes
    // no length; the SVs after them shift what lies behind.
    for (auto const & entry : snps)
        if (entry.second.genomeId == g && carried(entry.second.inHaplotypeA, entry.second.inHaplotypeB))
            seq[entry.second.originalPos] = static_cast<char>(entry.second.base);
    std::vector<Replacement> replacements;
    for (SvInfo const & sv : catalog.svs)
        if (sv.kind != SvKind::Translocation && carried(sv.inHaplotypeA, sv.inHaplotypeB))
            addReplacements(replacements, sv, genome, g);
    // Working from the right end to the left keeps the positions of the replacements still to come
    // valid: deleting [1000, 1300) first would move the insertion at 3000 to 2700.
    std::sort(replacements.begin(), replacements.end(),
              [](Replacement const & a, Replacement const & b) { return a.begin > b.begin; });
    for (Replacement const & r : replacements)
        seq.replace(r.begin, r.end - r.begin, r.bases);
    return seq;
}

// The fixture of every kind: three sequences, fourteen SVs (two of them translocations, one within a
// sequence) and three SNPs; a deletion and a duplication large enough that their alleles span many chunks.
struct EveryKind
{
    Genome genome;
    std::vector<SvInfo> svs;
    TSnpInfos snps;
};

EveryKind everyKind()
{
    // A fixed seed. The sequences are drawn in the order of the braced list, then the inserted
    // bases of both elements, so another draw in between changes the data behind it.
    std::mt19937 rng(7);
    EveryKind f;
    f.genome.names = {"chr1", "chr2", "chr3"};
    f.genome.seqs = {randomBases(rng, 400000), randomBases(rng, 20000), randomBases(rng, 10000)};
    auto point = [](unsigned g, uint64_t p) { return site(g, p, p); };
    f.svs.push_back(makeSv(SvKind::Deletion, site(0, 1000, 1300)));
    SvInfo ins = makeSv(SvKind::Insertion, point(0, 3000));
    ins.insertedBases = randomBases(rng, 120);
    ins.element = "L1HS";
    // The insertion holds fewer bases than the element, and the expected MEINFO counts them from
    // its end: 120 bases of 6000 are positions 5881 to 6000, and the 80 of AluY's 300 are 221 to
    // 300.
    ins.elementLength = 6000;
    f.svs.push_back(ins);
    SvInfo dup = makeSv(SvKind::TandemDuplication, site(0, 5000, 5100));
    dup.copies = 3;
    f.svs.push_back(dup);
    f.svs.push_back(makeSv(SvKind::Inversion, site(0, 8000, 8500)));
    f.svs.push_back(makeSv(SvKind::InversionDeletion, site(0, 10000, 10400), site(0, 10400, 10450)));
    // Here the lost flank lies before the segment, so the span starts at partner.begin and the
    // record belongs at 12000.
    f.svs.push_back(makeSv(SvKind::InversionDeletion, site(0, 12050, 12400), site(0, 12000, 12050)));
    f.svs.push_back(makeSv(SvKind::InversionDuplication, site(0, 14000, 14300), point(0, 14350)));
    SvInfo disdup = makeSv(SvKind::DispersedDuplication, site(0, 16000, 16200), point(1, 5000));
    disdup.reverse = true;
    f.svs.push_back(disdup);
    f.svs.push_back(makeSv(SvKind::Deletion, site(0, 50000, 200000)));
    SvInfo bigDup = makeSv(SvKind::TandemDuplication, site(0, 250000, 330000));
    bigDup.copies = 2;
    f.svs.push_back(bigDup);
    f.svs.push_back(makeSv(SvKind::DispersedDuplication, site(1, 8000, 8100), point(0, 18000)));
    f.svs.push_back(makeSv(SvKind::Translocation, site(1, 12000, 12500), site(2, 3000, 3700)));
    SvInfo element = makeSv(SvKind::Insertion, point(2, 5000));
    element.insertedBases = randomBases(rng, 80);
    element.element = "AluY";
    element.elementLength = 300;
    element.reverse = true;
    f.svs.push_back(element);
    // The partner lies before the segment in the same sequence, and the places differ in size, 100
    // and 300 bases, so what lies between them shifts.
    f.svs.push_back(makeSv(SvKind::Translocation, site(2, 8000, 8100), site(2, 6000, 6300)));
    // Start of each sequence when they are laid end to end: 400000 bases of chr1, then 20000 of
    // chr2. The SNP at chr2 position 100 gets the key 400100, and originalPos keeps the position
    // within its sequence.
    uint64_t const offsets[3] = {0, 400000, 420000};
    unsigned const snpPlaces[3][2] = {{0, 2000}, {0, 399000}, {1, 100}};
    for (auto const & place : snpPlaces)
    {
        SnpInfo snp;
        snp.genomeId = place[0];
        snp.originalPos = place[1];
        char const source = f.genome.seqs[place[0]][place[1]];
        snp.base = Dna5(source == 'A' ? 'C' : 'A');
        snp.inHaplotypeA = true;
        f.snps[static_cast<int64_t>(offsets[place[0]] + place[1])] = snp;
    }
    return f;
}

// How a case gives the SVs and SNPs their haplotypes.
struct GenotypeCase
{
    char const * label;
    bool diploid;
    bool haploidChr3;  // --haploid chr3: what touches it goes to haplotype A only
};

void assignGenotypes(EveryKind & f, GenotypeCase const & c)
{
    // One counter runs through SVs and SNPs. In a diploid run a remainder of 0 puts the variant on
    // A, 1 on B and 2 on both; the 14 SVs use 0 to 13, so the SNPs get 14, 15 and 16, that is
    // both, A and B.
    unsigned k = 0;
    for (SvInfo & sv : f.svs)
    {
        unsigned const pattern = k++ % 3;
        sv.inHaplotypeA = !c.diploid || pattern != 1;
        sv.inHaplotypeB = c.diploid && pattern != 0;
        // partner is looked at just for the two kinds that can have it in another sequence than
        // the segment; a deletion or insertion leaves it at its default.
        bool const touchesChr3 = sv.segment.genomeId == 2 ||
                                 ((sv.kind == SvKind::Translocation || sv.kind == SvKind::DispersedDuplication) &&
                                  sv.partner.genomeId == 2);
        if (c.haploidChr3 && touchesChr3)
        {
            sv.inHaplotypeA = true;
            sv.inHaplotypeB = false;
        }
        // Computed last, since the chr3 rule may have changed both flags.
        sv.heterozygous = sv.inHaplotypeA != sv.inHaplotypeB;
    }
    for (auto & entry : f.snps)
    {
        unsigned const pattern = k++ % 3;
        entry.second.inHaplotypeA = !c.diploid || pattern != 1;
        entry.second.inHaplotypeB = c.diploid && pattern != 0;
    }
}

TEST(SvVcfRecords, EveryKindGivesItsFieldsAndSortedRecords)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.ok());
    EveryKind f = everyKind();
    assignGenotypes(f, GenotypeCase{"haploid", false, false});
    SvCatalog const catalog = catalogOf(f.svs, 3);
    TessiroOptions<IndelCheck> options;
    std::string vcf;
    std::string err;
    ASSERT_TRUE(writeVcf(vcf, err, scratch, f.genome, catalog, f.snps, options)) << err;
    EXPECT_EQ(err, "");

    // POS, ID, then SVTYPE, SVKIND, SVLEN, END and the copy's or element's source, as the definitions give them.
    struct Expected
    {
        char const * chrom;
        char const * pos;
        char const * id;
        char const * info;
    };
    // POS is the base before the change. A 0-based begin of 1000 is the same number as the 1-based
    // place of that base, so [1000, 1300) gives POS 1000 and END 1300. The added copies are
    // written as insertions at their anchor, hence END equals POS for sv3. sv6 starts at its lost
    // flank, so POS is 12000 although the segment begins at 12050. DUPSRC is 1-based with both
    // ends included: [14000, 14300) reads 14001-14300.
    Expected const expected[] = {
        {"chr1", "1000", "sv1", "SVTYPE=DEL;SVKIND=DEL;SVLEN=-300;END=1300"},
        {"chr1", "3000", "sv2", "SVTYPE=INS;SVKIND=INS;SVLEN=120;END=3000;MEINFO=L1HS,5881,6000,+"},
        {"chr1", "5000", "sv3", "SVTYPE=DUP;SVKIND=DUP;SVLEN=200;END=5000"},
        {"chr1", "8000", "sv4", "SVTYPE=INV;SVKIND=INV;SVLEN=500;END=8500"},
        {"chr1", "10000", "sv5", "SVTYPE=INV;SVKIND=INVDEL;SVLEN=400;END=10450"},
        {"chr1", "12000", "sv6", "SVTYPE=INV;SVKIND=INVDEL;SVLEN=350;END=12400"},
        {"chr1", "14350", "sv7", "SVTYPE=DUP;SVKIND=INVDUP;SVLEN=300;END=14350;DUPSRC=chr1:14001-14300:-"},
        {"chr1", "18000", "sv11", "SVTYPE=INS;SVKIND=DISDUP;SVLEN=100;END=18000;DUPSRC=chr2:8001-8100:+"},
        {"chr1", "50000", "sv9", "SVTYPE=DEL;SVKIND=DEL;SVLEN=-150000;END=200000"},
        {"chr1", "250000", "sv10", "SVTYPE=DUP;SVKIND=DUP;SVLEN=80000;END=250000"},
        {"chr2", "5000", "sv8", "SVTYPE=INS;SVKIND=DISDUP;SVLEN=200;END=5000;DUPSRC=chr1:16001-16200:-"},
        {"chr3", "5000", "sv13", "SVTYPE=INS;SVKIND=INS;SVLEN=80;END=5000;MEINFO=AluY,221,300,-"},
    };
    std::vector<Line> const lines = dataLines(vcf);
    std::vector<std::string> order;
    // Breakends are named like sv12_1, so the underscore leaves the two translocations, sv12 and
    // sv14, out. SNP records, whose id is a dot, stay in.
    for (Line const & line : lines)
        if (line.fields[2].find('_') == std::string::npos)
            order.push_back(line.fields[0] + ":" + line.fields[1] + " " + line.fields[2]);
    std::vector<std::string> expectedOrder;
    for (Expected const & e : expected)
    {
        SCOPED_TRACE(e.id);
        Line const * line = lineWithId(lines, e.id);
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->fields.size(), 10u);
        EXPECT_EQ(line->fields[0], e.chrom);
        EXPECT_EQ(line->fields[1], e.pos);
        EXPECT_EQ(line->fields[5] + " " + line->fields[6] + " " + line->fields[8] + " " + line->fields[9],
                  ". PASS GT 1");
        std::string info = line->fields[7];
        // Random bases next to a breakpoint can match by chance, so homology keys may or may not
        // follow; they are cut off. Without them find() gives npos and substr() keeps the whole
        // text.
        info = info.substr(0, info.find(";HOMLEN="));
        EXPECT_EQ(info, e.info);
        expectedOrder.push_back(std::string(e.chrom) + ":" + e.pos + " " + e.id);
    }
    // The SNPs' records keep "." and sit in order among the SV records.
    expectedOrder.insert(expectedOrder.begin() + 1, "chr1:2001 .");
    // The index counts the entries before it: ten SVs of chr1 and the SNP just put in fill 0 to
    // 10. The next SNP then goes to 12, ahead of sv8 at chr2:5000.
    expectedOrder.insert(expectedOrder.begin() + 11, "chr1:399001 .");
    expectedOrder.insert(expectedOrder.begin() + 12, "chr2:101 .");
    EXPECT_EQ(order, expectedOrder);
}

// An independent check of the REF and ALT columns: bcftools applies the records to the source, and
// the result must equal what expectedHaplotype() builds from the SV definitions.
TEST(SvVcfRecords, BcftoolsRebuildsEveryHaplotype)
{
    if (!haveBcftools())
        GTEST_SKIP() << "bcftools or bgzip is not installed";
    GenotypeCase const cases[] = {
        {"haploid run", false, false},
        {"diploid run", true, false},
        {"diploid run with chr3 haploid", true, true},
    };
    for (GenotypeCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        ASSERT_TRUE(scratch.ok());
        EveryKind f = everyKind();
        assignGenotypes(f, c);
        SvCatalog const catalog = catalogOf(f.svs, 3);
        TessiroOptions<IndelCheck> options;
        options.diploid = c.diploid;
        if (c.haploidChr3)
            options.haploidSequences = {0, 0, 1};
        std::string vcf;
        std::string err;
        ASSERT_TRUE(writeVcf(vcf, err, scratch, f.genome, catalog, f.snps, options)) << err;
        writeFile(scratch.path("source.fa"), fastaOf(f.genome));

        // Genotypes: phased pairs in diploid sequences, one allele elsewhere.
        for (Line const & line : dataLines(vcf))
        {
            // A haploid genotype is one character such as 1; a phased pair such as 0|1 has three.
            bool const oneAllele = !c.diploid || (c.haploidChr3 && line.fields[0] == "chr3");
            EXPECT_EQ(line.fields[9].size(), oneAllele ? 1u : 3u) << line.fields[2];
        }

        ASSERT_EQ(scratch.run("bgzip -c out.vcf > out.vcf.gz && bcftools index out.vcf.gz", err), 0) << err;
        EXPECT_EQ(scratch.run("bcftools view out.vcf.gz > /dev/null", err), 0) << err;
        // bcftools can warn and still exit with 0, so standard error is checked as well.
        EXPECT_EQ(err, "") << "bcftools view warns";
        // With --check-ref e a REF that differs from source.fa ends the run with an error.
        EXPECT_EQ(scratch.run("bcftools norm --check-ref e -f source.fa out.vcf.gz -Ov -o /dev/null", err), 0)
            << err;
        EXPECT_EQ(err.find("REF"), std::string::npos) << err;

        // expectedHaplotype() leaves translocations out, so the breakends have to go here too, or
        // the two sides would not be comparable. The new file is compressed and indexed for
        // bcftools consensus.
        ASSERT_EQ(scratch.run("bcftools view -e 'INFO/SVTYPE=\"BND\"' -Oz -o nobnd.vcf.gz out.vcf.gz && "
                              "bcftools index nobnd.vcf.gz",
                              err),
                  0)
            << err;
        for (unsigned h = 0; h < (c.diploid ? 2u : 1u); ++h)
        {
            SCOPED_TRACE("haplotype " + std::to_string(h + 1));
            std::string const out = "hap" + std::to_string(h + 1) + ".fa";
            ASSERT_EQ(scratch.run("bcftools consensus -H " + std::to_string(h + 1) + " -f source.fa -o " + out +
                                      " nobnd.vcf.gz",
                                  err),
                      0)
                << err;
            Genome const rebuilt = parseFasta(readFile(scratch.path(out)));
            ASSERT_EQ(rebuilt.names, f.genome.names);
            for (unsigned g = 0; g < 3; ++g)
            {
                // chr3 has a single haplotype in this case, so there is no second one to compare.
                if (h == 1 && c.haploidChr3 && g == 2)
                    continue;
                // EXPECT_TRUE on the comparison keeps sequences of hundreds of thousands of bases
                // out of the failure output, which names the sequence instead.
                EXPECT_TRUE(rebuilt.seqs[g] == expectedHaplotype(f.genome, catalog, f.snps, g, h, c.diploid))
                    << f.genome.names[g] << " differs";
            }
        }
    }
}

// A source coordinate: sequence and 0-based position.
typedef std::pair<unsigned, uint64_t> Coordinate;

// Function novelAdjacencies(): the pairs of bases that follow each other in the sequences a translocation
// derives, and in no source sequence.
std::set<std::pair<Coordinate, Coordinate> > novelAdjacencies(Genome const & genome, SvInfo const & sv)
{
    // Each base is represented by its source coordinate, so after the exchange a neighbour that
    // was not next in the source shows by its number, even when the bases happen to be equal.
    std::vector<std::vector<Coordinate> > seqs(genome.seqs.size());
    for (unsigned g = 0; g < seqs.size(); ++g)
        for (uint64_t p = 0; p < genome.seqs[g].size(); ++p)
            seqs[g].push_back(Coordinate(g, p));
    auto stretch = [&](SvSite const & s) {
        return std::vector<Coordinate>(seqs[s.genomeId].begin() + s.begin, seqs[s.genomeId].begin() + s.end);
    };
    std::vector<Coordinate> const x = stretch(sv.segment);
    std::vector<Coordinate> const y = stretch(sv.partner);
    // The exchange can change lengths, so within one sequence the place further right is edited
    // first and the other keeps its positions. On two sequences the order does not matter and the
    // segment counts as later.
    SvSite const & later = sv.partner.genomeId == sv.segment.genomeId && sv.partner.begin > sv.segment.begin
                               ? sv.partner
                               : sv.segment;
    bool const partnerLater = &later == &sv.partner;
    std::vector<Coordinate> & laterSeq = seqs[later.genomeId];
    laterSeq.erase(laterSeq.begin() + later.begin, laterSeq.begin() + later.end);
    laterSeq.insert(laterSeq.begin() + later.begin, partnerLater ? x.begin() : y.begin(),
                    partnerLater ? x.end() : y.end());
    SvSite const & earlier = partnerLater ? sv.segment : sv.partner;
    std::vector<Coordinate> & earlierSeq = seqs[earlier.genomeId];
    earlierSeq.erase(earlierSeq.begin() + earlier.begin, earlierSeq.begin() + earlier.end);
    earlierSeq.insert(earlierSeq.begin() + earlier.begin, partnerLater ? y.begin() : x.begin(),
                      partnerLater ? y.end() : x.end());
    std::set<std::pair<Coordinate, Coordinate> > novel;
    for (std::vector<Coordinate> const & seq : seqs)
        for (size_t k = 0; k + 1 < seq.size(); ++k)
            if (seq[k].first != seq[k + 1].first || seq[k].second + 1 != seq[k + 1].second)
                novel.insert(std::make_pair(seq[k], seq[k + 1]));
    return novel;
}

TEST(SvVcfRecords, BreakendsNameTheNovelAdjacenciesOfATranslocation)
{
    std::mt19937 rng(3);
    Genome genome;
    genome.names = {"chrX", "chrY"};
    genome.seqs = {randomBases(rng, 3000), randomBases(rng, 2500)};
    struct TranslocationCase
    {
        char const * label;
        SvSite segment;
        SvSite partner;
    };
    TranslocationCase const cases[] = {
        {"two sequences", site(0, 1000, 1400), site(1, 600, 1500)},
        {"one sequence, the partner after", site(0, 500, 800), site(0, 1500, 1501)},
        {"one sequence, the partner before", site(1, 1800, 1801), site(1, 400, 900)},
    };
    for (TranslocationCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        ASSERT_TRUE(scratch.ok());
        SvCatalog const catalog = catalogOf({makeSv(SvKind::Translocation, c.segment, c.partner)}, 2);
        std::string vcf;
        std::string err;
        ASSERT_TRUE(writeVcf(vcf, err, scratch, genome, catalog, TSnpInfos(), TessiroOptions<IndelCheck>())) << err;
        std::vector<Line> const lines = dataLines(vcf);
        // Four new adjacencies, each told by two mate records.
        ASSERT_EQ(lines.size(), 8u);
        std::map<std::string, unsigned> index{{"chrX", 0}, {"chrY", 1}};
        std::set<std::pair<Coordinate, Coordinate> > claimed;
        std::set<std::string> ids;
        for (Line const & line : lines)
        {
            SCOPED_TRACE(line.fields[2]);
            ids.insert(line.fields[2]);
            // POS is 1-based, the coordinates here are 0-based. at() throws on an unknown sequence
            // name.
            Coordinate const self(index.at(line.fields[0]), std::stoull(line.fields[1]) - 1);
            EXPECT_EQ(line.fields[3], std::string(1, genome.seqs[self.first][self.second]));
            EXPECT_EQ(line.info.at("SVTYPE"), "BND");
            EXPECT_EQ(line.info.at("SVKIND"), "TRA");
            EXPECT_EQ(line.info.at("EVENT"), "sv1");
            // The mate names this record back and sits where the ALT points.
            Line const * mate = lineWithId(lines, line.info.at("MATEID"));
            ASSERT_NE(mate, nullptr);
            EXPECT_EQ(mate->info.at("MATEID"), line.fields[2]);
            std::string const & alt = line.fields[4];
            // Two ALT forms are accepted. A[chrY:601[ says that the base at chrY:601 follows this
            // one; ]chrX:1000]G says that the base at chrX:1000 comes before it. The forms for
            // inverted joins fail the checks below, since a translocation here keeps the direction
            // of both segments.
            bool const after = alt[0] != ']';
            std::string const ref = line.fields[3];
            EXPECT_EQ(after ? alt.substr(0, 1) : alt.substr(alt.size() - 1), ref);
            // Three characters are not part of the target, the base and two brackets: A[chrY:601[
            // has 11, so 8 remain from index 2.
            std::string const target = after ? alt.substr(2, alt.size() - 3) : alt.substr(1, alt.size() - 3);
            EXPECT_EQ(alt[after ? 1 : 0], after ? '[' : ']');
            EXPECT_EQ(target, mate->fields[0] + ":" + mate->fields[1]);
            size_t const colon = target.rfind(':');
            Coordinate const other(index.at(target.substr(0, colon)), std::stoull(target.substr(colon + 1)) - 1);
            // Stored as left base, right base whichever mate is read, so the two mates fall on the
            // same entry and eight records leave four.
            claimed.insert(after ? std::make_pair(self, other) : std::make_pair(other, self));
        }
        EXPECT_EQ(ids, (std::set<std::string>{"sv1_1", "sv1_2", "sv1_3", "sv1_4", "sv1_5", "sv1_6", "sv1_7", "sv1_8"}));
        EXPECT_EQ(claimed, novelAdjacencies(genome, catalog.svs[0]));
        EXPECT_EQ(claimed.size(), 4u);

        if (!haveBcftools())
            continue;
        writeFile(scratch.path("source.fa"), fastaOf(genome));
        EXPECT_EQ(scratch.run("bcftools norm --check-ref e -f source.fa out.vcf -Ov -o /dev/null", err), 0) << err;
    }
}

// Breakpoint homology: HOMLEN, HOMSEQ and CIPOS of one SV placed in a run of a repeat unit, as the room on
// each side and the cap (the least distance or the margin) give them.
TEST(SvVcfRecords, HomologyCountsTheRoomOfTheBreakpointUpToTheCap)
{
    // 300 random bases, GG, (AC) x 20 from position 302 to 342, TT, 300 random bases; a second sequence holds
    // AAAAAA after a TTTT segment for the inverted copy.
    std::mt19937 rng(11);
    std::string const repeat = repeated("AC", 20);
    Genome genome;
    genome.names = {"rep", "inv"};
    // The unlike letters around the repeats, GG and TT in rep and G in inv, stop a slide at a
    // known place whatever the random bases are.
    genome.seqs = {randomBases(rng, 300) + "GG" + repeat + "TT" + randomBases(rng, 300),
                   "G" + randomBases(rng, 300) + "GTTTTAAAAAAAAG" + randomBases(rng, 300)};
    // rep: the repeat is [302, 342). inv: TTTT at [302, 306), AAAAAA at [306, 312), AA, then G at 314.
    std::string const & rep = genome.seqs[0];
    std::string const & inv = genome.seqs[1];
    // The positions in the cases are fixed numbers, so a changed layout has to fail here first.
    ASSERT_EQ(rep.substr(302, 40), repeat);
    ASSERT_EQ(inv.substr(302, 12), "TTTTAAAAAAAA");
    auto point = [](unsigned g, uint64_t p) { return site(g, p, p); };
    struct HomologyCase
    {
        char const * label;
        SvInfo sv;
        int minDistance;
        unsigned svMargin;
        std::string homology;  // the expected ";HOMLEN=...;HOMSEQ=...;CIPOS=..." or empty
    };
    // An insertion takes nothing out, so its room is counted from one point: 320 - 302 = 18 to the
    // left and 342 - 320 = 22 to the right, 40 together.
    SvInfo insertion = makeSv(SvKind::Insertion, point(0, 320));
    insertion.insertedBases = "AC";
    // Sliding over its own two bases is not capped, so with a cap of 3 it moves 3 to the left and
    // 2 + 3 = 5 to the right.
    SvInfo dup = makeSv(SvKind::TandemDuplication, site(0, 320, 322));
    dup.copies = 3;
    // TTTT gives AAAA, put in at 312 behind a flank of six bases. The slide left passes the flank
    // to 306 and meets T; to the right two more A follow before the G at 314.
    SvInfo invdup = makeSv(SvKind::InversionDuplication, site(1, 302, 306), point(1, 312));
    // TT put in before the A at 330, after the C at 329, matches neither side.
    SvInfo disdup = makeSv(SvKind::DispersedDuplication, site(1, 302, 304), point(0, 330));
    // Each HOMSEQ expected here starts at the breakpoint less the left room: 320 - 5 = 315 for a
    // cap of 5, with 5 + 5 = 10 bases. The cap is the smaller of minDistance, taken as at least 1,
    // and svMargin.
    std::vector<HomologyCase> cases = {
        // One unit out of the middle: the room is 18 bases to the left and 20 to the right.
        {"deletion, room below the cap", makeSv(SvKind::Deletion, site(0, 320, 322)), 60, 100,
         ";HOMLEN=38;HOMSEQ=" + rep.substr(302, 38) + ";CIPOS=-18,20"},
        {"deletion, the least distance caps", makeSv(SvKind::Deletion, site(0, 320, 322)), 5, 100,
         ";HOMLEN=10;HOMSEQ=" + rep.substr(315, 10) + ";CIPOS=-5,5"},
        {"deletion, the margin caps", makeSv(SvKind::Deletion, site(0, 320, 322)), 60, 7,
         ";HOMLEN=14;HOMSEQ=" + rep.substr(313, 14) + ";CIPOS=-7,7"},
        {"deletion, a least distance of 0 counts as 1", makeSv(SvKind::Deletion, site(0, 320, 322)), 0, 100,
         ";HOMLEN=2;HOMSEQ=" + rep.substr(319, 2) + ";CIPOS=-1,1"},
        // The whole repeat: GG before and TT after match nothing of it.
        {"deletion of the whole repeat", makeSv(SvKind::Deletion, site(0, 302, 342)), 60, 100, ""},
        {"insertion of a unit", insertion, 60, 100, ";HOMLEN=40;HOMSEQ=" + repeat + ";CIPOS=-18,22"},
        {"insertion of a unit, capped", insertion, 3, 100,
         ";HOMLEN=6;HOMSEQ=" + rep.substr(317, 6) + ";CIPOS=-3,3"},
        // The slide through the duplicated segment is free; only what lies beyond it is capped.
        {"duplication, capped beyond its segment", dup, 3, 100,
         ";HOMLEN=8;HOMSEQ=" + rep.substr(317, 8) + ";CIPOS=-3,5"},
        // The inverted copy AAAA slides left through its flank of six A, past the cap of 2, and then stops at T.
        {"inverted duplication, free through its flank", invdup, 2, 100,
         ";HOMLEN=8;HOMSEQ=" + inv.substr(306, 8) + ";CIPOS=-6,2"},
        {"dispersed copy, no room", disdup, 60, 100, ""},
    };
    for (HomologyCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        Scratch scratch;
        ASSERT_TRUE(scratch.ok());
        SvCatalog const catalog = catalogOf({c.sv}, 2);
        TessiroOptions<IndelCheck> options;
        options.minDistance = c.minDistance;
        options.svMargin = c.svMargin;
        std::string vcf;
        std::string err;
        ASSERT_TRUE(writeVcf(vcf, err, scratch, genome, catalog, TSnpInfos(), options)) << err;
        std::vector<Line> const lines = dataLines(vcf);
        ASSERT_EQ(lines.size(), 1u);
        std::string const & info = lines[0].fields[7];
        size_t const at = info.find(";HOMLEN=");
        // The homology keys end the INFO column, so the text from HOMLEN on is compared whole, and
        // an empty expectation means that the keys are absent.
        EXPECT_EQ(at == std::string::npos ? "" : info.substr(at), c.homology);
        // In symbolic records the homology is the same.
        options.svSymbolic = true;
        ASSERT_TRUE(writeVcf(vcf, err, scratch, genome, catalog, TSnpInfos(), options)) << err;
        std::string const symbolic = dataLines(vcf)[0].fields[7];
        size_t const symbolicAt = symbolic.find(";HOMLEN=");
        EXPECT_EQ(symbolicAt == std::string::npos ? "" : symbolic.substr(symbolicAt), c.homology);
    }
}

TEST(SvVcfRecords, SymbolicRecordsKeepTheAnchorBaseOnly)
{
    Scratch scratch;
    ASSERT_TRUE(scratch.ok());
    EveryKind f = everyKind();
    assignGenotypes(f, GenotypeCase{"diploid", true, false});
    SvCatalog const catalog = catalogOf(f.svs, 3);
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    options.svSymbolic = true;
    std::string vcf;
    std::string err;
    ASSERT_TRUE(writeVcf(vcf, err, scratch, f.genome, catalog, f.snps, options)) << err;
    std::string const & chr1 = f.genome.seqs[0];
    struct SymbolicCase
    {
        char const * id;
        std::string ref;
        char const * alt;  // null: sequence-resolved, as without --sv-symbolic
        char const * info;
    };
    // Strings are indexed from 0, so index 999 of chr1 is the base at POS 1000. The symbolic
    // records keep that one base as REF. END of sv3 is now 5100, the end of the duplicated
    // segment, where the sequence-resolved record has 5000. sv5 has no symbolic form: its REF
    // holds the anchor and the 450 bases of segment and flank, 451 together.
    SymbolicCase const cases[] = {
        {"sv1", chr1.substr(999, 1), "<DEL>", "SVTYPE=DEL;SVKIND=DEL;SVLEN=-300;END=1300"},
        {"sv2", chr1.substr(2999, 1), "<INS>", "SVTYPE=INS;SVKIND=INS;SVLEN=120;END=3000;MEINFO=L1HS,5881,6000,+"},
        {"sv3", chr1.substr(4999, 1), "<DUP>", "SVTYPE=DUP;SVKIND=DUP;SVLEN=200;END=5100"},
        {"sv4", chr1.substr(7999, 1), "<INV>", "SVTYPE=INV;SVKIND=INV;SVLEN=500;END=8500"},
        {"sv9", chr1.substr(49999, 1), "<DEL>", "SVTYPE=DEL;SVKIND=DEL;SVLEN=-150000;END=200000"},
        {"sv5", chr1.substr(9999, 451), nullptr, "SVTYPE=INV;SVKIND=INVDEL;SVLEN=400;END=10450"},
        {"sv7", chr1.substr(14349, 1), nullptr, "SVTYPE=DUP;SVKIND=INVDUP;SVLEN=300;END=14350;DUPSRC=chr1:14001-14300:-"},
    };
    std::vector<Line> const lines = dataLines(vcf);
    for (SymbolicCase const & c : cases)
    {
        SCOPED_TRACE(c.id);
        Line const * line = lineWithId(lines, c.id);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->fields[3], c.ref);
        if (c.alt != nullptr)
            EXPECT_EQ(line->fields[4], c.alt);
        else
            EXPECT_GT(line->fields[4].size(), 1u);
        std::string info = line->fields[7];
        EXPECT_EQ(info.substr(0, info.find(";HOMLEN=")), c.info);
    }
    // Symbolic alleles are not used for translocations: their ALT stays a breakend.
    Line const * breakend = lineWithId(lines, "sv12_1");
    ASSERT_NE(breakend, nullptr);
    EXPECT_EQ(breakend->fields[4].find('<'), std::string::npos);

    // One ALT line per symbolic allele; the DEL line once.
    for (char const * alt : {"DEL", "INS", "DUP", "INV"})
    {
        // The comma ends the id, so a longer id that starts the same does not match.
        std::string const key = std::string("##ALT=<ID=") + alt + ",";
        size_t const first = vcf.find(key);
        EXPECT_NE(first, std::string::npos) << alt;
        EXPECT_EQ(vcf.find(key, first + 1), std::string::npos) << alt;
    }

    if (!haveBcftools())
        return;
    writeFile(scratch.path("source.fa"), fastaOf(f.genome));
    EXPECT_EQ(scratch.run("bcftools view out.vcf > /dev/null", err), 0) << err;
    EXPECT_EQ(err, "") << "bcftools view warns";
    EXPECT_EQ(scratch.run("bcftools norm --check-ref e -f source.fa out.vcf -Ov -o /dev/null", err), 0) << err;
    // bcftools reads END and SVLEN as the integers they are declared as.
    ASSERT_EQ(scratch.run("bcftools query -i 'ID=\"sv3\"' -f '%POS %INFO/END %INFO/SVLEN\\n' out.vcf > q.txt", err),
              0)
        << err;
    // POS, END and SVLEN of sv3: END is 5000 + 100, SVLEN the 2 added copies of 100 bases.
    EXPECT_EQ(readFile(scratch.path("q.txt")), "5000 5100 200\n");
}

// The header of an --sv run declares every key the SV records use, also when no SV was placed; the lost
// sequence's DEL line and --sv-symbolic's share one line.
TEST(SvVcfRecords, HeaderDeclaresTheSvKeysOnce)
{
    Genome genome;
    genome.names = {"chr1", "tiny"};
    std::mt19937 rng(5);
    genome.seqs = {randomBases(rng, 1000), "ACGTA"};
    TIndelInfos indels;
    IndelInfo lost;
    lost.genomeId = 1;
    lost.originalPos = 0;
    lost.size = 5;
    lost.inHaplotypeA = true;
    // A deletion of 5 bases from position 0 removes the whole sequence tiny. The key is its place
    // behind the 1000 bases of chr1.
    indels[1000] = lost;
    for (bool symbolic : {false, true})
    {
        SCOPED_TRACE(symbolic ? "symbolic" : "sequence-resolved");
        Scratch scratch;
        ASSERT_TRUE(scratch.ok());
        // An empty catalog still makes this a run with SVs, because options.svs is set, so the
        // header must declare their keys.
        SvCatalog const catalog = catalogOf({}, 2);
        TessiroOptions<IndelCheck> options;
        options.svSymbolic = symbolic;
        options.outputVcf = scratch.path("out.vcf").c_str();
        options.svs = &catalog;
        VcfRunInfo run;
        PackedGenome const packed = pack(genome);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(saveVcf(packed, indels, TSnpInfos(), options, run));
        testing::internal::GetCapturedStderr();
        std::string const vcf = readFile(scratch.path("out.vcf"));
        for (char const * key : {"SVTYPE", "SVKIND", "SVLEN", "END", "HOMLEN", "HOMSEQ", "CIPOS", "DUPSRC",
                                 "MEINFO", "MATEID", "EVENT"})
            EXPECT_NE(vcf.find(std::string("##INFO=<ID=") + key + ","), std::string::npos) << key;
        size_t const del = vcf.find("##ALT=<ID=DEL,");
        ASSERT_NE(del, std::string::npos);
        EXPECT_EQ(vcf.find("##ALT=<ID=DEL,", del + 1), std::string::npos);
        // The INV allele line belongs to symbolic mode alone, while DEL is needed in both modes
        // for the lost sequence.
        EXPECT_EQ(vcf.find("##ALT=<ID=INV,") != std::string::npos, symbolic);
        std::vector<Line> const lines = dataLines(vcf);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].fields[4], "<DEL>");
        if (!haveBcftools())
            continue;
        std::string err;
        EXPECT_EQ(scratch.run("bcftools view out.vcf > /dev/null", err), 0) << err;
        EXPECT_EQ(err, "");
    }
}

}  // namespace

// The SV info lines of every kind, the file they go into, and their replay onto the source: the file alone
// rebuilds each haplotype.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "annotation/sv_info_writer.h"
#include "support/stream_capture.h"
#include "support/sv_catalogs.h"
#include "support/sv_replay.h"

using namespace seqan;
using namespace tessiro_test;

namespace {

// Checks the SV info lines from two sides: as exact text, and by replaying them onto the source
// sequences to see whether they rebuild each haplotype. allKindsCatalog() supplies the SVs,
// infoTextOf() turns them into lines, and replaySvInfos() gets only those lines, the names and the
// sources, so whatever a line fails to say is missing from the rebuilt sequence. SvGenome supplies
// both the names and the sources, which keeps the sequence numbers in the catalog matched to the
// names in the lines.
TNameSet nameSetOf(std::vector<std::string> const & names)
{
    TNameSet set;
    for (std::string const & name : names)
        appendValue(set, name.c_str());
    return set;
}

// Joins the lines in catalog order with nothing between them, since each line ends in its own line
// break. The result serves as input for the replay and as the expected content of the saved file.
std::string infoTextOf(SvCatalog const & catalog, bool diploid)
{
    TNameSet const names = nameSetOf(SvGenome().names);
    std::string text;
    for (SvInfo const & sv : catalog.svs)
        text += formatSvInfoLine(sv, names, diploid);
    return text;
}

std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SvInfoWriter, OneLinePerKindWithItsAttributes)
{
    SvCatalog const catalog = allKindsCatalog(false);
    // Stretches are written counted from 1 with the end included: sv1 deletes [3,6) and reads 4 to
    // 6. A point is written as the base after it, twice for an INS: sv2 inserts before place 9 and
    // reads 10 and 10. Partners follow the same rule, so chr2:6 means the point 5. The deleted
    // flank of an INVDEL may follow its segment, as in sv6, or come before it, as in sv12.
    char const * const expected[] = {
        "chr1\tsimulated\tDEL\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=101;geno=homo\n",
        "chr1\tsimulated\tINS\t10\t10\t.\t+\t.\tID=sv2;size=6;posA=102;seq=GGGTTT;geno=homo\n",
        "chr1\tsimulated\tDUP\t13\t15\t.\t+\t.\tID=sv3;size=3;posA=103;copies=3;geno=homo\n",
        "chr1\tsimulated\tDISDUP\t19\t21\t.\t+\t.\tID=sv4;size=3;posA=104;strand=-;partner=chr2:6;geno=homo\n",
        "chr1\tsimulated\tINV\t25\t28\t.\t+\t.\tID=sv5;size=4;posA=105;geno=homo\n",
        "chr1\tsimulated\tINVDEL\t32\t34\t.\t+\t.\tID=sv6;size=3;posA=106;deleted=35-36;geno=homo\n",
        "chr1\tsimulated\tINVDUP\t40\t42\t.\t+\t.\tID=sv7;size=3;posA=107;partner=chr1:46;geno=homo\n",
        "chr1\tsimulated\tTRA\t49\t52\t.\t+\t.\tID=sv8;size=4;posA=108;partner=chr2:11-15;geno=homo\n",
        "chr2\tsimulated\tINS\t21\t21\t.\t+\t.\tID=sv9;size=4;posA=109;strand=-;element=L1;seq=ACCA;geno=homo\n",
        "chr2\tsimulated\tDISDUP\t26\t28\t.\t+\t.\tID=sv10;size=3;posA=110;strand=+;partner=chr1:56;geno=homo\n",
        "chr2\tsimulated\tTRA\t31\t33\t.\t+\t.\tID=sv11;size=3;posA=111;partner=chr2:36-38;geno=homo\n",
        "chr2\tsimulated\tINVDEL\t44\t46\t.\t+\t.\tID=sv12;size=3;posA=112;deleted=42-43;geno=homo\n",
    };
    TNameSet const names = nameSetOf(SvGenome().names);
    // The loop indexes expected by the catalog's length, so the two must be equally long. An SV
    // added to allKindsCatalog() needs a line here.
    ASSERT_EQ(catalog.svs.size(), sizeof(expected) / sizeof(expected[0]));
    for (size_t k = 0; k < catalog.svs.size(); ++k)
        EXPECT_EQ(formatSvInfoLine(catalog.svs[k], names, false), expected[k]);
}

TEST(SvInfoWriter, HaplotypePositionsAndGenotypeFollowTheCarriers)
{
    TNameSet const names = nameSetOf({"chr1"});
    struct Case
    {
        char const * label;
        bool diploid;
        bool a;
        bool b;
        char const * attributes;
    };
    // A haplotype's position is written only if that haplotype carries the SV, and a haploid run
    // leaves out posB even when the B flag is set. Stored positions count from 0, so 41 and 51 are
    // written as 42 and 52.
    Case const cases[] = {
        {"haploid: posA only, whatever B says", false, true, true, "ID=sv3;size=5;posA=42;geno=homo\n"},
        {"diploid, both haplotypes", true, true, true, "ID=sv3;size=5;posA=42;posB=52;geno=homo\n"},
        {"diploid, A only", true, true, false, "ID=sv3;size=5;posA=42;geno=het\n"},
        {"diploid, B only", true, false, true, "ID=sv3;size=5;posB=52;geno=het\n"},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        SvInfo sv = svOf(SvKind::Deletion, svSite(0, 10, 15));
        sv.id = "sv3";
        sv.posA = 41;
        sv.posB = 51;
        sv.inHaplotypeA = c.a;
        sv.inHaplotypeB = c.b;
        // A haploid run has no heterozygous SVs, whatever the two flags say.
        sv.heterozygous = c.diploid && c.a != c.b;
        EXPECT_EQ(formatSvInfoLine(sv, names, c.diploid), std::string("chr1\tsimulated\tDEL\t11\t15\t.\t+\t.\t") +
                                                              c.attributes);
    }
}

TEST(SvInfoWriter, WholeNamesAsStoredAlsoInThePartner)
{
    TNameSet names;
    // The blank is part of the name: the writer must not cut it at the first word.
    appendValue(names, "chr1 first");
    CharString withNul = "chr";
    // The NUL is appended as a single character because a C string would end at it.
    appendValue(withNul, '\0');
    append(withNul, "2");
    appendValue(names, withNul);
    SvInfo sv = svOf(SvKind::Translocation, svSite(0, 4, 8), svSite(1, 0, 2));
    sv.id = "sv1";
    // The literal is split after \0 because "\02" would be read as one octal escape. sizeof counts
    // the NUL in the middle as well as the closing one, so taking off 1 leaves the exact length of
    // the line.
    char const expected[] = "chr1 first\tsimulated\tTRA\t5\t8\t.\t+\t.\tID=sv1;size=4;posA=1;partner=chr\0"
                            "2:1-2;geno=homo\n";
    EXPECT_EQ(formatSvInfoLine(sv, names, false), std::string(expected, sizeof(expected) - 1));
}

TEST(SvInfoReplay, TheFileAloneRebuildsEveryHaplotype)
{
    SvGenome const genome;
    std::string const & a = genome.sources[0];
    std::string const & b = genome.sources[1];
    // Built by hand from source pieces, in the order of the SVs: [3,6) is left out, GGGTTT goes in
    // at 9, and copies=3 means [12,15) stands three times in all, so two are added. [34,36) goes
    // with the INVDEL, the reversed copy of [39,42) lands at 45, and chr2 [10,15) takes the place
    // of [48,52).
    std::string const haploid1 = cut(a, 0, 3) + cut(a, 6, 9) + "GGGTTT" + cut(a, 9, 15) + cut(a, 12, 15) +
                                 cut(a, 12, 15) + cut(a, 15, 24) + reverseComplement(cut(a, 24, 28)) + cut(a, 28, 31) +
                                 reverseComplement(cut(a, 31, 34)) + cut(a, 36, 45) +
                                 reverseComplement(cut(a, 39, 42)) + cut(a, 45, 48) + cut(b, 10, 15) + cut(a, 52, 55) +
                                 cut(b, 25, 28) + cut(a, 55, 60);
    // ACCA goes in as written although its line says strand=-, so seq already reads in the
    // direction of the source. The trade within chr2 swaps [30,33) and [35,38) around the two
    // bases between them, which stay in place.
    std::string const haploid2 = cut(b, 0, 5) + reverseComplement(cut(a, 18, 21)) + cut(b, 5, 10) + cut(a, 48, 52) +
                                 cut(b, 15, 20) + "ACCA" + cut(b, 20, 30) + cut(b, 35, 38) + cut(b, 33, 35) +
                                 cut(b, 30, 33) + cut(b, 38, 41) + reverseComplement(cut(b, 43, 46)) + cut(b, 46, 50);
    // Haplotype A lacks sv3, sv6, sv9 and sv11, so for example [28,45) of chr1 stays in one piece.
    std::string const a1 = cut(a, 0, 3) + cut(a, 6, 9) + "GGGTTT" + cut(a, 9, 24) + reverseComplement(cut(a, 24, 28)) +
                           cut(a, 28, 45) + reverseComplement(cut(a, 39, 42)) + cut(a, 45, 48) + cut(b, 10, 15) +
                           cut(a, 52, 55) + cut(b, 25, 28) + cut(a, 55, 60);
    std::string const a2 = cut(b, 0, 5) + reverseComplement(cut(a, 18, 21)) + cut(b, 5, 10) + cut(a, 48, 52) +
                           cut(b, 15, 41) + reverseComplement(cut(b, 43, 46)) + cut(b, 46, 50);
    // Haplotype B lacks sv1, sv4, sv7, sv10 and sv12. Only sv2, sv5 and sv8 are on both.
    std::string const b1 = cut(a, 0, 9) + "GGGTTT" + cut(a, 9, 15) + cut(a, 12, 15) + cut(a, 12, 15) + cut(a, 15, 24) +
                           reverseComplement(cut(a, 24, 28)) + cut(a, 28, 31) + reverseComplement(cut(a, 31, 34)) +
                           cut(a, 36, 48) + cut(b, 10, 15) + cut(a, 52, 60);
    std::string const b2 = cut(b, 0, 10) + cut(a, 48, 52) + cut(b, 15, 20) + "ACCA" + cut(b, 20, 30) + cut(b, 35, 38) +
                           cut(b, 33, 35) + cut(b, 30, 33) + cut(b, 38, 50);

    {
        SCOPED_TRACE("haploid");
        SvReplay const replay = replaySvInfos(infoTextOf(allKindsCatalog(false), false), genome.names,
                                              genome.sources, false);
        ASSERT_EQ(replay.error, "");
        EXPECT_EQ(replay.sequences[0], (std::vector<std::string>{haploid1, haploid2}));
        // A haploid replay fills the first haplotype only.
        EXPECT_TRUE(replay.sequences[1].empty());
        // The places of the anchors: the DEL's start; the INS after 3 kept and 3 deleted bases; the DUP's
        // segment start after the 6 inserted; the DISDUP copy of sv4 at chr2 5; the TRA's first segment after 58
        // bases of chr1; the INVDEL of chr2 at its flank's start 41, moved by sv4's copy of 3, sv8 trading 5
        // bases for 4 and the INS of 4.
        std::vector<uint64_t> const & places = replay.anchorPlaces[0];
        ASSERT_EQ(places.size(), 12u);
        EXPECT_EQ(places[0], 3u);
        EXPECT_EQ(places[1], 6u);
        EXPECT_EQ(places[2], 15u);
        EXPECT_EQ(places[3], 5u);
        // 48 in the source, less 3 for the DEL, plus 6 for the INS, plus 6 for two more copies of
        // the DUP, less 2 for the INVDEL, plus 3 for the INVDUP gives 58.
        EXPECT_EQ(places[7], 58u);
        EXPECT_EQ(places[11], 41u + 3u - 1u + 4u);
    }
    {
        SCOPED_TRACE("diploid");
        SvReplay const replay = replaySvInfos(infoTextOf(allKindsCatalog(true), true), genome.names,
                                              genome.sources, true);
        ASSERT_EQ(replay.error, "");
        EXPECT_EQ(replay.sequences[0], (std::vector<std::string>{a1, a2}));
        EXPECT_EQ(replay.sequences[1], (std::vector<std::string>{b1, b2}));
        EXPECT_EQ(replay.anchorPlaces[1][0], kNotCarried) << "B does not carry sv1";
        // The DUP's segment starts at 12 and only the 6 inserted bases come before it, which gives
        // 18 where the haploid replay gives 15.
        EXPECT_EQ(replay.anchorPlaces[1][2], 12u + 6u) << "B keeps the bases sv1 deletes in A";
    }
}

TEST(SvInfoReplay, RefusesLinesThatCannotRebuildTheHaplotypes)
{
    SvGenome const genome;
    std::string const del = "chr1\tsimulated\tDEL\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=4;geno=homo\n";
    struct Case
    {
        char const * label;
        std::string text;
        bool diploid;
    };
    // Each case breaks one rule. The overlapping pair shares base 6, since ends are included. The
    // INV ends at 61 on a sequence of 60 bases. Two inserts at one point leave their order open.
    // The INVDEL skips base 7 between its segment, 4 to 6, and its flank, 8 to 9.
    Case const cases[] = {
        {"a size other than the stretch's", "chr1\tsimulated\tDEL\t4\t6\t.\t+\t.\tID=sv1;size=2;posA=4;geno=homo\n",
         false},
        {"an unknown sequence", "chrX\tsimulated\tDEL\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=4;geno=homo\n", false},
        {"a stretch past the end", "chr1\tsimulated\tINV\t58\t61\t.\t+\t.\tID=sv1;size=4;posA=4;geno=homo\n", false},
        {"overlapping stretches", del + "chr1\tsimulated\tINV\t6\t8\t.\t+\t.\tID=sv2;size=3;posA=4;geno=homo\n",
         false},
        {"two copies at one point",
         "chr1\tsimulated\tINS\t10\t10\t.\t+\t.\tID=sv1;size=1;posA=4;seq=A;geno=homo\n"
         "chr1\tsimulated\tINS\t10\t10\t.\t+\t.\tID=sv2;size=1;posA=4;seq=C;geno=homo\n",
         false},
        {"a heterozygous line on both haplotypes",
         "chr1\tsimulated\tDEL\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=4;posB=4;geno=het\n", true},
        {"an INVDEL flank apart from its segment",
         "chr1\tsimulated\tINVDEL\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=4;deleted=8-9;geno=homo\n", false},
        {"a DISDUP without its strand",
         "chr1\tsimulated\tDISDUP\t4\t6\t.\t+\t.\tID=sv1;size=3;posA=4;partner=chr2:6;geno=homo\n", false},
    };
    // The plain deletion must replay without an error first. Otherwise the cases below could be
    // refused for something they share with it and still pass.
    EXPECT_EQ(replaySvInfos(del, genome.names, genome.sources, false).error, "");
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        EXPECT_NE(replaySvInfos(c.text, genome.names, genome.sources, c.diploid).error, "");
    }
}

TEST(SvInfoWriter, SavesTheLinesInCatalogOrderThroughTheOutputRules)
{
    char pattern[] = "/tmp/tessiro-svinfo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    SvGenome const genome;
    TNameSet const names = nameSetOf(genome.names);
    SvCatalog const catalog = allKindsCatalog(true);
    TessiroOptions<IndelCheck> options;
    options.diploid = true;
    options.output = dir + "/sim.fa";

    ASSERT_TRUE(saveSvInfos(catalog, names, options, "genome.fa"));
    // With no path of its own set, the file is named after the output with .sv.info added.
    EXPECT_EQ(readFile(dir + "/sim.fa.sv.info"), infoTextOf(catalog, true));

    // A path given here takes the place of the derived one, and output can stay set.
    options.outputSv = dir + "/none.info";
    ASSERT_TRUE(saveSvInfos(SvCatalog(), names, options, "genome.fa"));
    std::ifstream empty(dir + "/none.info");
    EXPECT_TRUE(empty.good()) << "a run without SVs still writes the file";
    EXPECT_EQ(readFile(dir + "/none.info"), "");

    // Opening this device works and writing fails, so the save must notice the failed write and
    // report the path.
    options.outputSv = "/dev/full";
    {
        StreamCapture err(std::cerr);
        EXPECT_FALSE(saveSvInfos(catalog, names, options, "genome.fa"));
        EXPECT_NE(err.text().find("Failed to write output file /dev/full"), std::string::npos) << err.text();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

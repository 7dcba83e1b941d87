// The translocation BEDPE file: one line per TRA in source coordinates, nothing for the other kinds.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "annotation/sv_bedpe_writer.h"
#include "support/stream_capture.h"
#include "support/sv_catalogs.h"

using namespace seqan;
using namespace tessiro_test;

namespace {

// Saves hand-built SV catalogs into a temporary directory and reads the file back whole. The path
// is options.output with .sv.bedpe added, so changing that option redirects the next save. The
// second save reuses the first one's path, which also shows that old lines are replaced.
std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SvBedpeWriter, OneLinePerTranslocationOnlyThroughTheOutputRules)
{
    char pattern[] = "/tmp/tessiro-svbedpe-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    TNameSet names;
    appendValue(names, "chr1");
    appendValue(names, "chr2");
    TessiroOptions<IndelCheck> options;
    options.output = dir + "/sim.fa";
    std::string const path = dir + "/sim.fa.sv.bedpe";

    // sv8 trades chr1 [48,52) with chr2 [10,15), sv11 chr2 [30,33) with chr2 [35,38), whatever the haplotypes.
    SvCatalog const catalog = allKindsCatalog(true);
    ASSERT_TRUE(saveSvBedpe(catalog, names, options, "genome.fa"));
    // Places go out as stored, counted from 0 with the end left out, so [48,52) is written as 48
    // and 52.
    EXPECT_EQ(readFile(path), "chr1\t48\t52\tchr2\t10\t15\tsv8\t.\t+\t+\n"
                              "chr2\t30\t33\tchr2\t35\t38\tsv11\t.\t+\t+\n");

    SvCatalog withoutTra;
    withoutTra.svs.push_back(svOf(SvKind::Inversion, svSite(0, 4, 9)));
    withoutTra.svs.push_back(svOf(SvKind::DispersedDuplication, svSite(0, 12, 15), svSite(1, 3, 3)));
    ASSERT_TRUE(saveSvBedpe(withoutTra, names, options, "genome.fa"));
    // readFile() gives an empty string for a missing file too, so opening it here tells an empty
    // file from none.
    std::ifstream written(path);
    EXPECT_TRUE(written.good()) << "a run without TRA still writes the file";
    EXPECT_EQ(readFile(path), "");

    // The directory does not exist, so the file cannot be opened.
    options.output = dir + "/missing/sim.fa";
    {
        StreamCapture err(std::cerr);
        EXPECT_FALSE(saveSvBedpe(catalog, names, options, "genome.fa"));
        EXPECT_NE(err.text().find(dir + "/missing/sim.fa.sv.bedpe"), std::string::npos) << err.text();
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

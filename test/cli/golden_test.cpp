// Seeded runs on the bundled example against stored outputs, so that any change of the draws or formats
// shows. A seeded rand() stream belongs to the C library: these files hold on glibc. After a deliberate
// change, scripts/regenerate_golden.sh writes the new files as .new and shows the difference.
#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::readFile;
using tessiro_test::RunResult;

namespace {

std::string const kGolden = TESSIRO_TEST_DATA "/golden/";
std::string const kExamples = TESSIRO_TEST_DATA "/../../examples/";

// The VCF without the line that records the command, whose paths differ from run to run.
std::string withoutCommandLine(std::string const & vcf)
{
    size_t at = vcf.find("##tessiroCommand=");
    return at == std::string::npos ? vcf : vcf.substr(0, at) + vcf.substr(vcf.find('\n', at) + 1);
}

}  // namespace

TEST_F(CliTest, SeededRunsRepeatTheStoredOutputs)
{
    write("genome.fa", readFile(kExamples + "genome.fa"));
    // The ranges file these outputs were made with (the buckets -10 -1 and 1 11), kept beside them.
    write("ranges.txt", readFile(kGolden + "ranges.txt"));
    struct Case
    {
        char const * label;
        char const * arguments;
        std::vector<char const *> files;
    };
    Case const cases[] = {
        {"haploid", "-r ranges.txt -n 20 -ns 50 -s 1 -o haploid.fa -ov haploid.vcf genome.fa",
         {"haploid.fa", "haploid.fa.info", "haploid.fa.snp.info", "haploid.vcf"}},
        {"diploid", "-d -r ranges.txt -n 20 -ns 50 -s 2 -o diploid.fa -ov diploid.vcf genome.fa",
         {"diploid.fa", "diploid.fa.info", "diploid.fa.snp.info", "diploid.vcf"}},
        {"diploid template run", "-d -i haploid.fa.info -r ranges.txt -n 10 -ns 5 -s 3 -o template.fa genome.fa",
         {"template.fa", "template.fa.info", "template.fa.snp.info"}},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        for (char const * file : c.files)
        {
            std::string const name(file);
            bool const vcf = name.size() > 4 && name.substr(name.size() - 4) == ".vcf";
            std::string expected = readFile(kGolden + name);
            ASSERT_FALSE(expected.empty()) << name;
            EXPECT_EQ(vcf ? withoutCommandLine(read(name)) : read(name), expected) << name;
        }
    }
}

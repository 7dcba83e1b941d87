/*
 * Writes one small VCF and one GFF line to a fresh directory, lets shell tools turn them into
 * plain, gzip, BGZF and BCF files, and checks the format detected for each. One loop runs a table
 * of cases that reuse the same file f, and a missing path and a directory, which must fail, come
 * after it. The machine needs gzip, bgzip and bcftools.
 */
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "annotation/template_format.h"

using namespace seqan;

namespace {

struct FormatCase
{
    char const * label;
    char const * make;  // shell commands that make f from t.vcf and t.gff
    TemplateFormat format;
};

TEST(TemplateFormatTest, ToldByTheFirstBytesAfterInflating)
{
    char pattern[] = "/tmp/tessiro-format-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    std::string const dir = pattern;
    std::ofstream(dir + "/t.vcf") << "##fileformat=VCFv4.2\n##contig=<ID=1,length=9>\n"
                                     "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n1\t2\t.\tA\tC\t.\t.\t.\n";
    std::ofstream(dir + "/t.gff") << "1\ts\tdeletion\t2\t3\t.\t+\t.\tID=a\n";
    // Input that does not inflate to a VCF or BCF start is expected as Gff, so an empty file and a
    // bare gzip magic also succeed.
    FormatCase const cases[] = {
        {"VCF", "cp t.vcf f", TemplateFormat::Vcf},
        {"VCF.gz, BGZF", "bgzip -c t.vcf > f", TemplateFormat::Vcf},
        {"VCF.gz, plain gzip", "gzip -c t.vcf > f", TemplateFormat::Vcf},
        {"BCF", "bcftools view -Ob -o f t.vcf", TemplateFormat::Bcf},
        {"BCF, uncompressed", "bcftools view -Ou -o f t.vcf", TemplateFormat::Bcf},
        {"GFF", "cp t.gff f", TemplateFormat::Gff},
        {"GFF, gzip", "gzip -c t.gff > f", TemplateFormat::Gff},
        {"GFF, BGZF", "bgzip -c t.gff > f", TemplateFormat::Gff},
        {"empty", ": > f", TemplateFormat::Gff},
        {"shorter than the VCF magic", "printf '##fileformat=VC' > f", TemplateFormat::Gff},
        {"a VCF magic not at the start", "(echo; cat t.vcf) > f", TemplateFormat::Gff},
        {"gzip magic alone", "printf '\\037\\213' > f", TemplateFormat::Gff},
    };
    for (FormatCase const & c : cases)
    {
        SCOPED_TRACE(c.label);
        // Removing f first and chaining with && makes a failing command stop the test instead of
        // leaving the previous case's file to be examined.
        ASSERT_EQ(std::system(("cd '" + dir + "' && rm -f f && " + c.make).c_str()), 0);
        TemplateFormat format = TemplateFormat::Gff;
        format = c.format == TemplateFormat::Gff ? TemplateFormat::Vcf : TemplateFormat::Gff;  // must be set
        EXPECT_TRUE(detectTemplateFormat(format, (dir + "/f").c_str()));
        EXPECT_EQ(templateFormatName(format), std::string(templateFormatName(c.format)));
    }
    TemplateFormat format = TemplateFormat::Vcf;
    // Cleared so that a stale value cannot pass for ENOENT.
    errno = 0;
    EXPECT_FALSE(detectTemplateFormat(format, (dir + "/missing").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(detectTemplateFormat(format, dir.c_str())) << "a directory";
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace

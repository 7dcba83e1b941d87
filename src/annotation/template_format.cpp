/*
 * Compares a file's first bytes with two fixed signatures and takes whatever matches neither, even
 * empty input, as GFF.
 */
#include "annotation/template_format.h"

#include <cstring>
#include <string>

#include "io/text_file.h"

namespace seqan {

namespace {

bool startsWith(char const * data, size_t length, char const * prefix, size_t prefixLength)
{
    // The length test comes first so that memcmp never reads past data shorter than the prefix.
    return length >= prefixLength && std::memcmp(data, prefix, prefixLength) == 0;
}

}  // namespace

TemplateFormat templateFormatOfText(char const * data, size_t length)
{
    static char const vcfMagic[] = "##fileformat=VCF";
    static char const bcfMagic[] = {'B', 'C', 'F', '\2'};
    // The literal's array holds 17 bytes with its closing zero, hence the - 1; bcfMagic has no
    // such zero.
    if (startsWith(data, length, vcfMagic, sizeof(vcfMagic) - 1))
        return TemplateFormat::Vcf;
    if (startsWith(data, length, bcfMagic, sizeof(bcfMagic)))
        return TemplateFormat::Bcf;
    return TemplateFormat::Gff;
}

bool detectTemplateFormat(TemplateFormat & format, char const * path)
{
    std::string start;
    // The VCF signature needs all 16 bytes; with fewer, VCF files would be taken as GFF.
    if (!readTextFileStart(start, path, 16))
        return false;
    format = templateFormatOfText(start.data(), start.size());
    return true;
}

char const * templateFormatName(TemplateFormat format)
{
    switch (format)
    {
    case TemplateFormat::Vcf:
        return "VCF";
    case TemplateFormat::Bcf:
        return "BCF";
    default:
        return "GFF";
    }
}

}  // namespace seqan

// TEMPORARY local stand-in until the reader lands.
#include "annotation/vcf_template_reader.h"
#include <cstdio>
#include <cstring>
namespace seqan {
bool isVcfTemplateFile(char const * path)
{
    FILE * f = std::fopen(path, "rb");
    if (!f) return false;
    char buf[16] = {0};
    size_t n = std::fread(buf, 1, 16, f);
    std::fclose(f);
    return n == 16 && std::memcmp(buf, "##fileformat=VCF", 16) == 0;
}
bool readVcfChanges(std::vector<KnownChange> &, VcfTemplateCounts &, char const *, TemplateTargets const &,
                    std::string const &, RefCheck const &)
{
    return false;
}
}  // namespace seqan

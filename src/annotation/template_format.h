// Telling the format of a template file by its first bytes.
#ifndef TESSIRO_ANNOTATION_TEMPLATE_FORMAT_H_
#define TESSIRO_ANNOTATION_TEMPLATE_FORMAT_H_

#include <cstddef>

namespace seqan {

// The formats a template file may be in.
enum class TemplateFormat
{
    Gff,  // the GFF-like template format (and every file that is neither VCF nor BCF)
    Vcf,  // VCF text: begins with ##fileformat=VCF
    Bcf   // binary VCF: begins with BCF\2
};

// Function templateFormatOfText(): the format told by the first bytes of a file, after inflating.
TemplateFormat templateFormatOfText(char const * data, size_t length);

// Function detectTemplateFormat(): the format of the file at path, plain, gzip or BGZF compressed (BCF is
// normally BGZF). False, with errno set, when the file cannot be opened or read.
bool detectTemplateFormat(TemplateFormat & format, char const * path);

// Function templateFormatName(): "GFF", "VCF" or "BCF", for messages.
char const * templateFormatName(TemplateFormat format);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_TEMPLATE_FORMAT_H_

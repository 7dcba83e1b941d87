// Reading the known variants of a VCF or BCF file as primitive changes (placeholder of the reader's interface).
#ifndef TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_
#define TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "annotation/template_reader.h"

namespace seqan {

struct KnownChange
{
    uint64_t record = 0;
    unsigned genomeId = 0;
    unsigned pos = 0;
    int size = 0;
    char base = 0;
    std::string insertedFirst;
    std::string insertedSecond;
    bool genotypeMissing = true;
    bool onFirst = false;
    bool onSecond = false;
    bool haploidGenotype = false;
    bool phased = false;
};

struct VcfTemplateCounts
{
    uint64_t records = 0, changes = 0, symbolic = 0, breakend = 0, spanningDeletion = 0, refMismatch = 0,
             unknownSequence = 0, pastEnd = 0;
};

typedef std::function<bool(unsigned genomeId, uint64_t pos, char const * ref, size_t length)> RefCheck;

bool isVcfTemplateFile(char const * path);

bool readVcfChanges(std::vector<KnownChange> & changes, VcfTemplateCounts & counts, char const * path,
                    TemplateTargets const & targets, std::string const & sample, RefCheck const & refMatches);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_VCF_TEMPLATE_READER_H_

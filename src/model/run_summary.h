// What a run counts as it goes, for the summary (--summary): trials, templates, records and stage times.
#ifndef TESSIRO_MODEL_RUN_SUMMARY_H_
#define TESSIRO_MODEL_RUN_SUMMARY_H_

#include <cstdint>
#include <string>
#include <vector>

namespace seqan {

// What became of the lines of a template file.
struct TemplateCounts
{
    bool read = false;
    uint64_t accepted = 0;         // records read
    uint64_t unknownSequence = 0;  // lines naming a sequence the genome does not hold
    uint64_t pastEnd = 0;          // lines whose end lies past their sequence
    uint64_t cutShort = 0;         // a last line that ends inside its columns
    uint64_t thinnedAway = 0;      // records dropped to follow the bucket weights
    bool vcf = false;              // read from a VCF or BCF file; the counts below apply
    uint64_t symbolic = 0;         // symbolic ALT alleles skipped
    uint64_t breakend = 0;         // breakend ALT alleles skipped
    uint64_t spanningDeletion = 0; // '*' ALT alleles skipped
    uint64_t ambiguous = 0;        // ALT alleles with N or another IUPAC code, skipped
    uint64_t refMismatch = 0;      // records whose REF differs from the genome
};

// How long one stage of the run took.
struct StageTime
{
    std::string name;
    double seconds;
};

// How one line of an SV table fared.
struct SvLineCount
{
    uint64_t line = 0;
    std::string kind;
    uint64_t asked = 0;
    uint64_t placed = 0;
};

// Class RunSummary: filled by the stages that know each count.
struct RunSummary
{
    uint64_t indelTrials = 0;
    uint64_t snpTrials = 0;
    TemplateCounts templates;
    TemplateCounts snpTemplates;  // --snp-templates
    bool vcfWritten = false;
    uint64_t vcfRecords = 0;
    uint64_t vcfChanges = 0;  // the indels and SNPs those records hold, merged where they share a base
    std::vector<StageTime> stages;
    bool svRun = false;  // --sv: the lines below are reported
    std::vector<SvLineCount> svLines;
};

}  // namespace seqan

#endif  // TESSIRO_MODEL_RUN_SUMMARY_H_

// Writing the run summary (--summary): what was asked, placed and counted, as JSON or as a few lines.
#ifndef TESSIRO_ANNOTATION_RUN_SUMMARY_WRITER_H_
#define TESSIRO_ANNOTATION_RUN_SUMMARY_WRITER_H_

#include <ostream>
#include <string>

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "model/run_summary.h"
#include "model/variant_records.h"

namespace seqan {

// What the summary tells about the run itself.
struct SummaryRunInfo
{
    std::string commandLine;
    unsigned seed = 0;
};

// The window along each sequence in which the summary counts variants.
constexpr uint64_t kDensityWindow = 100000;

// Function summaryJson(): the summary as one JSON object; the keys are documented in docs/formats.md.
std::string summaryJson(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                        TessiroOptions<IndelCheck> const & options, RunSummary const & summary,
                        SummaryRunInfo const & run);

// Function printSummaryLines(): the same counts as a few lines for a person.
void printSummaryLines(std::ostream & out, PackedGenome const & genome, TIndelInfos const & indelInfos,
                       TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options,
                       RunSummary const & summary);

// Function saveSummary(): the JSON into path, or the lines on standard error when path is "-". Returns false
// when the file could not be written completely.
bool saveSummary(std::string const & path, PackedGenome const & genome, TIndelInfos const & indelInfos,
                 TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options, RunSummary const & summary,
                 SummaryRunInfo const & run);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_RUN_SUMMARY_WRITER_H_

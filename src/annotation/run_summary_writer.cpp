/*
 * Reports what a run placed, either as a JSON document or as short plain lines. Both forms start
 * from countPlaced(), which goes once through the indel and SNP maps and tallies kinds, genotypes,
 * sizes, buckets and density windows; trials, templates, VCF, SV line counts and stage times come
 * ready-made in the RunSummary. saveSummary() chooses the form by its path. The JSON is built by
 * appending to one string, so the helpers must be called in document order, and each later member
 * of the outer object brings its own leading comma.
 */
#include "annotation/run_summary_writer.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "io/output_file.h"

namespace seqan {

namespace {

// The counts the summary derives from the variant maps.
struct PlacedCounts
{
    uint64_t snps = 0;
    uint64_t insertions = 0;   // random insertions
    uint64_t duplications = 0;
    uint64_t deletions = 0;
    uint64_t transitions = 0;
    uint64_t transversions = 0;
    std::map<std::string, std::map<std::string, uint64_t> > genotypes;  // kind -> genotype -> count
    std::map<std::string, std::map<int64_t, uint64_t> > sizes;          // kind -> size -> count
    // One entry per bucket of options.ranges, in the same order.
    std::vector<uint64_t> perBucket;
    std::vector<std::vector<uint64_t> > snpWindows;    // per sequence, per window
    std::vector<std::vector<uint64_t> > indelWindows;
};

// The order of the tests matters: the run and the sequence are looked at before the variant's own
// flags, so in a haploid run or on a haploid sequence heterozygous and inHaplotypeA have no say. A
// heterozygous variant that is not on A is taken to be on B.
template <typename TVariant>
char const * genotypeOf(TVariant const & variant, TessiroOptions<IndelCheck> const & options)
{
    if (!options.diploid)
        return "haploid";
    if (isHaploidSequence(options, variant.genomeId))
        return "one_haplotype";
    if (!variant.heterozygous)
        return "hom";
    return variant.inHaplotypeA ? "het_a" : "het_b";
}

// The sign of size decides first: above 0 is a deletion whatever the duplication flag says, and
// the flag only splits the rest.
char const * indelKind(IndelInfo const & indel)
{
    return indel.size > 0 ? "deletion" : indel.duplication ? "duplication" : "insertion";
}

// The variant maps and the genome must belong together: genomeId indexes the windows built from
// the genome's sequences, and SNP positions are looked up in its bases.
PlacedCounts countPlaced(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                         TessiroOptions<IndelCheck> const & options)
{
    PlacedCounts counts;
    counts.perBucket.assign(length(options.ranges), 0);
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        // Rounded up, so a shorter last window still gets a counter: if the window were 1000, 2500
        // bases would give 3 windows and an empty sequence none.
        uint64_t const windows = (genome.sequenceLength(g) + kDensityWindow - 1) / kDensityWindow;
        counts.snpWindows.emplace_back(windows, 0);
        counts.indelWindows.emplace_back(windows, 0);
    }
    for (auto const & entry : indelInfos)
    {
        IndelInfo const & indel = entry.second;
        std::string const kind = indelKind(indel);
        (indel.size > 0 ? counts.deletions : indel.duplication ? counts.duplications : counts.insertions) += 1;
        // The operator[] of the maps creates a missing counter at 0, so a kind or genotype that
        // never occurs has no key in the output.
        ++counts.genotypes[kind][genotypeOf(indel, options)];
        // Sizes are counted as positive lengths: an insertion of size -3 goes under 3. The cast
        // widens before the sign is turned, as the lowest int has no positive counterpart.
        ++counts.sizes[kind][indel.size > 0 ? indel.size : -static_cast<int64_t>(indel.size)];
        // Buckets are half-open, so size 10 falls in [10, 20) but not in [5, 10). There is no
        // break: where buckets overlap, an indel counts in each one that holds it, and the bucket
        // counts can add up to more than the indels.
        for (unsigned b = 0; b < length(options.ranges); ++b)
            if (indel.size >= options.ranges[b].i1 && indel.size < options.ranges[b].i2)
                ++counts.perBucket[b];
        // Windows follow originalPos, the position in the input sequence, and not simPos. The
        // position must lie within the sequence, or the index runs past its windows.
        ++counts.indelWindows[indel.genomeId][indel.originalPos / kDensityWindow];
    }
    for (auto const & entry : snpInfos)
    {
        SnpInfo const & snp = entry.second;
        ++counts.snps;
        ++counts.genotypes["snp"][genotypeOf(snp, options)];
        // The base being replaced is read from the genome, which therefore has to hold the bases
        // from before the SNP. C to G is 1 ^ 2 = 3, a transversion.
        unsigned const source = ordValue(genome.base(snp.genomeId, snp.originalPos));
        unsigned const target = ordValue(snp.base);
        // A <-> G and C <-> T are transitions: ordinals 0 2 and 1 3.
        ((source ^ target) == 2 ? counts.transitions : counts.transversions) += 1;
        ++counts.snpWindows[snp.genomeId][snp.originalPos / kDensityWindow];
    }
    return counts;
}

// Function utf8Length(): the bytes of the well-formed UTF-8 sequence at text[k], or 0 when the byte there starts
// none (a stray continuation byte, an overlong form, a surrogate, a sequence cut short).
size_t utf8Length(char const * text, size_t length, size_t k)
{
    auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    unsigned char const lead = byte(k);
    // The lead byte gives the length. 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and
    // above would pass U+10FFFF, so they give 0 like stray continuation bytes.
    size_t const n = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                     : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (n == 0 || k + n > length)
        return 0;
    // Four lead bytes narrow the range of the second byte: 0xE0 and 0xF0 to keep out overlong
    // forms, 0xED the surrogates, and 0xF4 code points above U+10FFFF.
    unsigned char const low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    unsigned char const high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (byte(k + 1) < low || byte(k + 1) > high)
        return 0;
    for (size_t m = 2; m < n; ++m)
        if ((byte(k + m) & 0xC0) != 0x80)
            return 0;
    return n;
}

// Function appendJsonString(): text as a JSON string. JSON is UTF-8: well-formed UTF-8 is copied, and a byte that
// is not part of it (a name in Latin-1, say) is written as the code point of that byte, \u00XX.
void appendJsonString(std::string & out, char const * text, size_t length)
{
    out += '"';
    for (size_t k = 0; k < length; ++k)
    {
        unsigned char const c = static_cast<unsigned char>(text[k]);
        if (c == '"' || c == '\\')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            // Six characters and the closing NUL need 7 bytes, so 8 are enough.
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
        else if (c < 0x80)
        {
            out += static_cast<char>(c);
        }
        else if (size_t const n = utf8Length(text, length, k))
        {
            out.append(text + k, n);
            // The loop adds one more, so k moves n bytes in all. For C3 A9, n is 2 and both bytes
            // are copied at once.
            k += n - 1;
        }
        else
        {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", c);
            out += escaped;
        }
    }
    out += '"';
}

void appendJsonString(std::string & out, std::string const & text)
{
    appendJsonString(out, text.data(), text.size());
}

// Six significant digits: 1.0 / 3 gives 0.333333, and 1234567 gives 1.23457e+06, which JSON
// accepts too. The value must be finite, as JSON has no form for infinity or NaN.
std::string number(double value)
{
    std::ostringstream text;
    text.precision(6);
    text << value;
    return text.str();
}

// Keys go through a stream because the maps have text keys (genotypes) as well as integer keys
// (sizes), while JSON allows strings alone: size 12 counted 3 times becomes {"12": 3}. The order
// is the map's, so sizes ascend by number.
template <typename TCounts>
void appendCountObject(std::string & out, TCounts const & counts)
{
    out += '{';
    bool first = true;
    for (auto const & entry : counts)
    {
        if (!first)
            out += ", ";
        first = false;
        std::ostringstream key;
        key << entry.first;
        appendJsonString(out, key.str());
        out += ": " + std::to_string(entry.second);
    }
    out += '}';
}

// Gives "[4,0,7]" for three windows and "[]" for a sequence without any.
void appendArray(std::string & out, std::vector<uint64_t> const & values)
{
    out += '[';
    for (size_t k = 0; k < values.size(); ++k)
        out += (k == 0 ? "" : ",") + std::to_string(values[k]);
    out += ']';
}

// Function bucketWeights(): the share of indels each bucket asks for, summing to 1, as the samplers use them: the
// weights given, scaled to sum 1, or equal weights when none are given. A run without indels never scales them,
// so it is done here.
// Function appendCountsByKind(): an object of one count object per kind (a map of kind names to counts).
template <typename TCountsByKind>
void appendCountsByKind(std::string & out, TCountsByKind const & byKind)
{
    out += "{";
    bool first = true;
    for (auto const & kind : byKind)
    {
        out += first ? "" : ", ";
        first = false;
        appendJsonString(out, kind.first);
        out += ": ";
        appendCountObject(out, kind.second);
    }
    out += "}";
}

// Function appendTemplateCounts(): what became of a template file's lines; a VCF or BCF file adds the alleles
// and records it skipped.
void appendTemplateCounts(std::string & out, TemplateCounts const & t)
{
    out += "{\"read\": " + std::string(t.read ? "true" : "false") + ", \"accepted\": " + std::to_string(t.accepted) +
           ", \"dropped\": {\"unknown_sequence\": " + std::to_string(t.unknownSequence) +
           ", \"past_sequence_end\": " + std::to_string(t.pastEnd) + ", \"cut_short\": " +
           std::to_string(t.cutShort) + ", \"thinned\": " + std::to_string(t.thinnedAway);
    // "dropped" is still open here, so these reasons join the others in it. The closing "}}" below
    // ends "dropped" and then the whole object.
    if (t.vcf)
        out += ", \"symbolic\": " + std::to_string(t.symbolic) + ", \"breakend\": " + std::to_string(t.breakend) +
               ", \"spanning_deletion\": " + std::to_string(t.spanningDeletion) +
               ", \"ambiguous\": " + std::to_string(t.ambiguous) +
               ", \"ref_mismatch\": " + std::to_string(t.refMismatch);
    out += "}}";
}

// The result has one entry per bucket, so callers may index it as they do options.ranges. Given
// weights of 1 and 3 become 0.25 and 0.75, and weights that already sum to 1 keep their values
// apart from rounding.
std::vector<double> bucketWeights(TessiroOptions<IndelCheck> const & options)
{
    size_t const n = length(options.ranges);
    std::vector<double> weights(n, n == 0 ? 0.0 : 1.0 / n);
    // Weights that do not match the buckets one to one, such as none at all, leave the equal
    // shares in place: 4 buckets get 0.25 each.
    if (length(options.rangeProbs) != n)
        return weights;
    double sum = 0;
    for (size_t b = 0; b < n; ++b)
        sum += options.rangeProbs[b];
    // With a sum of 0 the weights are passed on unscaled, which avoids dividing by zero.
    for (size_t b = 0; b < n; ++b)
        weights[b] = sum > 0 ? options.rangeProbs[b] / sum : options.rangeProbs[b];
    return weights;
}

// Function svTotals(): the placed SVs of each kind and of each genotype.
void svTotals(TessiroOptions<IndelCheck> const & options, std::map<std::string, uint64_t> & byKind,
              uint64_t & heterozygous, uint64_t & homozygous)
{
    // The two genotype totals start from 0 here, but byKind is added to, so the caller must pass
    // an empty map.
    heterozygous = homozygous = 0;
    if (options.svs == nullptr)
        return;
    for (SvInfo const & sv : options.svs->svs)
    {
        ++byKind[svKindName(sv.kind)];
        ++(sv.heterozygous ? heterozygous : homozygous);
    }
}

// Function appendSvCounts(): the "svs" object: each table line's asked and placed counts, the placed SVs by
// kind and by genotype.
void appendSvCounts(std::string & out, TessiroOptions<IndelCheck> const & options, RunSummary const & summary)
{
    // Begins with a comma, so it has to follow another member of the outer object.
    out += ",\n  \"svs\": {\"lines\": [";
    for (size_t k = 0; k < summary.svLines.size(); ++k)
    {
        SvLineCount const & line = summary.svLines[k];
        // The std::string around the separator is needed, as two character pointers cannot be
        // added. The kind is copied without escaping and must hold no character that JSON would
        // want escaped.
        out += std::string(k == 0 ? "" : ", ") + "{\"line\": " + std::to_string(line.line) + ", \"kind\": \"" +
               line.kind + "\", \"asked\": " + std::to_string(line.asked) +
               ", \"placed\": " + std::to_string(line.placed) + "}";
    }
    // These totals come from the SVs in options.svs, while the placed counts per line above come
    // from the summary.
    std::map<std::string, uint64_t> byKind;
    uint64_t het = 0, homo = 0;
    svTotals(options, byKind, het, homo);
    out += "], \"placed\": {";
    for (auto it = byKind.begin(); it != byKind.end(); ++it)
        out += std::string(it == byKind.begin() ? "" : ", ") + "\"" + it->first + "\": " + std::to_string(it->second);
    out += "}, \"genotypes\": {\"het\": " + std::to_string(het) + ", \"homo\": " + std::to_string(homo) + "}}";
}

}  // namespace

// Most members are there in every run, but "snp_templates" and "svs" appear only when the summary
// says so, and "vcf" is null when no VCF was written. A reader has to allow for these cases.
std::string summaryJson(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                        TessiroOptions<IndelCheck> const & options, RunSummary const & summary,
                        SummaryRunInfo const & run)
{
    PlacedCounts const counts = countPlaced(genome, indelInfos, snpInfos, options);
    std::string out = "{\n  \"version\": \"" TESSIRO_VERSION "\",\n  \"command\": ";
    appendJsonString(out, run.commandLine);
    out += ",\n  \"seed\": " + std::to_string(run.seed);
    out += ",\n  \"genome\": {\"bases\": " + std::to_string(genome.totalLength()) +
           ", \"sequences\": " + std::to_string(genome.sequenceCount()) + "}";
    out += ",\n  \"diploid\": " + std::string(options.diploid ? "true" : "false");
    out += ",\n  \"asked\": {\"snps\": " + std::to_string(options.numSnps) +
           ", \"indels\": " + std::to_string(options.numIndels) + "}";
    out += ",\n  \"placed\": {\"snp\": " + std::to_string(counts.snps) +
           ", \"insertion\": " + std::to_string(counts.insertions) +
           ", \"deletion\": " + std::to_string(counts.deletions) +
           ", \"duplication\": " + std::to_string(counts.duplications) + "}";
    out += ",\n  \"buckets\": [";
    std::vector<double> const weights = bucketWeights(options);
    // options.ranges, weights and perBucket run in step, so one index serves all three.
    for (unsigned b = 0; b < length(options.ranges); ++b)
    {
        double const weight = weights[b];
        out += std::string(b == 0 ? "" : ", ") + "{\"begin\": " + std::to_string(options.ranges[b].i1) +
               ", \"end\": " + std::to_string(options.ranges[b].i2) + ", \"weight\": " + number(weight) +
               ", \"placed\": " + std::to_string(counts.perBucket[b]) + "}";
    }
    out += "]";
    out += ",\n  \"genotypes\": ";
    appendCountsByKind(out, counts.genotypes);
    out += ",\n  \"titv\": {\"transitions\": " + std::to_string(counts.transitions) +
           ", \"transversions\": " + std::to_string(counts.transversions) + "}";
    out += ",\n  \"trials\": {\"indels\": " + std::to_string(summary.indelTrials) +
           ", \"snps\": " + std::to_string(summary.snpTrials) + "}";
    out += ",\n  \"templates\": ";
    appendTemplateCounts(out, summary.templates);
    if (summary.snpTemplates.read)
    {
        out += ",\n  \"snp_templates\": ";
        appendTemplateCounts(out, summary.snpTemplates);
    }
    out += ",\n  \"vcf\": ";
    // Both branches must have one type, hence the std::string around "null".
    out += summary.vcfWritten ? "{\"records\": " + std::to_string(summary.vcfRecords) + ", \"changes\": " +
                                    std::to_string(summary.vcfChanges) + "}"
                              : std::string("null");
    if (summary.svRun)
        appendSvCounts(out, options, summary);
    out += ",\n  \"seconds\": {";
    for (size_t k = 0; k < summary.stages.size(); ++k)
    {
        out += k == 0 ? "" : ", ";
        appendJsonString(out, summary.stages[k].name);
        out += ": " + number(summary.stages[k].seconds);
    }
    out += "}";
    out += ",\n  \"sizes\": ";
    appendCountsByKind(out, counts.sizes);
    out += ",\n  \"density\": {\"window\": " + std::to_string(kDensityWindow) + ", \"sequences\": [";
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
    {
        out += g == 0 ? "\n    {\"name\": " : ",\n    {\"name\": ";
        // A name may hold quotes or bytes outside ASCII, so it goes through appendJsonString()
        // with its full length.
        CharString const & name = genome.names()[g];
        appendJsonString(out, toCString(name), length(name));
        out += ", \"snp\": ";
        appendArray(out, counts.snpWindows[g]);
        out += ", \"indel\": ";
        appendArray(out, counts.indelWindows[g]);
        out += "}";
    }
    out += "]}\n}\n";
    return out;
}

// Counts the variants again by itself, so it does not depend on summaryJson() having run. Bucket,
// size and window counts are left out of this form.
void printSummaryLines(std::ostream & out, PackedGenome const & genome, TIndelInfos const & indelInfos,
                       TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options,
                       RunSummary const & summary)
{
    PlacedCounts const counts = countPlaced(genome, indelInfos, snpInfos, options);
    out << "Summary: " << genome.totalLength() << " bases in " << genome.sequenceCount() << " sequences.\n";
    // The number placed is the size of the map, which equals the sum of the three kinds, as each
    // indel is counted under exactly one.
    out << "Indels: " << options.numIndels << " asked, " << indelInfos.size() << " placed (" << counts.insertions
        << " insertions, " << counts.duplications << " duplications, " << counts.deletions << " deletions) in "
        << summary.indelTrials << " trials.\n";
    out << "SNPs: " << options.numSnps << " asked, " << counts.snps << " placed in " << summary.snpTrials
        << " trials; " << counts.transitions << " transitions, " << counts.transversions << " transversions.\n";
    // A kind with nothing placed has no entry and so no line. With SNPs the line reads like
    // "Genotypes of snps: het_a 3 hom 2."
    for (auto const & kind : counts.genotypes)
    {
        out << "Genotypes of " << kind.first << "s:";
        for (auto const & genotype : kind.second)
            out << " " << genotype.first << " " << genotype.second;
        out << ".\n";
    }
    if (summary.templates.read)
        out << "Templates: " << summary.templates.accepted << " read; dropped " << summary.templates.unknownSequence
            << " of unknown sequences, " << summary.templates.pastEnd << " past their sequence's end, "
            << summary.templates.cutShort << " cut short, " << summary.templates.thinnedAway << " thinned.\n";
    if (summary.snpTemplates.read)
        out << "SNP templates: " << summary.snpTemplates.accepted << " read.\n";
    if (summary.vcfWritten)
        out << "VCF: " << summary.vcfRecords << " records holding " << summary.vcfChanges << " changes.\n";
    if (summary.svRun)
    {
        // The table's lines are summed into one asked and one placed figure; the kinds and
        // genotypes behind them are counted from the SVs themselves.
        uint64_t asked = 0, placed = 0;
        for (SvLineCount const & line : summary.svLines)
            asked += line.asked, placed += line.placed;
        std::map<std::string, uint64_t> byKind;
        uint64_t het = 0, homo = 0;
        svTotals(options, byKind, het, homo);
        out << "SVs: " << asked << " asked, " << placed << " placed (";
        for (auto it = byKind.begin(); it != byKind.end(); ++it)
            out << (it == byKind.begin() ? "" : ", ") << it->second << " " << it->first;
        out << "); " << het << " het, " << homo << " homo.\n";
    }
    out << "Seconds:";
    for (StageTime const & stage : summary.stages)
        out << " " << stage.name << " " << number(stage.seconds);
    out << ".\n";
}

// run, with its command line and seed, goes into the JSON form alone.
bool saveSummary(std::string const & path, PackedGenome const & genome, TIndelInfos const & indelInfos,
                 TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options, RunSummary const & summary,
                 SummaryRunInfo const & run)
{
    // "-" is no file name here: the plain lines go to standard error, no file is opened, and the
    // result is true.
    if (path == "-")
    {
        printSummaryLines(std::cerr, genome, indelInfos, snpInfos, options, summary);
        return true;
    }
    OutputFile file;
    if (!file.open(path))
        return false;
    // The document is built whole in memory and handed over in one write; the caller's result is
    // that of commit().
    file.write(summaryJson(genome, indelInfos, snpInfos, options, summary, run));
    return file.commit();
}

}  // namespace seqan

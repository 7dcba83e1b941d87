#include "annotation/vcf_writer.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "annotation/sv_vcf_records.h"
#include "genome/haplotype_layout.h"
#include "io/output_file.h"

namespace seqan {

namespace {

// Source stretch that one variant's record has to cover, in one sequence.
struct Span
{
    unsigned genomeId = 0;
    uint64_t begin = 0;
    uint64_t end = 0;
    bool duplication = false;
};

// Function carriedBy(): whether haplotype h (0: A, 1: B) holds the variant; a haploid run holds every variant.
template <typename TVariant>
bool carriedBy(TVariant const & variant, unsigned h, bool diploid)
{
    return !diploid || (h == 0 ? variant.inHaplotypeA : variant.inHaplotypeB);
}

// Function carriedByAny(): whether the variant is in the simulated genome at all.
template <typename TVariant>
bool carriedByAny(TVariant const & variant, bool diploid)
{
    return carriedBy(variant, 0, diploid) || carriedBy(variant, 1, diploid);
}

// Function appendLetters(): the bases of seq in [begin, end) as upper-case letters.
void appendLetters(std::string & out, Dna5String const & seq, uint64_t begin, uint64_t end)
{
    static char const letters[5] = {'A', 'C', 'G', 'T', 'N'};
    unsigned char const * bases = reinterpret_cast<unsigned char const *>(seqan::begin(seq, Standard()));
    size_t const first = out.size();
    out.resize(first + static_cast<size_t>(end - begin));
    for (uint64_t k = begin; k < end; ++k)
        out[first + static_cast<size_t>(k - begin)] = letters[bases[k]];
}

// Function appendNumber(): decimal digits without a stream, as every record line has a position.
void appendNumber(std::string & out, uint64_t value)
{
    char digits[24];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, r.ptr);
}

// Function appendName(): a sequence name as stored.
void appendName(std::string & out, CharString const & name)
{
    out.append(begin(name, Standard()), length(name));
}

// Function indelSpan(): an indel's record is anchored on the base before it, as VCF asks; at the start of a
// sequence there is none, and it takes the base after the indel instead (for a deletion of every base there is
// neither). An insertion counts as the tail of its anchor base, or at position 0 as the head of base 0, so that
// two changes share a record exactly when their stretches share a base. (Size 0 changes nothing; callers skip it.)
bool indelSpan(Span & span, IndelInfo const & indel, uint64_t seqLength, std::string & error)
{
    uint64_t const p = indel.originalPos;
    bool const fits = indel.size > 0 ? p + static_cast<uint64_t>(indel.size) <= seqLength : p < seqLength;
    if (!fits)
    {
        error = "an indel at position " + std::to_string(p + 1) + " of sequence " + std::to_string(indel.genomeId) +
                " leaves its sequence";
        return false;
    }
    span.genomeId = indel.genomeId;
    span.duplication = indel.size < 0 && indel.duplication;
    span.begin = p > 0 ? p - 1 : 0;
    if (indel.size > 0)
        span.end = p > 0 ? p + indel.size : std::min<uint64_t>(p + indel.size + 1, seqLength);
    else
        span.end = p > 0 ? p : 1;
    return true;
}

// Class SimCoordinate: turns a source position of one haplotype into the position in its simulated sequence,
// walking that haplotype's indels once in key order. Queries must not go back, and a queried position never lies
// strictly inside a deletion (every deletion is covered by one record, whose ends are the only queries).
class SimCoordinate
{
public:
    SimCoordinate(TIndelInfos const & indelInfos, unsigned h, bool diploid) :
        next_(indelInfos.begin()), end_(indelInfos.end()), haplotype_(h), diploid_(diploid)
    {}

    // Function at(): the simulated position of boundary x of sequence g, after the insertions placed at x.
    uint64_t at(unsigned g, uint64_t x)
    {
        if (g != genome_)
        {
            genome_ = g;
            shift_ = 0;
        }
        for (; next_ != end_; ++next_)
        {
            IndelInfo const & indel = next_->second;
            if (indel.genomeId > g)
                break;
            if (indel.genomeId < g || indel.size == 0 || !carriedBy(indel, haplotype_, diploid_))
                continue;
            uint64_t const reach = indel.size < 0 ? indel.originalPos : indel.originalPos + indel.size;
            if (reach > x)
                break;
            shift_ -= indel.size;
        }
        return static_cast<uint64_t>(static_cast<int64_t>(x) + shift_);
    }

private:
    TIndelInfos::const_iterator next_;
    TIndelInfos::const_iterator end_;
    unsigned haplotype_;
    bool diploid_;
    unsigned genome_ = 0;
    int64_t shift_ = 0;  // inserted minus deleted bases of this sequence before the last queried position
};

// Class SequenceAlleles: the alleles of a record read out of simulated sequences built in memory.
class SequenceAlleles
{
public:
    SequenceAlleles(TGenomeSet const & genomes, TGenomeSet const & simGenomes, TIndelInfos const & indelInfos,
                    bool diploid) :
        genomes_(genomes), simGenomes_(simGenomes)
    {
        for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
            coordinates_.push_back(SimCoordinate(indelInfos, h, diploid));
    }

    unsigned haplotypes() const { return static_cast<unsigned>(coordinates_.size()); }

    void ref(std::string & out, Span const & span) const
    {
        appendLetters(out, genomes_[span.genomeId], span.begin, span.end);
    }

    bool allele(std::string & out, unsigned h, Span const & span, std::string & error)
    {
        unsigned const g = span.genomeId;
        unsigned const n = length(genomes_);
        Dna5String const & sim = simGenomes_[h == 0 ? g : n + g];
        // Insertions at position 0 belong to the stretch that starts there.
        uint64_t const start = span.begin == 0 ? 0 : coordinates_[h].at(g, span.begin);
        uint64_t const stop = coordinates_[h].at(g, span.end);
        if (start > stop || stop > length(sim))
        {
            error = "the simulated sequence " + std::to_string(h == 0 ? g : n + g) +
                    " does not hold the implanted variants";
            return false;
        }
        appendLetters(out, sim, start, stop);
        return true;
    }

private:
    TGenomeSet const & genomes_;
    TGenomeSet const & simGenomes_;
    std::vector<SimCoordinate> coordinates_;
};

// Class ChangeAlleles: the alleles of a record laid out from the source and each haplotype's changes.
class ChangeAlleles
{
public:
    ChangeAlleles(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
                  bool diploid) :
        genome_(genome), indelInfos_(indelInfos), snpInfos_(snpInfos), diploid_(diploid), layout_(genome)
    {
        uint64_t start = 0;
        for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        {
            starts_.push_back(start);
            start += genome.sequenceLength(g);
        }
    }

    unsigned haplotypes() const { return diploid_ ? 2u : 1u; }

    void ref(std::string & out, Span const & span) const
    {
        size_t const first = out.size();
        out.resize(first + static_cast<size_t>(span.end - span.begin));
        genome_.decodeLetters(span.genomeId, span.begin, span.end, &out[first]);
    }

    bool allele(std::string & out, unsigned h, Span const & span, std::string &)
    {
        Haplotype const haplotype = !diploid_ ? Haplotype::Haploid : h == 0 ? Haplotype::A : Haplotype::B;
        layout_.clear();
        addHaplotypeStretch(layout_, genome_, indelInfos_, snpInfos_, haplotype, span.genomeId, starts_[span.genomeId],
                            span.begin, span.end);
        out += layout_.letters();
        return true;
    }

private:
    PackedGenome const & genome_;
    TIndelInfos const & indelInfos_;
    TSnpInfos const & snpInfos_;
    bool diploid_;
    HaplotypeLayout layout_;
    std::vector<uint64_t> starts_;
};

// Function finishRecord(): the record of one stretch; changed is false when no haplotype differs from the
// source there (changes that cancel out), and then no record is written.
template <typename TAlleles>
bool finishRecord(VcfRecord & record, bool & changed, Span const & span, TAlleles & alleles, std::string & error)
{
    record = VcfRecord();
    record.genomeId = span.genomeId;
    record.pos = span.begin;
    record.duplication = span.duplication;
    alleles.ref(record.ref, span);
    changed = false;
    std::string bases;
    for (unsigned h = 0; h < alleles.haplotypes(); ++h)
    {
        bases.clear();
        if (!alleles.allele(bases, h, span, error))
            return false;
        if (bases == record.ref)
            continue;
        changed = true;
        std::vector<std::string>::iterator known = std::find(record.alts.begin(), record.alts.end(), bases);
        if (known == record.alts.end())
            known = record.alts.insert(known, bases);
        record.allele[h] = static_cast<unsigned>(known - record.alts.begin()) + 1;
    }
    return true;
}

// Function checkSequenceEnds(): every simulated sequence is as long as its source with its haplotype's indels
// applied, so that no change escapes the records.
bool checkSequenceEnds(TGenomeSet const & genomes, TGenomeSet const & simGenomes, TIndelInfos const & indelInfos,
                       bool diploid, std::string & error)
{
    unsigned const n = length(genomes);
    if (length(simGenomes) != (diploid ? 2 * n : n))
    {
        error = "the number of simulated sequences does not match the genome";
        return false;
    }
    for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
    {
        SimCoordinate coordinate(indelInfos, h, diploid);
        for (unsigned g = 0; g < n; ++g)
        {
            if (coordinate.at(g, length(genomes[g])) != length(simGenomes[h == 0 ? g : n + g]))
            {
                error = "the simulated sequence " + std::to_string(h == 0 ? g : n + g) +
                        " does not match the implanted indels";
                return false;
            }
        }
    }
    return true;
}

// Class ChangeCursor: both variant maps walked together in the order of the stretches their records cover,
// passing over changes that no haplotype carries.
class ChangeCursor
{
public:
    ChangeCursor(TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, bool diploid) :
        indel_(indelInfos.begin()), indelEnd_(indelInfos.end()), snp_(snpInfos.begin()), snpEnd_(snpInfos.end()),
        diploid_(diploid)
    {}

    // Function next(): the span of the next change; false at the end or, with error set, on a change that
    // leaves its sequence.
    bool next(Span & span, std::vector<uint64_t> const & lengths, std::string & error)
    {
        for (; indel_ != indelEnd_; ++indel_)
            if (indel_->second.size != 0 && carriedByAny(indel_->second, diploid_))
                break;
        for (; snp_ != snpEnd_; ++snp_)
            if (carriedByAny(snp_->second, diploid_))
                break;
        bool const haveIndel = indel_ != indelEnd_;
        bool const haveSnp = snp_ != snpEnd_;
        if (!haveIndel && !haveSnp)
            return false;
        if (haveIndel && (!haveSnp || indelComesFirst(indel_->second, snp_->second)))
        {
            IndelInfo const & indel = (indel_++)->second;
            if (indel.genomeId >= lengths.size())
            {
                error = "an indel names a sequence that does not exist";
                return false;
            }
            return indelSpan(span, indel, lengths[indel.genomeId], error);
        }
        SnpInfo const & snp = (snp_++)->second;
        if (snp.genomeId >= lengths.size() || snp.originalPos >= lengths[snp.genomeId])
        {
            error = "a SNP lies outside its sequence";
            return false;
        }
        span = Span();
        span.genomeId = snp.genomeId;
        span.begin = snp.originalPos;
        span.end = snp.originalPos + 1;
        return true;
    }

private:
    static bool indelComesFirst(IndelInfo const & i, SnpInfo const & s)
    {
        uint64_t const indelBegin = i.originalPos > 0 ? i.originalPos - 1 : 0;
        return i.genomeId < s.genomeId || (i.genomeId == s.genomeId && indelBegin <= s.originalPos);
    }

    TIndelInfos::const_iterator indel_;
    TIndelInfos::const_iterator indelEnd_;
    TSnpInfos::const_iterator snp_;
    TSnpInfos::const_iterator snpEnd_;
    bool diploid_;
};

// Function collectRecords(): joins the spans of changes that share a base into one record each, and takes
// each haplotype's bases over the joined stretch from the allele source.
template <typename TAlleles>
bool collectRecords(std::vector<VcfRecord> & records, std::vector<uint64_t> const & lengths,
                    TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, bool diploid, TAlleles & alleles,
                    std::string & error, uint64_t * changes = nullptr)
{
    records.clear();
    ChangeCursor cursor(indelInfos, snpInfos, diploid);
    Span current;
    Span span;
    bool open = false;
    VcfRecord record;
    bool changed = false;
    while (true)
    {
        bool const more = cursor.next(span, lengths, error);
        if (!more && !error.empty())
            return false;
        if (more && changes != nullptr)
            ++*changes;
        if (more && open && span.genomeId == current.genomeId && span.begin < current.end)
        {
            current.end = std::max(current.end, span.end);
            current.duplication = current.duplication || span.duplication;
            continue;
        }
        if (open)
        {
            if (!finishRecord(record, changed, current, alleles, error))
                return false;
            if (changed)
                records.push_back(std::move(record));
        }
        if (!more)
            return true;
        current = span;
        open = true;
    }
}

}  // namespace

// Function collectVcfRecords(): from sequences built in memory. Random insertions are read there, so the records
// are true to the sequences whatever the changes do to each other.
bool collectVcfRecords(std::vector<VcfRecord> & records, TGenomeSet const & genomes, TGenomeSet const & simGenomes,
                       TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, bool diploid,
                       std::string & error)
{
    records.clear();
    if (!checkSequenceEnds(genomes, simGenomes, indelInfos, diploid, error))
        return false;
    std::vector<uint64_t> lengths;
    for (unsigned g = 0; g < length(genomes); ++g)
        lengths.push_back(length(genomes[g]));
    SequenceAlleles alleles(genomes, simGenomes, indelInfos, diploid);
    return collectRecords(records, lengths, indelInfos, snpInfos, diploid, alleles, error);
}

bool collectVcfRecords(std::vector<VcfRecord> & records, PackedGenome const & genome, TIndelInfos const & indelInfos,
                       TSnpInfos const & snpInfos, bool diploid, std::string & error, uint64_t * changes)
{
    std::vector<uint64_t> lengths;
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        lengths.push_back(genome.sequenceLength(g));
    ChangeAlleles alleles(genome, indelInfos, snpInfos, diploid);
    return collectRecords(records, lengths, indelInfos, snpInfos, diploid, alleles, error, changes);
}

void appendVcfRecordLine(std::string & out, VcfRecord const & record, TNameSet const & genomeNames, bool diploid)
{
    appendName(out, genomeNames[record.genomeId]);
    out += '\t';
    appendNumber(out, record.pos + 1);
    out += "\t.\t";
    out += record.ref;
    out += '\t';
    for (size_t k = 0; k < record.alts.size(); ++k)
    {
        if (k > 0)
            out += ',';
        out += record.alts[k].empty() ? "<DEL>" : record.alts[k];
    }
    out += "\t.\tPASS\t";
    out += record.duplication ? "DUP" : ".";
    out += "\tGT\t";
    out += static_cast<char>('0' + record.allele[0]);
    if (diploid)
    {
        out += '|';
        out += static_cast<char>('0' + record.allele[1]);
    }
    out += '\n';
}

namespace {

// What the header declares besides the small variants' lines.
struct VcfHeaderExtras
{
    bool symbolicDeletion = false;  // a sequence lost every base in a haplotype
    bool svs = false;               // an --sv run: the SV records' INFO keys
    bool svSymbolic = false;        // and their symbolic alleles
};

// Function appendVcfHeader(): the meta lines and the column line. A command line holding a line break would
// end its meta line early, so line breaks are written as blanks.
void appendVcfHeader(std::string & out, std::vector<uint64_t> const & lengths, TNameSet const & genomeNames,
                     VcfRunInfo const & run, VcfHeaderExtras const & extras)
{
    out += "##fileformat=VCFv4.2\n##source=tessiro " TESSIRO_VERSION "\n##reference=";
    out += run.reference;
    out += "\n##tessiroCommand=";
    std::string command = run.commandLine;
    std::replace(command.begin(), command.end(), '\n', ' ');
    std::replace(command.begin(), command.end(), '\r', ' ');
    out += command;
    out += "\n##tessiroSeed=";
    appendNumber(out, run.seed);
    out += '\n';
    for (unsigned g = 0; g < lengths.size(); ++g)
    {
        out += "##contig=<ID=";
        appendName(out, genomeNames[g]);
        out += ",length=";
        appendNumber(out, lengths[g]);
        out += ">\n";
    }
    if (extras.svSymbolic)
        appendSvVcfAltLines(out);
    else if (extras.symbolicDeletion)
        out += "##ALT=<ID=DEL,Description=\"Deletion of every base of the sequence\">\n";
    out += "##INFO=<ID=DUP,Number=0,Type=Flag,Description=\"The record holds an insertion that duplicates the "
           "bases before it\">\n";
    if (extras.svs)
        appendSvVcfInfoLines(out);
    out += "##FORMAT=<ID=GT,Number=1,Type=String,Description=\"Phased genotype, haplotype A first\">\n";
    out += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\tFORMAT\tSIMULATED\n";
}

// Function warnOfLostSequences(): a sequence that lost every base in a haplotype leaves no base to anchor on,
// which VCF cannot describe; returns whether any did.
bool warnOfLostSequences(std::vector<VcfRecord> const & records, TNameSet const & genomeNames, bool diploid,
                         std::string const & fileName)
{
    bool symbolicDeletion = false;
    for (VcfRecord const & record : records)
    {
        for (unsigned h = 0; h < (diploid ? 2u : 1u); ++h)
        {
            if (record.allele[h] == 0 || !record.alts[record.allele[h] - 1].empty())
                continue;
            symbolicDeletion = true;
            std::cerr << "Warning: " << (diploid ? (h == 0 ? "haplotype A of " : "haplotype B of ") : "")
                      << "sequence " << genomeNames[record.genomeId]
                      << " lost every base; VCF has no way to write that, so the VCF file " << fileName
                      << " gives it the symbolic allele <DEL>." << std::endl;
        }
    }
    return symbolicDeletion;
}

// The SV records of a run, written in their places among the small variants' records.
struct SvVcfSource
{
    std::vector<SvRecordSlot> slots;
    SvRecordWriter * writer = nullptr;
};

// Function smallRecordFirst(): whether a small variant's record comes before an SV record; they never share a
// position.
bool smallRecordFirst(VcfRecord const & record, SvRecordSlot const & slot)
{
    return record.genomeId < slot.genomeId || (record.genomeId == slot.genomeId && record.pos < slot.pos);
}

// Function writeVcfFile(): the header and the records, in chunks; the SV records, when given, merged in by
// position and made as they are written.
bool writeVcfFile(std::vector<VcfRecord> const & records, std::vector<uint64_t> const & lengths,
                  TNameSet const & genomeNames, TessiroOptions<IndelCheck> const & options, VcfRunInfo const & run,
                  SvVcfSource const * svs = nullptr)
{
    std::string const fileName = toCString(options.outputVcf);
    VcfHeaderExtras extras;
    extras.symbolicDeletion = warnOfLostSequences(records, genomeNames, options.diploid, fileName);
    extras.svs = svs != nullptr;
    extras.svSymbolic = svs != nullptr && options.svSymbolic;
    OutputFile file;
    OutputSettings settings;
    settings.threads = options.threads;
    settings.index = options.bgzfIndexes ? OutputIndex::Csi : OutputIndex::None;
    if (!file.open(fileName, settings))
        return false;
    if (options.verbosity != 0)
        std::cout << "\nWriting VCF to " << fileName << "\n";
    VcfChunks chunks([&file](std::string const & text) { return file.write(text); }, size_t(1) << 16);
    appendVcfHeader(chunks.text(), lengths, genomeNames, run, extras);
    size_t const slotCount = svs != nullptr ? svs->slots.size() : 0;
    size_t k = 0;
    size_t s = 0;
    while ((k < records.size() || s < slotCount) && chunks.ok())
    {
        if (s == slotCount || (k < records.size() && smallRecordFirst(records[k], svs->slots[s])))
        {
            unsigned const g = records[k].genomeId;
            bool const oneHaplotype = isHaploidSequence(options, g);
            appendVcfRecordLine(chunks.text(), records[k++], genomeNames, options.diploid && !oneHaplotype);
            chunks.flushIfFull();
        }
        else
        {
            svs->writer->write(chunks, svs->slots[s++]);
        }
    }
    chunks.flush();
    return file.commit();
}

bool reportCollectFailure(TessiroOptions<IndelCheck> const & options, std::string const & error)
{
    std::cerr << "Cannot write the VCF file " << options.outputVcf << ": " << error << "." << std::endl;
    return false;
}

}  // namespace

bool saveVcf(TGenomeSet const & genomes, TNameSet const & genomeNames, TGenomeSet const & simGenomes,
             TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options,
             VcfRunInfo const & run)
{
    std::vector<VcfRecord> records;
    std::string error;
    if (!collectVcfRecords(records, genomes, simGenomes, indelInfos, snpInfos, options.diploid, error))
        return reportCollectFailure(options, error);
    std::vector<uint64_t> lengths;
    for (unsigned g = 0; g < length(genomes); ++g)
        lengths.push_back(length(genomes[g]));
    return writeVcfFile(records, lengths, genomeNames, options, run);
}

bool saveVcf(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
             TessiroOptions<IndelCheck> const & options, VcfRunInfo const & run)
{
    std::vector<VcfRecord> records;
    std::string error;
    uint64_t changes = 0;
    if (!collectVcfRecords(records, genome, indelInfos, snpInfos, options.diploid, error, &changes))
        return reportCollectFailure(options, error);
    if (options.summary != nullptr)
    {
        options.summary->vcfWritten = true;
        options.summary->vcfRecords = records.size();
        options.summary->vcfChanges = changes;
    }
    std::vector<uint64_t> lengths;
    for (unsigned g = 0; g < genome.sequenceCount(); ++g)
        lengths.push_back(genome.sequenceLength(g));
    if (options.svs == nullptr)
        return writeVcfFile(records, lengths, genome.names(), options, run);
    SvRecordWriter writer(genome, *options.svs, options);
    SvVcfSource svs;
    svs.slots = svRecordSlots(*options.svs);
    svs.writer = &writer;
    if (options.summary != nullptr)
        options.summary->vcfRecords += svs.slots.size();
    return writeVcfFile(records, lengths, genome.names(), options, run, &svs);
}

}  // namespace seqan

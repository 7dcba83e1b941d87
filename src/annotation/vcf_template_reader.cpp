#include "annotation/vcf_template_reader.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include <sys/stat.h>

#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/vcf.h>

#include "annotation/allele_changes.h"
#include "io/text_file.h"

namespace seqan {

namespace {

// Class QuietHtsLog: htslib's own log lines (a warning per undefined contig, errors without the file name) are
// off while a file is read; the reader says what went wrong itself.
class QuietHtsLog
{
public:
    QuietHtsLog() : saved_(hts_get_log_level()) { hts_set_log_level(HTS_LOG_OFF); }
    ~QuietHtsLog() { hts_set_log_level(saved_); }
    QuietHtsLog(QuietHtsLog const &) = delete;
    QuietHtsLog & operator=(QuietHtsLog const &) = delete;

private:
    enum htsLogLevel saved_;
};

// Class VcfHandles: the open file, its header, one record and the GT buffer, released together.
struct VcfHandles
{
    htsFile * file = nullptr;
    bcf_hdr_t * header = nullptr;
    bcf1_t * record = nullptr;
    int32_t * genotypes = nullptr;
    int genotypeCapacity = 0;

    VcfHandles() = default;
    VcfHandles(VcfHandles const &) = delete;
    VcfHandles & operator=(VcfHandles const &) = delete;
    ~VcfHandles()
    {
        std::free(genotypes);
        if (record != nullptr)
            bcf_destroy(record);
        if (header != nullptr)
            bcf_hdr_destroy(header);
        if (file != nullptr)
            hts_close(file);
    }
};

// What an ALT allele is.
enum class AlleleKind
{
    Bases,             // A, C, G and T only: split into changes
    BasesWithN,        // A, C, G, T and N: split into changes, which must not put in an N but by a DUP's copy
    Symbolic,          // <DEL>, <*>, <NON_REF>, ...
    Breakend,          // G]2:42], [2:42[G, .G, G.
    SpanningDeletion,  // *
    Ambiguous          // an IUPAC code other than N
};

AlleleKind alleleKind(char const * allele, size_t length)
{
    if (length == 1 && allele[0] == '*')
        return AlleleKind::SpanningDeletion;
    if (length > 0 && allele[0] == '<')
        return AlleleKind::Symbolic;
    if (std::memchr(allele, '[', length) != nullptr || std::memchr(allele, ']', length) != nullptr ||
        (length > 1 && (allele[0] == '.' || allele[length - 1] == '.')))
        return AlleleKind::Breakend;
    AlleleKind kind = AlleleKind::Bases;
    for (size_t k = 0; k < length; ++k)
        if (allele[k] == 'N')
            kind = AlleleKind::BasesWithN;
        else if (allele[k] != 'A' && allele[k] != 'C' && allele[k] != 'G' && allele[k] != 'T')
            return AlleleKind::Ambiguous;
    return kind;
}

// Function putsInUnknownBase(): whether the changes of an allele put an N into the haplotype: a SNP to N, or an
// insertion of an N that is no DUP's copy of the bases before it. An N the allele keeps from REF (an indel
// anchored on an N of the genome) and an N a duplication copies are the genome's bases, as our VCF writes them.
bool putsInUnknownBase(std::vector<AlleleChange> const & changes, char const * alt, bool dupFlag)
{
    for (AlleleChange const & change : changes)
    {
        if (change.size == 0 && change.base == 'N')
            return true;
        if (change.size < 0 && !dupFlag && std::memchr(alt + change.inserted, 'N', size_t(-change.size)) != nullptr)
            return true;
    }
    return false;
}

// Function upperCaseAlleles(): REF and ALT in upper case, in the record's own buffer.
void upperCaseAlleles(bcf1_t * record)
{
    for (int a = 0; a < record->n_allele; ++a)
        for (char * c = record->d.allele[a]; *c != 0; ++c)
            if (*c >= 'a' && *c <= 'z')
                *c = static_cast<char>(*c - 'a' + 'A');
}

// What the chosen sample's GT says: an allele index per copy, -1 for a missing or absent one.
struct Genotype
{
    int first = -1;
    int second = -1;
    bool missing = true;
    bool haploid = false;
    bool phased = false;
};

// Class SequenceLookup: the genome sequence of each contig of the file, found once per contig.
class SequenceLookup
{
public:
    explicit SequenceLookup(TemplateTargets const & targets) : targets_(targets) {}

    // Function genomeOf(): the sequence of contig rid, or -1 when the genome holds none of its names.
    int genomeOf(bcf_hdr_t const * header, int rid)
    {
        if (static_cast<size_t>(rid) >= byContig_.size())
            byContig_.resize(rid + 1, -2);
        if (byContig_[rid] == -2)
            byContig_[rid] = find(bcf_hdr_id2name(header, rid));
        return byContig_[rid];
    }

private:
    int find(char const * name) const
    {
        int const asWritten = findExactly(name);
        if (asWritten >= 0)
            return asWritten;
        if (std::strncmp(name, "chr", 3) == 0)
            return findExactly(name + 3);
        return findExactly((std::string("chr") + name).c_str());
    }

    int findExactly(char const * name) const
    {
        TNameIndex::const_iterator found = targets_.indexByName.find(CharString(name));
        return found == targets_.indexByName.end() ? -1 : static_cast<int>(found->second);
    }

    TemplateTargets const & targets_;
    std::vector<int> byContig_;  // -2: not looked up yet
};

// One change of one allele of the current record.
struct AllelePart
{
    AlleleChange change;
    int allele = 0;
};

// Function comesBefore(): position order; at one position an insertion (it goes before the base), then a SNP,
// then a deletion; within a kind by size and base, so that equal changes of several alleles lie together.
bool comesBefore(AllelePart const & a, AllelePart const & b)
{
    AlleleChange const & x = a.change;
    AlleleChange const & y = b.change;
    int const kindX = x.size < 0 ? 0 : x.size == 0 ? 1 : 2;
    int const kindY = y.size < 0 ? 0 : y.size == 0 ? 1 : 2;
    if (x.pos != y.pos)
        return x.pos < y.pos;
    if (kindX != kindY)
        return kindX < kindY;
    if (x.size != y.size)
        return x.size < y.size;
    return x.base < y.base;
}

bool sameChange(AlleleChange const & x, AlleleChange const & y)
{
    return x.pos == y.pos && x.size == y.size && (x.size != 0 || x.base == y.base);
}

// One record as the parsing side hands it over: the record itself, and what the header tells of it.
struct ParsedRecord
{
    bcf1_t * record = nullptr;
    int genomeId = -1;  // -1: a sequence the genome does not hold
    Genotype genotype;
    bool dupFlag = false;  // the INFO flag DUP
};

// How the parsing of the next record ended.
struct ParsedOutcome
{
    enum Kind
    {
        Record,
        End,
        Failure
    } kind = Record;
    int64_t line = 0;  // the line htslib had read, for the message of a text file
};

// Class RecordParser: reads the records of one open file with htslib and resolves everything that needs the
// header (contigs, the DUP flag, the sample's GT), so that the rest of the work never touches it: htslib adds
// undeclared contigs and tags to the header while it parses.
class RecordParser
{
public:
    RecordParser(VcfHandles & vcf, TemplateTargets const & targets) : vcf_(vcf), sequences_(targets)
    {
        int const dup = bcf_hdr_id2int(vcf.header, BCF_DT_ID, "DUP");
        if (dup >= 0 && bcf_hdr_idinfo_exists(vcf.header, BCF_HL_INFO, dup) &&
            bcf_hdr_id2type(vcf.header, BCF_HL_INFO, dup) == BCF_HT_FLAG)
            dupId_ = dup;
        // GT may be used without a ##FORMAT line: htslib declares it when it first meets it.
        readGt_ = bcf_hdr_nsamples(vcf.header) > 0;
    }

    // Function next(): the next record into slot (whose record it reuses).
    ParsedOutcome next(ParsedRecord & slot)
    {
        ParsedOutcome outcome;
        int const status = bcf_read(vcf_.file, vcf_.header, slot.record);
        if (status == -1)
            outcome.kind = ParsedOutcome::End;
        else if (status < -1 || malformed(slot.record))
            outcome.kind = ParsedOutcome::Failure;
        outcome.line = vcf_.file->lineno;
        if (outcome.kind != ParsedOutcome::Record)
            return outcome;
        slot.genomeId = sequences_.genomeOf(vcf_.header, slot.record->rid);
        slot.genotype = Genotype();
        slot.dupFlag = false;
        if (slot.genomeId < 0)
            return outcome;
        if (readGt_ && !genotypeReadable(slot.record))
        {
            outcome.kind = ParsedOutcome::Failure;
            return outcome;
        }
        if (readGt_)
            readGenotype(slot.genotype, slot.record);
        slot.dupFlag = dupId_ >= 0 && hasLongerAlt(slot.record) && bcf_unpack(slot.record, BCF_UN_INFO) == 0 &&
                       bcf_get_info_id(slot.record, dupId_) != nullptr;
        return outcome;
    }

private:
    // Function malformed(): a record htslib read without complaint that names no contig of the header or holds
    // no REF (a line of too few columns).
    bool malformed(bcf1_t * record) const
    {
        return record->rid < 0 || record->rid >= vcf_.header->n[BCF_DT_CTG] || bcf_unpack(record, BCF_UN_STR) != 0 ||
               record->n_allele < 1;
    }

    // Function genotypeReadable(): a GT field, if any, stored as integers. htslib ends the process on a GT of
    // another type (a damaged BCF record), so such a record is refused before its GT is read.
    bool genotypeReadable(bcf1_t * record) const
    {
        if (bcf_unpack(record, BCF_UN_FMT) != 0)
            return false;
        bcf_fmt_t const * gt = bcf_get_fmt(vcf_.header, record, "GT");
        return gt == nullptr || gt->type == BCF_BT_INT8 || gt->type == BCF_BT_INT16 || gt->type == BCF_BT_INT32;
    }

    // Function readGenotype(): the GT of the one sample the header keeps.
    void readGenotype(Genotype & genotype, bcf1_t * record)
    {
        int const values = bcf_get_genotypes(vcf_.header, record, &vcf_.genotypes, &vcf_.genotypeCapacity);
        int const samples = bcf_hdr_nsamples(vcf_.header);
        if (values <= 0 || samples <= 0)
            return;
        int const ploidy = values / samples;
        int32_t const * gt = vcf_.genotypes;
        int copies = 0;
        for (int k = 0; k < ploidy && k < 2 && gt[k] != bcf_int32_vector_end; ++k)
            ++copies;
        if (copies == 0)
            return;
        genotype.haploid = copies == 1;
        if (!bcf_gt_is_missing(gt[0]))
            genotype.first = bcf_gt_allele(gt[0]);
        if (copies > 1 && !bcf_gt_is_missing(gt[1]))
            genotype.second = bcf_gt_allele(gt[1]);
        genotype.phased = copies > 1 && bcf_gt_is_phased(gt[1]);
        genotype.missing = genotype.first < 0 && genotype.second < 0;
    }

    // Function hasLongerAlt(): whether an ALT allele is longer than REF, as an insertion's is.
    static bool hasLongerAlt(bcf1_t const * record)
    {
        size_t const refLength = std::strlen(record->d.allele[0]);
        for (int a = 1; a < record->n_allele; ++a)
            if (std::strlen(record->d.allele[a]) > refLength)
                return true;
        return false;
    }

    VcfHandles & vcf_;
    SequenceLookup sequences_;
    int dupId_ = -1;
    bool readGt_ = false;
};

// Class RecordPipeline: the parser on a thread of its own, handing over batches of records, so that parsing and
// the splitting of alleles overlap. The consumer gets the records in file order, then the outcome that ended
// them.
class RecordPipeline
{
public:
    static constexpr size_t kBatchSize = 4096;
    static constexpr size_t kBatches = 4;

    struct Batch
    {
        std::vector<ParsedRecord> slots;
        size_t count = 0;
        ParsedOutcome outcome;  // End or Failure once the parser stopped after count records
        bool last = false;
    };

    explicit RecordPipeline(RecordParser & parser) : parser_(parser), batches_(kBatches)
    {
        for (Batch & batch : batches_)
        {
            batch.slots.resize(kBatchSize);
            for (ParsedRecord & slot : batch.slots)
                slot.record = bcf_init();
            free_.push_back(&batch);
        }
    }

    RecordPipeline(RecordPipeline const &) = delete;
    RecordPipeline & operator=(RecordPipeline const &) = delete;

    ~RecordPipeline()
    {
        stop();
        for (Batch & batch : batches_)
            for (ParsedRecord & slot : batch.slots)
                bcf_destroy(slot.record);
    }

    // Function start(): false when no thread could be started; the caller then parses in its own thread.
    bool start()
    {
        try
        {
            thread_ = std::thread([this] { produce(); });
            return true;
        }
        catch (std::exception const &)
        {
            return false;
        }
    }

    // Function take(): the next batch in file order; give() hands it back once its records are used.
    Batch * take()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return !full_.empty(); });
        Batch * batch = full_.front();
        full_.pop_front();
        return batch;
    }

    void give(Batch * batch)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        free_.push_back(batch);
        changed_.notify_all();
    }

private:
    void produce()
    {
        bool done = false;
        while (!done)
        {
            Batch * batch = nullptr;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
                if (stopping_)
                    return;
                batch = free_.front();
                free_.pop_front();
            }
            batch->count = 0;
            batch->last = false;
            while (batch->count < kBatchSize)
            {
                ParsedOutcome const outcome = parser_.next(batch->slots[batch->count]);
                if (outcome.kind != ParsedOutcome::Record)
                {
                    batch->outcome = outcome;
                    batch->last = done = true;
                    break;
                }
                ++batch->count;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            full_.push_back(batch);
            changed_.notify_all();
        }
    }

    void stop()
    {
        if (!thread_.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
            changed_.notify_all();
        }
        thread_.join();
    }

    RecordParser & parser_;
    std::vector<Batch> batches_;
    std::deque<Batch *> free_;
    std::deque<Batch *> full_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::thread thread_;
};

// Class VcfChangeReader: the records of one open file turned into changes.
class VcfChangeReader
{
public:
    VcfChangeReader(VcfHandles & vcf, char const * path, TemplateTargets const & targets,
                    RefCheck const & refMatches) :
        vcf_(vcf), path_(path), targets_(targets), refMatches_(refMatches), parser_(vcf, targets)
    {}

    // Function readAll(): every record; false, after a message, on a record htslib cannot parse. With threads,
    // the parsing runs on a thread of its own.
    bool readAll(std::vector<KnownChange> & changes, VcfTemplateCounts & counts, bool threads)
    {
        if (threads)
        {
            RecordPipeline pipeline(parser_);
            if (pipeline.start())
                return readFromPipeline(pipeline, changes, counts);
        }
        ParsedRecord slot;
        slot.record = bcf_init();
        ParsedOutcome outcome;
        while ((outcome = parser_.next(slot)).kind == ParsedOutcome::Record)
        {
            readRecord(slot, changes, counts);
            ++counts.records;
        }
        bcf_destroy(slot.record);
        return finish(outcome, counts);
    }

private:
    bool readFromPipeline(RecordPipeline & pipeline, std::vector<KnownChange> & changes, VcfTemplateCounts & counts)
    {
        while (true)
        {
            RecordPipeline::Batch * batch = pipeline.take();
            for (size_t k = 0; k < batch->count; ++k)
            {
                readRecord(batch->slots[k], changes, counts);
                ++counts.records;
            }
            bool const last = batch->last;
            ParsedOutcome const outcome = batch->outcome;
            pipeline.give(batch);
            if (last)
                return finish(outcome, counts);
        }
    }

    // Function finish(): true at the end of the file; the message of a record htslib could not parse otherwise.
    bool finish(ParsedOutcome const & outcome, VcfTemplateCounts const & counts) const
    {
        if (outcome.kind == ParsedOutcome::End)
            return true;
        bool const text = vcf_.file->format.format == ::vcf;
        std::cerr << "Template file " << path_ << ": htslib cannot parse ";
        if (text)
            std::cerr << "line " << outcome.line;
        else
            std::cerr << "record " << counts.records + 1;
        std::cerr << "; the file is damaged or not " << (text ? "VCF" : "BCF") << "." << std::endl;
        return false;
    }

    void readRecord(ParsedRecord const & parsed, std::vector<KnownChange> & changes, VcfTemplateCounts & counts)
    {
        bcf1_t * record = parsed.record;
        record_ = record;
        int const genomeId = parsed.genomeId;
        if (genomeId < 0)
        {
            ++counts.unknownSequence;
            return;
        }
        size_t const refLength = std::strlen(record->d.allele[0]);
        if (record->pos < 0 || static_cast<uint64_t>(record->pos) + refLength > targets_.lengths[genomeId])
        {
            ++counts.pastEnd;
            return;
        }
        upperCaseAlleles(record);
        uint64_t const pos = static_cast<uint64_t>(record->pos);
        if (!refMatches_(static_cast<unsigned>(genomeId), pos, record->d.allele[0], refLength))
        {
            ++counts.refMismatch;
            return;
        }
        splitAlleles(counts, pos, refLength, parsed.dupFlag);
        if (parts_.empty())
            return;
        appendChanges(changes, counts, static_cast<unsigned>(genomeId), parsed.genotype,
                      parsed.dupFlag && hasInsertion());
    }

    // Function splitAlleles(): the changes of every ALT allele into parts_, in position order.
    void splitAlleles(VcfTemplateCounts & counts, uint64_t pos, size_t refLength, bool dupFlag)
    {
        bcf1_t * record = record_;
        parts_.clear();
        for (int a = 1; a < record->n_allele; ++a)
        {
            char const * alt = record->d.allele[a];
            size_t const altLength = std::strlen(alt);
            AlleleKind const kind = alleleKind(alt, altLength);
            switch (kind)
            {
            case AlleleKind::Symbolic:
                ++counts.symbolic;
                continue;
            case AlleleKind::Breakend:
                ++counts.breakend;
                continue;
            case AlleleKind::SpanningDeletion:
                ++counts.spanningDeletion;
                continue;
            case AlleleKind::Ambiguous:
                ++counts.ambiguous;
                continue;
            case AlleleKind::Bases:
            case AlleleKind::BasesWithN:
                break;
            }
            alleleChanges_.clear();
            appendAlleleChanges(alleleChanges_, pos, record->d.allele[0], refLength, alt, altLength);
            if (kind == AlleleKind::BasesWithN && putsInUnknownBase(alleleChanges_, alt, dupFlag))
            {
                ++counts.ambiguous;
                continue;
            }
            for (AlleleChange const & change : alleleChanges_)
                parts_.push_back(AllelePart{change, a});
        }
        std::stable_sort(parts_.begin(), parts_.end(), comesBefore);
    }

    // Function appendChanges(): one change per group of equal parts; insertions of one size at one place are
    // one change, whatever bases each allele puts in.
    void appendChanges(std::vector<KnownChange> & changes, VcfTemplateCounts & counts, unsigned genomeId,
                       Genotype const & genotype, bool dupFlag)
    {
        for (size_t first = 0; first < parts_.size();)
        {
            size_t last = first + 1;
            while (last < parts_.size() && sameChange(parts_[last].change, parts_[first].change))
                ++last;
            changes.emplace_back();
            KnownChange & change = changes.back();
            AlleleChange const & part = parts_[first].change;
            change.record = counts.records;
            change.genomeId = genomeId;
            change.pos = static_cast<unsigned>(part.pos);
            change.size = part.size;
            change.base = part.base;
            change.genotypeMissing = genotype.missing;
            change.haploidGenotype = genotype.haploid;
            change.phased = genotype.phased;
            AllelePart const * onFirst = holder(first, last, genotype.first);
            AllelePart const * onSecond = holder(first, last, genotype.second);
            change.onFirst = onFirst != nullptr;
            change.onSecond = onSecond != nullptr;
            if (part.size < 0)
            {
                insertedBases(change.insertedFirst, onFirst != nullptr ? *onFirst : parts_[first]);
                if (onSecond != nullptr)
                    insertedBases(change.insertedSecond, *onSecond);
                else
                    change.insertedSecond = change.insertedFirst;
                change.duplication = dupFlag && copiesBasesBefore(change);
            }
            ++counts.changes;
            first = last;
        }
    }

    bool hasInsertion() const
    {
        for (AllelePart const & part : parts_)
            if (part.change.size < 0)
                return true;
        return false;
    }

    // Function holder(): the part of [first, last) that allele holds, if any.
    AllelePart const * holder(size_t first, size_t last, int allele) const
    {
        if (allele <= 0)
            return nullptr;
        for (size_t k = first; k < last; ++k)
            if (parts_[k].allele == allele)
                return &parts_[k];
        return nullptr;
    }

    void insertedBases(std::string & out, AllelePart const & part) const
    {
        out.assign(record_->d.allele[part.allele] + part.change.inserted, static_cast<size_t>(-part.change.size));
    }

    // A DUP insertion copies the bases before it as its haplotype holds them, so a SNP in that stretch is in
    // the copy: the flag is trusted wherever there are enough bases before it to copy.
    bool copiesBasesBefore(KnownChange const & change) const { return change.pos >= change.insertedFirst.size(); }

    VcfHandles & vcf_;
    char const * path_;
    TemplateTargets const & targets_;
    RefCheck const & refMatches_;
    RecordParser parser_;
    bcf1_t * record_ = nullptr;  // the record being split
    std::vector<AlleleChange> alleleChanges_;  // of one allele; kept to spare allocations
    std::vector<AllelePart> parts_;            // of every allele of the current record
};

// Function indexedRecordCount(): the records a CSI or TBI index beside the file counts; 0 without one. Reserving
// that many changes spares the copies of a growing vector, the larger part of the time besides parsing.
uint64_t indexedRecordCount(char const * path)
{
    for (int format : {HTS_FMT_CSI, HTS_FMT_TBI})
    {
        hts_idx_t * index = hts_idx_load(path, format);
        if (index == nullptr)
            continue;
        uint64_t records = 0;
        for (int tid = 0; tid < hts_idx_nseq(index); ++tid)
        {
            uint64_t mapped = 0;
            uint64_t unmapped = 0;
            if (hts_idx_get_stat(index, tid, &mapped, &unmapped) == 0)
                records += mapped + unmapped;
        }
        hts_idx_destroy(index);
        return records;
    }
    return 0;
}

// Function plausibleBcfHeader(): the header length a BCF file states fits the file: at most its bytes after the
// first 9 uncompressed, or 1032 times its bytes compressed (deflate's largest ratio). htslib allocates what
// the length says before reading, and a damaged length asks for gigabytes.
bool plausibleBcfHeader(char const * path, htsFormat const & format)
{
    std::string start;
    struct stat info;
    if (!readTextFileStart(start, path, 9) || start.size() < 9 || stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return true;  // htslib tells what is wrong
    uint64_t const stated = static_cast<unsigned char>(start[5]) | static_cast<unsigned char>(start[6]) << 8 |
                            static_cast<unsigned char>(start[7]) << 16 |
                            static_cast<uint64_t>(static_cast<unsigned char>(start[8])) << 24;
    uint64_t const bytes = static_cast<uint64_t>(info.st_size);
    return format.compression == no_compression ? stated + 9 <= bytes : stated <= bytes * 1032;
}

// Function openVcf(): the file, its header and the sample to read; false after a message.
bool openVcf(VcfHandles & handles, char const * path, char const * readPath, std::string const & sample,
             unsigned threads)
{
    handles.file = hts_open(readPath, "r");
    if (handles.file == nullptr)
    {
        std::cerr << "Template file " << path << " can't be opened: " << std::strerror(errno) << "." << std::endl;
        return false;
    }
    htsFormat const & format = handles.file->format;
    if (format.format != vcf && format.format != bcf)
    {
        std::cerr << "Template file " << path << ": htslib cannot read it as VCF or BCF; it is damaged or of "
                  << "another format." << std::endl;
        return false;
    }
    if (format.compression == bgzf && hts_check_EOF(handles.file) == 0)
    {
        std::cerr << "Template file " << path << " is truncated: its BGZF end-of-file block is missing."
                  << std::endl;
        return false;
    }
    if (format.format == bcf && !plausibleBcfHeader(readPath, format))
    {
        std::cerr << "Template file " << path << ": htslib cannot parse its header; the file is damaged or not BCF."
                  << std::endl;
        return false;
    }
    handles.header = bcf_hdr_read(handles.file);
    if (handles.header == nullptr)
    {
        std::cerr << "Template file " << path << ": htslib cannot parse its header." << std::endl;
        return false;
    }
    // The inflating threads start after the header: htslib 1.16 leaks its thread buffers when a header read
    // with threads fails. (A stream damaged further on still leaks a few bytes of them, at the run's end.)
    if (threads > 1)
        hts_set_threads(handles.file, static_cast<int>(threads));
    handles.record = bcf_init();
    int const samples = bcf_hdr_nsamples(handles.header);
    if (!sample.empty() && bcf_hdr_id2int(handles.header, BCF_DT_SAMPLE, sample.c_str()) < 0)
    {
        std::cerr << "Template file " << path << " holds no sample " << sample << "." << std::endl;
        return false;
    }
    // Only the chosen sample's columns are parsed.
    std::string const chosen = !sample.empty() ? sample : samples > 0 ? handles.header->samples[0] : "";
    if (samples > 1 && bcf_hdr_set_samples(handles.header, chosen.c_str(), 0) != 0)
    {
        std::cerr << "Template file " << path << ": htslib cannot select the sample " << chosen << "." << std::endl;
        return false;
    }
    return true;
}

}  // namespace

bool readVcfChanges(std::vector<KnownChange> & changes, VcfTemplateCounts & counts, char const * path,
                    TemplateTargets const & targets, std::string const & sample, RefCheck const & refMatches,
                    unsigned threads, char const * readPath)
{
    if (readPath == nullptr)
        readPath = path;
    changes.clear();
    counts = VcfTemplateCounts();
    QuietHtsLog quiet;
    VcfHandles vcf;
    if (!openVcf(vcf, path, readPath, sample, threads))
        return false;
    // An index counts the records, not the changes; a record holds about one.
    uint64_t const expected = readPath == path ? indexedRecordCount(path) : 0;
    if (expected > changes.capacity() && expected < (uint64_t(1) << 32))
    {
        try
        {
            changes.reserve(static_cast<size_t>(expected + expected / 16));
        }
        catch (std::bad_alloc const &)
        {
            // too much to hold at once: the vector grows as the records come instead
        }
    }
    VcfChangeReader reader(vcf, path, targets, refMatches);
    return reader.readAll(changes, counts, threads > 1);
}

}  // namespace seqan

// The VCF records of structural variants: their header lines, where each record sits, and its text, made while
// it is written, so that no more than a block of an SV allele's bases is held at a time.
#ifndef TESSIRO_ANNOTATION_SV_VCF_RECORDS_H_
#define TESSIRO_ANNOTATION_SV_VCF_RECORDS_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "model/structural_variants.h"

namespace seqan {

// Class VcfChunks: text gathered in a buffer and handed on whenever the buffer holds a chunk. Once a hand-over
// has failed, nothing more is handed on.
class VcfChunks
{
public:
    typedef std::function<bool(std::string const &)> TSink;

    VcfChunks(TSink sink, size_t chunkSize) : sink_(std::move(sink)), chunkSize_(chunkSize) {}

    std::string & text() { return text_; }
    // Function flushIfFull(): hands the buffer on once it holds chunkSize bytes or more.
    bool flushIfFull() { return text_.size() < chunkSize_ ? ok_ : flush(); }
    // Function flush(): hands on whatever the buffer holds.
    bool flush();
    bool ok() const { return ok_; }

private:
    TSink sink_;
    size_t chunkSize_;
    std::string text_;
    bool ok_ = true;
};

// Where one SV record sits: the sequence and the 0-based position of its first REF base. A translocation has
// eight breakend records, parts 0 to 7; every other SV has one, part 0.
struct SvRecordSlot
{
    unsigned genomeId = 0;
    uint64_t pos = 0;
    uint32_t sv = 0;
    uint32_t part = 0;
};

// Function svRecordSlots(): the records of every SV of the catalog, by sequence, then position.
std::vector<SvRecordSlot> svRecordSlots(SvCatalog const & catalog);

// Function appendSvVcfInfoLines(): the INFO meta lines the SV records use.
void appendSvVcfInfoLines(std::string & out);

// Function appendSvVcfAltLines(): the ALT meta lines of the symbolic alleles of --sv-symbolic.
void appendSvVcfAltLines(std::string & out);

// Function svSlideCap(): the most bases a breakpoint may slide beyond the SV's own stretches and stay where no
// small variant (max(1, minDistance)) and no other SV (svMargin) comes.
uint64_t svSlideCap(int minDistance, unsigned svMargin);

// Class SvRecordWriter: the lines of SV records, appended to the chunks block by block.
class SvRecordWriter
{
public:
    SvRecordWriter(PackedGenome const & genome, SvCatalog const & catalog,
                   TessiroOptions<IndelCheck> const & options);
    ~SvRecordWriter();
    SvRecordWriter(SvRecordWriter const &) = delete;
    SvRecordWriter & operator=(SvRecordWriter const &) = delete;

    // Function write(): the line of one record; false once a hand-over of the chunks has failed.
    bool write(VcfChunks & out, SvRecordSlot const & slot);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_SV_VCF_RECORDS_H_

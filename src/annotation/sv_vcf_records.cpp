#include "annotation/sv_vcf_records.h"

#include <algorithm>
#include <charconv>

namespace seqan {

namespace {

// Bases decoded at a time, for alleles and for the breakpoint homology.
constexpr uint64_t kDecodeBlock = uint64_t(1) << 16;
constexpr uint64_t kLookupBlock = uint64_t(1) << 12;

void appendNumber(std::string & out, uint64_t value)
{
    char digits[24];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof(digits), value);
    out.append(digits, r.ptr);
}

void appendSigned(std::string & out, int64_t value)
{
    if (value < 0)
        out += '-';
    appendNumber(out, value < 0 ? static_cast<uint64_t>(-(value + 1)) + 1 : static_cast<uint64_t>(value));
}

void appendName(std::string & out, CharString const & name)
{
    out.append(begin(name, Standard()), length(name));
}

// Function appendInfoText(): a name inside an INFO value; the bytes that would end the value or the field
// (';', '=', ',', blanks and control bytes) become '_'.
template <typename TText>
void appendInfoText(std::string & out, TText const & text)
{
    for (char c : text)
    {
        bool const breaks = c == ';' || c == '=' || c == ',' || static_cast<unsigned char>(c) <= ' ';
        out += breaks ? '_' : c;
    }
}

// Class SourceLookup: single bases of the source read through one decoded block, for scans that walk a
// stretch base by base in either direction.
class SourceLookup
{
public:
    explicit SourceLookup(PackedGenome const & genome) : genome_(genome), block_(kLookupBlock) {}

    char at(unsigned g, uint64_t pos)
    {
        if (g != genomeId_ || pos < begin_ || pos >= end_)
            load(g, pos);
        return block_[pos - begin_];
    }

private:
    void load(unsigned g, uint64_t pos)
    {
        genomeId_ = g;
        begin_ = pos - pos % kLookupBlock;
        end_ = std::min(begin_ + kLookupBlock, genome_.sequenceLength(g));
        genome_.decodeLetters(g, begin_, end_, block_.data());
    }

    PackedGenome const & genome_;
    std::vector<char> block_;
    unsigned genomeId_ = 0;
    uint64_t begin_ = 0;
    uint64_t end_ = 0;
};

// Function appendSource(): the source bases [begin, end) of sequence g (reverse-complemented when reverse),
// decoded block by block into the chunks.
bool appendSource(VcfChunks & out, PackedGenome const & genome, unsigned g, uint64_t begin, uint64_t end,
                  bool reverse)
{
    std::string & text = out.text();
    while (begin < end)
    {
        uint64_t const count = std::min(end - begin, kDecodeBlock);
        uint64_t const from = reverse ? end - count : begin;
        size_t const at = text.size();
        text.resize(at + static_cast<size_t>(count));
        genome.decodeLetters(g, from, from + count, &text[at]);
        if (reverse)
        {
            reverseComplementLetters(&text[at], static_cast<size_t>(count));
            end -= count;
        }
        else
        {
            begin += count;
        }
        if (!out.flushIfFull())
            return false;
    }
    return true;
}

// How the breakpoints of a record may slide without changing the haplotype.
enum class Slide
{
    None,
    Deletion,  // the REF bases after the anchor go
    Insertion  // the inserted bases go in after the anchor
};

// Class SvShape: what one sequence-resolved or symbolic SV record says, before any base of it is decoded.
struct SvShape
{
    unsigned genomeId = 0;
    uint64_t anchor = 0;  // 0-based first REF base
    uint64_t refEnd = 0;  // REF: the source bases [anchor, refEnd)
    // The bases put in after the anchor: repeats copies of the source stretch piece (reverse-complemented when
    // reverse), or letters once.
    SvSite piece;
    bool reverse = false;
    uint64_t repeats = 0;
    std::string const * letters = nullptr;
    char const * symbol = nullptr;  // the symbolic ALT; null: ALT is the anchor base and the inserted bases
    char const * type = "";
    int64_t length = 0;  // SVLEN
    uint64_t end = 0;    // END, 1-based
    bool duplicateSource = false;  // DUPSRC names piece
    Slide slide = Slide::None;
    uint64_t zoneBegin = 0;  // a breakpoint slides within [zoneBegin, zoneEnd): the SV's stretch and the cap
    uint64_t zoneEnd = 0;
};

// Function resolvedShape(): the record of every kind but TRA, sequence-resolved.
SvShape resolvedShape(SvInfo const & sv)
{
    SvShape shape;
    SvSite const & s = sv.segment;
    shape.genomeId = s.genomeId;
    shape.anchor = s.begin - 1;
    shape.refEnd = s.begin;
    shape.piece = s;
    shape.repeats = 1;
    shape.end = s.begin;
    int64_t const size = static_cast<int64_t>(s.size());
    switch (sv.kind)
    {
    case SvKind::Deletion:
        shape.refEnd = s.end;
        shape.repeats = 0;
        shape.type = "DEL";
        shape.length = -size;
        shape.end = s.end;
        shape.slide = Slide::Deletion;
        break;
    case SvKind::Insertion:
        shape.letters = &sv.insertedBases;
        shape.type = "INS";
        shape.length = static_cast<int64_t>(sv.insertedBases.size());
        shape.slide = Slide::Insertion;
        break;
    case SvKind::TandemDuplication:
        shape.repeats = sv.copies - 1;
        shape.type = "DUP";
        shape.length = size * static_cast<int64_t>(sv.copies - 1);
        shape.slide = Slide::Insertion;
        break;
    case SvKind::DispersedDuplication:
    case SvKind::InversionDuplication:
    {
        bool const inverted = sv.kind == SvKind::InversionDuplication;
        shape.genomeId = sv.partner.genomeId;
        shape.anchor = sv.partner.begin - 1;
        shape.refEnd = sv.partner.begin;
        shape.reverse = inverted || sv.reverse;
        shape.type = inverted ? "DUP" : "INS";
        shape.length = size;
        shape.end = sv.partner.begin;
        shape.duplicateSource = true;
        shape.slide = Slide::Insertion;
        break;
    }
    case SvKind::Inversion:
        shape.refEnd = s.end;
        shape.reverse = true;
        shape.type = "INV";
        shape.length = size;
        shape.end = s.end;
        break;
    case SvKind::InversionDeletion:
        shape.anchor = svSpan(sv).begin - 1;
        shape.refEnd = svSpan(sv).end;
        shape.reverse = true;
        shape.type = "INV";
        shape.length = size;
        shape.end = shape.refEnd;
        break;
    case SvKind::Translocation:
        break;
    }
    return shape;
}

// Function makeSymbolic(): DEL, INS, DUP and INV as --sv-symbolic writes them: the anchor base as REF, a
// symbolic ALT and END at the last base of the source stretch they affect.
void makeSymbolic(SvShape & shape, SvInfo const & sv)
{
    switch (sv.kind)
    {
    case SvKind::Deletion:
        shape.symbol = "<DEL>";
        break;
    case SvKind::Insertion:
        shape.symbol = "<INS>";
        break;
    case SvKind::TandemDuplication:
        shape.symbol = "<DUP>";
        shape.end = sv.segment.end;
        break;
    case SvKind::Inversion:
        shape.symbol = "<INV>";
        break;
    default:
        return;
    }
    shape.refEnd = shape.anchor + 1;
}

// Function setSlideZone(): the SV's own stretch, which the breakpoint may cross freely, widened by the cap on
// each side and kept inside the sequence.
void setSlideZone(SvShape & shape, SvInfo const & sv, uint64_t cap, uint64_t sequenceLength)
{
    uint64_t begin = sv.segment.begin;
    uint64_t end = sv.segment.end;
    if (sv.kind == SvKind::DispersedDuplication)
        begin = end = sv.partner.begin;
    else if (sv.kind == SvKind::InversionDuplication)
        end = sv.partner.begin;
    shape.zoneBegin = begin > cap ? begin - cap : 0;
    shape.zoneEnd = std::min(end + cap, sequenceLength);
}

// Breakpoint homology: the bases the event can slide to the left and to the right.
struct Homology
{
    uint64_t left = 0;
    uint64_t right = 0;
};

// One novel adjacency of a translocation: the base from is followed, in the derived sequence, by the base to.
struct Adjacency
{
    unsigned fromGenome;
    uint64_t from;
    unsigned toGenome;
    uint64_t to;
};

// Function adjacencyOf(): the four adjacencies of X[b1,e1) and Y[b2,e2) trading places: X[b1-1] Y[b2],
// Y[e2-1] X[e1], Y[b2-1] X[b1] and X[e1-1] Y[e2].
Adjacency adjacencyOf(SvInfo const & sv, unsigned k)
{
    SvSite const & x = sv.segment;
    SvSite const & y = sv.partner;
    switch (k)
    {
    case 0:
        return Adjacency{x.genomeId, x.begin - 1, y.genomeId, y.begin};
    case 1:
        return Adjacency{y.genomeId, y.end - 1, x.genomeId, x.end};
    case 2:
        return Adjacency{y.genomeId, y.begin - 1, x.genomeId, x.begin};
    default:
        return Adjacency{x.genomeId, x.end - 1, y.genomeId, y.end};
    }
}

// Function breakendSlot(): part 2k is the record on adjacency k's first base, part 2k + 1 its mate on the
// second.
SvRecordSlot breakendSlot(SvInfo const & sv, uint32_t index, uint32_t part)
{
    Adjacency const a = adjacencyOf(sv, part / 2);
    SvRecordSlot slot;
    slot.genomeId = part % 2 == 0 ? a.fromGenome : a.toGenome;
    slot.pos = part % 2 == 0 ? a.from : a.to;
    slot.sv = index;
    slot.part = part;
    return slot;
}

}  // namespace

bool VcfChunks::flush()
{
    if (ok_ && !text_.empty())
        ok_ = sink_(text_);
    text_.clear();
    return ok_;
}

std::vector<SvRecordSlot> svRecordSlots(SvCatalog const & catalog)
{
    std::vector<SvRecordSlot> slots;
    for (uint32_t k = 0; k < catalog.svs.size(); ++k)
    {
        SvInfo const & sv = catalog.svs[k];
        if (sv.kind == SvKind::Translocation)
        {
            for (uint32_t part = 0; part < 8; ++part)
                slots.push_back(breakendSlot(sv, k, part));
            continue;
        }
        SvShape const shape = resolvedShape(sv);
        SvRecordSlot slot;
        slot.genomeId = shape.genomeId;
        slot.pos = shape.anchor;
        slot.sv = k;
        slots.push_back(slot);
    }
    std::sort(slots.begin(), slots.end(), [](SvRecordSlot const & a, SvRecordSlot const & b) {
        if (a.genomeId != b.genomeId)
            return a.genomeId < b.genomeId;
        if (a.pos != b.pos)
            return a.pos < b.pos;
        return a.sv < b.sv || (a.sv == b.sv && a.part < b.part);
    });
    return slots;
}

void appendSvVcfInfoLines(std::string & out)
{
    out += "##INFO=<ID=SVTYPE,Number=1,Type=String,Description=\"Type of structural variant\">\n"
           "##INFO=<ID=SVKIND,Number=1,Type=String,Description=\"Kind of the simulated structural variant: DEL, "
           "INS, DUP, DISDUP, INV, INVDEL, INVDUP or TRA\">\n"
           "##INFO=<ID=SVLEN,Number=1,Type=Integer,Description=\"Length change of the structural variant, negative "
           "for deletions; for an inversion the inverted length\">\n"
           "##INFO=<ID=END,Number=1,Type=Integer,Description=\"Last reference base of the variant\">\n"
           "##INFO=<ID=HOMLEN,Number=1,Type=Integer,Description=\"Length of the homology at the breakpoint, over "
           "which it can slide without changing the haplotype\">\n"
           "##INFO=<ID=HOMSEQ,Number=1,Type=String,Description=\"Reference bases of the breakpoint homology\">\n"
           "##INFO=<ID=CIPOS,Number=2,Type=Integer,Description=\"How far the breakpoint can slide to the left "
           "and to the right\">\n"
           "##INFO=<ID=DUPSRC,Number=1,Type=String,Description=\"Source of the duplicated bases, as "
           "SEQUENCE:START-END:STRAND\">\n"
           "##INFO=<ID=MEINFO,Number=4,Type=String,Description=\"Inserted element: NAME,START,END,POLARITY of "
           "the inserted part in the element\">\n"
           "##INFO=<ID=MATEID,Number=1,Type=String,Description=\"ID of the mate breakend\">\n"
           "##INFO=<ID=EVENT,Number=1,Type=String,Description=\"ID of the event the breakend belongs to\">\n";
}

void appendSvVcfAltLines(std::string & out)
{
    out += "##ALT=<ID=DEL,Description=\"Deletion\">\n"
           "##ALT=<ID=INS,Description=\"Insertion\">\n"
           "##ALT=<ID=DUP,Description=\"Tandem duplication\">\n"
           "##ALT=<ID=INV,Description=\"Inversion\">\n";
}

uint64_t svSlideCap(int minDistance, unsigned svMargin)
{
    return std::min<uint64_t>(static_cast<uint64_t>(std::max(minDistance, 1)), svMargin);
}

struct SvRecordWriter::Impl
{
    Impl(PackedGenome const & genome_, SvCatalog const & catalog_, TessiroOptions<IndelCheck> const & options_) :
        genome(genome_), catalog(catalog_), options(options_), cap(svSlideCap(options_.minDistance, options_.svMargin)),
        near(genome_), far(genome_)
    {}

    bool write(VcfChunks & out, SvRecordSlot const & slot)
    {
        SvInfo const & sv = catalog.svs[slot.sv];
        if (sv.kind == SvKind::Translocation)
            return writeBreakend(out, sv, slot.part);
        SvShape shape = resolvedShape(sv);
        if (options.svSymbolic)
            makeSymbolic(shape, sv);
        setSlideZone(shape, sv, cap, genome.sequenceLength(shape.genomeId));
        return writeShape(out, sv, shape);
    }

    void beginLine(std::string & text, unsigned g, uint64_t pos, SvInfo const & sv)
    {
        appendName(text, genome.names()[g]);
        text += '\t';
        appendNumber(text, pos + 1);
        text += '\t';
        text += sv.id;
    }

    void endLine(std::string & text, unsigned g, SvInfo const & sv)
    {
        text += "\tGT\t";
        bool const diploid = options.diploid && !isHaploidSequence(options, g);
        if (!diploid)
        {
            text += options.diploid && !sv.inHaplotypeA ? '0' : '1';
        }
        else
        {
            text += sv.inHaplotypeA ? '1' : '0';
            text += '|';
            text += sv.inHaplotypeB ? '1' : '0';
        }
        text += '\n';
    }

    bool writeShape(VcfChunks & out, SvInfo const & sv, SvShape const & shape)
    {
        std::string & text = out.text();
        unsigned const g = shape.genomeId;
        beginLine(text, g, shape.anchor, sv);
        text += '\t';
        if (!appendSource(out, genome, g, shape.anchor, shape.refEnd, false))
            return false;
        text += '\t';
        if (shape.symbol != nullptr)
        {
            text += shape.symbol;
        }
        else
        {
            text += near.at(g, shape.anchor);
            if (!appendInserted(out, shape))
                return false;
        }
        text += "\t.\tPASS\tSVTYPE=";
        text += shape.type;
        text += ";SVKIND=";
        text += svKindName(sv.kind);
        text += ";SVLEN=";
        appendSigned(text, shape.length);
        text += ";END=";
        appendNumber(text, shape.end);
        appendElement(text, sv);
        appendDuplicateSource(text, shape);
        if (!appendHomology(out, shape))
            return false;
        endLine(text, g, sv);
        return out.flushIfFull();
    }

    bool appendInserted(VcfChunks & out, SvShape const & shape)
    {
        if (shape.letters != nullptr)
        {
            out.text() += *shape.letters;
            return out.flushIfFull();
        }
        for (uint64_t k = 0; k < shape.repeats; ++k)
            if (!appendSource(out, genome, shape.piece.genomeId, shape.piece.begin, shape.piece.end, shape.reverse))
                return false;
        return true;
    }

    // MEINFO: the insertion keeps the 3' end of its element.
    void appendElement(std::string & text, SvInfo const & sv)
    {
        if (sv.kind != SvKind::Insertion || sv.element.empty())
            return;
        uint64_t const kept = sv.insertedBases.size();
        text += ";MEINFO=";
        appendInfoText(text, sv.element);
        text += ',';
        appendNumber(text, sv.elementLength - kept + 1);
        text += ',';
        appendNumber(text, sv.elementLength);
        text += sv.reverse ? ",-" : ",+";
    }

    void appendDuplicateSource(std::string & text, SvShape const & shape)
    {
        if (!shape.duplicateSource)
            return;
        text += ";DUPSRC=";
        appendInfoText(text, genome.names()[shape.piece.genomeId]);
        text += ':';
        appendNumber(text, shape.piece.begin + 1);
        text += '-';
        appendNumber(text, shape.piece.end);
        text += shape.reverse ? ":-" : ":+";
    }

    bool appendHomology(VcfChunks & out, SvShape const & shape)
    {
        Homology const h = homologyOf(shape);
        if (h.left + h.right == 0)
            return true;
        std::string & text = out.text();
        uint64_t const p = shape.anchor + 1;
        text += ";HOMLEN=";
        appendNumber(text, h.left + h.right);
        text += ";HOMSEQ=";
        if (!appendSource(out, genome, shape.genomeId, p - h.left, p + h.right, false))
            return false;
        text += ";CIPOS=";
        appendSigned(text, -static_cast<int64_t>(h.left));
        text += ',';
        appendNumber(text, h.right);
        return true;
    }

    Homology homologyOf(SvShape const & shape)
    {
        if (shape.slide == Slide::Deletion)
            return deletionHomology(shape);
        if (shape.slide == Slide::Insertion)
            return insertionHomology(shape);
        return Homology();
    }

    // A deletion of [b, e) slides right while src[b + j] == src[e + j], left while src[b-1-j] == src[e-1-j].
    Homology deletionHomology(SvShape const & shape)
    {
        unsigned const g = shape.genomeId;
        uint64_t const b = shape.anchor + 1;
        uint64_t const e = shape.end;
        Homology h;
        while (e + h.right < shape.zoneEnd && sameBase(near.at(g, b + h.right), far.at(g, e + h.right)))
            ++h.right;
        while (h.left < b - shape.zoneBegin && sameBase(near.at(g, b - 1 - h.left), far.at(g, e - 1 - h.left)))
            ++h.left;
        return h;
    }

    // The inserted bases are a unit repeated; an insertion I before base p slides right while
    // src[p + j] == I[j mod |I|] and left while src[p-1-j] == I[|I|-1-(j mod |I|)], and I is periodic in its unit.
    Homology insertionHomology(SvShape const & shape)
    {
        uint64_t const unit = shape.letters != nullptr ? shape.letters->size() : shape.piece.size();
        Homology h;
        if (unit == 0)
            return h;
        unsigned const g = shape.genomeId;
        uint64_t const p = shape.anchor + 1;
        while (p + h.right < shape.zoneEnd && sameBase(near.at(g, p + h.right), unitBase(shape, h.right % unit)))
            ++h.right;
        while (h.left < p - shape.zoneBegin &&
               sameBase(near.at(g, p - 1 - h.left), unitBase(shape, unit - 1 - h.left % unit)))
            ++h.left;
        return h;
    }

    char unitBase(SvShape const & shape, uint64_t i)
    {
        if (shape.letters != nullptr)
            return (*shape.letters)[i];
        SvSite const & piece = shape.piece;
        return shape.reverse ? complementLetter(far.at(piece.genomeId, piece.end - 1 - i))
                             : far.at(piece.genomeId, piece.begin + i);
    }

    static bool sameBase(char a, char b) { return a == b && a != 'N'; }

    // A breakend record in VCF 4.2 notation: t[p[ when the mate's bases follow this one, ]p]t when they come
    // before it.
    bool writeBreakend(VcfChunks & out, SvInfo const & sv, uint32_t part)
    {
        Adjacency const a = adjacencyOf(sv, part / 2);
        bool const first = part % 2 == 0;
        unsigned const g = first ? a.fromGenome : a.toGenome;
        uint64_t const pos = first ? a.from : a.to;
        unsigned const mateGenome = first ? a.toGenome : a.fromGenome;
        uint64_t const matePos = first ? a.to : a.from;
        std::string & text = out.text();
        beginLine(text, g, pos, sv);
        text += '_';
        appendNumber(text, part + 1);
        text += '\t';
        char const base = near.at(g, pos);
        text += base;
        text += '\t';
        char const bracket = first ? '[' : ']';
        if (first)
            text += base;
        text += bracket;
        appendName(text, genome.names()[mateGenome]);
        text += ':';
        appendNumber(text, matePos + 1);
        text += bracket;
        if (!first)
            text += base;
        text += "\t.\tPASS\tSVTYPE=BND;SVKIND=TRA;MATEID=";
        text += sv.id;
        text += '_';
        appendNumber(text, (part ^ 1u) + 1);
        text += ";EVENT=";
        text += sv.id;
        endLine(text, g, sv);
        return out.flushIfFull();
    }

    PackedGenome const & genome;
    SvCatalog const & catalog;
    TessiroOptions<IndelCheck> const & options;
    uint64_t cap;
    SourceLookup near;  // the bases at the record
    SourceLookup far;   // the other end of a deletion, or the source of a copy
};

SvRecordWriter::SvRecordWriter(PackedGenome const & genome, SvCatalog const & catalog,
                               TessiroOptions<IndelCheck> const & options) :
    impl_(new Impl(genome, catalog, options))
{}

SvRecordWriter::~SvRecordWriter() = default;

bool SvRecordWriter::write(VcfChunks & out, SvRecordSlot const & slot)
{
    return impl_->write(out, slot);
}

}  // namespace seqan

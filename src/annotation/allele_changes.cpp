#include "annotation/allele_changes.h"

namespace seqan {

namespace {

// Function appendSnps(): a SNP at pos + k for every k where ref and alt differ over length bases.
void appendSnps(std::vector<AlleleChange> & changes, uint64_t pos, char const * ref, char const * alt, size_t length)
{
    for (size_t k = 0; k < length; ++k)
    {
        if (ref[k] == alt[k])
            continue;
        AlleleChange snp;
        snp.pos = pos + k;
        snp.base = alt[k];
        changes.push_back(snp);
    }
}

// Function appendIndel(): the insertion of alt[at, at + altLength - refLength) before pos, or the deletion of
// refLength - altLength bases at pos.
void appendIndel(std::vector<AlleleChange> & changes, uint64_t pos, size_t refLength, size_t altLength, size_t at)
{
    AlleleChange indel;
    indel.pos = pos;
    indel.size = static_cast<int>(static_cast<int64_t>(refLength) - static_cast<int64_t>(altLength));
    if (indel.size < 0)
        indel.inserted = at;
    changes.push_back(indel);
}

}  // namespace

void appendAlleleChanges(std::vector<AlleleChange> & changes, uint64_t pos, char const * ref, size_t refLength,
                         char const * alt, size_t altLength)
{
    if (refLength == altLength)
    {
        appendSnps(changes, pos, ref, alt, refLength);
        return;
    }
    if (refLength == 0 || altLength == 0)
        return;  // no anchor base: not an allele VCF can hold
    size_t const extra = refLength > altLength ? refLength - altLength : altLength - refLength;
    bool const anchoredAfter = pos == 0 && ref[0] != alt[0] && ref[refLength - 1] == alt[altLength - 1];
    if (anchoredAfter)
    {
        appendIndel(changes, 0, refLength, altLength, 0);
        if (refLength > altLength)
            appendSnps(changes, extra, ref + extra, alt, altLength);
        else
            appendSnps(changes, 0, ref, alt + extra, refLength);
        return;
    }
    appendSnps(changes, pos, ref, alt, 1);
    appendIndel(changes, pos + 1, refLength, altLength, 1);
    if (refLength > altLength)
        appendSnps(changes, pos + 1 + extra, ref + 1 + extra, alt + 1, altLength - 1);
    else
        appendSnps(changes, pos + 1, ref + 1, alt + 1 + extra, refLength - 1);
}

}  // namespace seqan

// Splitting a VCF allele into its primitive changes against REF.
#ifndef TESSIRO_ANNOTATION_ALLELE_CHANGES_H_
#define TESSIRO_ANNOTATION_ALLELE_CHANGES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace seqan {

// One primitive change of an allele: a SNP, a deletion or an insertion.
struct AlleleChange
{
    uint64_t pos = 0;               // 0-based source position: the SNP's base, a deletion's first deleted base,
                                    // the base an insertion goes before
    int size = 0;                   // > 0 deletion of size bases, < 0 insertion of -size bases, 0 SNP
    char base = 0;                  // SNP: the new base
    size_t inserted = 0;            // insertion: offset of its bases in the allele
};

// Function appendAlleleChanges(): the changes that turn ref, the REF of a record at 0-based pos, into alt,
// appended in position order. Both are upper case. Equal lengths give a SNP at every differing base. Otherwise
// the first base is the anchor (a SNP when it differs), the extra bases of alt are inserted (or those of ref
// deleted) right after it, and the rests after the indel are compared base by base. A record at the first base
// of its sequence whose first bases differ and whose last bases agree is anchored after its change, as VCF
// writes an indel there: the indel comes first, at position 0, and the rests follow it.
void appendAlleleChanges(std::vector<AlleleChange> & changes, uint64_t pos, char const * ref, size_t refLength,
                         char const * alt, size_t altLength);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_ALLELE_CHANGES_H_

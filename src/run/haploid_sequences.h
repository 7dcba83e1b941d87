// The sequences a diploid run gives one haplotype only (--haploid).
#ifndef TESSIRO_RUN_HAPLOID_SEQUENCES_H_
#define TESSIRO_RUN_HAPLOID_SEQUENCES_H_

#include <string>
#include <vector>

#include "model/variant_records.h"

namespace seqan {

// Function parseHaploidNames(): the names of --haploid: separated by commas, or, after an @, the lines of that
// file (blank lines and the blanks around a name left out). False, with error set, when the file cannot be read
// or no name is given.
bool parseHaploidNames(std::vector<std::string> & names, std::string const & given, std::string & error);

// Function markHaploidSequences(): one flag per sequence of the genome, set for the named ones. A name is looked
// up as written, then without a leading "chr". False, with error set, for a name the genome does not hold.
bool markHaploidSequences(std::vector<char> & flags, std::vector<std::string> const & names,
                          TNameIndex const & indexByName, unsigned sequenceCount, std::string & error);

}  // namespace seqan

#endif  // TESSIRO_RUN_HAPLOID_SEQUENCES_H_

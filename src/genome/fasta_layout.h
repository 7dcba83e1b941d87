// The bytes of a FASTA file: header lines and the letters of a haplotype layout wrapped into lines, filled on
// demand in any range, and the .fai index of the records.
#ifndef TESSIRO_GENOME_FASTA_LAYOUT_H_
#define TESSIRO_GENOME_FASTA_LAYOUT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "genome/haplotype_layout.h"

namespace seqan {

// Class FastaLayout: records in order, each a header line and its letters (the next ones of letters) in lines of
// lineWidth letters (0: one line), every line ended by a newline; a record of no letters has one empty line.
// Filling is const and may run in several threads at once.
class FastaLayout
{
public:
    FastaLayout(HaplotypeLayout const & letters, unsigned lineWidth) : letters_(letters), lineWidth_(lineWidth) {}

    // Function addRecord(): a record named name (the header line without '>') of the next length letters.
    void addRecord(std::string const & name, uint64_t length);

    uint64_t size() const { return records_.empty() ? 0 : records_.back().outEnd; }
    // Function fill(): the count bytes from position begin on, into out.
    void fill(uint64_t begin, size_t count, char * out) const;
    // Function appendFaiLines(): the .fai lines of the records, as samtools faidx writes them, the file holding
    // fileOffset bytes before these records. Records without letters have none.
    void appendFaiLines(std::string & out, uint64_t fileOffset) const;

private:
    struct Record
    {
        uint64_t outStart;     // the position of its header line in the output
        uint64_t outEnd;       // past its last newline
        uint64_t letterStart;  // its first letter in letters_
        uint64_t length;       // its letters
        uint64_t headerFrom;   // its header line ('>' to newline) in headers_
        uint32_t headerLength;
    };

    uint64_t lineLetters(Record const & record) const;
    void fillLetters(Record const & record, uint64_t begin, size_t count, char * out) const;

    HaplotypeLayout const & letters_;
    unsigned lineWidth_;
    std::vector<Record> records_;
    std::string headers_;
};

}  // namespace seqan

#endif  // TESSIRO_GENOME_FASTA_LAYOUT_H_

// Writing the VCF truth set: every implanted indel and SNP as VCF 4.2 records against the source genome.
#ifndef TESSIRO_ANNOTATION_VCF_WRITER_H_
#define TESSIRO_ANNOTATION_VCF_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "genome/packed_genome.h"
#include "model/run_options.h"
#include "model/variant_records.h"

namespace seqan {

// What the VCF header tells about the run that made the file, so that the run can be repeated.
struct VcfRunInfo
{
    std::string reference;    // the genome path as given on the command line
    std::string commandLine;  // the arguments as typed, joined by blanks
    unsigned seed = 0;
};

// Class VcfRecord: one stretch of a source sequence and what each haplotype holds in its place.
struct VcfRecord
{
    unsigned genomeId = 0;
    uint64_t pos = 0;               // 0-based start of the stretch in the source sequence
    std::string ref;                // the source bases of the stretch, upper-case ACGTN
    std::vector<std::string> alts;  // distinct non-reference alleles, in order of first use (A before B);
                                    // an empty allele is a haplotype that lost every base of the sequence
    unsigned allele[2] = {0, 0};    // allele index per haplotype (0: REF); haploid runs use allele[0]
    bool duplication = false;       // the stretch holds an insertion that copies the bases before it
};

// Function collectVcfRecords(): the records of all implanted variants, by sequence in genome order, then by
// position. Changes that overlap, in one haplotype or across both, share one record; each haplotype's allele is
// what it holds over the record's stretch. This one reads the alleles out of simulated sequences built in
// memory, and returns false with a message in error when they do not match the variant maps.
bool collectVcfRecords(std::vector<VcfRecord> & records, TGenomeSet const & genomes, TGenomeSet const & simGenomes,
                       TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, bool diploid,
                       std::string & error);

// Function collectVcfRecords(): the same records, the alleles laid out from the packed source and the settled
// variants (random insertions carry their bases), with no simulated sequence held.
// changes, when given, counts the changes the records hold.
bool collectVcfRecords(std::vector<VcfRecord> & records, PackedGenome const & genome, TIndelInfos const & indelInfos,
                       TSnpInfos const & snpInfos, bool diploid, std::string & error, uint64_t * changes = nullptr);

// Function appendVcfRecordLine(): appends the data line of one record, ended by a newline; diploid gives the
// genotype two alleles (a sequence with one haplotype in a diploid run has one).
void appendVcfRecordLine(std::string & out, VcfRecord const & record, TNameSet const & genomeNames, bool diploid);

// Function saveVcf(): writes options.outputVcf, from sequences built in memory or (below) from the packed
// source. Returns false, after a message on standard error, when the file could not be written completely.
bool saveVcf(TGenomeSet const & genomes, TNameSet const & genomeNames, TGenomeSet const & simGenomes,
             TIndelInfos const & indelInfos, TSnpInfos const & snpInfos, TessiroOptions<IndelCheck> const & options,
             VcfRunInfo const & run);
bool saveVcf(PackedGenome const & genome, TIndelInfos const & indelInfos, TSnpInfos const & snpInfos,
             TessiroOptions<IndelCheck> const & options, VcfRunInfo const & run);

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_VCF_WRITER_H_

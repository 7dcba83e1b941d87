// Writing the indel and SNP info files: nine tab-separated columns, one line per variant.
#ifndef TESSIRO_ANNOTATION_INFO_WRITERS_H_
#define TESSIRO_ANNOTATION_INFO_WRITERS_H_

#include <iostream>
#include <string>

#include "io/output_file.h"
#include "io/output_names.h"

namespace seqan {

// Which haplotype positions the info lines give after simPos (--hap-positions).
enum class HaplotypePositions
{
    None,
    Haploid,  // posA, the position in the one haplotype
    Diploid   // posA and posB, for the haplotypes that carry the variant
};

// Function appendHaplotypePositions(): ";posA=p;posB=q", 1-based, for the haplotypes that carry the variant. The
// B pass runs last, so simPos is B's position whenever B carries the variant.
template <typename TVariant>
void appendHaplotypePositions(std::string & line, TVariant const & variant, HaplotypePositions positions)
{
    if (positions == HaplotypePositions::None)
        return;
    bool const diploid = positions == HaplotypePositions::Diploid;
    if (!diploid || variant.inHaplotypeA)
        line += ";posA=" + std::to_string(variant.simPosA + 1u);
    if (diploid && variant.inHaplotypeB)
        line += ";posB=" + std::to_string(variant.simPos + 1u);
}

// Function haplotypePositionsOf(): what --hap-positions asks of the run's info lines.
template <typename TOptions>
HaplotypePositions haplotypePositionsOf(TOptions const & options)
{
    if (!options.hapPositions)
        return HaplotypePositions::None;
    return options.diploid ? HaplotypePositions::Diploid : HaplotypePositions::Haploid;
}

// Function formatIndelInfoLine(): the line of the n-th indel; positions are 1-based.
template <typename TNameSet>
std::string formatIndelInfoLine(IndelInfo const & indel, TNameSet const & genomeNames, int n,
                                HaplotypePositions positions = HaplotypePositions::None)
{
    bool insertion = indel.size < 1;
    unsigned start = indel.originalPos + 1;
    unsigned end = insertion ? indel.originalPos + 1 : indel.originalPos + static_cast<unsigned>(indel.size);
    auto const & name = genomeNames[indel.genomeId];  // whole, NUL bytes included
    std::string line(toCString(name), length(name));
    line += insertion ? "\tsimulated\tinsertion\t" : "\tsimulated\tdeletion\t";
    line += std::to_string(start) + "\t" + std::to_string(end) + "\t.\t+\t.\tID=" + std::to_string(n) +
            ";size=" + std::to_string(indel.size) + ";simPos=" + std::to_string(indel.simPos + 1u);
    appendHaplotypePositions(line, indel, positions);
    if (indel.duplication)
        line += ";duplication=1";
    line += indel.heterozygous ? ";geno=het\n" : ";geno=homo\n";
    return line;
}

// Function formatSnpInfoLine(): the line of the n-th SNP; positions are 1-based.
template <typename TNameSet>
std::string formatSnpInfoLine(SnpInfo const & snp, TNameSet const & genomeNames, int n,
                              HaplotypePositions positions = HaplotypePositions::None)
{
    std::string const position = std::to_string(snp.originalPos + 1u);
    auto const & name = genomeNames[snp.genomeId];  // whole, NUL bytes included
    std::string line(toCString(name), length(name));
    line += "\tsimulated\tsnv\t" + position + "\t" + position + "\t.\t+\t.\tID=" + std::to_string(n) +
            ";simPos=" + std::to_string(snp.simPos + 1u);
    appendHaplotypePositions(line, snp, positions);
    line += snp.heterozygous ? ";geno=het\n" : ";geno=homo\n";
    return line;
}

// Function saveLines(): the lines format gives the items, in order (an item it gives "" has none), written
// to fileName under the output rules. Returns false when the file could not be written completely.
template <typename TItems, typename TFormat>
bool saveLines(TItems const & items, std::string const & fileName, char const * announcement, int verbosity,
               TFormat format)
{
    OutputFile file;
    if (!file.open(fileName))
        return false;
    if (verbosity != 0)
        std::cout << announcement << fileName << "\n";
    for (auto const & item : items)
    {
        std::string const line = format(item);
        if (!line.empty() && !file.write(line))
            break;
    }
    return file.commit();
}

// Function saveInfoFile(): one formatted line per map entry, in key order.
template <typename TMap, typename TNameSet, typename TFormat>
bool saveInfoFile(TMap const & infos, TNameSet const & genomeNames, std::string const & fileName,
                  char const * announcement, int verbosity, TFormat format)
{
    int n = 0;
    return saveLines(infos, fileName, announcement, verbosity,
                     [&](typename TMap::value_type const & entry) { return format(entry.second, genomeNames, n++); });
}

// Function saveIndelInfos(): the indel info file. Returns false when it could not be written completely.
template <typename TOptions, typename TNameSet>
bool saveIndelInfos(TIndelInfos const & indelInfos, TNameSet const & genomeNames, TOptions const & options,
                    std::string const & genomeFile)
{
    HaplotypePositions const positions = haplotypePositionsOf(options);
    return saveInfoFile(indelInfos, genomeNames, indelInfoOutputName(options, genomeFile),
                        "\nWriting indel infos to ", options.verbosity,
                        [positions](IndelInfo const & indel, TNameSet const & names, int n) {
                            return formatIndelInfoLine(indel, names, n, positions);
                        });
}

// Function saveSnpInfos(): the SNP info file. Returns false when it could not be written completely.
template <typename TOptions, typename TNameSet>
bool saveSnpInfos(TSnpInfos const & snpInfos, TNameSet const & genomeNames, TOptions const & options,
                  std::string const & genomeFile)
{
    HaplotypePositions const positions = haplotypePositionsOf(options);
    return saveInfoFile(snpInfos, genomeNames, snpInfoOutputName(options, genomeFile), "\nWriting SNP infos to ",
                        options.verbosity, [positions](SnpInfo const & snp, TNameSet const & names, int n) {
                            return formatSnpInfoLine(snp, names, n, positions);
                        });
}

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_INFO_WRITERS_H_

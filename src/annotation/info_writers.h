// Writing the indel and SNP info files: nine tab-separated columns, one line per variant.
#ifndef TESSIRO_ANNOTATION_INFO_WRITERS_H_
#define TESSIRO_ANNOTATION_INFO_WRITERS_H_

#include <iostream>
#include <string>

#include "io/output_file.h"
#include "io/output_names.h"

namespace seqan {

// Function formatIndelInfoLine(): the line of the n-th indel; positions are 1-based.
template <typename TNameSet>
std::string formatIndelInfoLine(IndelInfo const & indel, TNameSet const & genomeNames, int n)
{
    bool insertion = indel.size < 1;
    unsigned start = indel.originalPos + 1;
    unsigned end = insertion ? indel.originalPos + 1 : indel.originalPos + static_cast<unsigned>(indel.size);
    auto const & name = genomeNames[indel.genomeId];  // whole, NUL bytes included
    std::string line(toCString(name), length(name));
    line += insertion ? "\tsimulated\tinsertion\t" : "\tsimulated\tdeletion\t";
    line += std::to_string(start) + "\t" + std::to_string(end) + "\t.\t+\t.\tID=" + std::to_string(n) +
            ";size=" + std::to_string(indel.size) + ";simPos=" + std::to_string(indel.simPos + 1u);
    if (indel.duplication)
        line += ";duplication=1";
    line += indel.heterozygous ? ";geno=het\n" : ";geno=homo\n";
    return line;
}

// Function formatSnpInfoLine(): the line of the n-th SNP; positions are 1-based.
template <typename TNameSet>
std::string formatSnpInfoLine(SnpInfo const & snp, TNameSet const & genomeNames, int n)
{
    std::string const position = std::to_string(snp.originalPos + 1u);
    auto const & name = genomeNames[snp.genomeId];  // whole, NUL bytes included
    std::string line(toCString(name), length(name));
    line += "\tsimulated\tsnv\t" + position + "\t" + position + "\t.\t+\t.\tID=" + std::to_string(n) +
            ";simPos=" + std::to_string(snp.simPos + 1u);
    line += snp.heterozygous ? ";geno=het\n" : ";geno=homo\n";
    return line;
}

// Function saveInfoFile(): one formatted line per map entry, in key order.
template <typename TMap, typename TNameSet, typename TFormat>
bool saveInfoFile(TMap const & infos, TNameSet const & genomeNames, std::string const & fileName,
                  char const * announcement, int verbosity, TFormat format)
{
    OutputFile file;
    if (!file.open(fileName))
        return false;
    if (verbosity != 0)
        std::cout << announcement << fileName << "\n";
    int n = 0;
    for (typename TMap::const_iterator it = infos.begin(); it != infos.end(); ++it, ++n)
        if (!file.write(format(it->second, genomeNames, n)))
            break;
    return file.commit();
}

// Function saveIndelInfos(): the indel info file. Returns false when it could not be written completely.
template <typename TOptions, typename TNameSet>
bool saveIndelInfos(TIndelInfos const & indelInfos, TNameSet const & genomeNames, TOptions const & options,
                    std::string const & genomeFile)
{
    return saveInfoFile(indelInfos, genomeNames, indelInfoOutputName(options, genomeFile),
                        "\nWriting indel infos to ", options.verbosity, formatIndelInfoLine<TNameSet>);
}

// Function saveSnpInfos(): the SNP info file. Returns false when it could not be written completely.
template <typename TOptions, typename TNameSet>
bool saveSnpInfos(TSnpInfos const & snpInfos, TNameSet const & genomeNames, TOptions const & options,
                  std::string const & genomeFile)
{
    return saveInfoFile(snpInfos, genomeNames, snpInfoOutputName(options, genomeFile), "\nWriting SNP infos to ",
                        options.verbosity, formatSnpInfoLine<TNameSet>);
}

}  // namespace seqan

#endif  // TESSIRO_ANNOTATION_INFO_WRITERS_H_

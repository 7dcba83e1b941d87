// Choosing the SNPs of a run from known SNPs (--snp-templates).
#ifndef TESSIRO_SIMULATION_SNP_SAMPLING_TEMPLATES_H_
#define TESSIRO_SIMULATION_SNP_SAMPLING_TEMPLATES_H_

#include <vector>

#include "simulation/exact_placement.h"
#include "simulation/snp_sampling.h"

namespace seqan {

// Class SnpTemplateSampler: the rules of SNPs drawn from templates. A trial draws a template (with replacement),
// which keeps its position and new base; the position must be free, inside an N-free window and allowed by the
// region rules. A template moved to a novel position (--novel-fraction) takes a position drawn and checked as
// a uniform SNP's, and another new base when its own is the base there.
template <typename TGenome, typename TOptions>
class SnpTemplateSampler
{
public:
    typedef TrialBudget TTrials;

    SnpTemplateSampler(std::vector<SnpInfo> const & templates, TGenome const & genomes,
                       TGenomeOffsets const & genomeOffsets, TOptions const & options) :
        templates_(templates), genomes_(genomes), genomeOffsets_(genomeOffsets), options_(options),
        uniform_(genomes, genomeOffsets, options)
    {}

    TTrials trials(uint64_t count) const { return TrialBudget(count); }

    bool candidate(int64_t & key, SnpInfo & snp, TSnpInfos const & placed, TTrials const &)
    {
        snp = templates_[drawBelow(templates_.size())];
        if (movesToNovelPosition(options_))
            return moveToDrawnPosition(key, snp, placed);
        return isOpenAtItsPosition(key, snp, placed);
    }

    void placing(int64_t) const {}

    // Function placeInFileOrder(): the same rules for a run that places every template (a moved one tries
    // drawn positions until one passes).
    bool placeInFileOrder(int64_t & key, SnpInfo & snp, TSnpInfos const & placed) const
    {
        bool const moves = movesToNovelPosition(options_);
        bool open = !moves && isOpenAtItsPosition(key, snp, placed);
        for (unsigned trial = 0; moves && !open && trial < kNovelTrials; ++trial)
            open = moveToDrawnPosition(key, snp, placed);
        if (open)
            assignGenotype(snp, options_);
        return open;
    }

private:
    bool isOpenAtItsPosition(int64_t & key, SnpInfo const & snp, TSnpInfos const & placed) const
    {
        key = static_cast<int64_t>(genomeOffsets_[snp.genomeId] + snp.originalPos);
        if (placed.count(key) != 0)
            return false;
        if (!isNFreeWindow(genomes_[snp.genomeId], snp.originalPos, options_.nFreeMargin))
            return false;
        if (ordValue(genomes_[snp.genomeId][snp.originalPos]) == 4)
            return false;
        return !options_.regions.active() || options_.regions.allows(snp.genomeId, snp.originalPos, snp.originalPos + 1);
    }

    bool moveToDrawnPosition(int64_t & key, SnpInfo & snp, TSnpInfos const & placed) const
    {
        unsigned source = 0;
        if (!uniform_.drawSnpPosition(key, snp, source, placed))
            return false;
        if (ordValue(snp.base) == source)
            snp.base = uniform_.drawNewBase(source);
        return true;
    }

    std::vector<SnpInfo> const & templates_;
    TGenome const & genomes_;
    TGenomeOffsets const & genomeOffsets_;
    TOptions const & options_;
    SnpSampler<TGenome, TOptions> uniform_;
};

// Function sampleSnpsFromTemplates(): places numSnps SNPs drawn from the templates, or every template in file
// order when the genotypes are kept and numSnps is at least their number. Returns false when fewer than
// numSnps were placed.
template <typename TOptions, typename TGenome>
bool sampleSnpsFromTemplates(TSnpInfos & snpInfos, std::vector<SnpInfo> const & templates, TGenome const & genomes,
                             TGenomeOffsets const & genomeOffsets, TOptions const & options)
{
    if (options.numSnps == 0)
        return true;
    if (templates.empty())
        return false;
    SnpTemplateSampler<TGenome, TOptions> sampler(templates, genomes, genomeOffsets, options);
    if (placesEveryTemplate(options, options.numSnps, templates.size()))
    {
        uint64_t const placed = placeEveryTemplate(snpInfos, templates,
            [&](int64_t & key, SnpInfo & snp, TSnpInfos const & map) { return sampler.placeInFileOrder(key, snp, map); });
        return placed >= options.numSnps;
    }
    return placeVariants(snpInfos, options.numSnps, sampler, options, Trace(options.verbosity),
                         options.summary != nullptr ? &options.summary->snpTrials : nullptr);
}

}  // namespace seqan

#endif  // TESSIRO_SIMULATION_SNP_SAMPLING_TEMPLATES_H_

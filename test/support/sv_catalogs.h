// A small two-sequence genome and a hand-placed catalog with every SV kind on it, for the tests of the SV
// truth files and the chains.
#ifndef TESSIRO_TEST_SUPPORT_SV_CATALOGS_H_
#define TESSIRO_TEST_SUPPORT_SV_CATALOGS_H_

#include <random>
#include <string>
#include <vector>

#include "model/structural_variants.h"

namespace tessiro_test {

// Function fixedBases(): count bases of ACGT drawn from seed, the same on every platform.
inline std::string fixedBases(unsigned seed, size_t count)
{
    std::mt19937 rng(seed);
    std::string bases;
    for (size_t k = 0; k < count; ++k)
        bases += "ACGT"[rng() % 4];
    return bases;
}

// Function cut(): the bases [begin, end) of s.
inline std::string cut(std::string const & s, size_t begin, size_t end)
{
    return s.substr(begin, end - begin);
}

inline seqan::SvSite svSite(unsigned g, uint64_t begin, uint64_t end)
{
    return seqan::SvSite{g, begin, end};
}

inline seqan::SvInfo svOf(seqan::SvKind kind, seqan::SvSite segment, seqan::SvSite partner = seqan::SvSite())
{
    seqan::SvInfo sv;
    sv.kind = kind;
    sv.segment = segment;
    sv.partner = partner;
    return sv;
}

// The genome: chr1 of 60 bases, chr2 of 50.
struct SvGenome
{
    std::vector<std::string> names{"chr1", "chr2"};
    std::vector<std::string> sources{fixedBases(11, 60), fixedBases(12, 50)};
};

// Function allKindsCatalog(): twelve SVs in source order, every kind at least once, both sequences, a copy and a
// translocation between them, an intra-sequence translocation of two segments of one size, and INVDEL flanks on
// either side. posA is 100 + k and posB 200 + k for the k-th SV (0-based), as the writers take them as given.
//   sv1 DEL chr1 [3,6)            sv7  INVDUP chr1 [39,42), copy at 45
//   sv2 INS chr1 at 9, GGGTTT     sv8  TRA chr1 [48,52) with chr2 [10,15)
//   sv3 DUP chr1 [12,15), 3 copies sv9 INS chr2 at 20, element L1 reverse, ACCA
//   sv4 DISDUP chr1 [18,21), reverse copy at chr2 5
//                                 sv10 DISDUP chr2 [25,28), forward copy at chr1 55
//   sv5 INV chr1 [24,28)          sv11 TRA chr2 [30,33) with chr2 [35,38)
//   sv6 INVDEL chr1 [31,34), flank [34,36)
//                                 sv12 INVDEL chr2 [43,46), flank [41,43)
// Diploid (diploid true): A holds sv1, 2, 4, 5, 7, 8, 10, 12 and B sv2, 3, 5, 6, 8, 9, 11, so sv2, sv5 and sv8 are
// homozygous. Haploid: every SV in A, none heterozygous.
inline seqan::SvCatalog allKindsCatalog(bool diploid)
{
    using seqan::SvKind;
    seqan::SvCatalog catalog;
    std::vector<seqan::SvInfo> & svs = catalog.svs;
    svs.push_back(svOf(SvKind::Deletion, svSite(0, 3, 6)));
    svs.push_back(svOf(SvKind::Insertion, svSite(0, 9, 9)));
    svs.back().insertedBases = "GGGTTT";
    svs.push_back(svOf(SvKind::TandemDuplication, svSite(0, 12, 15)));
    svs.back().copies = 3;
    svs.push_back(svOf(SvKind::DispersedDuplication, svSite(0, 18, 21), svSite(1, 5, 5)));
    svs.back().reverse = true;
    svs.push_back(svOf(SvKind::Inversion, svSite(0, 24, 28)));
    svs.push_back(svOf(SvKind::InversionDeletion, svSite(0, 31, 34), svSite(0, 34, 36)));
    svs.push_back(svOf(SvKind::InversionDuplication, svSite(0, 39, 42), svSite(0, 45, 45)));
    svs.push_back(svOf(SvKind::Translocation, svSite(0, 48, 52), svSite(1, 10, 15)));
    svs.push_back(svOf(SvKind::Insertion, svSite(1, 20, 20)));
    svs.back().insertedBases = "ACCA";
    svs.back().element = "L1";
    svs.back().elementLength = 9;
    svs.back().reverse = true;
    svs.push_back(svOf(SvKind::DispersedDuplication, svSite(1, 25, 28), svSite(0, 55, 55)));
    svs.push_back(svOf(SvKind::Translocation, svSite(1, 30, 33), svSite(1, 35, 38)));
    svs.push_back(svOf(SvKind::InversionDeletion, svSite(1, 43, 46), svSite(1, 41, 43)));
    bool const inA[12] = {true, true, false, true, true, false, true, true, false, true, false, true};
    bool const inB[12] = {false, true, true, false, true, true, false, true, true, false, true, false};
    for (size_t k = 0; k < svs.size(); ++k)
    {
        svs[k].id = "sv" + std::to_string(k + 1);
        svs[k].inHaplotypeA = !diploid || inA[k];
        svs[k].inHaplotypeB = diploid && inB[k];
        svs[k].heterozygous = diploid && inA[k] != inB[k];
        svs[k].posA = 100 + k;
        svs[k].posB = 200 + k;
    }
    catalog.index(2);
    return catalog;
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_SV_CATALOGS_H_

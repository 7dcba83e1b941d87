// Coordinates of the haplotypes, checked on real runs: the liftover chains of --chain against the chains
// `bcftools consensus -c` writes from the run's VCF and against the simulated FASTA, and the posA/posB of
// --hap-positions replayed onto the source; over many seeds, haploid and diploid, random insertions,
// duplications, SNPs on indel anchors, indels at sequence ends, --haploid sequences and soft-masked genomes.
#include <cctype>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/replay.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::Fasta;
using tessiro_test::InfoLine;
using tessiro_test::parseFasta;
using tessiro_test::parseInfoLines;
using tessiro_test::ReplayIndel;
using tessiro_test::ReplaySnp;
using tessiro_test::RunResult;

namespace {

// names and upper run in parallel, one entry per record of file in the same order, so an index g
// means the same sequence in both. The tests compare against upper because the case in file is
// only a mask.
struct SourceGenome
{
    std::string file;                   // soft-masked, with N runs, 60 letters a line
    std::vector<std::string> names;
    std::vector<std::string> upper;     // as the tool reads it
};

// Function makeSoftMaskedGenome(): four sequences, the third short; lower-case stretches and N runs.
SourceGenome makeSoftMaskedGenome(std::mt19937 & rng)
{
    // The engine is reduced with % instead of a std distribution because the standard fixes the
    // values of mt19937 but leaves the distributions' algorithms to the library. A seed therefore
    // gives the same genome everywhere. n must not be 0.
    auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    SourceGenome genome;
    // The braces evaluate the draws from left to right, so the order of the stream is fixed. The
    // lengths fall in 700 to 1899, 900 to 2099, 25 to 54 and 500 to 1399. The lower bound of 25
    // matters to makeTemplates(), which subtracts up to 8 from a length.
    std::vector<unsigned> const lengths = {700 + draw(1200), 900 + draw(1200), 25 + draw(30), 500 + draw(900)};
    for (size_t i = 0; i < lengths.size(); ++i)
    {
        std::string seq;
        bool lower = false;
        while (seq.size() < lengths[i])
        {
            // One roll decides both events: 0 to 3 appends a run of 3 to 32 N, 4 to 29 switches
            // the case before the next base, and the rest leaves the case alone. The case lasts
            // until the next switch, which gives stretches and not single lower-case letters.
            unsigned const roll = draw(1000);
            if (roll < 4)
            {
                seq += std::string(3 + draw(30), 'N');
                continue;
            }
            if (roll < 30)
                lower = !lower;
            char const base = "ACGT"[draw(4)];
            seq += lower ? static_cast<char>(std::tolower(base)) : base;
        }
        // An N run may overshoot the drawn length, and the cut brings it back. A sequence can
        // therefore end in N.
        seq.resize(lengths[i]);
        std::string name = "chr" + std::to_string(i + 1);
        // Only the first header carries a word after the name, while names keeps the bare name.
        // The tests thus also require that outputs name the sequence by its first word.
        genome.file += ">" + name + (i == 0 ? " first" : "") + "\n";
        for (size_t k = 0; k < seq.size(); k += 60)
            genome.file += seq.substr(k, 60) + "\n";
        // The upper-casing has to follow the writing of file, or the soft mask would be lost from
        // the input.
        for (char & c : seq)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        genome.names.push_back(name);
        genome.upper.push_back(seq);
    }
    return genome;
}

// Function makeTemplates(): template indels at the first and last bases of each sequence and at random places,
// sizes 1 to 8 both ways, some of the insertions duplications.
std::string makeTemplates(std::mt19937 & rng, SourceGenome const & genome)
{
    auto draw = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    std::string out;
    int id = 0;
    // pos is 0-based and a negative size is an insertion, while the line written is 1-based with
    // an inclusive end. A deletion of 3 at pos 4 becomes 5 to 7, since end is 4 + 3. An insertion
    // at pos 4 becomes 5 to 5 whatever its size. The ids count on across the sequences.
    auto add = [&](size_t g, unsigned pos, int size, bool duplication) {
        bool const insertion = size < 0;
        unsigned const end = insertion ? pos + 1 : pos + static_cast<unsigned>(size);
        out += genome.names[g] + "\tt\t" + (insertion ? "insertion" : "deletion") + "\t" + std::to_string(pos + 1) +
               "\t" + std::to_string(end) + "\t.\t+\t.\tID=" + std::to_string(id++) + ";size=" + std::to_string(size) +
               (duplication ? ";duplication=1" : "") + "\n";
    };
    for (size_t g = 0; g < genome.names.size(); ++g)
    {
        unsigned const length = genome.upper[g].size();
        int const size = 1 + static_cast<int>(draw(8));
        // Three indels go to the borders: one of either kind on the first base, a deletion that
        // takes the last size bases exactly, and an insertion at the last base. The last two lie
        // on the same bases and so compete with each other.
        add(g, 0, draw(2) == 0 ? size : -size, false);
        add(g, length - static_cast<unsigned>(size), size, false);
        add(g, length - 1, -size, draw(2) == 0);
        for (int k = 0; k < 30; ++k)
        {
            int const s = 1 + static_cast<int>(draw(8));
            // pos is at most length - 9, so even a deletion of 8 stops before the last base. The
            // shortest sequence has 25 bases, which leaves at least 17 places to draw from.
            unsigned const pos = draw(length - 8);
            bool const insertion = draw(2) == 0;
            // A duplication is drawn only when at least s bases lie before pos. The last draw is
            // skipped for deletions and for insertions too near the start, so the number of values
            // taken from the stream depends on the earlier ones.
            add(g, pos, insertion ? -s : s, insertion && pos >= static_cast<unsigned>(s) && draw(2) == 0);
        }
    }
    return out;
}

// prepare() turns the mode into command line flags, and haplotypes() and holds() turn it into the
// records to expect. A new mode needs all three, and a name in describe().
enum class Mode
{
    Haploid,
    Diploid,
    DiploidWithHaploidSequence  // chr2 has one haplotype
};

// With templates set the indels come from a GFF file, otherwise from a file of size ranges.
struct CoordinateCase
{
    unsigned seed;
    Mode mode;
    bool templates;
};

// The result is also the test's name in GoogleTest, so it has to be unique per case and made of
// letters, digits or underscores. Seed 7, diploid, with templates gives TemplatesDiploidSeed7.
std::string describe(CoordinateCase const & c)
{
    return std::string(c.templates ? "Templates" : "Ranges") +
           (c.mode == Mode::Haploid ? "Haploid" : c.mode == Mode::Diploid ? "Diploid" : "DiploidHaploidChr2") +
           "Seed" + std::to_string(c.seed);
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CoordinateCase. Without it a failing case would be printed as raw bytes.
void PrintTo(CoordinateCase const & c, std::ostream * out)
{
    *out << describe(c);
}

// 15 seeds, 3 modes and 2 sources of indels make 90 cases, and each test of the suite runs on all
// of them.
std::vector<CoordinateCase> coordinateCases()
{
    std::vector<CoordinateCase> cases;
    for (unsigned seed = 1; seed <= 15; ++seed)
        for (Mode mode : {Mode::Haploid, Mode::Diploid, Mode::DiploidWithHaploidSequence})
            for (bool templates : {false, true})
                cases.push_back({seed, mode, templates});
    return cases;
}

// One chain as a per-base map of the source sequence onto the haplotype record (-1: unmapped).
struct ParsedChain
{
    std::string qName;
    uint64_t tSize = 0;
    uint64_t qSize = 0;
    uint64_t score = 0;
    unsigned id = 0;
    // Indexed by the 0-based source position, with the 0-based position in the haplotype record as
    // value.
    std::vector<int64_t> target;
};

// Function parseChains(): the chains of a file by tName, in file order in order; error tells the first line
// that does not add up (block sums against the header's ends, a block past a sequence end).
std::map<std::string, ParsedChain> parseChains(std::string const & text, std::vector<std::string> & order,
                                               std::string & error)
{
    // A second chain for the same tName would replace the first here but stand twice in order, so
    // a comparison of order still shows it. After an error the chains read before it are returned,
    // and callers must look at error first.
    std::map<std::string, ParsedChain> chains;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty())
            continue;
        std::istringstream header(line);
        std::string word, tName, tStrand, qStrand;
        ParsedChain chain;
        uint64_t tStart, tEnd, qStart, qEnd;
        // A missing or non-numeric field leaves the stream failed, which the check below reads as
        // a bad header together with a strand other than "+".
        header >> word >> chain.score >> tName >> chain.tSize >> tStrand >> tStart >> tEnd >> chain.qName >>
            chain.qSize >> qStrand >> qStart >> qEnd >> chain.id;
        if (word != "chain" || !header || tStrand != "+" || qStrand != "+")
        {
            error = "bad header: " + line;
            return chains;
        }
        chain.target.assign(chain.tSize, -1);
        uint64_t t = tStart, q = qStart;
        // A blank line or the end of the text closes the chain. The outer loop skips further blank
        // lines before the next header.
        while (std::getline(in, line) && !line.empty())
        {
            std::istringstream block(line);
            // The last block line of a chain holds a size alone. dt and dq then stay 0, so t and q
            // stop right at the end of that block.
            uint64_t size = 0, dt = 0, dq = 0;
            block >> size >> dt >> dq;
            // This must come before the loop that fills target, which would otherwise write past
            // its end.
            if (t + size > chain.tSize || q + size > chain.qSize)
            {
                error = "block past the end in " + tName;
                return chains;
            }
            for (uint64_t k = 0; k < size; ++k)
                chain.target[t + k] = static_cast<int64_t>(q + k);
            // dt source bases and dq record bases lie between two blocks. From 0 and 0, the lines
            // "10 2 0" and "5" map source 0-9 to 0-9, leave 10 and 11 at -1 and map 12-16 to
            // 10-14. The ends are then t = 17 and q = 15.
            t += size + dt;
            q += size + dq;
        }
        if (t != tEnd || q != qEnd || tEnd > chain.tSize || qEnd > chain.qSize)
        {
            error = "blocks of " + tName + " do not add up to the header's ends";
            return chains;
        }
        order.push_back(tName);
        chains[tName] = chain;
    }
    return chains;
}

// Function recordSpans(): per sequence, the source bases some VCF record's REF covers.
std::map<std::string, std::vector<bool>> recordSpans(std::string const & vcf, SourceGenome const & genome)
{
    std::map<std::string, std::vector<bool>> spans;
    for (size_t g = 0; g < genome.names.size(); ++g)
        spans[genome.names[g]].assign(genome.upper[g].size(), false);
    std::istringstream in(vcf);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream columns(line);
        std::string name, id, ref;
        uint64_t pos = 0;
        columns >> name >> pos >> id >> ref;
        // POS is 1-based and REF includes the anchor base of an indel. POS 5 with REF ACG marks
        // the indices 4, 5 and 6.
        for (uint64_t k = pos - 1; k < pos - 1 + ref.size(); ++k)
            spans[name][k] = true;
    }
    return spans;
}

// Each case gets its inputs from prepare(), and the test adds the outputs it wants to the
// arguments. shell() runs the outside tools in the same directory as the tool under test.
class HaplotypeCoordinates : public CliTest, public ::testing::WithParamInterface<CoordinateCase>
{
protected:
    // The redirections bind to the last command of an && list only. A command that sends its
    // output to a file of its own therefore has to stand before the last one, or .sh.out would
    // take the output.
    RunResult shell(std::string const & command) const
    {
        std::string const full = "cd '" + dir_ + "' && " + command + " >'" + dir_ + "/.sh.out' 2>'" + dir_ +
                                 "/.sh.err' </dev/null";
        int const raw = std::system(full.c_str());
        // std::system() returns a wait status. A shell ended by a signal gives -1, which no check
        // for status 0 accepts.
        return RunResult{read(".sh.out"), read(".sh.err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
    }

    // Function runCase(): writes the inputs and returns the arguments of the case's run, without outputs.
    std::string prepare(CoordinateCase const & c, SourceGenome & genome)
    {
        // The mode is not part of the seed, so the three modes of one seed run on the same genome
        // and the same templates. The added 17 or 3 separates the two sources of indels: seed 1
        // starts from 104746 with templates and from 104732 with ranges.
        std::mt19937 rng(c.seed * 104729u + (c.templates ? 17u : 3u));
        genome = makeSoftMaskedGenome(rng);
        write("genome.fa", genome.file);
        std::string arguments = "-s " + std::to_string(c.seed);
        if (c.mode != Mode::Haploid)
            arguments += " -d";
        if (c.mode == Mode::DiploidWithHaploidSequence)
            arguments += " --haploid chr2";
        if (c.templates)
        {
            // The templates continue the stream that drew the genome, so the genome has to be made
            // first.
            write("templates.gff", makeTemplates(rng, genome));
            return arguments + " -i templates.gff -n 40 -ns 300";
        }
        // Even seeds use the narrow size buckets and odd seeds the wide ones.
        write("ranges.txt", c.seed % 2 == 0 ? "-3 -1\n1 4\n" : "-10 -1\n1 11\n");
        return arguments + " -r ranges.txt -n 40 -ns 300";
    }

    static unsigned haplotypes(CoordinateCase const & c) { return c.mode == Mode::Haploid ? 1u : 2u; }
    // h is 0 for A and 1 for B. A holds every sequence, and B lacks chr2 in the mode with a
    // haploid sequence. Haploid runs are not treated here: callers keep h below haplotypes() or
    // test the mode themselves.
    static bool holds(CoordinateCase const & c, unsigned h, std::string const & name)
    {
        return h == 0 || !(c.mode == Mode::DiploidWithHaploidSequence && name == "chr2");
    }
};

std::map<std::string, std::string> recordsByName(Fasta const & fasta)
{
    std::map<std::string, std::string> records;
    for (size_t i = 0; i < fasta.names.size(); ++i)
        records[fasta.names[i]] = fasta.sequences[i];
    return records;
}

}  // namespace

TEST_P(HaplotypeCoordinates, ChainsAgreeWithBcftoolsConsensusAndLiftOntoTheSimulatedBases)
{
    CoordinateCase const c = GetParam();
    SourceGenome genome;
    std::string const arguments = prepare(c, genome);
    RunResult r = run(arguments + " -o sim.fa -ov truth.vcf --chain lift genome.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(exists("lift.B.chain"), c.mode != Mode::Haploid);
    // bcftools consensus reads its variants through an index, which needs the VCF compressed by
    // bgzip.
    RunResult indexed = shell("bgzip -c truth.vcf > truth.vcf.gz && bcftools index truth.vcf.gz");
    ASSERT_EQ(indexed.status, 0) << indexed.err;
    std::map<std::string, std::string> const simulated = recordsByName(parseFasta(read("sim.fa")));
    // Bases under a REF are left out of the comparison below. A variant may change or delete them,
    // so they need not be mapped or keep their letter.
    std::map<std::string, std::vector<bool>> const spans = recordSpans(read("truth.vcf"), genome);

    for (unsigned h = 0; h < haplotypes(c); ++h)
    {
        std::string const letter = h == 0 ? "A" : "B";
        SCOPED_TRACE("haplotype " + letter);
        std::string const theirs = "consensus" + letter + ".chain";
        // -H counts alleles of the genotype from 1, so h = 0 takes the first allele as A and h = 1
        // the second as B.
        RunResult consensus = shell("bcftools consensus -H " + std::to_string(h + 1) + " -f genome.fa -c " + theirs +
                                    " -o consensus.fa truth.vcf.gz");
        ASSERT_EQ(consensus.status, 0) << consensus.err;
        std::string error;
        std::vector<std::string> ourOrder, theirOrder;
        std::map<std::string, ParsedChain> const ours = parseChains(read("lift." + letter + ".chain"), ourOrder, error);
        ASSERT_EQ(error, "");
        std::map<std::string, ParsedChain> const bcftools = parseChains(read(theirs), theirOrder, error);
        ASSERT_EQ(error, "");

        std::vector<std::string> expectedOrder;
        for (std::string const & name : genome.names)
            if (holds(c, h, name))
                expectedOrder.push_back(name);
        EXPECT_EQ(ourOrder, expectedOrder) << "one chain per sequence the haplotype holds, in genome order";
        uint64_t compared = 0;
        for (size_t g = 0; g < genome.names.size(); ++g)
        {
            std::string const & name = genome.names[g];
            // A chain missing from the file has already failed the comparison of the orders.
            // Skipping it keeps at() from throwing and lets the other sequences be checked.
            if (!holds(c, h, name) || ours.count(name) == 0)
                continue;
            SCOPED_TRACE(name);
            ParsedChain const & chain = ours.at(name);
            // Chain ids are expected to count from 1 in file order.
            EXPECT_EQ(chain.id, std::find(ourOrder.begin(), ourOrder.end(), name) - ourOrder.begin() + 1);
            EXPECT_EQ(chain.qName, name + (h == 0 ? "simA" : "simB"));
            ASSERT_EQ(simulated.count(chain.qName), 1u) << "qName names a record of the simulated FASTA";
            std::string const & record = simulated.at(chain.qName);
            EXPECT_EQ(chain.tSize, genome.upper[g].size());
            EXPECT_EQ(chain.qSize, record.size());
            // The score has to equal the number of aligned bases, counted here as the mapped
            // entries of target. Blocks of 10 and 5 give 15.
            EXPECT_EQ(chain.score, static_cast<uint64_t>(std::count_if(
                                       chain.target.begin(), chain.target.end(), [](int64_t q) { return q >= 0; })));
            ASSERT_EQ(bcftools.count(name), 1u);
            std::vector<int64_t> const & theirMap = bcftools.at(name).target;
            std::vector<bool> const & inRecord = spans.at(name);
            for (size_t x = 0; x < genome.upper[g].size(); ++x)
            {
                if (inRecord[x])
                    continue;
                ++compared;
                ASSERT_EQ(chain.target[x], theirMap[x]) << "source base " << x << "; " << lastCommand();
                // This check has to stop the test before the next line, where -1 would be used as
                // an index into the record.
                ASSERT_GE(chain.target[x], 0) << "source base " << x << " outside every record is unmapped";
                ASSERT_EQ(record[chain.target[x]], genome.upper[g][x]) << "source base " << x << " lifts elsewhere";
            }
        }
        // Guards against a comparison that passes because nearly every base was skipped. The count
        // runs over all sequences of the haplotype: at least 2125 source bases, or 1225 for B
        // without chr2.
        EXPECT_GT(compared, 1000u);
    }
}

TEST_P(HaplotypeCoordinates, HaplotypePositionsReplayOntoTheSourceAndLeaveTheRestAsItWas)
{
    CoordinateCase const c = GetParam();
    SourceGenome genome;
    std::string const arguments = prepare(c, genome);
    // Both runs share arguments and seed and differ only in --hap-positions, so any further
    // difference means that the option disturbed the draws or the other outputs.
    RunResult plain = run(arguments + " -o plain.fa genome.fa");
    ASSERT_EQ(plain.status, 0) << plain.err;
    RunResult r = run(arguments + " -o sim.fa --hap-positions genome.fa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(read("sim.fa"), read("plain.fa"));

    std::string const indelText = read("sim.fa.info");
    std::string const snpText = read("sim.fa.snp.info");
    // Taking the new attributes out gives the bytes of the run without the option.
    for (auto const & files : {std::make_pair(indelText, read("plain.fa.info")),
                               std::make_pair(snpText, read("plain.fa.snp.info"))})
    {
        std::string stripped;
        std::istringstream in(files.first);
        for (std::string line; std::getline(in, line);)
        {
            for (char const * key : {";posA=", ";posB="})
            {
                // The attribute goes from its own semicolon up to the next one, so
                // "size=3;posA=12;geno=homo" becomes "size=3;geno=homo". When it is the last on
                // the line, find() gives npos and erase() cuts to the end.
                size_t const at = line.find(key);
                if (at != std::string::npos)
                    line.erase(at, line.find(';', at + 1) - at);
            }
            stripped += line + "\n";
        }
        EXPECT_EQ(stripped, files.second);
    }

    std::map<std::string, std::string> const simulated = recordsByName(parseFasta(read("sim.fa")));
    std::vector<InfoLine> const indels = parseInfoLines(indelText);
    std::vector<InfoLine> const snps = parseInfoLines(snpText);
    // simPos keeps its meaning: B's position when B carries the variant, else A's; a variant is on A, B or both
    // as its genotype says.
    for (std::vector<InfoLine> const * lines : {&indels, &snps})
    {
        for (InfoLine const & line : *lines)
        {
            bool const a = line.attributes.count("posA") == 1;
            bool const b = line.attributes.count("posB") == 1;
            // Where only one haplotype exists the variant must lie on A alone. Elsewhere "homo"
            // has to go with both positions and any other genotype with exactly one missing or
            // both, which the comparison with a && b covers.
            bool const oneHaplotype = c.mode == Mode::Haploid || !holds(c, 1, line.name);
            EXPECT_EQ(line.attributes.at("simPos"), line.attributes.at(b ? "posB" : "posA"));
            if (oneHaplotype)
                EXPECT_TRUE(a && !b) << line.name << " " << line.start;
            else
                EXPECT_EQ(line.attributes.at("geno") == "homo", a && b) << line.name << " " << line.start;
        }
    }
    for (unsigned h = 0; h < haplotypes(c); ++h)
    {
        std::string const key = h == 0 ? "posA" : "posB";
        for (size_t g = 0; g < genome.names.size(); ++g)
        {
            std::string const & name = genome.names[g];
            // B has no record for a haploid sequence, and at() below would throw on its name.
            if (!holds(c, h, name))
                continue;
            SCOPED_TRACE(name + " " + key);
            std::string const & record = simulated.at(name + (h == 0 ? "simA" : "simB"));
            // Only the indels with this haplotype's key take part, turned from the 1-based info
            // file into 0-based positions. The size keeps its sign, which tells deletions from
            // insertions.
            std::vector<ReplayIndel> carried;
            for (InfoLine const & line : indels)
                if (line.name == name && line.attributes.count(key) == 1)
                    carried.push_back({static_cast<unsigned>(g), line.start - 1, std::stoi(line.attributes.at("size")),
                                       line.attributes.count("duplication") == 1,
                                       static_cast<unsigned>(std::stoul(line.attributes.at(key))) - 1});
            // The info files carry no SNP base: each SNP takes the base the record holds at its position, so a
            // wrong position shows up as a base changed elsewhere and a SNP that changed nothing.
            std::vector<ReplaySnp> carriedSnps;
            for (InfoLine const & line : snps)
            {
                if (line.name != name || line.attributes.count(key) == 0)
                    continue;
                ReplaySnp snp{static_cast<unsigned>(g), line.start - 1, 0,
                              static_cast<unsigned>(std::stoul(line.attributes.at(key))) - 1};
                // A SNP may sit on a base that a deletion of the same haplotype removes. The range
                // is half open: a deletion at 10 of size 3 covers 10, 11 and 12, so a SNP at 12 is
                // deleted and one at 13 is not.
                bool deleted = false;
                for (ReplayIndel const & indel : carried)
                    deleted = deleted || (indel.size > 0 && indel.originalPos <= snp.originalPos &&
                                          snp.originalPos < indel.originalPos + static_cast<unsigned>(indel.size));
                // A deleted SNP has no base of its own in the record, so its base stays 0 and no
                // neighbour's letter is taken for it. The bound keeps a position past the end from
                // being read.
                if (!deleted && snp.simPos < record.size())
                    snp.base = record[snp.simPos];
                carriedSnps.push_back(snp);
            }
            // An empty result means that the replay of the source with these variants matches the
            // record. Otherwise the text tells the first thing that went wrong.
            EXPECT_EQ(tessiro_test::replayHaplotype(genome.upper[g], record, carried, carriedSnps), "");
        }
    }
}

// describe() names the cases, so a failing one can be rerun by its mode and seed with a filter.
INSTANTIATE_TEST_SUITE_P(Seeds, HaplotypeCoordinates, ::testing::ValuesIn(coordinateCases()),
                         [](::testing::TestParamInfo<CoordinateCase> const & info) { return describe(info.param); });

// The chain files follow the rules of every output: refused before anything is written when one names an input or
// another output, status 1 naming the file when one cannot be written (the other outputs are still written).
TEST_F(CliTest, ChainOutputsFollowTheOutputRules)
{
    std::string const genome = ">chr1\n" + std::string(200, 'A') + std::string(200, 'C') + "\n";
    write("g.fa", genome);
    write("r.txt", "-3 -1\n1 4\n");
    // --chain takes a prefix and adds .A.chain or .B.chain, so the inputs of the clashing cases
    // must already bear such names.
    write("x.A.chain", genome);
    struct Refusal
    {
        char const * label;
        char const * options;
        char const * message;
    };
    // The clash on sim.B.chain needs -d, since a haploid run writes no chain for B.
    Refusal const refusals[] = {
        {"haplotype A's chain over the genome", "-r r.txt --chain x x.A.chain",
         "The chain output x.A.chain is the same file as the genome file x.A.chain. Exiting...\n"},
        {"haplotype B's chain over the FASTA", "-r r.txt -d --chain sim -o sim.B.chain g.fa",
         "The chain output sim.B.chain is the same file as the simulated genome output sim.B.chain. Exiting...\n"},
        {"a chain over the VCF", "-r r.txt --chain t -ov t.A.chain g.fa",
         "The chain output t.A.chain is the same file as the VCF output t.A.chain. Exiting...\n"},
        {"a chain over the ranges file", "-r r.A.chain --chain r g.fa",
         "The chain output r.A.chain is the same file as the ranges file r.A.chain. Exiting...\n"},
    };
    write("r.A.chain", "-3 -1\n1 4\n");
    for (Refusal const & c : refusals)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-n 2 -s 1 ") + c.options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        // The inputs must come through with their old bytes, which shows that the refusal came
        // before any output was opened. In the case of sim.B.chain, A's own harmless chain must
        // not appear either.
        EXPECT_EQ(read("x.A.chain"), genome);
        EXPECT_EQ(read("r.A.chain"), "-3 -1\n1 4\n");
        EXPECT_FALSE(exists("sim.A.chain"));
        EXPECT_FALSE(exists("t.B.chain"));
    }

    struct Failure
    {
        char const * label;
        char const * options;
        // Each text is looked for inside stderr instead of compared with the whole, so other
        // messages may surround it.
        std::vector<char const *> messages;
    };
    // The case below g.fa expects a message for each haplotype, so a failure on A must not keep B
    // from being tried.
    Failure const failures[] = {
        {"a missing directory", "--chain nodir/lift",
         {"\nFailed to open output file nodir/lift.A.chain: No such file or directory\n"}},
        {"below a regular file, both haplotypes", "-d --chain g.fa/lift",
         {"\nFailed to open output file g.fa/lift.A.chain: Not a directory\n",
          "\nFailed to open output file g.fa/lift.B.chain: Not a directory\n"}},
        {"a full device", "--chain full -ov full.vcf", {"\nFailed to write output file full.A.chain"}},
    };
    // /dev/full opens normally and fails on writing with "no space left". The link thus reaches
    // the error path of a write, where the other two cases fail at the opening.
    ASSERT_EQ(symlink("/dev/full", path("full.A.chain").c_str()), 0);
    for (Failure const & c : failures)
    {
        SCOPED_TRACE(c.label);
        RunResult r = run(std::string("-r r.txt -n 2 -ns 2 -s 1 -o sim.fa ") + c.options + " g.fa");
        EXPECT_EQ(r.status, 1);
        for (char const * message : c.messages)
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
        EXPECT_TRUE(exists("sim.fa.snp.info")) << "the other outputs are still written";
        // All cases write to the same sim.fa, so a file left by one would satisfy the check of the
        // next.
        std::remove(path("sim.fa.snp.info").c_str());
    }
    // g.fa also served as a directory in a chain path, and it must still hold the genome.
    EXPECT_EQ(read("g.fa"), genome);
}

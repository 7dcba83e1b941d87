/*
 * Builds the part of the help that describes files, examples and exit statuses from constant
 * tables of term and text pairs. addHelpSections hands each table to addItemSection, which opens a
 * titled section and adds one list item per entry, passing both strings through roffText. The
 * parser keeps what it is given in call order, so the order of the calls is the order on the page.
 * The tables are plain prose that nothing checks against the code, so a change to an option, an
 * output name or an exit status has to be made here too.
 */
#include "run/help_sections.h"

#include <string>

namespace seqan {

namespace {

// One entry of a section: a file, command or status, and what it says.
struct HelpItem
{
    // Printed in bold as the head of the list item. The bold marks are added by addItemSection, so
    // the tables hold the bare term, with ordinary hyphens.
    char const * term;
    // Adjacent string literals are joined without a blank, so each piece that continues on the
    // next line has to end with its own space.
    char const * text;
};

// The input files, by the option that names them.
HelpItem const kInputFiles[] = {
    {"GENOME", "FASTA, plain, gzip or BGZF compressed (told by the first bytes); a pipe works too. Bases other "
               "than ACGT (either case) are read as N."},
    {"-r FILE", "Indel size buckets: numbers in pairs \"begin end\", each the half-open bucket [begin,end) of "
                "signed sizes, negative for insertions (examples/ranges.txt)."},
    {"--weighted-ranges FILE", "One bucket a line, \"begin end weight\"; lines starting with # are comments "
                               "(examples/human-indels.tsv)."},
    {"-i FILE", "Known indels: lines of nine tab-separated columns as in OUTPUT.info (1-based start and end, "
                "ID= first, size= and duplication attributes), plain or gzip, or a VCF, VCF.gz or BCF; the "
                "format is told by the content."},
    {"--snp-templates FILE", "Known SNPs: a VCF, VCF.gz or BCF; every primitive SNP of its records (merged and "
                             "multi-allelic ones too) is a template. -i may name the same file."},
    {"--include FILE, --exclude FILE", "BED, plain or gzip: sequence name, 0-based start, end (half-open); "
                                       "further columns are ignored."},
    {"--haploid @FILE", "One sequence name a line."},
    {"--sv FILE", "SV table, plain or gzip: lines \"KIND COUNT MIN MAX [key=value ...]\" (examples/sv.tsv); an "
                  "INS line's library=FILE is a FASTA of elements (examples/mobile-elements.fa)."},
};

// The output files; a name ending in .gz or .bgz and the options that add files each have their entry.
HelpItem const kOutputFiles[] = {
    {"OUTPUT (-o; default GENOME.indeled)",
     "The simulated genome, FASTA: each sequence named after its source with simA appended, and in a diploid "
     "run all simA sequences, then all simB sequences (simA and simB are the default suffixes)."},
    {"OUTPUT.info (-oi)",
     "The indels, one line each in genome order: sequence, type, 1-based start and end in the source, then "
     "ID, size (negative: an insertion), simPos (the position in the simulated sequence), duplication=1 and "
     "geno=het or homo. It reads back as a template file (-i)."},
    {"OUTPUT.snp.info (-os)", "The SNPs, in the same columns with type snv and without size."},
    {"-ov FILE", "VCF 4.2 truth set against the source genome, indels and SNPs together; GT phased, haplotype "
                 "A first."},
    {"--callable-bed FILE", "BED of the stretches where variants could have been placed."},
    {"--summary FILE", "JSON summary of the run: what was asked, placed and counted."},
    {"NAME.gz, NAME.bgz", "A FASTA, info or VCF output named so is written BGZF: the FASTA with its .fai and "
                          ".gzi index, the VCF with its .csi index (--no-index: none; --index: the .fai of a "
                          "plain FASTA too)."},
    {"--split-haplotypes", "One FASTA per haplotype in place of OUTPUT: -o sim.fa writes sim.A.fa and, diploid, "
                           "sim.B.fa (the letter goes before .fa, .fasta or .fna, or is appended)."},
    {"--chain PREFIX", "UCSC chain files from the source to each haplotype, PREFIX.A.chain and, diploid, "
                       "PREFIX.B.chain, for liftOver and CrossMap."},
    {"OUTPUT.sv.info (-osv)", "With --sv: the SVs, one line each in the columns of OUTPUT.info with the kind as "
                              "type, their positions in each haplotype (posA, posB) and what replays them."},
    {"OUTPUT.sv.bedpe", "With --sv: BEDPE of the translocations, the two traded segments a line."},
};

// Plain text and not a HelpItem, because it applies to the whole list of outputs. It appears at
// the end of the Output Files section, since it is added after that table and before the next
// title.
char const * const kOutputsNote =
    "Every output is written under a hidden temporary name and renamed once complete. An output that names an "
    "input or another output is refused before anything is written.";

// Commands that run as shown from the repository root; the first is the README's bundled example.
HelpItem const kExamples[] = {
    {"tessiro -r examples/ranges.txt -n 20 -ns 50 -s 1 -o example.fa examples/genome.fa",
     "The bundled example: 20 indels of 1 to 10 bases and 50 SNPs, haploid; writes example.fa, example.fa.info "
     "and example.fa.snp.info."},
    {"tessiro -d -r examples/ranges.txt -n 20 -ns 50 -s 2 -o diploid.fa -ov diploid.vcf --summary - "
     "examples/genome.fa",
     "Diploid, with a VCF truth set and the counts on standard error."},
    {"tessiro -i example.fa.info -n 20 -s 3 -o again.fa examples/genome.fa",
     "The indels of the first run again, at the same positions (-n as large as their number)."},
    {"tessiro -d --weighted-ranges examples/human-indels.tsv --hom-fraction 0.4 --titv 2.1 --haploid chrM "
     "-n 30 -ns 200 -s 4 -o human.fa examples/genome.fa",
     "Indel sizes weighted like human short indels, 40% of the variants on both haplotypes, a Ti/Tv of 2.1, "
     "chrM with one haplotype."},
    {"tessiro -n 0 -ns 500 -s 5 --callable-bed callable.bed -o snps.fa examples/genome.fa",
     "SNPs alone, and the BED of where they could go."},
    {"tessiro -d -i diploid.vcf --snp-templates diploid.vcf --keep-genotypes -n 20 -ns 50 -o replay.fa "
     "examples/genome.fa",
     "The diploid run replayed from its VCF, whatever the seed: replay.fa is diploid.fa, byte for byte."},
};

// Statuses 0, 1 and 3 are what runTessiro returns. It tests for a failed write before it looks at
// a shortfall, so status 3 implies that the outputs were written, as the entry says. With both a
// failed output and too few variants the status is 1.
HelpItem const kExitStatuses[] = {
    {"0", "Success, also when fewer variants fit than asked (a WARNING line gives how many); --help, --version, "
          "--export-help and --write-ctd."},
    {"1", "Every failure: a refused command line (a run without arguments too), an input that cannot be read "
          "or is faulty, nothing to simulate, an output that names an input or another output, an output not "
          "written completely. The message on standard error names the file, and the line where there is one."},
    {"3", "With --strict: fewer variants were placed than asked; every file was written."},
    {"128+N", "Ended by signal N (130 for Ctrl-C, 143 for SIGTERM): the temporary files are removed."},
};

// Function roffText(): the text with each '-' written "\-", a minus sign in the man page, so that options
// copied from it are typed with the ASCII minus; the help prints "\-" as '-'.
std::string roffText(char const * text)
{
    // Works on one character at a time: "--sv FILE" becomes "\-\-sv FILE". A hyphen inside a word
    // or a file name is escaped too. Backslashes are copied as they are, so one written in a table
    // would reach the parser as the start of a roff escape.
    std::string escaped;
    for (char const * c = text; *c != '\0'; ++c)
    {
        if (*c == '-')
            escaped += '\\';
        escaped += *c;
    }
    return escaped;
}

// Takes the array by reference so that N is deduced from the table. Entries can be added or
// removed without a count to keep in step, and a bare pointer, which has lost its length, does not
// compile.
template <size_t N>
void addItemSection(ArgumentParser & parser, char const * title, HelpItem const (&items)[N])
{
    addTextSection(parser, title);
    // The bold marks stay outside roffText, which handles only the words of the table. "\\fB" is
    // the roff escape that starts bold and "\\fP" goes back to the previous font, so the
    // description after the term is in normal type.
    for (HelpItem const & item : items)
        addListItem(parser, "\\fB" + roffText(item.term) + "\\fP", roffText(item.text));
}

}  // namespace

// Appends to whatever the parser already holds, which is why the options have to be declared
// first, and why a second call would add the sections twice.
void addHelpSections(ArgumentParser & parser)
{
    addItemSection(parser, "Input Files", kInputFiles);
    addItemSection(parser, "Output Files", kOutputFiles);
    // Has to stay between the output table and the examples, because text goes into the section
    // opened last.
    addText(parser, roffText(kOutputsNote));
    addItemSection(parser, "Examples", kExamples);
    addItemSection(parser, "Exit Status", kExitStatuses);
}

}  // namespace seqan

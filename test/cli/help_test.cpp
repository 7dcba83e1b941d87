// The help, the man page and the CTD: ranges and defaults as the parser enforces them, the sections below the
// options, examples that run as shown, and the texts of the first build that scripts compare.
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::readFile;
using tessiro_test::RunResult;

namespace {

std::string const kRepository = TESSIRO_TEST_DATA "/../../";
char const * const kShortDescription = "implant simulated indels and SNPs into a genome and write their truth files";

std::vector<std::string> linesOf(std::string const & text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text with every run of blanks and line ends made one blank: the help's wrapping undone.
std::string flowed(std::string const & text)
{
    std::string result;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        result += (result.empty() ? "" : " ") + word;
    return result;
}

// Man page text as printed: "\-" a minus, the font changes dropped.
std::string plainRoff(std::string text)
{
    for (char const * escape : {"\\fB", "\\fI", "\\fP", "\\fR"})
        for (size_t at = text.find(escape); at != std::string::npos; at = text.find(escape, at))
            text.erase(at, 3);
    for (size_t at = text.find("\\-"); at != std::string::npos; at = text.find("\\-", at + 1))
        text.erase(at, 1);
    return text;
}

// The description of an option in the man page: the line after its ".TP" term, which names the long option.
std::string manDescriptionOf(std::string const & man, std::string const & longName)
{
    std::vector<std::string> lines = linesOf(man);
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        std::string const term = plainRoff(lines[i]);
        if (lines[i - 1] == ".TP" && (term.compare(0, longName.size() + 1, longName + " ") == 0 ||
                                      term == longName || term.find(", " + longName) != std::string::npos))
            return plainRoff(lines[i + 1]);
    }
    return std::string();
}

// The .SH titles of a man page, or the upper-case headings of the help, in their order.
std::vector<std::string> headingsOf(std::string const & text, bool man)
{
    std::vector<std::string> headings;
    for (std::string const & line : linesOf(text))
    {
        if (man && line.compare(0, 4, ".SH ") == 0)
            headings.push_back(line.substr(4));
        else if (!man && !line.empty() && line[0] != ' ' &&
                 line.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ ") == std::string::npos)
            headings.push_back(line);
    }
    return headings;
}

// The list terms of one section of the help: the lines indented by four under its heading.
std::vector<std::string> helpTermsOf(std::string const & help, std::string const & heading)
{
    std::vector<std::string> terms;
    bool inSection = false;
    for (std::string const & line : linesOf(help))
    {
        if (!line.empty() && line[0] != ' ')
            inSection = line == heading;
        else if (inSection && line.size() > 4 && line.compare(0, 4, "    ") == 0 && line[4] != ' ')
            terms.push_back(line.substr(4));
    }
    return terms;
}

}  // namespace

TEST_F(CliTest, HelpShowsTheRangeAndDefaultOfEachOptionAddedToTheFirstBuild)
{
    RunResult help = run("--help");
    RunResult man = run("--export-help man");
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(man.status, 0);
    struct Case
    {
        char const * option;
        char const * shown;  // the end of its description
    };
    Case const cases[] = {
        {"--seed", "In range [0..4294967295]. Default: taken from the clock."},
        {"--threads", "every output is the same for every number. In range [1..256]. Default: 1."},
        {"--hom-fraction", "Default: a third each on A, on B and on both. In range [0..1]."},
        {"--titv", "greater than 0. Default: the new base drawn uniformly among the other three (0.5)."},
        {"--haploid", "Default: none, every sequence has two haplotypes."},
        {"--include", "Default: none, the whole genome."},
        {"--exclude", "Default: none."},
        {"--weighted-ranges", "Default: none."},
        {"--callable-bed", "Default: none."},
        {"--summary", "Default: none."},
        {"--snp-templates", "Default: none, uniform positions."},
        {"--sample", "Default: the first sample."},
        {"--novel-fraction", "In range [0..1]. Default: 0."},
        {"--line-width", "In range [0..2147483647]. Default: 0."},
        {"--name-suffix", "Default: simA,simB."},
        {"--chain", "Default: none."},
    };
    std::string const flowedHelp = flowed(help.out);
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.option);
        std::string const description = manDescriptionOf(man.out, c.option);
        std::string const shown(c.shown);
        ASSERT_GE(description.size(), shown.size()) << "man page:\n" << man.out;
        EXPECT_EQ(description.substr(description.size() - shown.size()), shown);
        EXPECT_NE(flowedHelp.find(flowed(description)), std::string::npos) << help.out;
    }

    // "[0..inf]" is the parser's text for a minimum alone; the real ranges end at a number. Only the counts of
    // the first build keep the text they had.
    std::set<std::string> unbounded;
    std::vector<std::string> lines = linesOf(man.out);
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i].find("..inf]") != std::string::npos)
            unbounded.insert(plainRoff(lines[i - 1]));
    EXPECT_EQ(unbounded, (std::set<std::string>{"-ns, --num-snps INTEGER", "-n, --num-indels INTEGER"}));
}

TEST_F(CliTest, ManPageAndHelpHaveTheirSectionsAndKeepTheFirstBuildTexts)
{
    RunResult help = run("--help");
    RunResult man = run("--export-help man");
    RunResult bare = run("");
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(man.status, 0);
    ASSERT_EQ(bare.status, 1);

    std::vector<std::string> const sections = {"SYNOPSIS",     "DESCRIPTION",  "REQUIRED ARGUMENTS",
                                               "OPTIONS",      "INPUT FILES",  "OUTPUT FILES",
                                               "EXAMPLES",     "EXIT STATUS"};
    std::vector<std::string> manSections = {"NAME"};
    manSections.insert(manSections.end(), sections.begin(), sections.end());
    std::vector<std::string> helpSections = sections;
    helpSections.push_back("VERSION");
    EXPECT_EQ(headingsOf(man.out, true), manSections);
    EXPECT_EQ(headingsOf(help.out, false), helpSections);

    std::string const manTop = std::string(".TH TESSIRO 1 \"May 2011\" \"tessiro " TESSIRO_VERSION "\" \"\"\n"
                                           ".SH NAME\ntessiro \\- ") + kShortDescription + "\n.SH SYNOPSIS\n";
    EXPECT_EQ(man.out.compare(0, manTop.size(), manTop), 0) << man.out;

    // What the first build printed stays: the description, the argument line, the bare name on top of the help
    // and the whole short help of a run without arguments.
    std::string const description =
        "Tessiro simulates indels and optionally SNPs into the sequence(s) specified. SNPs are simulated randomly, "
        "indels can be simulated either randomly (uniformly within specified size ranges) or from a database of "
        "known indels (given as GFF file).";
    EXPECT_NE(man.out.find(".SH DESCRIPTION\n" + description + "\n"), std::string::npos);
    EXPECT_NE(flowed(help.out).find("DESCRIPTION " + description + " REQUIRED ARGUMENTS GENOME List of "
                                    "INPUT_FILE's OPTIONS"),
              std::string::npos) << help.out;
    EXPECT_EQ(help.out.compare(0, 26, "tessiro\n=======\n\nSYNOPSIS\n"), 0) << help.out;
    std::string const shortHelp = "tessiro\n=======\n    tessiro [OPTIONS] <GENOME FILE>\n    Try 'tessiro --help' for "
                                  "more information.\n\nVERSION\n    Last update: May 2011\n    tessiro version: "
                                  TESSIRO_VERSION "\n    SeqAn version: ";
    EXPECT_EQ(bare.err.compare(0, shortHelp.size(), shortHelp), 0) << bare.err;
    std::string const end = "\nExiting ...\n";
    EXPECT_EQ(bare.err.find('\n', shortHelp.size()), bare.err.size() - end.size()) << bare.err;
}

TEST_F(CliTest, ExitStatusesOfTheHelpAreThoseOfTheReadme)
{
    RunResult help = run("--help");
    ASSERT_EQ(help.status, 0);
    std::vector<std::string> readmeStatuses;
    bool inTable = false;
    for (std::string const & line : linesOf(readFile(kRepository + "README.md")))
    {
        if (line == "| status | when |")
            inTable = true;
        else if (inTable && line.compare(0, 2, "| ") == 0)
            readmeStatuses.push_back(line.substr(2, line.find(" |", 2) - 2));
        else if (inTable && line.compare(0, 1, "|") != 0)
            break;
    }
    EXPECT_EQ(helpTermsOf(help.out, "EXIT STATUS"), readmeStatuses) << help.out;
    EXPECT_EQ(readmeStatuses, (std::vector<std::string>{"0", "1", "3", "128+N"}));
}

// Each command of EXAMPLES, run in its order from a copy of the repository's examples, ends with status 0; the
// first is the README's bundled example.
TEST_F(CliTest, ExamplesOfTheHelpRunAsShown)
{
    RunResult help = run("--help");
    ASSERT_EQ(help.status, 0);
    std::vector<std::string> const commands = helpTermsOf(help.out, "EXAMPLES");
    ASSERT_GE(commands.size(), 3u) << help.out;
    EXPECT_NE(readFile(kRepository + "README.md").find("build/" + commands.front()), std::string::npos)
        << commands.front();

    ASSERT_EQ(std::system(("cp -r '" + kRepository + "examples' '" + dir_ + "/'").c_str()), 0);
    for (std::string const & command : commands)
    {
        SCOPED_TRACE(command);
        ASSERT_EQ(command.compare(0, 8, "tessiro "), 0);
        RunResult r = run(command.substr(8));
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

TEST_F(CliTest, CtdIsWellFormedXmlWithTheOneLineDescription)
{
    std::string const python = "/usr/bin/python3";
    if (access(python.c_str(), X_OK) != 0)
        GTEST_SKIP() << "needs " << python;
    RunResult r = run("--write-ctd tessiro.ctd");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const check = python + " -c 'import sys, xml.etree.ElementTree as e; "
                                       "print(e.parse(sys.argv[1]).getroot().find(\"description\").text)' '" +
                              path("tessiro.ctd") + "' > '" + path("description") + "'";
    ASSERT_EQ(std::system(check.c_str()), 0) << read("tessiro.ctd");
    EXPECT_EQ(read("description"), std::string(kShortDescription) + "\n");
}

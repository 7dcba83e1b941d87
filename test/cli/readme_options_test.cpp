// The README's options table against what the built binary's --help lists: an option added, renamed or
// removed on one side only, a short name paired with another long name, a flag documented as taking a value
// (or the reverse) and a default that changed on one side only all fail here.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::readFile;
using tessiro_test::RunResult;

namespace {

std::string const kReadme = TESSIRO_TEST_DATA "/../../README.md";

// Options the parser takes without listing them in --help; the README names them in prose.
std::set<std::string> const kUnlistedOptions = {"--export-help", "--write-ctd"};

std::vector<std::string> splitLines(std::string const & text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string trim(std::string const & text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return "";
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

size_t indentOf(std::string const & line)
{
    size_t indent = line.find_first_not_of(' ');
    return indent == std::string::npos ? line.size() : indent;
}

// An option name as the command line spells it: "-n", "-ns", "--num-indels".
bool isOptionName(std::string const & word)
{
    size_t dashes = word.compare(0, 2, "--") == 0 ? 2 : word.compare(0, 1, "-") == 0 ? 1 : 0;
    if (dashes == 0 || word.size() == dashes || !std::islower(static_cast<unsigned char>(word[dashes])))
        return false;
    return std::all_of(word.begin() + dashes, word.end(), [](char c) {
        return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
               c == '-';
    });
}

std::vector<std::string> wordsOf(std::string const & text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::string joined(std::set<std::string> const & names)
{
    std::string text;
    for (std::string const & name : names)
        text += (text.empty() ? "" : " ") + name;
    return text.empty() ? "(none)" : text;
}

// One option as --help lists it: "    -n, --num-indels INTEGER", its description on the lines below.
struct HelpOption
{
    std::vector<std::string> names;
    std::string valueType;  // INTEGER, INT64, INPUT_FILE, ...; empty for a flag
    std::string description;
};

std::vector<HelpOption> parseHelp(std::string const & help)
{
    std::vector<HelpOption> options;
    size_t optionIndent = 0;
    bool inDescription = false;  // the lines below an option, indented deeper, until a blank line
    bool inOptions = false;      // under the OPTIONS heading; the sections after it name options in their terms
    for (std::string const & line : splitLines(help))
    {
        size_t indent = indentOf(line);
        bool blank = indent == line.size();
        if (!blank && indent == 0)
            inOptions = line == "OPTIONS";
        if (!inOptions)
            continue;
        if (inDescription && !blank && indent > optionIndent)
        {
            options.back().description += trim(line) + " ";
            continue;
        }
        inDescription = false;
        if (blank || line[indent] != '-')
            continue;

        HelpOption option;
        size_t pos = indent;
        while (true)
        {
            size_t end = line.find_first_of(", ", pos);
            option.names.push_back(line.substr(pos, end - pos));
            pos = end;
            if (end == std::string::npos || line.compare(end, 2, ", ") != 0)
                break;
            pos = end + 2;
        }
        // What follows the names: a value type in capitals, then perhaps the start of the description.
        std::vector<std::string> rest = wordsOf(pos == std::string::npos ? "" : line.substr(pos));
        size_t first = 0;
        if (!rest.empty() && std::all_of(rest[0].begin(), rest[0].end(), [](char c) {
                return std::isupper(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
                       c == '_';
            }))
            option.valueType = rest[first++];
        for (; first < rest.size(); ++first)
            option.description += rest[first] + " ";
        options.push_back(option);
        optionIndent = indent;
        inDescription = true;
    }
    return options;
}

// One row of the README's options table.
struct ReadmeRow
{
    std::vector<std::string> names;  // the option names in the first column's code spans
    std::string value;               // the value column
    std::string line;
};

// Cells of a table line, split at the bars that are not escaped.
std::vector<std::string> cellsOf(std::string const & line)
{
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = line.find('|') + 1; i < line.size(); ++i)
    {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|')
            cell += line[++i];
        else if (line[i] == '|')
        {
            cells.push_back(trim(cell));
            cell.clear();
        }
        else
            cell += line[i];
    }
    return cells;
}

// The contents of the code spans of a text, outside fenced code blocks.
std::vector<std::string> codeSpans(std::string const & text)
{
    std::string prose;
    bool fenced = false;
    for (std::string const & line : splitLines(text))
    {
        if (trim(line).compare(0, 3, "```") == 0)
            fenced = !fenced;
        else if (!fenced)
            prose += line + "\n";
    }
    std::vector<std::string> spans;
    for (size_t open = prose.find('`'); open != std::string::npos; open = prose.find('`', open))
    {
        size_t close = prose.find('`', open + 1);
        if (close == std::string::npos)
            break;
        spans.push_back(prose.substr(open + 1, close - open - 1));
        open = close + 1;
    }
    return spans;
}

class ReadmeOptionsTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        readme_ = readFile(kReadme);
        ASSERT_FALSE(readme_.empty()) << "cannot read " << kReadme;
        RunResult r = run("--help");
        ASSERT_EQ(r.status, 0) << r.err;
        help_ = parseHelp(r.out);
        ASSERT_FALSE(help_.empty()) << "no option lines found in --help:\n" << r.out;
        for (HelpOption const & option : help_)
            helpNames_.insert(option.names.begin(), option.names.end());
    }

    // The rows of the one table in the README's Usage section.
    std::vector<ReadmeRow> readmeTable()
    {
        std::vector<std::string> lines = splitLines(readme_);
        auto section = std::find(lines.begin(), lines.end(), "## Usage");
        EXPECT_NE(section, lines.end()) << "README has no \"## Usage\" section";
        std::vector<std::vector<std::string>> tables;
        bool inTable = false;
        bool fenced = false;
        for (auto it = section; it != lines.end(); ++it)
        {
            if (it != section && it->compare(0, 3, "## ") == 0)
                break;
            if (it->compare(0, 3, "```") == 0)
                fenced = !fenced;
            bool tableLine = !fenced && it->compare(0, 1, "|") == 0;
            if (tableLine && !inTable)
                tables.emplace_back();
            if (tableLine)
                tables.back().push_back(*it);
            inTable = tableLine;
        }
        EXPECT_EQ(tables.size(), 1u) << "the Usage section should hold exactly one table, the options";
        if (tables.empty() || tables[0].size() < 3)
            return {};

        std::vector<std::string> header = cellsOf(tables[0][0]);
        auto valueColumn = std::find(header.begin(), header.end(), "value");
        EXPECT_TRUE(!header.empty() && header[0] == "option" && valueColumn != header.end())
            << "the table header should name the first column \"option\" and have a \"value\" column: "
            << tables[0][0];
        if (valueColumn == header.end())
            return {};
        size_t const value = valueColumn - header.begin();

        std::vector<ReadmeRow> rows;
        for (size_t i = 2; i < tables[0].size(); ++i)  // after the header and its separator line
        {
            std::vector<std::string> cells = cellsOf(tables[0][i]);
            ReadmeRow row;
            row.line = tables[0][i];
            row.value = cells.size() > value ? cells[value] : "";
            for (std::string const & span : codeSpans(cells.empty() ? "" : cells[0]))
            {
                std::vector<std::string> words = wordsOf(span);
                if (!words.empty() && isOptionName(words[0]))
                    row.names.push_back(words[0]);
            }
            EXPECT_FALSE(row.names.empty()) << "a row without an option name: " << row.line;
            rows.push_back(row);
        }
        return rows;
    }

    std::string readme_;
    std::vector<HelpOption> help_;
    std::set<std::string> helpNames_;
};

}  // namespace

TEST_F(ReadmeOptionsTest, TableListsExactlyTheOptionsOfTheHelp)
{
    std::vector<ReadmeRow> rows = readmeTable();
    ASSERT_FALSE(rows.empty());

    std::map<std::string, size_t> rowOf;
    for (size_t i = 0; i < rows.size(); ++i)
        for (std::string const & name : rows[i].names)
            EXPECT_TRUE(rowOf.emplace(name, i).second) << name << " is listed twice in the README table";

    std::set<std::string> readmeNames;
    for (auto const & entry : rowOf)
        readmeNames.insert(entry.first);
    std::set<std::string> onlyInHelp;
    std::set<std::string> onlyInReadme;
    std::set_difference(helpNames_.begin(), helpNames_.end(), readmeNames.begin(), readmeNames.end(),
                        std::inserter(onlyInHelp, onlyInHelp.end()));
    std::set_difference(readmeNames.begin(), readmeNames.end(), helpNames_.begin(), helpNames_.end(),
                        std::inserter(onlyInReadme, onlyInReadme.end()));
    EXPECT_TRUE(onlyInHelp.empty()) << "listed by --help, missing from the README table: " << joined(onlyInHelp);
    EXPECT_TRUE(onlyInReadme.empty()) << "in the README table, unknown to --help: " << joined(onlyInReadme);

    // The short and long names of one option share a row.
    for (HelpOption const & option : help_)
    {
        std::set<size_t> optionRows;
        for (std::string const & name : option.names)
            if (rowOf.count(name))
                optionRows.insert(rowOf[name]);
        EXPECT_LE(optionRows.size(), 1u) << option.names.front() << " and its other names are on different rows";
    }
}

TEST_F(ReadmeOptionsTest, TableGivesEachOptionTheValueKindAndDefaultOfTheHelp)
{
    std::vector<ReadmeRow> rows = readmeTable();
    ASSERT_FALSE(rows.empty());
    std::map<std::string, ReadmeRow const *> rowOf;
    for (ReadmeRow const & row : rows)
        for (std::string const & name : row.names)
            rowOf[name] = &row;

    // "default 100" in the README, "Default: 100." in the help; other defaults (the clock) are not numbers.
    auto numberAfter = [](std::string const & text, std::string const & word) {
        size_t at = text.find(word);
        if (at == std::string::npos)
            return std::string();
        size_t begin = at + word.size();
        size_t end = text.find_first_not_of("-0123456789", begin);
        return text.substr(begin, end - begin);
    };

    for (HelpOption const & option : help_)
    {
        std::string const & name = option.names.back();
        if (!rowOf.count(name))
            continue;  // reported by TableListsExactlyTheOptionsOfTheHelp
        SCOPED_TRACE(name);
        ReadmeRow const & row = *rowOf[name];
        std::string value = row.value;
        std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });

        std::string helpKind = option.valueType.empty()                           ? "flag"
                               : option.valueType.find("FILE") != std::string::npos ? "file"
                               : option.valueType == "OUTPUT_PREFIX"               ? "file"
                               : option.valueType.compare(0, 3, "INT") == 0        ? "integer"
                               : option.valueType == "DOUBLE"                      ? "number"
                               : option.valueType == "STRING"                      ? "text"
                                                                                   : option.valueType;
        std::string readmeKind = value.empty() || value == "flag"      ? "flag"
                                 : value.compare(0, 4, "file") == 0    ? "file"
                                 : value.compare(0, 7, "integer") == 0 ? "integer"
                                 : value.compare(0, 6, "number") == 0  ? "number"
                                 : value.compare(0, 4, "text") == 0    ? "text"
                                                                       : value;
        EXPECT_EQ(readmeKind, helpKind) << "help: " << option.valueType << "\nREADME: " << row.line;

        EXPECT_EQ(numberAfter(value, "default "), numberAfter(option.description, "Default: "))
            << "help: " << option.description << "\nREADME: " << row.line;
    }
}

TEST_F(ReadmeOptionsTest, OptionsNamedInTheReadmeAreOptionsOfTheTool)
{
    // Every option named in a code span of the prose and tables (`-n 0`, `-i run1.info -n N`) is one the
    // help lists or one of the unlisted ones; commands of other tools (`seqtk seq -l0`) are left alone.
    std::set<std::string> unknown;
    std::set<std::string> unlistedNamed;
    for (std::string const & span : codeSpans(readme_))
    {
        std::vector<std::string> words = wordsOf(span);
        if (words.empty() || !isOptionName(words[0]))
            continue;
        for (std::string const & word : words)
        {
            if (!isOptionName(word) || helpNames_.count(word))
                continue;
            if (kUnlistedOptions.count(word))
                unlistedNamed.insert(word);
            else
                unknown.insert(word);
        }
    }
    EXPECT_TRUE(unknown.empty()) << "the README names options the tool does not have: " << joined(unknown);

    // The README says both unlisted options end with status 0.
    if (unlistedNamed.count("--export-help"))
    {
        for (char const * format : {"man", "html", "txt"})
        {
            RunResult r = run(std::string("--export-help ") + format);
            EXPECT_EQ(r.status, 0) << format << "\n" << r.err;
            EXPECT_FALSE(r.out.empty()) << format;
        }
    }
    if (unlistedNamed.count("--write-ctd"))
    {
        RunResult r = run("--write-ctd tessiro.ctd");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(read("tessiro.ctd").find("<tool"), std::string::npos) << "no CTD tool description written";
    }
}

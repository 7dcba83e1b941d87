#include "annotation/template_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "io/text_file.h"

namespace seqan {

namespace {

// Class GffCursor: the bytes of a template file with one current character, read ahead. Once the input is
// used up, ended() is true and the current character is no longer part of the input; every token that would
// have to begin with it finds nothing to read. The token loops scan the buffer directly: a million-line file
// is read in well under a second.
class GffCursor
{
public:
    GffCursor(char const * data, size_t length) : data_(data), length_(length), pos_(0), ended_(length == 0) {}

    bool ended() const { return ended_; }
    char current() const { return data_[pos_]; }
    size_t position() const { return pos_; }
    char const * at(size_t pos) const { return data_ + pos; }
    // End of the token that started at start: the current character, or the end of the input.
    size_t tokenEnd() const { return ended_ ? length_ : pos_; }

    // Function advance(): reads the next character into the current one.
    void advance()
    {
        if (pos_ + 1 < length_)
            ++pos_;
        else
            ended_ = true;
    }

    // Function atLineEnd(): a newline, or a carriage return that no newline follows (a carriage return
    // before a newline is left to the newline, so that Windows line ends read like Unix ones).
    bool atLineEnd() const { return data_[pos_] == '\n' || isLoneCarriageReturn(pos_); }

    // Function skipWhitespace(): every character of code 32 or below, across line ends.
    void skipWhitespace()
    {
        if (ended_)
            return;
        size_t p = pos_;
        while (p < length_ && static_cast<unsigned char>(data_[p]) <= 32)
            ++p;
        moveTo(p);
    }

    // Function skipLine(): up to and including the next newline.
    void skipLine()
    {
        if (ended_)
            return;
        void const * newline = std::memchr(data_ + pos_, '\n', length_ - pos_);
        moveTo(newline == nullptr ? length_ : static_cast<char const *>(newline) - data_ + 1);
    }

    // Function skipToSemicolonOrLineEnd(): from the current character on, up to a ";" or a line end, which
    // becomes the current character, or up to the end of the input.
    void skipToSemicolonOrLineEnd()
    {
        if (ended_)
            return;
        size_t p = pos_;
        while (p < length_ && data_[p] != ';' && data_[p] != '\n' && !isLoneCarriageReturn(p))
            ++p;
        moveTo(p);
    }

    // Function readWord(): the current character, then everything up to a blank or a line end. A word that
    // begins with a line end is that one character; one that begins with a blank runs on like any other.
    void readWord()
    {
        size_t p = pos_ + 1;
        if (!atLineEnd())
            while (p < length_ && !isWordStop(p))
                ++p;
        moveTo(p);
    }

    // Function atLastCharacter(): no character follows the current one.
    bool atLastCharacter() const { return !ended_ && pos_ + 1 == length_; }

    // Function readDigits(): the current character (a sign or anything else), then every digit; with dots too
    // when decimal is set.
    void readDigits(bool decimal)
    {
        size_t p = pos_ + 1;
        while (p < length_ && ((data_[p] >= '0' && data_[p] <= '9') || (decimal && data_[p] == '.')))
            ++p;
        moveTo(p);
    }

    // Function readIdentifier(): the current character whatever it is, then every letter, digit and one of
    // - . / : _ |.
    void readIdentifier()
    {
        size_t p = pos_ + 1;
        while (p < length_ && isIdentifierChar(data_[p]))
            ++p;
        moveTo(p);
    }

private:
    // Function moveTo(): p becomes the current character; past the last character the input has ended.
    void moveTo(size_t p)
    {
        if (p < length_)
            pos_ = p;
        else
            ended_ = true;
    }

    bool isLoneCarriageReturn(size_t p) const
    {
        return data_[p] == '\r' && !(p + 1 < length_ && data_[p + 1] == '\n');
    }

    bool isWordStop(size_t p) const
    {
        char c = data_[p];
        return c == ' ' || c == '\t' || c == '\n' || isLoneCarriageReturn(p);
    }

    static bool isIdentifierChar(char c)
    {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.' || c == '/' || c == ':' || c == '_' || c == '|';
    }

    char const * data_;
    size_t length_;
    size_t pos_;
    bool ended_;
};

// Function gffNumber(): the token text [first, last) converted as atoi converts it alone. A sign and up to
// 18 digits, the usual case, are converted here (atoi gives the low 32 bits of that value too); anything else
// goes through atoi on a copy, which stops the conversion at the token's end.
inline int gffNumber(std::string & scratch, char const * first, char const * last)
{
    char const * digits = first + (first < last && (*first == '-' || *first == '+'));
    if (digits < last && last - digits <= 18 && *digits >= '0' && *digits <= '9')
    {
        uint64_t value = 0;
        for (char const * d = digits; d < last; ++d)
            value = value * 10 + static_cast<unsigned>(*d - '0');
        if (*first == '-')
            value = 0 - value;
        return static_cast<int>(static_cast<uint32_t>(value));
    }
    scratch.assign(first, last);
    return std::atoi(scratch.c_str());
}

// Function gffDecimal(): the token text [first, last) converted as atof converts it alone.
inline double gffDecimal(std::string & scratch, char const * first, char const * last)
{
    scratch.assign(first, last);
    return std::atof(scratch.c_str());
}

// Function assignGffToken(): the token text [first, last) as a CharString.
inline void assignGffToken(CharString & target, char const * first, char const * last)
{
    resize(target, static_cast<size_t>(last - first));
    std::copy(first, last, begin(target, Standard()));
}

// Function tokenEquals(): the token text is exactly word.
inline bool tokenEquals(char const * first, char const * last, char const * word)
{
    size_t n = std::strlen(word);
    return static_cast<size_t>(last - first) == n && std::equal(first, last, word);
}

inline bool tokenEquals(char const * first, char const * last, std::string const & word)
{
    return static_cast<size_t>(last - first) == word.size() && std::equal(first, last, word.begin());
}

// What became of one line of a template file.
enum class GffLine
{
    Accepted,  // record filled
    Dropped,   // end past the sequence end
    CutShort   // the input ended inside the columns
};

// Function printGffToken(): the trace of one token.
inline void printGffToken(char const * first, char const * last, char const * suffix)
{
    std::cout.write(first, last - first);
    std::cout << suffix;
}

// Class GffColumns: reads columns 2 to 9 of a line whose sequence name is known into a record, step by step.
// Every column token needs a character of its own: a line whose input ends before its ID value (or inside a size
// value) is cut short, so that no column is filled from the end of the input.
class GffColumns
{
public:
    GffColumns(IndelInfo & record, GffCursor & in, std::string & scratch, bool trace) :
        record_(record), in_(in), scratch_(scratch), trace_(trace)
    {}

    GffLine read(uint64_t sequenceLength)
    {
        if (!readWords() || !readStart() || !readEnd())
            return GffLine::CutShort;
        if (static_cast<uint64_t>(static_cast<unsigned>(end_)) > sequenceLength)
            return GffLine::Dropped;
        if (!readScore() || !skipStrandAndFrame() || !readId())
            return GffLine::CutShort;
        return readFurtherAttributes();
    }

private:
    // Function atToken(): passes the blanks before a token; false when the input ends first.
    bool atToken()
    {
        in_.skipWhitespace();
        return !in_.ended();
    }

    char const * tokenFirst() const { return in_.at(start_); }
    char const * tokenLast() const { return in_.at(in_.tokenEnd()); }

    bool readWords()  // source, feature type
    {
        for (int column = 0; column < 2; ++column)
        {
            if (!atToken())
                return false;
            start_ = in_.position();
            in_.readWord();
            if (trace_)
                printGffToken(tokenFirst(), tokenLast(), "\t");
        }
        return true;
    }

    bool readStart()
    {
        if (!atToken())
            return false;
        start_ = in_.position();
        in_.readDigits(false);
        int const first = gffNumber(scratch_, tokenFirst(), tokenLast());
        record_.originalPos = static_cast<unsigned>(first) - 1u;  // a start of 0 wraps; the sampler refuses it
        if (trace_)
            std::cout << record_.originalPos << "\t";
        return true;
    }

    bool readEnd()
    {
        if (!atToken())
            return false;
        start_ = in_.position();
        in_.readDigits(false);
        end_ = gffNumber(scratch_, tokenFirst(), tokenLast());
        record_.size = static_cast<int>(static_cast<unsigned>(end_) - record_.originalPos);
        return true;
    }

    bool readScore()
    {
        if (!atToken())
            return false;
        int score = 1000;  // "." stands for the highest score
        if (in_.current() == '.')
        {
            in_.advance();
        }
        else
        {
            start_ = in_.position();
            in_.readDigits(true);
            double value = gffDecimal(scratch_, tokenFirst(), tokenLast());
            score = value >= 2147483647.0 ? INT_MAX : value <= -2147483648.0 ? INT_MIN : static_cast<int>(value);
        }
        if (trace_)
            std::cout << score << "\t";
        return true;
    }

    bool skipStrandAndFrame()  // one character each
    {
        for (int column = 0; column < 2; ++column)
        {
            if (!atToken())
                return false;
            in_.advance();
        }
        return atToken();
    }

    bool readId()
    {
        start_ = in_.position();
        in_.readIdentifier();
        if (trace_)
            printGffToken(tokenFirst(), tokenLast(), "\n");
        if (!tokenEquals(tokenFirst(), tokenLast(), "ID"))
            std::cout << "first feature field should be 'ID'" << std::endl;
        if (in_.ended())
            return false;
        in_.advance();  // "="
        if (in_.ended())
            return false;
        start_ = in_.position();
        in_.readIdentifier();
        assignGffToken(record_.id, tokenFirst(), tokenLast());
        if (trace_)
            std::cout << "myID = " << record_.id << "\n";
        return true;
    }

    // Further attributes, ";"-separated, up to the end of the line: size= and duplication are read.
    GffLine readFurtherAttributes()
    {
        while (true)
        {
            in_.skipToSemicolonOrLineEnd();
            if (in_.ended() || in_.current() != ';')
                return GffLine::Accepted;
            in_.advance();
            if (in_.ended() || in_.atLineEnd())
                return GffLine::Accepted;
            start_ = in_.position();
            in_.readIdentifier();
            char const * keyFirst = tokenFirst();
            char const * keyLast = tokenLast();
            if (trace_)
                printGffToken(keyFirst, keyLast, " in features\n");
            if (tokenEquals(keyFirst, keyLast, "size"))
            {
                if (!in_.ended())
                    in_.advance();  // "="
                if (in_.ended())
                    return GffLine::CutShort;
                start_ = in_.position();
                in_.readDigits(false);
                record_.size = gffNumber(scratch_, tokenFirst(), tokenLast());
                if (trace_)
                    std::cout << record_.size << " indel size\n";
            }
            else if (tokenEquals(keyFirst, keyLast, "duplication"))
            {
                record_.duplication = true;  // whatever its value, 0 included
            }
        }
    }

    IndelInfo & record_;
    GffCursor & in_;
    std::string & scratch_;
    bool trace_;
    size_t start_ = 0;  // where the current token starts
    int end_ = 0;       // column 5 as read
};

// Function parseGffText(): the records of a template file held in memory, appended to templateIndels in file
// order. Returns maxAbs, the largest |size| among the accepted records, at least 1.
}  // namespace

int64_t parseGffText(String<IndelInfo> & templateIndels, char const * data, size_t dataLength,
                     TemplateTargets const & targets, bool trace, char const * path, TemplateCounts * counts)
{
    TNameIndex const & genomeIndexByName = targets.indexByName;
    int64_t maxAbs = 1;
    GffCursor in(data, dataLength);
    CharString name;
    std::string scratch;
    // The lines of one sequence usually follow one another: the last lookup is kept.
    std::string lastName;
    TNameIndex::const_iterator lastFound = genomeIndexByName.end();
    bool looked = false;
    int lastPrefix = 0;  // 3 when the last name was found without its chr

    // After the first record, a current character with nothing behind it ends the reading as well.
    for (bool first = true; !in.ended() && (first || !in.atLastCharacter()); first = false)
    {
        // Up to two comment lines are passed here; a third one in a row reads as a record named "#...", which
        // no sequence is called, and is dropped with its line.
        if (in.current() == '#')
            in.skipLine();
        in.skipWhitespace();
        if (!in.ended() && in.current() == '#')
            in.skipLine();
        if (in.ended())
            break;

        size_t const lineStart = in.position();
        in.readWord();
        char const * wordFirst = in.at(lineStart);
        char const * nameLast = in.at(in.tokenEnd());
        if (!looked || !tokenEquals(wordFirst, nameLast, lastName))
        {
            // A name is looked up as written, then without a leading chr, so that chr1 finds a sequence named 1
            // and an info file of a genome named chr1 ... reads back onto that genome.
            assignGffToken(name, wordFirst, nameLast);
            lastFound = genomeIndexByName.find(name);
            lastPrefix = 0;
            bool const chrPrefix =
                nameLast - wordFirst >= 3 && wordFirst[0] == 'c' && wordFirst[1] == 'h' && wordFirst[2] == 'r';
            if (lastFound == genomeIndexByName.end() && chrPrefix)
            {
                assignGffToken(name, wordFirst + 3, nameLast);
                lastFound = genomeIndexByName.find(name);
                lastPrefix = 3;
            }
            lastName.assign(wordFirst, nameLast);
            looked = true;
        }
        if (trace)
            printGffToken(wordFirst + lastPrefix, nameLast, "\t");
        if (lastFound == genomeIndexByName.end())
        {
            if (counts != nullptr && *wordFirst != '#')  // a comment line names no sequence
                ++counts->unknownSequence;
            in.skipLine();
            continue;
        }

        // The record is filled in place, so that its ID is copied once.
        appendValue(templateIndels, IndelInfo());
        IndelInfo & record = back(templateIndels);
        record.genomeId = lastFound->second;
        GffLine outcome = GffColumns(record, in, scratch, trace).read(targets.lengths[record.genomeId]);
        if (outcome != GffLine::Accepted)
            eraseBack(templateIndels);
        if (outcome == GffLine::CutShort)
        {
            if (counts != nullptr)
                ++counts->cutShort;
            size_t const line = 1 + std::count(data, data + lineStart, '\n');
            std::cerr << "Template indels " << path << ": line " << line
                      << " ends inside its columns and is dropped." << std::endl;
            break;
        }
        if (outcome == GffLine::Dropped)
        {
            if (counts != nullptr)
                ++counts->pastEnd;
            in.skipLine();
            continue;
        }
        maxAbs = std::max(maxAbs, std::abs(static_cast<int64_t>(back(templateIndels).size)));
        in.skipWhitespace();
    }
    if (counts != nullptr)
    {
        counts->read = true;
        counts->accepted = length(templateIndels);
    }
    return maxAbs;
}

namespace {

// Function isIntegerColumn(): an optional sign, then one or more digits, and nothing else.
bool isIntegerColumn(char const * first, char const * last)
{
    if (first < last && (*first == '+' || *first == '-'))
        ++first;
    if (first == last)
        return false;
    for (; first < last; ++first)
        if (*first < '0' || *first > '9')
            return false;
    return true;
}

// Function readsAsTemplateLine(): the line [first, last) has nine or more tab-separated columns and integers in
// columns 4 and 5 (start and end), whatever its sequence name.
bool readsAsTemplateLine(char const * first, char const * last)
{
    if (first < last && last[-1] == '\r')
        --last;
    char const * column = first;
    for (int k = 1; k <= 9; ++k)
    {
        char const * tab = static_cast<char const *>(std::memchr(column, '\t', last - column));
        if (tab == nullptr && k < 9)
            return false;
        char const * columnEnd = tab == nullptr ? last : tab;
        if ((k == 4 || k == 5) && !isIntegerColumn(column, columnEnd))
            return false;
        column = tab == nullptr ? last : tab + 1;
    }
    return true;
}

// Function holdsNoTemplateLine(): the text has a line that is neither blank nor a comment, but not one that
// reads as a template line: a file of another format, which reading would report as holding no template.
bool holdsNoTemplateLine(std::string const & text)
{
    bool content = false;
    char const * end = text.data() + text.size();
    for (char const * line = text.data(); line < end;)
    {
        char const * newline = static_cast<char const *>(std::memchr(line, '\n', end - line));
        char const * lineEnd = newline == nullptr ? end : newline;
        char const * p = line;
        while (p < lineEnd && static_cast<unsigned char>(*p) <= 32)
            ++p;
        if (p < lineEnd && *p != '#')
        {
            if (readsAsTemplateLine(line, lineEnd))
                return false;
            content = true;
        }
        line = lineEnd + 1;
    }
    return content;
}

}  // namespace

bool readTemplateFile(String<IndelInfo> & templateIndels, int64_t & maxAbs, char const * path,
                      TemplateTargets const & targets, bool trace, TemplateCounts * counts, char const * readPath)
{
    std::string content;
    std::string error;
    if (!readTextFile(content, readPath != nullptr ? readPath : path, error))
    {
        if (!error.empty())
            std::cerr << "Template file " << path << ": " << error << "." << std::endl;
        return false;
    }
    String<IndelInfo> records;
    // One record per line at most; reserving spares the copies of regrowing a million-line set.
    reserve(records, std::count(content.begin(), content.end(), '\n') + 1, Exact());
    int64_t const largest = parseGffText(records, content.data(), content.size(), targets, trace, path, counts);
    // A file that yields no template is refused when not one of its lines is a template line; lines of
    // sequences the genome does not hold still make a file of templates (of another assembly).
    if (empty(records) && holdsNoTemplateLine(content))
    {
        std::cerr << "Template file " << path << " holds no template line: a template line has nine "
                  << "tab-separated columns with integer start and end (columns 4 and 5)." << std::endl;
        return false;
    }
    swap(templateIndels, records);
    maxAbs = largest;
    return true;
}

}  // namespace seqan

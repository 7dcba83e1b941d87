// The progress bar of the real binary on a pseudo-terminal. The genome comes through a pipe that pauses for a
// while after its first megabyte, so that every run lasts over a second, long enough for the bar to be due.
// Standard error on the terminal shows the bar: lines started with a carriage return and ended by erasing the
// rest of the line, taken away before any other output and at the end. With -q, -v or -vv, or with standard
// error not a terminal, not a byte of it is written: the console holds what a run without a terminal writes.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;

namespace {

// Which stream of the run is the terminal; the other one goes to a pipe (standard error) or a file (standard
// output).
enum class Terminal
{
    StandardError,
    StandardOutput
};

struct ConsoleRun
{
    std::string out;
    std::string err;
    int status = -1;
};

std::string const kErase = "\033[K";

// Function withoutBar(): the bytes without the bar; a fault when anything else is written while the bar is on
// the line, or when the bar is left there at the end.
std::string withoutBar(std::string const & console, std::vector<std::string> & shown)
{
    std::string rest;
    bool onLine = false;
    size_t k = 0;
    while (k < console.size())
    {
        if (console[k] == '\r')
        {
            size_t const end = console.find(kErase, k);
            if (end == std::string::npos)
            {
                ADD_FAILURE() << "a carriage return without the erasing of the line, at byte " << k;
                return rest;
            }
            std::string const text = console.substr(k + 1, end - k - 1);
            onLine = !text.empty();
            if (onLine)
                shown.push_back(text);
            k = end + kErase.size();
            continue;
        }
        EXPECT_FALSE(onLine) << "output while the bar is on the line, at byte " << k << ": "
                             << console.substr(k, 40);
        onLine = false;
        rest += console[k++];
    }
    EXPECT_FALSE(onLine) << "the bar is left on the line at the end";
    return rest;
}

// Function maskSeconds(): the stage times of the summary lines, which differ from run to run.
std::string maskSeconds(std::string text)
{
    size_t const at = text.find("Seconds:");
    if (at != std::string::npos)
        text.replace(at, text.find('\n', at) - at, "Seconds: ...");
    return text;
}

std::string randomGenome(size_t bases)
{
    std::string genome = ">chr1\n";
    uint64_t state = 2463534242ull;
    for (size_t k = 0; k < bases; ++k)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        genome += "ACGT"[state & 3];
        if (k % 60 == 59)
            genome += '\n';
    }
    return genome + "\n";
}

}  // namespace

class ProgressBarTest : public CliTest
{
protected:
    void SetUp() override
    {
        CliTest::SetUp();
        std::signal(SIGPIPE, SIG_IGN);  // a run that ends early must not end the test with the pipe
        genome_ = randomGenome(6000000);
        // A template file whose last line is cut short: its message comes after the genome is read.
        write("t.gff", "chr1\ts\tdeletion\t1000\t1001\t.\t+\t.\tID=a\nchr1\ts\tdeletion\t3");
    }

    // Function runOn(): the binary with the arguments, the genome on standard input (paused after its first
    // megabyte), one stream on a pseudo-terminal in raw mode so that its bytes arrive as written.
    ConsoleRun runOn(Terminal terminal, std::vector<std::string> const & arguments)
    {
        ConsoleRun result;
        int genome[2], err[2];
        if (pipe2(genome, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        {
            ADD_FAILURE() << "no pipes";
            return result;
        }
        struct termios raw;
        cfmakeraw(&raw);
        int master = -1;
        pid_t child = forkpty(&master, nullptr, &raw, nullptr);
        if (child < 0)
        {
            ADD_FAILURE() << "no pseudo-terminal";
            return result;
        }
        if (child == 0)
        {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            dup2(genome[0], 0);
            if (terminal == Terminal::StandardError)
                dup2(open("out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), 1);
            else
                dup2(err[1], 2);
            std::vector<char const *> argv{TESSIRO_BINARY};
            for (std::string const & a : arguments)
                argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(TESSIRO_BINARY, const_cast<char * const *>(argv.data()));
            _exit(127);
        }
        close(genome[0]);
        close(err[1]);
        std::thread feeder([&] {
            size_t const first = size_t(1) << 20;
            bool ok = ::write(genome[1], genome_.data(), first) == static_cast<ssize_t>(first);
            std::this_thread::sleep_for(std::chrono::milliseconds(1150));
            for (size_t done = first; ok && done < genome_.size();)
            {
                ssize_t const n = ::write(genome[1], genome_.data() + done, genome_.size() - done);
                ok = n > 0;
                done += ok ? static_cast<size_t>(n) : 0;
            }
            close(genome[1]);
        });
        std::string console;
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof(buffer))) > 0;)
            console.append(buffer, n);
        feeder.join();
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::string piped;
        for (ssize_t n; (n = ::read(err[0], buffer, sizeof(buffer))) > 0;)
            piped.append(buffer, n);
        close(err[0]);
        close(master);
        result.out = terminal == Terminal::StandardError ? read("out") : console;
        result.err = terminal == Terminal::StandardError ? console : piped;
        return result;
    }

    std::string genome_;
};

TEST_F(ProgressBarTest, TerminalShowsTheBarAndTakesItAwayBeforeOtherOutput)
{
    std::vector<std::string> const arguments = {"-i", "t.gff", "-n", "1", "-ns", "5", "-s", "1", "-o", "sim.fa",
                                                "--summary", "-", "/dev/stdin"};
    ConsoleRun const plain = runOn(Terminal::StandardOutput, arguments);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find('\r'), std::string::npos) << "standard error is a pipe";
    EXPECT_NE(plain.err.find("line 2 ends inside its columns"), std::string::npos) << plain.err;
    EXPECT_NE(plain.err.find("\nSummary: 6000000 bases in 1 sequences.\n"), std::string::npos) << plain.err;
    std::string const fasta = read("sim.fa");

    ConsoleRun const barred = runOn(Terminal::StandardError, arguments);
    ASSERT_EQ(barred.status, 0) << barred.err;
    std::vector<std::string> shown;
    std::string const rest = withoutBar(barred.err, shown);
    EXPECT_EQ(maskSeconds(rest), maskSeconds(plain.err)) << "the bar adds nothing but itself";
    EXPECT_EQ(barred.out, plain.out);
    EXPECT_EQ(read("sim.fa"), fasta);
    ASSERT_FALSE(shown.empty()) << "no bar in a run of over a second";
    // Loading from a pipe shows the megabytes read, writing the share written.
    bool loading = false, writing = false;
    for (std::string const & text : shown)
    {
        loading = loading || (text.rfind("Loading ", 0) == 0 && text.size() > 11 &&
                              text.compare(text.size() - 3, 3, " MB") == 0);
        writing = writing || (text.rfind("Writing the simulated genome ", 0) == 0 && text.back() == '%');
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line: " << text;
    }
    EXPECT_TRUE(loading) << ::testing::PrintToString(shown);
    EXPECT_TRUE(writing) << ::testing::PrintToString(shown);
    EXPECT_EQ(barred.err.compare(barred.err.size() - 2, 2, ".\n"), 0) << "the summary lines come last";
}

TEST_F(ProgressBarTest, QuietVerboseAndPipedRunsShowNoBar)
{
    std::vector<std::string> const base = {"-i", "t.gff", "-n", "1", "-ns", "5", "-s", "1", "-o", "sim.fa",
                                           "--summary", "-"};
    struct Case
    {
        char const * label;
        std::vector<std::string> flags;
        Terminal terminal;
    };
    Case const cases[] = {
        {"-q", {"-q"}, Terminal::StandardError},
        {"--quiet", {"--quiet"}, Terminal::StandardError},
        {"-v", {"-v"}, Terminal::StandardError},
        {"-vv", {"-vv"}, Terminal::StandardError},
        {"standard output on the terminal, standard error a pipe", {}, Terminal::StandardOutput},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<std::string> arguments = base;
        arguments.insert(arguments.end(), c.flags.begin(), c.flags.end());
        arguments.push_back("/dev/stdin");
        ConsoleRun const console = runOn(c.terminal, arguments);
        ConsoleRun const piped = runOn(Terminal::StandardOutput, arguments);
        ASSERT_EQ(console.status, 0) << console.err;
        EXPECT_EQ(console.err.find('\r'), std::string::npos) << ::testing::PrintToString(console.err);
        EXPECT_EQ(console.out.find('\r'), std::string::npos);
        // -vv traces every draw: its lines of the sampling hold no times but the summary's.
        EXPECT_EQ(maskSeconds(console.err), maskSeconds(piped.err));
        EXPECT_EQ(console.out, piped.out);
    }
}

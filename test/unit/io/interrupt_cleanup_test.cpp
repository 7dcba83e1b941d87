// The interrupt handlers in a child process: the temporary files of outputs being written are removed, the
// outputs not written are named in the order given, and the process ends by the signal it got. The child is
// forked for every case, so that the handlers and their table never reach the test process itself.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "io/interrupt_cleanup.h"
#include "io/output_file.h"

using namespace seqan;

namespace {

std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool exists(std::string const & path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

struct ChildEnd
{
    bool signaled = false;
    int signal = 0;
    std::string err;  // its standard error
};

class InterruptCleanup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessiro-interrupt-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string path(std::string const & name) const { return dir_ + "/" + name; }

    // Function inChild(): runs work in a forked child whose standard error goes to a file; work ends by raising
    // a signal. Returns how the child ended.
    ChildEnd inChild(std::function<void()> const & work) const
    {
        std::string const errPath = path("child.err");
        pid_t child = fork();
        if (child == 0)
        {
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            work();
            _exit(0);  // the signal did not end it
        }
        ChildEnd end;
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        end.signaled = WIFSIGNALED(status);
        end.signal = end.signaled ? WTERMSIG(status) : 0;
        end.err = readFile(errPath);
        unlink(errPath.c_str());
        return end;
    }

    std::string dir_;
};

}  // namespace

TEST_F(InterruptCleanup, RemovesTemporaryFilesAndNamesTheOutputsNotWritten)
{
    std::string const a = path("a.fa"), b = path("b.info"), c = path("c.vcf");
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(signal);
        std::string const temp = path(".b.info.tmp.test");
        std::string const stale = path(".c.vcf.tmp.test");
        ChildEnd end = inChild([&] {
            installInterruptCleanup({a, b, c});
            std::ofstream(temp) << "half";
            noteTemporaryFile(b, temp);
            // c was written into a temporary file that has since been let go of; one of that name now is
            // not the run's to remove.
            noteTemporaryFile(c, stale);
            noteTemporaryFile(c, std::string());
            std::ofstream(stale) << "someone else's";
            noteOutputWritten(a);
            noteTemporaryFile(path("unknown"), path("unknown.tmp"));  // not an output of the run: ignored
            raise(signal);
        });
        EXPECT_TRUE(end.signaled);
        EXPECT_EQ(end.signal, signal);
        EXPECT_EQ(end.err, "\ntessiro: interrupted; not written: " + b + ", " + c + "\n");
        EXPECT_FALSE(exists(temp));
        EXPECT_EQ(readFile(stale), "someone else's");
        unlink(stale.c_str());
    }
}

TEST_F(InterruptCleanup, SaysNothingWhenEveryOutputIsWritten)
{
    std::string const a = path("a"), b = path("b");
    ChildEnd end = inChild([&] {
        installInterruptCleanup({a, b, a});  // a name given twice is one output
        noteOutputWritten(a);
        noteOutputWritten(b);
        raise(SIGTERM);
    });
    EXPECT_TRUE(end.signaled);
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(end.err, "");
}

TEST_F(InterruptCleanup, OutputFilesNoteTheirTemporaryFileAndTheirEnd)
{
    // Through OutputFile, as the run writes: a committed file is written and stays; one still open has its
    // temporary file removed, and the earlier file under its name keeps its content.
    std::string const done = path("done.txt"), open = path("open.txt"), later = path("later.txt");
    std::ofstream(open) << "earlier\n";
    ChildEnd end = inChild([&] {
        installInterruptCleanup({done, open, later});
        OutputFile first;
        if (!first.open(done) || !first.write(std::string("complete\n")) || !first.commit())
            _exit(3);
        OutputFile second;
        if (!second.open(open) || !second.write(std::string("half")))
            _exit(3);
        raise(SIGINT);
    });
    EXPECT_TRUE(end.signaled);
    EXPECT_EQ(end.signal, SIGINT);
    EXPECT_EQ(end.err, "\ntessiro: interrupted; not written: " + open + ", " + later + "\n");
    EXPECT_EQ(readFile(done), "complete\n");
    EXPECT_EQ(readFile(open), "earlier\n");
    EXPECT_FALSE(exists(later));
    std::vector<std::string> names;
    DIR * d = opendir(dir_.c_str());
    for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"done.txt", "open.txt"})) << "no temporary file is left";
}

TEST_F(InterruptCleanup, ASecondSignalDuringTheFirstListsTheOutputsOnce)
{
    // The child's standard error is a full pipe, so that its handler waits inside its first write; the second
    // signal comes then, and is handled after the first handler is done.
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    std::string const b = path("b");
    pid_t child = fork();
    if (child == 0)
    {
        close(err[0]);
        dup2(err[1], 2);
        installInterruptCleanup({b});
        std::string const filler(65536, 'x');  // what a pipe holds
        if (::write(2, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()))
            _exit(3);
        raise(SIGTERM);
        _exit(0);
    }
    close(err[1]);
    std::string const wchan = "/proc/" + std::to_string(child) + "/wchan";
    bool waiting = false;
    for (int k = 0; k < 20000 && !waiting; ++k)
    {
        waiting = readFile(wchan).find("pipe_write") != std::string::npos;  // pipe_write, anon_pipe_write
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!waiting)
    {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(err[0]);
        GTEST_SKIP() << "cannot tell from " << wchan << " that the child waits in its handler";
    }
    ASSERT_EQ(kill(child, SIGINT), 0);
    std::string text;
    char buffer[65536];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, n);
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(text.substr(65536), "\ntessiro: interrupted; not written: " + b + "\n");
}

// Runs of the real binary interrupted by SIGINT, SIGTERM and SIGHUP: while the simulated genome is written,
// while the genome is still being read, and after some outputs are complete. The run must end by the signal it
// got (a shell then reports status 128+N), leave no temporary file, keep the earlier files under the names of
// the outputs it did not finish, keep the outputs it did finish, and name on standard error those it did not
// write.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "cli/cli_test_support.h"
#include "support/test_genomes.h"

using tessiro_test::CliTest;
using tessiro_test::parseFasta;

namespace {

struct Signal
{
    int number;
    char const * name;
};

Signal const kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// A genome of random bases in 60-base lines, of sequences named chr0, chr1, ...
std::string randomGenome(int sequences, int lines)
{
    std::string genome;
    genome.reserve(static_cast<size_t>(sequences) * lines * 61 + 16 * sequences);
    uint64_t state = 88172645463325252ull;
    for (int s = 0; s < sequences; ++s)
    {
        genome += ">chr" + std::to_string(s) + "\n";
        for (int line = 0; line < lines; ++line)
        {
            for (int k = 0; k < 60; ++k)
            {
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                genome += "ACGT"[state & 3];
            }
            genome += '\n';
        }
    }
    return genome;
}

}  // namespace

class InterruptTest : public CliTest
{
protected:
    void TearDown() override
    {
        if (child_ > 0)
        {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        CliTest::TearDown();
    }

    // Function start(): the binary with the arguments in the test directory, standard output to /dev/null,
    // standard error to the file err.
    void start(std::vector<std::string> const & arguments)
    {
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0)
        {
            if (chdir(dir_.c_str()) != 0)
                _exit(127);
            int quiet = open("/dev/null", O_RDWR);
            int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(quiet, 0);
            dup2(quiet, 1);
            dup2(err, 2);
            for (int fd = 3; fd < 1024; ++fd)  // the run holds only what it opens itself
                close(fd);
            std::vector<char const *> argv{TESSIRO_BINARY};
            for (std::string const & a : arguments)
                argv.push_back(a.c_str());
            argv.push_back(nullptr);
            execv(TESSIRO_BINARY, const_cast<char * const *>(argv.data()));
            _exit(127);
        }
    }

    // Function waitFor(): polls until ready() holds, or the run has ended (false, with its status noted).
    bool waitFor(std::function<bool()> const & ready)
    {
        while (!ready())
        {
            if (waitpid(child_, &status_, WNOHANG) == child_)
            {
                child_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Function interrupt(): sends the signal and waits for the run to end; true when the signal ended it.
    bool interrupt(int signal)
    {
        EXPECT_EQ(kill(child_, signal), 0);
        EXPECT_EQ(waitpid(child_, &status_, 0), child_);
        child_ = -1;
        return WIFSIGNALED(status_) && WTERMSIG(status_) == signal;
    }

    std::vector<std::string> temporaryFiles() const
    {
        std::vector<std::string> names;
        DIR * d = opendir(dir_.c_str());
        for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
            if (std::string(entry->d_name).find(".tmp.") != std::string::npos)
                names.push_back(entry->d_name);
        closedir(d);
        return names;
    }

    // Function temporaryFileHolds(): whether the hidden temporary file of output name exists and holds bytes.
    bool temporaryFileHolds(std::string const & name) const
    {
        for (std::string const & temp : temporaryFiles())
        {
            struct stat info;
            if (temp.rfind("." + name + ".tmp.", 0) == 0 && stat(path(temp).c_str(), &info) == 0 &&
                info.st_size > 0)
                return true;
        }
        return false;
    }

    void writeEarlierFiles(std::vector<std::string> const & names) const
    {
        for (std::string const & name : names)
            write(name, "earlier " + name + "\n");
    }

    void expectEarlierFiles(std::vector<std::string> const & names) const
    {
        for (std::string const & name : names)
            EXPECT_EQ(read(name), "earlier " + name + "\n") << name;
    }

    pid_t child_ = -1;
    int status_ = 0;
};

TEST_F(InterruptTest, SignalWhileTheGenomeIsWrittenRemovesItsTemporaryFile)
{
    // 80 MB of bases: writing the simulated genome takes long enough to be caught at it.
    write("g.fa", randomGenome(4, 333334));
    write("r.txt", "-10 0\n1 11\n");
    std::vector<std::string> const outputs = {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "v.vcf", "s.json"};
    for (Signal const & signal : kSignals)
    {
        for (char const * threads : {"1", "4"})
        {
            SCOPED_TRACE(std::string(signal.name) + ", -t " + threads);
            writeEarlierFiles(outputs);
            start({"-r", "r.txt", "-n", "10", "-ns", "10", "-s", "1", "-t", threads, "-o", "sim.fa", "-ov", "v.vcf",
                   "--summary", "s.json", "g.fa"});
            ASSERT_TRUE(waitFor([&] { return temporaryFileHolds("sim.fa"); }))
                << "the run ended (status " << status_ << ") before its genome could be caught being written";
            EXPECT_TRUE(interrupt(signal.number)) << "status " << status_;
            EXPECT_EQ(temporaryFiles(), std::vector<std::string>());
            expectEarlierFiles(outputs);
            EXPECT_EQ(read("err"), "\ntessiro: interrupted; not written: sim.fa, sim.fa.info, sim.fa.snp.info, v.vcf, "
                                   "s.json\n");
        }
    }
}

// A BGZF genome and VCF with their indexes: the temporary files of the compressed genome go, and so do those of
// the indexes, which are outputs the message names.
TEST_F(InterruptTest, SignalWhileABgzfGenomeIsWrittenRemovesItAndItsIndexes)
{
    write("g.fa", randomGenome(4, 333334));
    write("r.txt", "-10 0\n1 11\n");
    std::vector<std::string> const outputs = {"sim.fa.gz", "sim.fa.gz.fai", "sim.fa.gz.gzi", "v.vcf.gz",
                                              "v.vcf.gz.csi"};
    for (char const * threads : {"1", "4"})
    {
        SCOPED_TRACE(std::string("-t ") + threads);
        writeEarlierFiles(outputs);
        start({"-r", "r.txt", "-n", "10", "-ns", "10", "-s", "1", "-t", threads, "-o", "sim.fa.gz", "-ov", "v.vcf.gz",
               "g.fa"});
        ASSERT_TRUE(waitFor([&] { return temporaryFileHolds("sim.fa.gz"); })) << "status " << status_;
        EXPECT_TRUE(interrupt(SIGTERM)) << "status " << status_;
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>());
        expectEarlierFiles(outputs);
        EXPECT_EQ(read("err"), "\ntessiro: interrupted; not written: sim.fa.gz, sim.fa.gz.fai, sim.fa.gz.gzi, "
                               "sim.fa.gz.info, sim.fa.gz.snp.info, v.vcf.gz, v.vcf.gz.csi\n");
    }
}

TEST_F(InterruptTest, SignalWhileTheGenomeIsReadNamesEveryOutput)
{
    // The genome comes through a named pipe that this test keeps open: the run waits in the middle of it.
    write("r.txt", "-10 0\n1 11\n");
    ASSERT_EQ(mkfifo(path("g.fifo").c_str(), 0644), 0);
    std::vector<std::string> const outputs = {"sim.fa", "sim.fa.info", "sim.fa.snp.info", "c.bed"};
    std::string const part = randomGenome(1, 100);
    for (Signal const & signal : kSignals)
    {
        SCOPED_TRACE(signal.name);
        writeEarlierFiles(outputs);
        int pipe = open(path("g.fifo").c_str(), O_RDWR | O_CLOEXEC);  // a writer: the run need not wait to open
        ASSERT_GE(pipe, 0);
        ASSERT_EQ(::write(pipe, part.data(), part.size()), static_cast<ssize_t>(part.size()));
        start({"-r", "r.txt", "-n", "10", "-s", "1", "-o", "sim.fa", "--callable-bed", "c.bed", "g.fifo"});
        // The run has opened the genome once the binary runs and its descriptors name the pipe; the handlers
        // are in place by then.
        std::string const fifo = path("g.fifo");
        char binary[4096];
        ASSERT_NE(realpath(TESSIRO_BINARY, binary), nullptr);
        ASSERT_TRUE(waitFor([&] {
            std::string const proc = "/proc/" + std::to_string(child_);
            char exe[4096];
            ssize_t const n = readlink((proc + "/exe").c_str(), exe, sizeof(exe));
            if (n <= 0 || std::string(exe, n) != binary)
                return false;
            std::string const fds = proc + "/fd";
            DIR * d = opendir(fds.c_str());
            bool found = false;
            for (dirent * entry = d == nullptr ? nullptr : readdir(d); entry != nullptr && !found; entry = readdir(d))
            {
                char target[4096];
                ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof(target));
                found = n > 0 && std::string(target, n) == fifo;
            }
            if (d != nullptr)
                closedir(d);
            return found;
        })) << "status " << status_;
        EXPECT_TRUE(interrupt(signal.number)) << "status " << status_;
        close(pipe);
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>());
        expectEarlierFiles(outputs);
        EXPECT_EQ(read("err"), "\ntessiro: interrupted; not written: sim.fa, sim.fa.info, sim.fa.snp.info, c.bed\n");
    }
}

TEST_F(InterruptTest, OutputsFinishedBeforeTheSignalStay)
{
    // The VCF goes into a named pipe nobody reads: the run waits there, after the FASTA and the info files are
    // complete and before the callable BED and the summary.
    write("g.fa", randomGenome(3, 200));
    write("r.txt", "-10 0\n1 11\n");
    ASSERT_EQ(mkfifo(path("v.vcf").c_str(), 0644), 0);
    std::vector<std::string> const finished = {"sim.fa", "sim.fa.info", "sim.fa.snp.info"};
    std::vector<std::string> const unfinished = {"c.bed", "s.json"};
    for (Signal const & signal : kSignals)
    {
        SCOPED_TRACE(signal.name);
        writeEarlierFiles(finished);
        writeEarlierFiles(unfinished);
        start({"-r", "r.txt", "-n", "10", "-ns", "10", "-s", "1", "-o", "sim.fa", "-ov", "v.vcf", "--callable-bed",
               "c.bed", "--summary", "s.json", "g.fa"});
        ASSERT_TRUE(waitFor([&] { return read("sim.fa.snp.info") != "earlier sim.fa.snp.info\n"; }))
            << "status " << status_;
        EXPECT_TRUE(interrupt(signal.number)) << "status " << status_;
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>());
        EXPECT_EQ(parseFasta(read("sim.fa")).names, (std::vector<std::string>{"chr0simA", "chr1simA", "chr2simA"}));
        std::string const indels = read("sim.fa.info");
        EXPECT_EQ(std::count(indels.begin(), indels.end(), '\n'), 10);
        std::string const snps = read("sim.fa.snp.info");
        EXPECT_EQ(std::count(snps.begin(), snps.end(), '\n'), 10);
        expectEarlierFiles(unfinished);
        EXPECT_EQ(read("err"), "\ntessiro: interrupted; not written: v.vcf, c.bed, s.json\n");
    }
}

TEST_F(InterruptTest, ChainOfHaplotypeAStaysWhenTheSignalComesAtHaplotypeB)
{
    // Haplotype B's chain goes into a named pipe nobody reads: the run waits there, after A's chain is complete.
    write("g.fa", randomGenome(3, 200));
    write("r.txt", "-10 0\n1 11\n");
    ASSERT_EQ(mkfifo(path("lift.B.chain").c_str(), 0644), 0);
    for (Signal const & signal : kSignals)
    {
        SCOPED_TRACE(signal.name);
        writeEarlierFiles({"lift.A.chain", "c.bed"});
        start({"-d", "-r", "r.txt", "-n", "10", "-s", "1", "-o", "sim.fa", "--chain", "lift", "--callable-bed", "c.bed",
               "g.fa"});
        ASSERT_TRUE(waitFor([&] { return read("lift.A.chain") != "earlier lift.A.chain\n"; })) << "status " << status_;
        EXPECT_TRUE(interrupt(signal.number)) << "status " << status_;
        EXPECT_EQ(temporaryFiles(), std::vector<std::string>());
        std::string const chains = read("lift.A.chain");
        EXPECT_NE(chains.find(" chr2 12000 + "), std::string::npos) << "complete: " << chains;
        EXPECT_EQ(chains.substr(chains.size() - 2), "\n\n") << chains;
        expectEarlierFiles({"c.bed"});
        EXPECT_EQ(read("err"), "\ntessiro: interrupted; not written: lift.B.chain, c.bed\n");
    }
}

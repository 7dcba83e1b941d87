// Fault injection on the outputs of the real binary: every output on a full device, in a missing directory,
// below a file, on a directory, in a read-only directory, past a file size limit, and on a path that names an
// input; and a run killed in the middle of writing. Every failure ends with status 1 and a message naming the
// file, an earlier file of that name keeps its content, and no temporary file is left behind.
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <thread>

#include "cli/cli_test_support.h"

using tessiro_test::CliTest;
using tessiro_test::RunResult;

namespace {

// One output option and the words that name its role in messages.
struct Output
{
    char const * option;
    char const * name;  // its file name in the runs below
    char const * role;
};

Output const kOutputs[] = {
    {"-o", "sim.fa", "simulated genome output"},
    {"-oi", "sim.info", "indel info output"},
    {"-os", "sim.snp", "SNP info output"},
    {"-ov", "sim.vcf", "VCF output"},
    {"--callable-bed", "sim.bed", "callable BED output"},
};

std::string const kGenome = ">chr1\n" + std::string(60, 'A') + std::string(60, 'C') + std::string(60, 'G') +
                            std::string(60, 'T') + "\n>chr2\n" + std::string(300, 'A') + "\n";
std::string const kRanges = "-3 -1\n1 3\n";
std::string const kTemplates = "chr1\ts\tdeletion\t50\t51\t.\t+\t.\tID=a\n"
                               "chr1\ts\tinsertion\t150\t150\t.\t+\t.\tID=b;size=-2\n"
                               "chr2\ts\tdeletion\t100\t100\t.\t+\t.\tID=c\n";
std::string const kInclude = "chr1\t0\t240\nchr2\t0\t300\n";
std::string const kExclude = "chr1\t100\t110\n";
std::string const kHaploidNames = "chr2\n";

// The arguments of a run that writes every output, one of them to target instead of its own name.
std::string argumentsWith(Output const & replaced, std::string const & target, std::string const & counts,
                          std::string const & inputs = "-r r.txt -i t.gff")
{
    std::string arguments = inputs + " " + counts + " -s 1";
    for (Output const & o : kOutputs)
        arguments += std::string(" ") + o.option + " '" + (o.option == replaced.option ? target : o.name) + "'";
    return arguments + " g.fa";
}

}  // namespace

class FaultInjectionTest : public CliTest
{
protected:
    void writeInputs() const
    {
        write("g.fa", kGenome);
        write("r.txt", kRanges);
        write("t.gff", kTemplates);
        write("in.bed", kInclude);
        write("ex.bed", kExclude);
        write("h.txt", kHaploidNames);
    }

    void expectInputsUntouched() const
    {
        EXPECT_EQ(read("g.fa"), kGenome);
        EXPECT_EQ(read("r.txt"), kRanges);
        EXPECT_EQ(read("t.gff"), kTemplates);
        EXPECT_EQ(read("in.bed"), kInclude);
        EXPECT_EQ(read("ex.bed"), kExclude);
        EXPECT_EQ(read("h.txt"), kHaploidNames);
    }

    // No ".<name>.tmp.XXXXXX" in the test directory or the directories below it.
    void expectNoTemporaryFile(std::string const & directory = "") const
    {
        std::string const at = directory.empty() ? dir_ : path(directory);
        DIR * d = opendir(at.c_str());
        if (d == nullptr)
            return;
        for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
        {
            std::string const name = entry->d_name;
            EXPECT_EQ(name.find(".tmp."), std::string::npos) << at << "/" << name;
            struct stat info;
            if (name != "." && name != ".." && lstat((at + "/" + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                expectNoTemporaryFile(directory.empty() ? name : directory + "/" + name);
        }
        closedir(d);
    }
};

// Each output on a target it cannot be written to: status 1, the message naming the target, no temporary file,
// and whatever was at the target before is still there.
TEST_F(FaultInjectionTest, EveryOutputThatCannotBeWrittenEndsWithItsMessage)
{
    writeInputs();
    mkdir(path("adir").c_str(), 0755);
    write("adir/kept", "kept\n");
    struct Kind
    {
        char const * label;
        std::string target;   // "%" stands for the output's own name
        std::string message;  // "%" stands for the target
    };
    Kind const kinds[] = {
        {"a full device", "/dev/full", "\nFailed to write output file %: No space left on device\n"},
        {"a missing directory", "nodir/%", "\nFailed to open output file %: No such file or directory\n"},
        {"below a regular file", "g.fa/%", "\nFailed to open output file %: Not a directory\n"},
        {"an existing directory", "adir", "\nFailed to open output file %: Is a directory\n"},
    };
    for (Output const & output : kOutputs)
    {
        for (Kind const & kind : kinds)
        {
            SCOPED_TRACE(std::string(output.option) + " " + kind.label);
            std::string target = kind.target;
            if (target.find('%') != std::string::npos)
                target.replace(target.find('%'), 1, output.name);
            std::string message = kind.message;
            message.replace(message.find('%'), 1, target);

            RunResult r = run(argumentsWith(output, target, "-n 3 -ns 3"));
            EXPECT_EQ(r.status, 1) << lastCommand();
            EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
            expectInputsUntouched();
            EXPECT_EQ(read("adir/kept"), "kept\n");
            EXPECT_FALSE(exists("nodir"));
            expectNoTemporaryFile();
            for (Output const & other : kOutputs)
                std::remove(path(other.name).c_str());
        }
    }
}

// Each output on a path that names an input, directly, through a symbolic link or a hard link: the run is
// refused before anything is written, and every earlier output stays as it was.
TEST_F(FaultInjectionTest, EveryOutputOnAnInputIsRefusedBeforeWriting)
{
    writeInputs();
    ASSERT_EQ(symlink("g.fa", path("soft.fa").c_str()), 0);
    ASSERT_EQ(link(path("t.gff").c_str(), path("hard.gff").c_str()), 0);
    for (Output const & o : kOutputs)
        write(o.name, std::string("earlier ") + o.name + "\n");
    struct Input
    {
        char const * label;
        char const * target;
        char const * named;  // the input as the message names it
    };
    Input const inputs[] = {
        {"the genome", "g.fa", "genome file g.fa"},
        {"the genome by another path", "./g.fa", "genome file g.fa"},
        {"the ranges file", "r.txt", "ranges file r.txt"},
        {"the template file", "t.gff", "template file t.gff"},
        {"a symbolic link to the genome", "soft.fa", "genome file g.fa"},
        {"a hard link of the template file", "hard.gff", "template file t.gff"},
        {"the include BED file", "in.bed", "include BED file in.bed"},
        {"the exclude BED file", "ex.bed", "exclude BED file ex.bed"},
        {"the file of haploid sequence names", "h.txt", "haploid names file h.txt"},
    };
    for (Output const & output : kOutputs)
    {
        for (Input const & input : inputs)
        {
            SCOPED_TRACE(std::string(output.option) + " on " + input.label);
            RunResult r = run(argumentsWith(output, input.target, "-n 3 -ns 3",
                                            "-r r.txt -i t.gff --include in.bed --exclude ex.bed -d --haploid @h.txt"));
            EXPECT_EQ(r.status, 1) << lastCommand();
            std::string const message = std::string("The ") + output.role + " " + input.target +
                                        " is the same file as the " + input.named + ". Exiting...\n";
            EXPECT_EQ(r.err, message);
            expectInputsUntouched();
            for (Output const & o : kOutputs)
                EXPECT_EQ(read(o.name), std::string("earlier ") + o.name + "\n") << "nothing is written";
            expectNoTemporaryFile();
        }
    }
}

// Each output in a directory without write permission: the earlier file there stays. The superuser is not
// held back by permissions, so the case is skipped for root.
TEST_F(FaultInjectionTest, EveryOutputInAReadOnlyDirectoryKeepsTheEarlierFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions are not enforced for root";
    writeInputs();
    mkdir(path("ro").c_str(), 0755);
    for (Output const & output : kOutputs)
        write(std::string("ro/") + output.name, "earlier\n");
    chmod(path("ro").c_str(), 0555);
    for (Output const & output : kOutputs)
    {
        SCOPED_TRACE(output.option);
        std::string const target = std::string("ro/") + output.name;
        RunResult r = run(argumentsWith(output, target, "-n 3 -ns 3"));
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find("\nFailed to open output file " + target + ": Permission denied\n"), std::string::npos)
            << r.err;
        EXPECT_EQ(read(target), "earlier\n");
        expectInputsUntouched();
        expectNoTemporaryFile();
    }
    chmod(path("ro").c_str(), 0755);
}

// The SV info file (-osv) and the translocation BEDPE file (named after -o) of an --sv run on a target they
// cannot be written to: status 1, the message naming the target, no temporary file, the inputs untouched.
TEST_F(FaultInjectionTest, SvOutputsThatCannotBeWrittenEndWithTheirMessage)
{
    writeInputs();
    write("sv.tsv", "DEL 1 5 10\nTRA 1 5 10\n");
    struct Case
    {
        char const * label;
        std::string arguments;
        std::string message;
        bool bedpeBlocked;  // a directory stands where the BEDPE file goes
    };
    std::string const run0 = "-r r.txt -n 3 -ns 3 -s 1 --sv sv.tsv --sv-margin 10 ";
    Case const cases[] = {
        {"SV info on a full device", run0 + "-o sim.fa -osv /dev/full g.fa",
         "\nFailed to write output file /dev/full: No space left on device\n", false},
        {"SV info in a missing directory", run0 + "-o sim.fa -osv nodir/sim.sv g.fa",
         "\nFailed to open output file nodir/sim.sv: No such file or directory\n", false},
        {"BEDPE where a directory stands", run0 + "-o sim.fa -osv sim.sv g.fa",
         "\nFailed to open output file sim.fa.sv.bedpe: Is a directory\n", true},
    };
    for (Case const & c : cases)
    {
        SCOPED_TRACE(c.label);
        std::remove(path("sim.fa.sv.bedpe").c_str());
        if (c.bedpeBlocked)
        {
            ASSERT_EQ(mkdir(path("sim.fa.sv.bedpe").c_str(), 0755), 0);
        }
        RunResult r = run(c.arguments);
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        expectInputsUntouched();
        EXPECT_EQ(read("sv.tsv"), "DEL 1 5 10\nTRA 1 5 10\n");
        EXPECT_FALSE(exists("nodir"));
        expectNoTemporaryFile();
    }
}

// The indel info file and the VCF past a file size limit (the FASTA and SNP files are covered with the other
// write failures in outputs_test): every write fails, the earlier file keeps its content.
TEST_F(FaultInjectionTest, OutputsPastAFileSizeLimitKeepTheEarlierFile)
{
    write("g.fa", ">chr1\n" + std::string(3000, 'A') + "\n");
    write("r.txt", kRanges);
    for (Output const & output : {kOutputs[1], kOutputs[3]})
    {
        SCOPED_TRACE(output.option);
        std::string const target = std::string("big.") + output.name;
        write(target, "earlier\n");
        // 100 indels make an info file of some 7 kB and a VCF of some 5 kB, beyond the limit of 4 kB.
        RunResult r = run(argumentsWith(output, target, "-n 100 -ns 0", "-r r.txt"), "trap '' XFSZ; ulimit -f 4; ");
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find("\nFailed to write output file " + target + ": File too large\n"), std::string::npos)
            << r.err;
        EXPECT_EQ(read(target), "earlier\n");
        expectNoTemporaryFile();
    }
}

// A run killed with SIGKILL while it writes the simulated genome leaves the earlier files under the final
// names as they were; only its temporary file remains, under its hidden name.
TEST_F(FaultInjectionTest, RunKilledWhileWritingLeavesNoHalfWrittenOutput)
{
    // 96 MB of bases in 4 sequences, written in 60-base lines: writing the simulated genome takes a moment.
    std::string genome;
    genome.reserve(100 * 1000 * 1000);
    uint64_t state = 88172645463325252ull;
    for (int s = 0; s < 4; ++s)
    {
        genome += ">chr" + std::to_string(s) + "\n";
        for (int line = 0; line < 400000; ++line)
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
    write("g.fa", genome);
    genome.clear();
    write("r.txt", kRanges);
    for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info"})
        write(name, std::string("earlier ") + name + "\n");

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        if (chdir(dir_.c_str()) != 0)
            _exit(127);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execl(TESSIRO_BINARY, TESSIRO_BINARY, "-r", "r.txt", "-n", "10", "-ns", "10", "-s", "1", "-o", "sim.fa",
              "g.fa", static_cast<char *>(nullptr));
        _exit(127);
    }

    // Wait until the temporary file of the simulated genome holds some bytes, then kill the run.
    std::string temporary;
    bool exited = false;
    int status = 0;
    while (temporary.empty() && !exited)
    {
        DIR * d = opendir(dir_.c_str());
        for (dirent * entry = readdir(d); entry != nullptr; entry = readdir(d))
        {
            struct stat info;
            std::string const name = entry->d_name;
            if (name.rfind(".sim.fa.tmp.", 0) == 0 && stat(path(name).c_str(), &info) == 0 && info.st_size > 0)
                temporary = name;
        }
        closedir(d);
        exited = temporary.empty() && waitpid(child, &status, WNOHANG) == child;
        if (temporary.empty() && !exited)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(exited) << "the run ended (status " << status << ") before its output could be caught";
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    for (char const * name : {"sim.fa", "sim.fa.info", "sim.fa.snp.info"})
        EXPECT_EQ(read(name), std::string("earlier ") + name + "\n") << name;
    EXPECT_TRUE(exists(temporary)) << "a killed run cannot remove its temporary file";
    std::remove(path(temporary).c_str());
}

// BGZF outputs and their indexes that cannot be written: past a file size limit (with one and four compressing
// threads) and an index whose name is held by a directory. Status 1, a message naming the file, the earlier file
// kept, no temporary file of the output or its indexes left.
TEST_F(FaultInjectionTest, BgzfOutputsAndIndexesThatCannotBeWrittenKeepTheEarlierFiles)
{
    std::string genome = ">chr1\n";
    uint64_t state = 88172645463325252ull;
    for (int k = 0; k < 200000; ++k)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        genome += "ACGT"[state & 3];
    }
    write("g.fa", genome + "\n");
    write("r.txt", kRanges);
    for (char const * threads : {"1", "4"})
    {
        SCOPED_TRACE(std::string("-t ") + threads);
        write("big.fa.gz", "earlier\n");
        // Some 60 kB of BGZF, beyond the limit of 20 kB. htslib 1.16's bgzf_close() returns at a failed last
        // write without freeing the stream, so leak checking (in the sanitizer build) is off for this run.
        RunResult r = run(std::string("-r r.txt -n 10 -s 1 -t ") + threads + " -o big.fa.gz g.fa",
                          "trap '' XFSZ; ulimit -f 20; ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:detect_leaks=0\" ");
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find("\nFailed to write output file big.fa.gz: "), std::string::npos) << r.err;
        EXPECT_EQ(read("big.fa.gz"), "earlier\n");
        EXPECT_FALSE(exists("big.fa.gz.fai") || exists("big.fa.gz.gzi"));
        expectNoTemporaryFile();
    }
    for (char const * index : {"i.fa.gz.fai", "i.fa.gz.gzi"})
    {
        SCOPED_TRACE(index);
        ASSERT_EQ(mkdir(path(index).c_str(), 0755), 0);
        RunResult r = run("-r r.txt -n 10 -s 1 -o i.fa.gz g.fa");
        EXPECT_EQ(r.status, 1) << lastCommand();
        EXPECT_NE(r.err.find(std::string("\nFailed to write output file ") + index + ": Is a directory\n"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(exists("i.fa.gz")) << "the genome is not in place without its indexes";
        expectNoTemporaryFile();
        rmdir(path(index).c_str());
        std::remove(path("i.fa.gz.fai").c_str());
    }
}

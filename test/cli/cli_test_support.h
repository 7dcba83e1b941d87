// Running the real tessiro binary in a fresh directory per test.
#ifndef TESSIRO_TEST_CLI_CLI_TEST_SUPPORT_H_
#define TESSIRO_TEST_CLI_CLI_TEST_SUPPORT_H_

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tessiro_test {

struct RunResult
{
    std::string out;
    std::string err;
    int status;
};

inline std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline bool fileExists(std::string const & path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline void writeFile(std::string const & path, std::string const & content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Class CliTest: each test gets its own empty working directory, removed afterwards unless the test failed.
class CliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessiro-cli-XXXXXX";
        dir_ = mkdtemp(pattern);
    }

    void TearDown() override
    {
        if (!HasFailure())
            std::system(("rm -rf '" + dir_ + "'").c_str());
        else
            std::cerr << "test directory kept: " << dir_ << std::endl;
    }

    std::string path(std::string const & name) const { return dir_ + "/" + name; }
    void write(std::string const & name, std::string const & content) const { writeFile(path(name), content); }
    std::string read(std::string const & name) const { return readFile(path(name)); }
    bool exists(std::string const & name) const { return fileExists(path(name)); }

    // Runs the binary with the arguments (a shell word list) in the test directory.
    // A prefix of shell commands (limits, traps) runs before the binary.
    RunResult run(std::string const & arguments, std::string const & prefix = "") const
    {
        std::string command = "cd '" + dir_ + "' && " + prefix + "'" TESSIRO_BINARY "' " + arguments +
                              " >'" + dir_ + "/.stdout' 2>'" + dir_ + "/.stderr' </dev/null";
        int raw = std::system(command.c_str());
        RunResult result{readFile(dir_ + "/.stdout"), readFile(dir_ + "/.stderr"),
                         WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
        unlink((dir_ + "/.stdout").c_str());
        unlink((dir_ + "/.stderr").c_str());
        lastCommand_ = command;
        return result;
    }

    std::string lastCommand() const { return lastCommand_; }

    std::string dir_;
    mutable std::string lastCommand_;
};

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_CLI_CLI_TEST_SUPPORT_H_

// A progress bar on a terminal: the stage of the run and how far it is, one line of standard error rewritten
// in place. Shown only when standard error is a terminal, the run is not verbose nor quiet, and only once the
// run has taken about a second; cleared before the run writes any other line.
#ifndef TESSIRO_IO_PROGRESS_BAR_H_
#define TESSIRO_IO_PROGRESS_BAR_H_

#include <chrono>
#include <cstdint>
#include <string>

namespace seqan {

class ProgressBar
{
public:
    // Function ProgressBar(): shown when enabled and standard error is a terminal.
    explicit ProgressBar(bool enabled);
    ~ProgressBar() { clear(); }
    ProgressBar(ProgressBar const &) = delete;
    ProgressBar & operator=(ProgressBar const &) = delete;

    // Function stage(): a new stage, of total units (0: unknown, the units done are shown instead).
    void stage(char const * name, uint64_t total);
    // Function advance(): done units of the stage; redraws at most ten times a second.
    void advance(uint64_t done);
    // Function clear(): takes the line away, before other output.
    void clear();

private:
    bool enabled_;
    bool shown_ = false;
    std::string stage_;
    uint64_t total_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

}  // namespace seqan

#endif  // TESSIRO_IO_PROGRESS_BAR_H_

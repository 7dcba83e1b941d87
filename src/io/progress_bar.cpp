/*
 * Draws the run's progress on descriptor 2. stage() sets the name and total that advance()
 * formats, and clear() erases the line; shown_ links them, so that nothing is erased unless
 * something was drawn.
 */
#include "io/progress_bar.h"

#include <cstdio>
#include <unistd.h>

namespace seqan {

namespace {

void writeAll(std::string const & text)
{
    size_t done = 0;
    while (done < text.size())
    {
        ssize_t n = ::write(2, text.data() + done, text.size() - done);
        // An error or an empty write drops the rest of the text, so that this loop cannot spin.
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

ProgressBar::ProgressBar(bool enabled) :
    enabled_(enabled && isatty(2) == 1), start_(std::chrono::steady_clock::now()), lastDrawn_(start_)
{}

void ProgressBar::stage(char const * name, uint64_t total)
{
    stage_ = name;
    total_ = total;
    advance(0);
}

void ProgressBar::advance(uint64_t done)
{
    if (!enabled_)
        return;
    auto const now = std::chrono::steady_clock::now();
    // After clear() shown_ is false, so the next call can redraw without the 100 ms wait.
    if (now - start_ < std::chrono::seconds(1) || (shown_ && now - lastDrawn_ < std::chrono::milliseconds(100)))
        return;
    lastDrawn_ = now;
    char line[160];
    // 50 of 200 units give 25%; without a total, 5242880 units give 5 MB.
    if (total_ > 0)
        std::snprintf(line, sizeof(line), "\r%s %3u%%\033[K", stage_.c_str(),
                      static_cast<unsigned>(done >= total_ ? 100 : done * 100 / total_));
    else
        std::snprintf(line, sizeof(line), "\r%s %llu MB\033[K", stage_.c_str(),
                      static_cast<unsigned long long>(done >> 20));
    writeAll(line);
    shown_ = true;
}

void ProgressBar::clear()
{
    if (!shown_)
        return;
    writeAll("\r\033[K");
    shown_ = false;
}

}  // namespace seqan

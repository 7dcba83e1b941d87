#include "io/interrupt_cleanup.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace seqan {

namespace {

// A signal handler can reach only what lives outside any function, so the outputs of the run are kept in this
// one table of fixed size; the handler reads it with async-signal-safe calls alone.
constexpr size_t kSlots = 32;
constexpr size_t kPathBytes = 4096;

struct OutputSlot
{
    std::atomic<bool> used{false};
    std::atomic<bool> written{false};
    std::atomic<bool> hasTemp{false};
    char path[kPathBytes];
    char temp[kPathBytes];
};

OutputSlot g_outputs[kSlots];

OutputSlot * slotOf(std::string const & path)
{
    for (OutputSlot & slot : g_outputs)
        if (slot.used.load() && std::strcmp(slot.path, path.c_str()) == 0)
            return &slot;
    return nullptr;
}

void copyPath(char * target, std::string const & path)
{
    size_t const n = std::min(path.size(), kPathBytes - 1);
    std::memcpy(target, path.data(), n);
    target[n] = '\0';
}

void writeText(char const * text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        ssize_t done = ::write(2, text, left);
        if (done <= 0)
            return;
        text += done;
        left -= static_cast<size_t>(done);
    }
}

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void onInterrupt(int signal)
{
    // A second signal, delivered once the first one's handler is done, ends the run without a second list.
    bool const again = g_interrupted != 0;
    g_interrupted = 1;
    bool first = true;
    for (OutputSlot & slot : g_outputs)
    {
        if (!slot.used.load())
            continue;
        if (slot.hasTemp.load())
            ::unlink(slot.temp);
        if (slot.written.load() || again)
            continue;
        writeText(first ? "\ntessiro: interrupted; not written: " : ", ");
        writeText(slot.path);
        first = false;
    }
    if (!first)
        writeText("\n");
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void installInterruptCleanup(std::vector<std::string> const & outputs)
{
    for (size_t k = 0; k < outputs.size() && k < kSlots; ++k)
    {
        if (slotOf(outputs[k]) != nullptr)
            continue;
        for (OutputSlot & slot : g_outputs)
        {
            if (slot.used.load())
                continue;
            copyPath(slot.path, outputs[k]);
            slot.used.store(true);
            break;
        }
    }
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = onInterrupt;
        // The others wait while the handler runs: a second signal would list the outputs again.
        sigemptyset(&action.sa_mask);
        for (int other : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
}

void noteTemporaryFile(std::string const & path, std::string const & temp)
{
    OutputSlot * slot = slotOf(path);
    if (slot == nullptr)
        return;
    slot->hasTemp.store(false);
    if (temp.empty())
        return;
    copyPath(slot->temp, temp);
    slot->hasTemp.store(true);
}

void noteOutputWritten(std::string const & path)
{
    OutputSlot * slot = slotOf(path);
    if (slot != nullptr)
        slot->written.store(true);
}

}  // namespace seqan

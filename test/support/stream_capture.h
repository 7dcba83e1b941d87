// Capturing console output and counting rand() calls in unit tests.
#ifndef TESSIRO_TEST_SUPPORT_STREAM_CAPTURE_H_
#define TESSIRO_TEST_SUPPORT_STREAM_CAPTURE_H_

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace tessiro_test {

// Class StreamCapture: collects what is written to a standard stream while it lives.
class StreamCapture
{
public:
    explicit StreamCapture(std::ostream & stream) : stream_(stream), saved_(stream.rdbuf(buffer_.rdbuf())) {}
    ~StreamCapture() { stream_.rdbuf(saved_); }
    std::string text() const { return buffer_.str(); }

private:
    std::ostream & stream_;
    std::ostringstream buffer_;
    std::streambuf * saved_;
};

// Function countRandCalls(): how many rand() calls work makes after srand(seed), found by locating the three
// values that follow it in the replayed sequence.
inline size_t countRandCalls(unsigned seed, std::function<void()> const & work)
{
    srand(seed);
    work();
    int const next[3] = {rand(), rand(), rand()};
    srand(seed);
    std::vector<int> replay;
    for (int i = 0; i < 3; ++i)
        replay.push_back(rand());
    for (size_t calls = 0; calls < 1000000; ++calls)
    {
        if (replay[calls] == next[0] && replay[calls + 1] == next[1] && replay[calls + 2] == next[2])
            return calls;
        replay.push_back(rand());
    }
    return SIZE_MAX;
}

}  // namespace tessiro_test

#endif  // TESSIRO_TEST_SUPPORT_STREAM_CAPTURE_H_

// Output filled in blocks by several threads and written in order: the same bytes for every block size and
// thread count, every byte filled once, and a failing write that ends the writing.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "io/block_writer.h"

using namespace seqan;

namespace {

char byteAt(uint64_t pos)
{
    return static_cast<char>(((pos * 2654435761u) >> 11) % 251);
}

std::string readFile(std::string const & path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

class BlockWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/tessiro-blocks-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    std::string dir_;
};

// A filler that checks its calls: inside the output, at most a block at a time, every byte once. Some blocks
// take longer, so that with several threads later blocks are ready before earlier ones.
struct CheckedFiller
{
    CheckedFiller(uint64_t total, size_t blockSize, bool slowSome) :
        total(total), blockSize(blockSize), slowSome(slowSome), filled(new std::atomic<unsigned char>[total])
    {
        for (uint64_t k = 0; k < total; ++k)
            filled[k] = 0;
    }

    void operator()(uint64_t begin, size_t count, char * out)
    {
        if (count == 0 || count > blockSize || begin + count > total)
        {
            badCall = true;
            return;
        }
        if (slowSome && (begin / blockSize) % 7 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        for (size_t k = 0; k < count; ++k)
        {
            out[k] = byteAt(begin + k);
            filled[begin + k]++;
        }
    }

    bool eachByteOnce() const
    {
        for (uint64_t k = 0; k < total; ++k)
            if (filled[k] != 1)
                return false;
        return true;
    }

    uint64_t total;
    size_t blockSize;
    bool slowSome;
    std::unique_ptr<std::atomic<unsigned char>[]> filled;
    std::atomic<bool> badCall{false};
};

}  // namespace

TEST_F(BlockWriter, SameBytesForEveryBlockSizeAndThreadCount)
{
    std::string const path = dir_ + "/out.bin";
    for (size_t blockSize : {size_t(1), size_t(2), size_t(3), size_t(7), size_t(64), size_t(4096)})
        for (uint64_t total : {uint64_t(0), uint64_t(1), uint64_t(2), uint64_t(5), uint64_t(17), uint64_t(1000),
                               uint64_t(20 * blockSize + 3)})
            for (unsigned threads = 1; threads <= 8; ++threads)
            {
                SCOPED_TRACE("block size " + std::to_string(blockSize) + ", total " + std::to_string(total) + ", " +
                             std::to_string(threads) + " threads");
                CheckedFiller filler(total, blockSize, threads > 1 && total < 2000);
                OutputFile file;
                ASSERT_TRUE(file.open(path));
                ASSERT_TRUE(file.write("head", 4));
                ASSERT_TRUE(writeFilledBlocks(
                    file, total, [&](uint64_t b, size_t n, char * out) { filler(b, n, out); }, threads, blockSize));
                ASSERT_TRUE(file.write("tail", 4));
                ASSERT_TRUE(file.commit());
                std::string expected = "head";
                for (uint64_t k = 0; k < total; ++k)
                    expected += byteAt(k);
                expected += "tail";
                ASSERT_FALSE(filler.badCall);
                ASSERT_TRUE(filler.eachByteOnce());
                ASSERT_EQ(readFile(path), expected);
            }
}

// A device that refuses every write: the writing stops with false, the file names the failure once, and no
// thread is left waiting.
TEST_F(BlockWriter, FailingWriteEndsTheWriting)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full is not there";
    struct Case
    {
        uint64_t total;
        size_t blockSize;
    };
    // Blocks the file writes directly, and blocks that it buffers first.
    Case const cases[] = {{uint64_t(24) << 20, size_t(2) << 20}, {uint64_t(5) << 20, 1000}, {3000, 7}};
    for (Case const & c : cases)
        for (unsigned threads : {1u, 2u, 8u})
        {
            SCOPED_TRACE("block size " + std::to_string(c.blockSize) + ", total " + std::to_string(c.total) + ", " +
                         std::to_string(threads) + " threads");
            OutputFile file;
            ASSERT_TRUE(file.open("/dev/full"));
            testing::internal::CaptureStderr();
            bool const written = writeFilledBlocks(
                file, c.total,
                [&](uint64_t b, size_t n, char * out) {
                    for (size_t k = 0; k < n; ++k)
                        out[k] = byteAt(b + k);
                },
                threads, c.blockSize);
            bool const committed = file.commit();
            std::string const err = testing::internal::GetCapturedStderr();
            // What fits the file's buffer fails only when the file is committed.
            if (c.total > OutputFile::kBufferSize)
            {
                EXPECT_FALSE(written);
            }
            EXPECT_FALSE(committed);
            EXPECT_EQ(err, "\nFailed to write output file /dev/full: No space left on device\n");
        }
}

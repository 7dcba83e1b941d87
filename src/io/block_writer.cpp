/*
 * Produces output of known length block by block, with all writing done by the calling thread. A
 * single thread, or output that fits in one block, takes a plain loop over one buffer. Otherwise
 * workers claim ascending block numbers and fill the slots of a ring, while the calling thread
 * waits for each block in turn. One mutex guards the counters and slot marks, and one condition
 * variable carries news both ways; filling and writing happen outside the lock.
 */
#include "io/block_writer.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace seqan {

namespace {

// Class BlockRing: the blocks in flight. Block k is filled into slot k % slots once block k - slots is written.
class BlockRing
{
public:
    // Rounds the block count up: 10 bytes in blocks of 4 give (10 + 3) / 4 = 3, the last holding
    // 2. UINT64_MAX marks a slot as never filled, since 0 would pass for block 0.
    BlockRing(uint64_t total, size_t blockSize, unsigned slots) :
        total_(total), blockSize_(blockSize), blocks_((total + blockSize - 1) / blockSize), buffers_(slots),
        filled_(slots, UINT64_MAX)
    {
        for (std::vector<char> & buffer : buffers_)
            buffer.resize(blockSize);
    }

    void fillAll(TBlockFiller const & fill)
    {
        while (true)
        {
            uint64_t k = 0;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                k = nextToFill_++;
                if (k >= blocks_)
                    return;
                // With 4 slots and written_ at 3, blocks up to 6 may go ahead; block 7 would
                // overwrite block 3, still unwritten in slot 3.
                changed_.wait(lock, [&] { return stopped_ || k < written_ + buffers_.size(); });
                if (stopped_)
                    return;
            }
            size_t const slot = k % buffers_.size();
            uint64_t const begin = k * blockSize_;
            fill(begin, blockLength(k), buffers_[slot].data());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                filled_[slot] = k;
            }
            changed_.notify_all();
        }
    }

    bool writeAll(OutputFile & file, std::function<void(uint64_t)> const & progress)
    {
        bool ok = true;
        for (uint64_t k = 0; k < blocks_ && ok; ++k)
        {
            size_t const slot = k % buffers_.size();
            {
                std::unique_lock<std::mutex> lock(mutex_);
                // The slot may still carry the mark of the block one round earlier, so the number
                // itself is compared.
                changed_.wait(lock, [&] { return filled_[slot] == k; });
            }
            ok = file.write(buffers_[slot].data(), blockLength(k));
            if (progress)
                progress(k * blockSize_ + blockLength(k));
            {
                std::lock_guard<std::mutex> lock(mutex_);
                written_ = k + 1;
                // Set under the lock with written_, so that workers waiting for a slot wake after
                // a failed write and return.
                stopped_ = !ok;
            }
            changed_.notify_all();
        }
        return ok;
    }

private:
    size_t blockLength(uint64_t k) const
    {
        return static_cast<size_t>(std::min<uint64_t>(blockSize_, total_ - k * blockSize_));
    }

    uint64_t total_;
    size_t blockSize_;
    uint64_t blocks_;
    std::vector<std::vector<char> > buffers_;
    std::vector<uint64_t> filled_;  // per slot: the block it holds, filled
    uint64_t nextToFill_ = 0;
    uint64_t written_ = 0;
    bool stopped_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

}  // namespace

bool writeFilledBlocks(OutputFile & file, uint64_t total, TBlockFiller const & fill, unsigned threads,
                       size_t blockSize, std::function<void(uint64_t)> const & progress)
{
    if (total == 0)
        return true;
    if (threads <= 1 || total <= blockSize)
    {
        std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(blockSize, total)));
        for (uint64_t begin = 0; begin < total; begin += blockSize)
        {
            size_t const count = static_cast<size_t>(std::min<uint64_t>(blockSize, total - begin));
            fill(begin, count, buffer.data());
            if (!file.write(buffer.data(), count))
                return false;
            if (progress)
                progress(begin + count);
        }
        return true;
    }
    BlockRing ring(total, blockSize, 2 * threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] { ring.fillAll(fill); });
    // Returns after the last block or a failure, so each worker finds no block left or stopped_
    // set; the joins must end before ring, used by reference, is destroyed.
    bool const ok = ring.writeAll(file, progress);
    for (std::thread & worker : workers)
        worker.join();
    return ok;
}

}  // namespace seqan

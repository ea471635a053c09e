// Audio blocks leave the audio thread for the window (and whoever else reads them on the main
// thread) through this single-producer, single-consumer ring: fixed records, two atomic
// indices, no lock and no allocation after construction. A block longer than a record goes as
// several records. When the ring is full the block is dropped and counted: the audio thread
// never waits for a reader.
//
// Each record carries copies of the main and key inputs (what an analysis of the material
// needs) and the plug-in's four meters after the block it came from.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

namespace hollowave::live {

struct AudioBlock {
    static constexpr uint32_t kMaxFrames = 256;

    uint32_t frames = 0;
    double sampleRate = 0.0;
    float mainLeft[kMaxFrames];
    float mainRight[kMaxFrames];
    float keyLeft[kMaxFrames];
    float keyRight[kMaxFrames];
    // in_peak, out_peak, key_peak, reduction after the block.
    float meters[4] = {};
};

class AudioBlockRing {
public:
    // `capacity` records, a power of two; allocates here, never later.
    explicit AudioBlockRing(uint32_t capacity = 256)
        : fCapacity(capacity), fMask(capacity - 1), fRecords(new AudioBlock[capacity])
    {
    }

    // Audio thread. Copies `frames` frames of the four inputs; true when every record fitted.
    bool push(const float* const inputs[4], uint32_t frames, const float meters[4], double sampleRate) noexcept
    {
        bool complete = true;
        for (uint32_t done = 0; done < frames;) {
            const uint32_t count = std::min(AudioBlock::kMaxFrames, frames - done);
            const uint32_t head = fHead.load(std::memory_order_relaxed);
            if (head - fTail.load(std::memory_order_acquire) >= fCapacity) {
                fDropped.fetch_add(1, std::memory_order_relaxed);
                complete = false;
            } else {
                AudioBlock& record = fRecords[head & fMask];
                record.frames = count;
                record.sampleRate = sampleRate;
                std::memcpy(record.mainLeft, inputs[0] + done, count * sizeof(float));
                std::memcpy(record.mainRight, inputs[1] + done, count * sizeof(float));
                std::memcpy(record.keyLeft, inputs[2] + done, count * sizeof(float));
                std::memcpy(record.keyRight, inputs[3] + done, count * sizeof(float));
                std::memcpy(record.meters, meters, sizeof record.meters);
                fHead.store(head + 1, std::memory_order_release);
            }
            done += count;
        }
        return complete;
    }

    // Reader thread. The oldest record, or null when there is none; valid until pop().
    const AudioBlock* front() const noexcept
    {
        const uint32_t tail = fTail.load(std::memory_order_relaxed);
        if (tail == fHead.load(std::memory_order_acquire))
            return nullptr;
        return &fRecords[tail & fMask];
    }
    void pop() noexcept { fTail.store(fTail.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Records dropped because the ring was full, since the start.
    uint64_t dropped() const noexcept { return fDropped.load(std::memory_order_relaxed); }
    uint32_t capacity() const noexcept { return fCapacity; }

private:
    const uint32_t fCapacity;
    const uint32_t fMask;
    std::unique_ptr<AudioBlock[]> fRecords;
    alignas(64) std::atomic<uint32_t> fHead{0};
    alignas(64) std::atomic<uint32_t> fTail{0};
    std::atomic<uint64_t> fDropped{0};
};

} // namespace hollowave::live

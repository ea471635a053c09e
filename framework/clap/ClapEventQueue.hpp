// The editor's edits on their way to the audio thread. The editor appends gesture and value
// entries under the lock, waiting for it if need be, and the queue grows there; the process call
// only tries the lock and, when it gets it, drains every entry in order and leaves the capacity
// in place, so the audio thread never allocates and never waits. Entries that find the lock busy
// simply wait for a later process call.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace DISTRHO {

class ClapEventQueue {
public:
    enum Kind : uint32_t { kGestureBegin = 0, kGestureEnd = 1, kValue = 2 };

    struct Entry {
        Kind kind;
        uint32_t index;
        float value;
    };

    static constexpr uint32_t kInitialCapacity = 8;

    ClapEventQueue();

    // Main thread: holds the lock across several appends, so that a group of edits (a whole
    // program step) reaches the host in one block rather than split over two.
    class Batch {
    public:
        explicit Batch(ClapEventQueue& queue) : fQueue(queue), fLock(queue.fMutex) {}
        void append(Kind kind, uint32_t index, float value = 0.0f);

    private:
        ClapEventQueue& fQueue;
        std::lock_guard<std::mutex> fLock;
    };

    // Main thread.
    void append(Kind kind, uint32_t index, float value = 0.0f) { Batch(*this).append(kind, index, value); }
    uint32_t capacity();

    // Main thread: visits the entries still waiting for a process call, in order, and leaves
    // them queued.
    template <class Visitor>
    void visitQueued(Visitor&& visit)
    {
        std::lock_guard<std::mutex> lock(fMutex);
        for (const Entry& entry : fEntries)
            visit(entry);
    }

    // Audio thread: visits the queued entries in order and empties the queue, or returns false
    // at once when the lock is busy. The visitor must not touch the queue.
    template <class Visitor>
    bool tryDrain(Visitor&& visit) noexcept
    {
        // Nearly every block finds the queue empty; that answer needs no lock.
        if (fQueued.load(std::memory_order_acquire) == 0)
            return true;
        std::unique_lock<std::mutex> lock(fMutex, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        for (const Entry& entry : fEntries)
            visit(entry);
        fEntries.clear();
        fQueued.store(0, std::memory_order_relaxed);
        return true;
    }

private:
    std::mutex fMutex;
    std::vector<Entry> fEntries;
    // The entry count, published after each append; written only under the lock.
    std::atomic<uint32_t> fQueued{0};
};

static_assert(sizeof(ClapEventQueue::Entry) == 12, "queue entries are three 32-bit words");

} // namespace DISTRHO

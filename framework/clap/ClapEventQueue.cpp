#include "ClapEventQueue.hpp"

namespace DISTRHO {

ClapEventQueue::ClapEventQueue()
{
    fEntries.reserve(kInitialCapacity);
}

// Doubling by hand rather than leaving it to the vector keeps the growth the same with every
// standard library.
void ClapEventQueue::Batch::append(Kind kind, uint32_t index, float value)
{
    std::vector<Entry>& entries = fQueue.fEntries;
    if (entries.size() == entries.capacity())
        entries.reserve(entries.capacity() * 2);
    entries.push_back(Entry{kind, index, value});
    fQueue.fQueued.store(uint32_t(entries.size()), std::memory_order_release);
}

uint32_t ClapEventQueue::capacity()
{
    std::lock_guard<std::mutex> lock(fMutex);
    return uint32_t(fEntries.capacity());
}

} // namespace DISTRHO

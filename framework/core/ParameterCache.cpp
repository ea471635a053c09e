/*
 * Keeps one array of atomics that the threads share without locks, allocated once and never
 * resized. A writer stores a value and then raises a flag; a taker lowers the flag and then reads
 * the value. An index at or past the count touches no memory.
 */
#include "ParameterCache.hpp"

namespace DISTRHO {

ParameterCache::ParameterCache(uint32_t count) : fCount(count), fEntries(new Entry[count]) {}

float ParameterCache::value(uint32_t index) const noexcept
{
    return index < fCount ? fEntries[index].value.load(std::memory_order_relaxed) : 0.0f;
}

void ParameterCache::setValue(uint32_t index, float value) noexcept
{
    if (index < fCount)
        fEntries[index].value.store(value, std::memory_order_relaxed);
}

void ParameterCache::setValueChanged(uint32_t index, float value) noexcept
{
    if (index >= fCount)
        return;
    // Relaxed is enough here: the release store of the flag below carries this value to the
    // exchange in takeChanged.
    fEntries[index].value.store(value, std::memory_order_relaxed);
    fEntries[index].changed.store(true, std::memory_order_release);
}

bool ParameterCache::takeChanged(uint32_t index, float& value) noexcept
{
    // Clearing before reading means a write landing in between raises the flag again, so it may be
    // delivered twice but is not lost. On false, the caller's variable stays untouched.
    if (index >= fCount || !fEntries[index].changed.exchange(false, std::memory_order_acquire))
        return false;
    value = fEntries[index].value.load(std::memory_order_relaxed);
    return true;
}

void ParameterCache::clearChanged(uint32_t index) noexcept
{
    if (index < fCount)
        fEntries[index].changed.store(false, std::memory_order_relaxed);
}

void ParameterCache::markForReport(uint32_t index) noexcept
{
    if (index < fCount)
        fEntries[index].reportMark.store(true, std::memory_order_release);
}

bool ParameterCache::takeReportMark(uint32_t index) noexcept
{
    return index < fCount && fEntries[index].reportMark.exchange(false, std::memory_order_acquire);
}

} // namespace DISTRHO

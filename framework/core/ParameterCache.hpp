// A wrapper's own copy of every parameter value, the one it answers host queries from, with two
// one-bit channels per entry:
//  - the changed flag: "the editor has not seen this value yet"; set by whoever stores a value
//    the editor must learn of, taken by the editor's idle work;
//  - the report mark: "tell the host this value"; set on the main thread (a restored state, a new
//    sample rate), taken by the next process call, which reports the value then held.
// Every value and every flag is one lock-free atomic access of its own; entries are not ordered
// against each other, and none is needed. A flag is published after its value, so whoever takes
// a flag reads at least the value that set it.
//
// Left to the caller: what an index means (the VST3 wrapper keeps three extra entries in front
// of the parameters) and which thread sets which flag.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace DISTRHO {

class ParameterCache {
public:
    explicit ParameterCache(uint32_t count);

    uint32_t count() const noexcept { return fCount; }

    // Out-of-range indices read 0 and are otherwise ignored.
    float value(uint32_t index) const noexcept;
    void setValue(uint32_t index, float value) noexcept;

    // Stores the value and sets its changed flag.
    void setValueChanged(uint32_t index, float value) noexcept;
    // Clears the changed flag; true (with the cached value) if it was set.
    bool takeChanged(uint32_t index, float& value) noexcept;
    void clearChanged(uint32_t index) noexcept;

    void markForReport(uint32_t index) noexcept;
    // Clears the report mark; true if it was set.
    bool takeReportMark(uint32_t index) noexcept;

private:
    struct Entry {
        std::atomic<float> value{0.0f};
        std::atomic<bool> changed{false};
        std::atomic<bool> reportMark{false};
    };
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
                  "the cache is shared with the audio thread without locks");

    const uint32_t fCount;
    std::unique_ptr<Entry[]> fEntries;
};

} // namespace DISTRHO

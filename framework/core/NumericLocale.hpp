// Number texts that must read the same on every machine (the saved state) are printed and read
// inside a ScopedCNumericLocale: '.' as the decimal point, no grouping. Only the calling thread
// is switched, and only for the scope's lifetime; the process-wide locale and other threads keep
// theirs, so a host in a decimal-comma country is undisturbed.
//
// Left to the caller: keep the scope short and on one thread (it cannot move between threads).
#pragma once

#include <string>

namespace DISTRHO {

class ScopedCNumericLocale {
public:
    ScopedCNumericLocale() noexcept;
    ~ScopedCNumericLocale();

    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
#if defined(_WIN32)
    int fPreviousThreadMode;
    std::string fPreviousNumeric;
    bool fSwitched = false;
#else
    void* fPrevious; // the thread's locale_t before the scope, or null when nothing was switched
#endif
};

} // namespace DISTRHO

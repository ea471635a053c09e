#include "NumericLocale.hpp"

#include <clocale>

#if !defined(_WIN32)
#include <locale.h>
#endif

namespace DISTRHO {

#if defined(_WIN32)

// The C runtime keeps a locale per thread once the thread opts in; the opt-in and the numeric
// category are both put back as they were.
ScopedCNumericLocale::ScopedCNumericLocale() noexcept
    : fPreviousThreadMode(_configthreadlocale(_ENABLE_PER_THREAD_LOCALE))
{
    if (fPreviousThreadMode == -1)
        return; // never fall back to switching the whole process
    try {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        fPreviousNumeric = current != nullptr ? current : "C";
        fSwitched = std::setlocale(LC_NUMERIC, "C") != nullptr;
    } catch (...) {
        fSwitched = false;
    }
    if (!fSwitched)
        _configthreadlocale(fPreviousThreadMode);
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (!fSwitched)
        return;
    std::setlocale(LC_NUMERIC, fPreviousNumeric.c_str());
    _configthreadlocale(fPreviousThreadMode);
}

#else

namespace {
// Made once and kept for the life of the process; every scope on every thread shares it.
locale_t cLocale() noexcept
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return locale;
}
} // namespace

ScopedCNumericLocale::ScopedCNumericLocale() noexcept : fPrevious(nullptr)
{
    const locale_t c = cLocale();
    if (c != locale_t(nullptr))
        fPrevious = uselocale(c);
}

ScopedCNumericLocale::~ScopedCNumericLocale()
{
    if (fPrevious != nullptr)
        uselocale(static_cast<locale_t>(fPrevious));
}

#endif

} // namespace DISTRHO

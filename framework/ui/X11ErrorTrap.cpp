#include "X11ErrorTrap.hpp"

namespace DISTRHO {

namespace {

thread_local X11ErrorTrap* tInnermost = nullptr;

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) noexcept
    : fDisplay(display), fPrevious(nullptr), fOuter(tInnermost)
{
    // Earlier requests on this display are the window's own as well, so an error of theirs that
    // arrives now is caught here too: no round trip is needed first.
    fPrevious = XSetErrorHandler(&X11ErrorTrap::handle);
    tInnermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    XSync(fDisplay, False);
    tInnermost = fOuter;
    XSetErrorHandler(fPrevious);
}

bool X11ErrorTrap::failed() noexcept
{
    XSync(fDisplay, False);
    return fFailed;
}

int X11ErrorTrap::handle(Display* display, XErrorEvent* event)
{
    for (X11ErrorTrap* trap = tInnermost; trap != nullptr; trap = trap->fOuter)
        if (trap->fDisplay == display) {
            trap->fFailed = true;
            return 0;
        }
    X11ErrorTrap* outermost = tInnermost;
    while (outermost != nullptr && outermost->fOuter != nullptr)
        outermost = outermost->fOuter;
    if (outermost != nullptr && outermost->fPrevious != nullptr)
        return outermost->fPrevious(display, event);
    return 0;
}

} // namespace DISTRHO

/*
 * Links the live traps of a thread into a stack through fOuter, so the one static handler can find
 * the trap an error belongs to. Traps must end in reverse order of creation, because each
 * destructor puts back the handler and the innermost pointer its constructor found.
 */
#include "X11ErrorTrap.hpp"

namespace DISTRHO {

namespace {

thread_local X11ErrorTrap* tInnermost = nullptr;

} // namespace

X11ErrorTrap::X11ErrorTrap(Display* display, bool sync) noexcept
    : fDisplay(display), fPrevious(nullptr), fOuter(tInnermost), fSync(sync)
{
    // Errors of earlier requests belong to whoever sent them, not to this trap.
    if (fSync)
        XSync(fDisplay, False);
    fPrevious = XSetErrorHandler(&X11ErrorTrap::handle);
    tInnermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    if (fSync)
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
    // A nested trap's fPrevious is normally this same function, which would call itself endlessly;
    // the outermost trap holds the handler from before.
    X11ErrorTrap* outermost = tInnermost;
    while (outermost != nullptr && outermost->fOuter != nullptr)
        outermost = outermost->fOuter;
    if (outermost != nullptr && outermost->fPrevious != nullptr)
        return outermost->fPrevious(display, event);
    return 0;
}

} // namespace DISTRHO

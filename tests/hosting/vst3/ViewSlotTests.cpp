// The view's, the frame's and the run loop's method order, checked against declarations written
// here from the facts sheet's slot tables (IPlugView, IPlugFrame, IRunLoop, ITimerHandler,
// IEventHandler, IPlugViewContentScaleSupport), independently of the module's own Vst3Abi.hpp:
// every call below goes through a plain table of function pointers by slot number, and the host
// objects the module calls back are such tables too. A method in the wrong slot on the module's
// side answers the wrong call here.
//
// Only the controller that makes the view is reached through the shared declarations.
#include "Vst3X11Host.hpp"
#include "XvfbServer.hpp"

#include <cstdlib>
#include <cstring>

namespace {

using Result = int32_t;
// Linux result values, from the sheet's result-code table.
constexpr Result kOk = 0, kFalse = 1, kInvalid = 2, kNotImpl = 3, kNotInit = 5, kNoIface = -1;

struct Rect {
    int32_t left, top, right, bottom;
};

// Linux identifier bytes, copied from the sheet's identifier table.
constexpr uint8_t kUnknownIid[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
constexpr uint8_t kPlugFrameIid[16] = {0x36, 0x7F, 0xAF, 0x01, 0xAF, 0xA9, 0x46, 0x93,
                                       0x8D, 0x4D, 0xA2, 0xA0, 0xED, 0x08, 0x82, 0xA3};
constexpr uint8_t kRunLoopIid[16] = {0x18, 0xC3, 0x53, 0x66, 0x97, 0x76, 0x4F, 0x1A,
                                     0x9C, 0x5B, 0x83, 0x85, 0x7A, 0x87, 0x13, 0x89};
constexpr uint8_t kContentScaleIid[16] = {0x65, 0xED, 0x96, 0x90, 0x8A, 0xC4, 0x45, 0x25,
                                          0x8A, 0xAD, 0xEF, 0x7A, 0x72, 0xEA, 0x70, 0x3F};
constexpr uint8_t kTimerHandlerIid[16] = {0x10, 0xBD, 0xD9, 0x4F, 0x41, 0x42, 0x47, 0x74,
                                          0x82, 0x1F, 0xAD, 0x8F, 0xEC, 0xA7, 0x2C, 0xA9};

// Slots 0-2 of every table.
struct UnknownSlots {
    Result (*queryInterface)(void*, const uint8_t*, void**);
    uint32_t (*addRef)(void*);
    uint32_t (*release)(void*);
};

struct PlugViewTable {
    UnknownSlots unknown;
    Result (*isPlatformTypeSupported)(void*, const char*);    // 3
    Result (*attached)(void*, void*, const char*);            // 4
    Result (*removed)(void*);                                 // 5
    Result (*onWheel)(void*, float);                          // 6
    Result (*onKeyDown)(void*, char16_t, int16_t, int16_t);   // 7
    Result (*onKeyUp)(void*, char16_t, int16_t, int16_t);     // 8
    Result (*getSize)(void*, Rect*);                          // 9
    Result (*onSize)(void*, Rect*);                           // 10
    Result (*onFocus)(void*, uint8_t);                        // 11
    Result (*setFrame)(void*, void*);                         // 12
    Result (*canResize)(void*);                               // 13
    Result (*checkSizeConstraint)(void*, Rect*);              // 14
};
static_assert(offsetof(PlugViewTable, checkSizeConstraint) == 14 * sizeof(void*));

struct ContentScaleTable {
    UnknownSlots unknown;
    Result (*setContentScaleFactor)(void*, float);  // 3
};

struct TimerHandlerTable {
    UnknownSlots unknown;
    void (*onTimer)(void*);  // 3
};

// An object as the module sees it: its first word points at its table.
template <class Table>
Table& tableOf(void* object)
{
    return **static_cast<Table**>(object);
}

// The host's frame and run loop, as tables of plain functions.
struct HostSide;

struct FrameTable {
    UnknownSlots unknown;
    Result (*resizeView)(void*, void*, Rect*);  // 3
};

struct RunLoopTable {
    UnknownSlots unknown;
    Result (*registerEventHandler)(void*, void*, int);      // 3
    Result (*unregisterEventHandler)(void*, void*);         // 4
    Result (*registerTimer)(void*, void*, uint64_t);        // 5
    Result (*unregisterTimer)(void*, void*);                // 6
};

struct FrameObject {
    const FrameTable* table;
    HostSide* host;
};
struct RunLoopObject {
    const RunLoopTable* table;
    HostSide* host;
};

struct HostSide {
    FrameObject frame;
    RunLoopObject runLoop;
    std::vector<std::string> calls;
    void* timer = nullptr;
    uint64_t timerPeriod = 0;
    int eventFd = -1;
    Rect lastResize{};
};

HostSide& hostOf(void* object)
{
    return *static_cast<FrameObject*>(object)->host;
}

uint32_t noCount(void*)
{
    return 1;
}

Result frameQuery(void* self, const uint8_t* iid, void** out)
{
    HostSide& host = hostOf(self);
    if (std::memcmp(iid, kRunLoopIid, 16) == 0) {
        host.calls.push_back("frame.query(run loop)");
        *out = &host.runLoop;
        return kOk;
    }
    if (std::memcmp(iid, kPlugFrameIid, 16) == 0 || std::memcmp(iid, kUnknownIid, 16) == 0) {
        *out = &host.frame;
        return kOk;
    }
    *out = nullptr;
    return kNoIface;
}

Result resizeView(void* self, void*, Rect* rect)
{
    HostSide& host = hostOf(self);
    host.calls.push_back("frame.resizeView");
    host.lastResize = *rect;
    return kOk;
}

Result runLoopQuery(void*, const uint8_t*, void** out)
{
    *out = nullptr;
    return kNoIface;
}

Result registerEventHandler(void* self, void*, int fd)
{
    HostSide& host = *static_cast<RunLoopObject*>(self)->host;
    host.calls.push_back("runloop.registerEventHandler");
    host.eventFd = fd;
    return kOk;
}

Result unregisterEventHandler(void* self, void*)
{
    static_cast<RunLoopObject*>(self)->host->calls.push_back("runloop.unregisterEventHandler");
    return kOk;
}

Result registerTimer(void* self, void* handler, uint64_t ms)
{
    HostSide& host = *static_cast<RunLoopObject*>(self)->host;
    host.calls.push_back("runloop.registerTimer");
    host.timer = handler;
    host.timerPeriod = ms;
    return kOk;
}

Result unregisterTimer(void* self, void*)
{
    HostSide& host = *static_cast<RunLoopObject*>(self)->host;
    host.calls.push_back("runloop.unregisterTimer");
    host.timer = nullptr;
    return kOk;
}

const FrameTable kFrameTable = {{&frameQuery, &noCount, &noCount}, &resizeView};
const RunLoopTable kRunLoopTable = {{&runLoopQuery, &noCount, &noCount},
                                    &registerEventHandler, &unregisterEventHandler,
                                    &registerTimer, &unregisterTimer};

TEST(Vst3ViewSlots, EveryCallLandsInItsSlot)
{
    unsetenv("DPF_SCALE_FACTOR");
    hollowave_test::XvfbServer server;
    if (server.display() == nullptr)
        GTEST_SKIP() << "Xvfb could not be started";
    vst3host::Module module;
    vst3host::PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    vst3host::HostWindow window(server.display(), 1200, 900);

    void* view = pair.controller->createView("editor");
    ASSERT_NE(view, nullptr);
    PlugViewTable& v = tableOf<PlugViewTable>(view);

    // Before attaching: each slot's own answer.
    EXPECT_EQ(v.isPlatformTypeSupported(view, "X11EmbedWindowID"), kOk);
    EXPECT_EQ(v.isPlatformTypeSupported(view, "HWND"), kNotImpl);
    Rect size{};
    EXPECT_EQ(v.getSize(view, &size), kOk);
    EXPECT_EQ(size.right, 900);
    EXPECT_EQ(size.bottom, 650);
    EXPECT_EQ(v.canResize(view), kOk);
    EXPECT_EQ(v.onWheel(view, 1.0f), kNotImpl);
    EXPECT_EQ(v.removed(view), kInvalid);
    EXPECT_EQ(v.onKeyDown(view, 'a', 0, 0), kNotInit);
    EXPECT_EQ(v.onKeyUp(view, 'a', 0, 0), kNotInit);
    EXPECT_EQ(v.onFocus(view, 1), kNotInit);
    Rect proposal{0, 0, 100, 100};
    EXPECT_EQ(v.checkSizeConstraint(view, &proposal), kNotInit);
    Rect empty{10, 10, 5, 5};
    EXPECT_EQ(v.onSize(view, &empty), kInvalid);

    // The content-scale face, found through slot 0 with the sheet's identifier.
    void* scale = nullptr;
    ASSERT_EQ(v.unknown.queryInterface(view, kContentScaleIid, &scale), kOk);
    ASSERT_NE(scale, nullptr);
    ContentScaleTable& s = tableOf<ContentScaleTable>(scale);

    // Attaching with a frame: the module finds the run loop through the frame's slot 0 and
    // registers its timer and event handler in their slots.
    HostSide host;
    host.frame = {&kFrameTable, &host};
    host.runLoop = {&kRunLoopTable, &host};
    EXPECT_EQ(v.setFrame(view, &host.frame), kOk);
    ASSERT_EQ(v.attached(view, window.parent(), "X11EmbedWindowID"), kOk);
    EXPECT_EQ(host.timerPeriod, 16u);
    ASSERT_NE(host.timer, nullptr);
    EXPECT_GE(host.eventFd, 0);
    EXPECT_EQ(v.onKeyDown(view, 'a', 0, 0), kFalse);
    EXPECT_EQ(v.onFocus(view, 1), kOk);
    proposal = {0, 0, 100, 50};
    EXPECT_EQ(v.checkSizeConstraint(view, &proposal), kOk);
    EXPECT_EQ(proposal.right, 720);
    EXPECT_EQ(proposal.bottom, 520);

    // The timer handler's slot 3 ticks the editor, and it answers its own identifier.
    void* timerFace = nullptr;
    ASSERT_EQ(tableOf<TimerHandlerTable>(host.timer).unknown.queryInterface(host.timer, kTimerHandlerIid, &timerFace), kOk);
    tableOf<TimerHandlerTable>(timerFace).unknown.release(timerFace);
    tableOf<TimerHandlerTable>(host.timer).onTimer(host.timer);

    // A new scale while attached reaches the frame's resizeView in slot 3.
    EXPECT_EQ(s.setContentScaleFactor(scale, 1.5f), kOk);
    EXPECT_EQ(host.lastResize.right, 1350);
    EXPECT_EQ(host.lastResize.bottom, 975);
    EXPECT_EQ(v.getSize(view, &size), kOk);
    EXPECT_EQ(size.right, 1350);
    Rect applied{0, 0, 1350, 975};
    EXPECT_EQ(v.onSize(view, &applied), kOk);

    // Removing unregisters both handlers in their slots.
    EXPECT_EQ(v.removed(view), kOk);
    EXPECT_EQ(host.timer, nullptr);
    // The host asked for the size before attaching, so the attach confirms it through the frame.
    const std::vector<std::string> expected = {"frame.resizeView", "frame.query(run loop)", "runloop.registerTimer",
                                               "runloop.registerEventHandler", "frame.resizeView",
                                               "runloop.unregisterEventHandler", "runloop.unregisterTimer"};
    EXPECT_EQ(host.calls, expected);
    EXPECT_EQ(v.setFrame(view, nullptr), kOk);
    s.unknown.release(scale);
    v.unknown.release(view);
}

} // namespace

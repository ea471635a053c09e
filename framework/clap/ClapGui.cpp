/*
 * Turns the host's gui calls into the life of one embedded editor session. create only clears the
 * way, set_parent opens the session inside the host's window, show starts the host-driven ticks
 * where the session has no timer of its own, and hide, destroy or a lost window stop them. A scale
 * or size that arrives before the session is kept in fScale or fPendingSize and handed over when
 * it opens. Edits go out through the shared queue; program and parameter changes are picked up by
 * comparing and polling on each tick.
 */
#include "ClapGui.hpp"

#include "DiagnosticsLog.hpp"
#include "EditorScale.hpp"
#include "WindowScale.hpp"
#include "PluginInfo.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace DISTRHO {

namespace {

#ifdef _WIN32
constexpr const char* kPlatformApi = clapabi::kWindowApiWin32;
#else
constexpr const char* kPlatformApi = clapabi::kWindowApiX11;
#endif

constexpr ScaleRefusalLines kSetScaleRefused{
    "clap.gui: set_scale(%g) refused: a scale must be above 0",
    "clap.gui: set_scale(%g) refused: the editor takes scales from %g to %g"};

// Extension must be the struct that the CLAP standard ties to id: the host returns an untyped
// pointer and the cast checks nothing. Null means that the host lacks the extension or offers no
// way to ask.
template <class Extension>
const Extension* hostExtension(const clap_host_t* host, const char* id) noexcept
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const Extension*>(host->get_extension(host, id));
}

} // namespace

const char* ClapGui::platformApi() noexcept
{
    return kPlatformApi;
}

ClapEditor::~ClapEditor() = default;

std::unique_ptr<ClapEditor> createClapEditor(const ClapEditorLink& link)
{
    return std::make_unique<ClapGui>(link);
}

// fCurrentProgram is held as a reference, so a program change in the instance is seen here without
// a call. The host's extensions are left for init, since CLAP forbids asking for them earlier.
ClapGui::ClapGui(const ClapEditorLink& link)
    : fHost(link.host), fPlugin(link.plugin), fCache(link.cache), fQueue(link.queue),
      fCurrentProgram(link.currentProgram)
{
}

ClapGui::~ClapGui()
{
    closeEditor();
}

void ClapGui::fetchHostExtensions()
{
    fHostGui = hostExtension<clap_host_gui_t>(fHost, clapabi::kExtGui);
    fHostTimer = hostExtension<clap_host_timer_support_t>(fHost, clapabi::kExtTimerSupport);
    fHostFd = hostExtension<clap_host_posix_fd_support_t>(fHost, clapabi::kExtPosixFdSupport);
    fHostParams = hostExtension<clap_host_params_t>(fHost, clapabi::kExtParams);
}

bool ClapGui::isApiSupported(const char* api, bool isFloating) const noexcept
{
    // The null test must come first, because strcmp may not be given a null pointer.
    return api != nullptr && !isFloating && std::strcmp(api, kPlatformApi) == 0;
}

bool ClapGui::preferredApi(const char** api, bool* isFloating) const noexcept
{
    if (api == nullptr || isFloating == nullptr)
        return false;
    *api = kPlatformApi;
    *isFloating = false;
    return true;
}

// fCreated stays true from create to destroy whether or not a session is open, so callers that
// need the editor itself test fSession as well.
bool ClapGui::checkCreated(const char* call) const noexcept
{
    if (!fCreated)
        DiagnosticsLog::line("clap.gui: %s called before create (or after destroy)", call);
    return fCreated;
}

// No window opens here, because the session needs a parent. Every refusal comes before the first
// change of state, so a failed create leaves an earlier editor as it was.
bool ClapGui::create(const char* api, bool isFloating)
{
    if (!isApiSupported(api, isFloating)) {
        DiagnosticsLog::line("clap.gui: create with window API \"%s\"%s refused: only \"%s\", embedded",
                             api != nullptr ? api : "(null)", isFloating ? " floating" : "", kPlatformApi);
        return false;
    }
    // The rest of the class tests single functions of fHostGui but not the pointer itself, and
    // relies on this refusal for that.
    if (!HOLLOWAVE_CHECK(fHostGui != nullptr))
        return false;
    // The host's timer is the editor's only heartbeat on this platform.
    if (!EditorSession::kOwnsTimer && !HOLLOWAVE_CHECK(fHostTimer != nullptr && fHostTimer->register_timer != nullptr &&
                                                      fHostTimer->unregister_timer != nullptr))
        return false;
    // A second create without a destroy starts over: the old session and the size kept for it are
    // dropped. fScale stays, so a scale set before create still counts.
    closeEditor();
    fPendingSize = {0, 0};
    fCreated = true;
    return true;
}

void ClapGui::destroy()
{
    if (!checkCreated("destroy"))
        return;
    closeEditor();
    fCreated = false;
}

// Works before create too: fScale is what a later session opens with, while an open one is
// rescaled at once. True means accepted, even if nothing changed.
bool ClapGui::setScale(double requested)
{
    const double scale = acceptedScale(requested, kSetScaleRefused);
    if (scale == kNoScale)
        return false;
    // Repeating 1.5 after 1.5 ends here and asks the host for no resize; 1.5 after 1.25 goes on.
    if (std::fabs(scale - fScale) < DBL_EPSILON)
        return true;
    fScale = scale;
    if (fSession != nullptr && fSession->setScaleFactor(scale)) {
        // The editor's window grew or shrank with the scale; the host's window follows it.
        const EditorSize size = fSession->size();
        if (fHostGui->request_resize != nullptr)
            fHostGui->request_resize(fHost, size.width, size.height);
        if (fHostGui->resize_hints_changed != nullptr)
            fHostGui->resize_hints_changed(fHost);
    }
    return true;
}

bool ClapGui::getSize(uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr || !checkCreated("get_size"))
        return false;
    // The first source that applies wins: the open editor, then the size set ahead, then the
    // scaled base size. After set_size(900, 600) without a parent, the answer is 900 by 600. A
    // width of 0 can mark "no size kept" because setSize refuses zeros.
    EditorSize size;
    if (fSession != nullptr)
        size = fSession->size();
    else if (fPendingSize.width != 0)
        size = fPendingSize;
    else
        size = scaledEditorSize(kEditorBaseSize, fScale != kNoScale ? fScale : windowScaleFactor(0));
    *width = size.width;
    *height = size.height;
    return true;
}

bool ClapGui::getResizeHints(clap_gui_resize_hints_t* hints)
{
    if (hints == nullptr || fSession == nullptr)
        return false;
    const SizeConstraints constraints = fSession->editor().sizeConstraints();
    hints->can_resize_horizontally = kEditorIsResizable;
    hints->can_resize_vertically = kEditorIsResizable;
    hints->preserve_aspect_ratio = constraints.keepAspectRatio;
    // Only the quotient of these two counts, so the minimum size can express the shape: a minimum
    // of 600 by 400 would mean 3:2.
    hints->aspect_ratio_width = constraints.minimumWidth;
    hints->aspect_ratio_height = constraints.minimumHeight;
    return true;
}

// Only calculates: the fitted size overwrites the caller's values, and the window stays as it is
// until set_size. It needs the session because the limits come from the editor.
bool ClapGui::adjustSize(uint32_t* width, uint32_t* height)
{
    if (width == nullptr || height == nullptr || fSession == nullptr)
        return false;
    const EditorSize fitted = constrainSize({*width, *height}, fSession->editor().sizeConstraints());
    *width = fitted.width;
    *height = fitted.height;
    return true;
}

bool ClapGui::setSize(uint32_t width, uint32_t height)
{
    if (!checkCreated("set_size"))
        return false;
    if (width == 0 || height == 0) {
        DiagnosticsLog::line("clap.gui: set_size(%u, %u) refused: both sides must be at least 1", width, height);
        return false;
    }
    // Without a session the size waits for buildEditor, which applies it once.
    if (fSession == nullptr)
        fPendingSize = {width, height};
    else
        fSession->setSize({width, height});
    return true;
}

bool ClapGui::setParent(const clap_window_t* window)
{
    if (!checkCreated("set_parent"))
        return false;
    if (window == nullptr || window->api == nullptr || std::strcmp(window->api, kPlatformApi) != 0) {
        DiagnosticsLog::line("clap.gui: set_parent with a window of API \"%s\" refused: the editor was created for \"%s\"",
                             window != nullptr && window->api != nullptr ? window->api : "(null)", kPlatformApi);
        return false;
    }
#ifdef _WIN32
    const uintptr_t parent = reinterpret_cast<uintptr_t>(window->win32);
#else
    const uintptr_t parent = uintptr_t(window->x11);
#endif
    // The handle is checked here because the API name alone does not prove that the host filled it
    // in.
    if (parent == 0) {
        DiagnosticsLog::line("clap.gui: set_parent without a window refused");
        return false;
    }
    // fParent survives closeEditor, so it means something only together with a live session.
    if (fSession != nullptr && parent == fParent)
        return true;
    // A second parent gets a fresh editor: the old window lives inside the old parent.
    if (fSession != nullptr) {
        // Whether the editor was shown must be read before closeEditor destroys the session.
        // show() then also restarts the ticks that closing stopped. If the new window cannot be
        // made, no editor is left, and a later set_parent starts from nothing.
        const bool wasShown = fSession->isShown();
        closeEditor();
        if (!buildEditor(parent))
            return false;
        if (wasShown)
            return show();
        return true;
    }
    return buildEditor(parent);
}

bool ClapGui::setTransient(const clap_window_t*)
{
    DiagnosticsLog::line("clap.gui: set_transient refused: the editor is embedded, never floating");
    return false;
}

void ClapGui::suggestTitle(const char*)
{
    // Only floating windows have a title, and the editor is never floating.
}

bool ClapGui::show()
{
    if (!checkCreated("show"))
        return false;
    if (fSession == nullptr) {
        DiagnosticsLog::line("clap.gui: show called before set_parent: an embedded editor needs the host's window");
        return false;
    }
    // A session whose window was lost is not revived; the host has to destroy it or give another
    // parent.
    if (fSession->isWindowGone())
        return false;
    fSession->show();
    startTicking();
    return true;
}

bool ClapGui::hide()
{
    if (!checkCreated("hide"))
        return false;
    if (fSession == nullptr)
        return false;
    // Ticks driven by the host end before the window is hidden; show registers them again.
    stopTicking();
    fSession->hide();
    return true;
}

bool ClapGui::buildEditor(uintptr_t parent)
{
    EditorSessionSetup setup;
    setup.parent = parent;
    setup.windowName = DISTRHO_PLUGIN_NAME;
    setup.host = this;
    setup.client = this;
    setup.scaleFactor = fScale;
    setup.sampleRate = fPlugin.getSampleRate();
    fSession = EditorSession::open(setup);
    // On failure fSession is null and fParent is untouched, so a retry with the same window really
    // tries again.
    if (fSession == nullptr) {
        DiagnosticsLog::line("clap.gui: the editor's window could not be made inside host window 0x%llx "
                             "(no display, or the window does not exist)",
                             static_cast<unsigned long long>(parent));
        return false;
    }
    fParent = parent;
    // Everything the editor shows starts from the plug-in's own values; what the cache marks
    // from here on is news for the editor.
    UIInstance& editor = fSession->editor();
    // The program goes first and its values after it, the same order that feedChangedValues keeps.
    fProgramShown = fCurrentProgram;
    editor.programLoaded(fProgramShown);
    for (uint32_t i = 0; i < fPlugin.parameterCount(); ++i) {
        const float value = fPlugin.getParameterValue(i);
        // Storing the value and clearing its mark before telling the editor keeps the next tick
        // from sending the same value again.
        fCache.setValue(i, value);
        fCache.clearChanged(i);
        editor.parameterChanged(i, value);
    }
    // Cleared once used, so that a later change of parent does not bring back an old size.
    if (fPendingSize.width != 0) {
        fSession->setSize(fPendingSize);
        fPendingSize = {0, 0};
    }
    // getResizeHints answers false while there is no session, so the host is told to ask again
    // now.
    if (fHostGui->resize_hints_changed != nullptr)
        fHostGui->resize_hints_changed(fHost);
    return true;
}

// The registrations end before the session does, since the watched descriptor comes from it and
// the host must not keep polling it afterwards. With no session and nothing registered, both steps
// do nothing.
void ClapGui::closeEditor()
{
    stopTicking();
    fSession.reset();
}

void ClapGui::startTicking()
{
    // When the session owns its timer, create did not insist on the host's, so fHostTimer may be
    // null here.
    if (EditorSession::kOwnsTimer || fSession == nullptr)
        return;
    if (!fTimerRegistered) {
        clap_id id = clapabi::kInvalidId;
        // Both the return value and the id must be good. After a refusal fTimerRegistered stays
        // false, so the next show tries again.
        if (fHostTimer->register_timer(fHost, EditorSession::kIdlePeriodMs, &id) && id != clapabi::kInvalidId) {
            fTimerRegistered = true;
            fTimerId = id;
        } else {
            DiagnosticsLog::line("clap.gui: the host refused a %u ms timer: the editor will not update",
                                 EditorSession::kIdlePeriodMs);
        }
    }
    // The descriptor is optional: if the host cannot watch it, fRegisteredFd stays -1 and the
    // timer alone drives the editor.
    const int fd = fSession->eventFd();
    if (fRegisteredFd < 0 && fd >= 0 && fHostFd != nullptr && fHostFd->register_fd != nullptr &&
        fHostFd->unregister_fd != nullptr && fHostFd->register_fd(fHost, fd, clapabi::kFdRead))
        fRegisteredFd = fd;
}

// Each registration is given back once and then forgotten, so hide, a lost window and closeEditor
// may follow one another in any order.
void ClapGui::stopTicking()
{
    if (fTimerRegistered) {
        fHostTimer->unregister_timer(fHost, fTimerId);
        fTimerRegistered = false;
        fTimerId = clapabi::kInvalidId;
    }
    if (fRegisteredFd >= 0) {
        fHostFd->unregister_fd(fHost, fRegisteredFd);
        fRegisteredFd = -1;
    }
}

void ClapGui::onTimer(clap_id timerId)
{
    if (!fTimerRegistered || timerId != fTimerId || fSession == nullptr)
        return;
    // Must stay the last statement: a tick can end in windowWentAway, where the host may destroy
    // the editor.
    fSession->tick();
}

// From the host's timer or fd hook on Linux, from the editor's own timer on Windows. The host
// may destroy the editor from inside closed(): nothing is touched after it.
void ClapGui::windowWentAway()
{
    DiagnosticsLog::line("clap.gui: the host's window went away under the editor; waiting for destroy");
    // Comes before closed(), which may not return to a living session. The session is not reset
    // here because this call comes from inside it.
    stopTicking();
    if (fHostGui->closed != nullptr)
        fHostGui->closed(fHost, true);
}

void ClapGui::onFd(int fd, uint32_t flags)
{
    if (fSession == nullptr || fd != fRegisteredFd)
        return;
    // Input between ticks is handled at once, so a drag follows the pointer; values still wait
    // for the timer.
    fSession->handleEvents();
}

void ClapGui::editParameter(uint32_t index, bool started)
{
    // The append has released the queue's lock before the flush is requested, so a host that
    // flushes at once finds the entry and can drain it.
    fQueue.append(started ? ClapEventQueue::kGestureBegin : ClapEventQueue::kGestureEnd, index);
    requestFlush();
}

void ClapGui::setParameterValue(uint32_t index, float value)
{
    fQueue.append(ClapEventQueue::kValue, index, value);
    requestFlush();
}

void ClapGui::sizeRequested(uint width, uint height)
{
    if (fSession == nullptr || width == 0 || height == 0 || fHostGui->request_resize == nullptr)
        return;
    // The host decides first: if it refuses, the editor keeps its size and the two windows stay in
    // step.
    if (fHostGui->request_resize(fHost, width, height))
        fSession->setSize({width, height});
}

void ClapGui::feedChangedValues(UIInstance& editor)
{
    // Only the latest program counts: going from 3 to 5 to 7 between two ticks loads just 7.
    if (fCurrentProgram != fProgramShown) {
        fProgramShown = fCurrentProgram;
        editor.programLoaded(fProgramShown);
    }
    for (uint32_t i = 0; i < fCache.count(); ++i) {
        float value = 0.0f;
        if (fCache.takeChanged(i, value))
            editor.parameterChanged(i, value);
    }
}

// Edits must reach the host also while it is not processing; a host that is processing takes
// them in its next block anyway.
void ClapGui::requestFlush() noexcept
{
    if (fHostParams != nullptr && fHostParams->request_flush != nullptr)
        fHostParams->request_flush(fHost);
}

} // namespace DISTRHO

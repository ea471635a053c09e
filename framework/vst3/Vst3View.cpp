/*
 * Stands between the host's view calls and one editor, which attached creates and removed, or at
 * the latest the destructor, drops. Until then the view holds the frame, the scale and any size
 * the host sends, and attached hands them to the new editor. While attached, sizes flow both ways:
 * onSize sets the editor's size and editorRequestsSize asks the frame for one, with fHostResizing
 * keeping the first from setting off the second. Controller messages arrive in notify and go on to
 * the editor.
 */
#include "Vst3View.hpp"

#include "Vst3Messages.hpp"

#include "DiagnosticsLog.hpp"
#include "EditorScale.hpp"
#include "EditorSize.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace DISTRHO::vst3 {

namespace {

#ifdef _WIN32
constexpr const char* kPlatformType = kPlatformTypeHwnd;
#else
constexpr const char* kPlatformType = kPlatformTypeX11;
#endif

constexpr ScaleRefusalLines kContentScaleRefused{
    "setContentScaleFactor(%g) refused: a scale must be above 0",
    "setContentScaleFactor(%g) refused: the editor takes scales from %g to %g"};

bool isOurPlatform(const char* type) noexcept
{
    return type != nullptr && std::strcmp(type, kPlatformType) == 0;
}

ViewRect rectOf(EditorSize size) noexcept
{
    return {0, 0, int32_t(size.width), int32_t(size.height)};
}

} // namespace

IPlugView* createEditorView(const EditorViewSetup& setup) noexcept
{
    // A failed allocation gives the caller null instead of an exception, which could not leave
    // this noexcept function.
    return new (std::nothrow) View(setup);
}

View::View(const EditorViewSetup& setup) noexcept : fSampleRate(setup.sampleRate)
{
    fHostApplication.set(setup.host);
}

View::~View()
{
    if (fEditor != nullptr) {
        DiagnosticsLog::line("DPF warning: view released while its editor is still attached; closing the editor");
        fEditor.reset();
    }
    if (fConnection != nullptr) {
        IConnectionPoint* self = this;
        // The peer is told before the reference goes, so it can forget its pointer to this view.
        fConnection->disconnect(self);
        fConnection.reset();
    }
}

FUnknown* View::findInterface(const uint8_t* iid) noexcept
{
    // Each face has its own address inside the object, so the cast picks the right one. FUnknown
    // goes through IPlugView every time, which gives the host one stable pointer to compare for
    // identity.
    if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPlugView))
        return static_cast<IPlugView*>(this);
    if (sameUid(iid, kIidConnectionPoint))
        return static_cast<IConnectionPoint*>(this);
    if (sameUid(iid, kIidPlugViewContentScaleSupport))
        return static_cast<IPlugViewContentScaleSupport*>(this);
    return nullptr;
}

double View::hostScale() const noexcept
{
    // With no scale set, sizes are worked out at 1.0, while attached passes kNoScale itself on to
    // the editor.
    return fScaleFactor != kNoScale ? fScaleFactor : 1.0;
}

// ---------------------------------------------------------------------------------------------
// Attaching and removing

tresult View::isPlatformTypeSupported(const char* type)
{
    return isOurPlatform(type) ? kResultTrue : kNotImplemented;
}

tresult View::attached(void* parent, const char* type)
{
    if (!HOLLOWAVE_CHECK_NAMED(fEditor == nullptr, "fUIVst3 == nullptr"))
        return kInvalidArgument;
    if (!isOurPlatform(type)) {
        DiagnosticsLog::line("the editor cannot be attached to a '%s' window (only %s)",
                             type != nullptr ? type : "(null)", kPlatformType);
        return kNotImplemented;
    }
    if (!HOLLOWAVE_CHECK(parent != nullptr))
        return kInvalidArgument;

    EditorWrapperSetup setup;
    setup.parent = reinterpret_cast<uintptr_t>(parent);
    setup.scaleFactor = fScaleFactor;
    setup.sampleRate = fSampleRate;
    // An exception must not cross into the host, so it ends as a null editor and kResultFalse.
    // fEditor is still null while create runs, so a size request made during it is ignored; the
    // size is settled below instead.
    try {
        fEditor = EditorWrapper::create(*this, setup);
    } catch (...) {
        fEditor.reset();
    }
    if (fEditor == nullptr)
        return kResultFalse;

    EditorSession& session = fEditor->session();
    const EditorSize actual = session.size();
    // A size the host gave before attaching wins over the editor's opening size. Without one, a
    // host that asked getSize earlier was answered from the base size and may hold a different
    // figure, so it is told the actual size.
    if (fHasHostSize) {
        if (fHostSize.width != actual.width || fHostSize.height != actual.height) {
            fHostResizing = true;
            session.setSize(fHostSize);
            fHostResizing = false;
        }
    } else if (fSizeAskedBeforeAttach) {
        editorRequestsSize(actual);
    }
    // Init goes out once both editor and connection exist: here when the host connected first, in
    // connect when it attached first.
    if (fConnection != nullptr)
        fEditor->sendInit();
    fEditor->start(fFrame);
    return kResultTrue;
}

tresult View::removed()
{
    if (!HOLLOWAVE_CHECK_NAMED(fEditor != nullptr, "fUIVst3 != nullptr"))
        return kInvalidArgument;
    fEditor.reset();
    // A request still open belongs to the closed editor; kept, it would be what getSize answers
    // after the next attach.
    fHasRequestedSize = false;
    return kResultOk;
}

// Hosts set the frame before attaching, and clear it before removing (or releasing) the view;
// a frame that changes while attached takes the editor's ticks along.
tresult View::setFrame(IPlugFrame* frame)
{
    const bool changed = frame != fFrame;
    fFrame = frame;
    if (changed && fEditor != nullptr)
        fEditor->frameChanged(frame);
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------
// Sizes

tresult View::getSize(ViewRect* size)
{
    if (!HOLLOWAVE_CHECK(size != nullptr))
        return kInvalidArgument;
    if (fEditor == nullptr) {
        *size = rectOf(scaledEditorSize(kEditorBaseSize, hostScale()));
        // Remembered so attached can correct this estimate if the host never calls onSize.
        fSizeAskedBeforeAttach = true;
        return kResultOk;
    }
    *size = rectOf(fHasRequestedSize ? fRequestedSize : fEditor->session().size());
    return kResultOk;
}

tresult View::onSize(ViewRect* newSize)
{
    if (!HOLLOWAVE_CHECK(newSize != nullptr))
        return kInvalidArgument;
    if (!HOLLOWAVE_CHECK(newSize->right > newSize->left && newSize->bottom > newSize->top))
        return kInvalidArgument;
    // Only the extent counts, not the position: left 10, top 20, right 810, bottom 620 gives 800
    // by 600. The check above rules out empty and inverted rectangles, whose differences would
    // wrap to huge unsigned values.
    const EditorSize size{uint32_t(newSize->right - newSize->left), uint32_t(newSize->bottom - newSize->top)};
    if (fEditor == nullptr) {
        fHasHostSize = true;
        fHostSize = size;
        return kResultOk;
    }
    // The host has now decided, so an open request is dropped, whether or not this size matches
    // it.
    fHasRequestedSize = false;
    fHostResizing = true;
    fEditor->session().setSize(size);
    fHostResizing = false;
    return kResultOk;
}

tresult View::canResize()
{
    return kEditorIsResizable ? kResultTrue : kResultFalse;
}

tresult View::checkSizeConstraint(ViewRect* rect)
{
    if (!HOLLOWAVE_CHECK_NAMED(fEditor != nullptr, "fUIVst3 != nullptr"))
        return kNotInitialized;
    if (!HOLLOWAVE_CHECK(rect != nullptr))
        return kInvalidArgument;
    const int32_t width = rect->right - rect->left;
    const int32_t height = rect->bottom - rect->top;
    // An inverted rectangle counts as 0 before the unsigned cast; a width of -5 would otherwise
    // reach constrainSize as about 4 billion.
    uint fittedWidth = uint(width > 0 ? width : 0);
    uint fittedHeight = uint(height > 0 ? height : 0);
    fEditor->session().editor().constrainSize(fittedWidth, fittedHeight);
    // The top left corner stays put, and only the right and bottom edges move to the fitted size.
    rect->right = rect->left + int32_t(fittedWidth);
    rect->bottom = rect->top + int32_t(fittedHeight);
    return kResultOk;
}

// The editor's own request goes to the host frame, which answers with on-size (at once or
// later); until then get-size answers the request. A host without a frame gets the size applied
// directly. Skipped while the host itself is resizing the editor.
void View::editorRequestsSize(EditorSize size) noexcept
{
    if (fHostResizing || fEditor == nullptr)
        return;
    if (fFrame == nullptr) {
        fEditor->session().setSize(size);
        return;
    }
    // Stored before the call because the host may call onSize or getSize from inside resizeView.
    // Set afterwards, the mark would outlive an onSize that had already settled the request.
    fHasRequestedSize = true;
    fRequestedSize = size;
    ViewRect rect = rectOf(size);
    // After a refusal, getSize goes back to the editor's real size.
    if (fFrame->resizeView(this, &rect) != kResultOk)
        fHasRequestedSize = false;
}

// A factor of 0 hands the scale back to the platform, as hosts that never set one have it; a
// refused factor leaves the held one, and with it the size answered before attaching.
tresult View::setContentScaleFactor(float factor)
{
    if (factor == 0.0f) {
        // An editor already attached is not rescaled here; the next attach reads the cleared
        // value.
        fScaleFactor = kNoScale;
        return kResultOk;
    }
    const double scale = acceptedScale(double(factor), kContentScaleRefused);
    if (scale == kNoScale)
        return kInvalidArgument;
    fScaleFactor = scale;
    if (fEditor == nullptr)
        return kResultOk;
    EditorSession& session = fEditor->session();
    // The tolerance absorbs the widening from float: 1.1f as a double is off from 1.1 by about
    // 0.00000002, below FLT_EPSILON's 0.00000012, so repeating the current scale causes no resize.
    if (std::fabs(scale - session.scaleFactor()) < double(FLT_EPSILON))
        return kResultOk;
    // The size is read after the scale has changed, so the host is asked for the rescaled size.
    if (session.setScaleFactor(scale))
        editorRequestsSize(session.size());
    return kResultOk;
}

// ---------------------------------------------------------------------------------------------
// Focus and keys

tresult View::onFocus(TBool state)
{
    if (!HOLLOWAVE_CHECK_NAMED(fEditor != nullptr, "fUIVst3 != nullptr"))
        return kNotInitialized;
    fEditor->session().editor().focus(state != 0);
    return kResultOk;
}

// The editor takes no keys: hosts keep them for their own shortcuts.
tresult View::keyEvent(char16 key) noexcept
{
    if (!HOLLOWAVE_CHECK_NAMED(fEditor != nullptr, "fUIVst3 != nullptr"))
        return kNotInitialized;
    // The range check does not alter the answer: a key is reported as unhandled on both paths.
    if (!HOLLOWAVE_CHECK_NAMED(key < 0x7f, "keychar >= 0 && keychar < 0x7f"))
        return kResultFalse;
    return kResultFalse;
}

tresult View::onKeyDown(char16 key, int16_t, int16_t)
{
    return keyEvent(key);
}

tresult View::onKeyUp(char16 key, int16_t, int16_t)
{
    return keyEvent(key);
}

// Wheel events reach the editor through its own window.
tresult View::onWheel(float)
{
    return kNotImplemented;
}

// ---------------------------------------------------------------------------------------------
// The connection to the controller

tresult View::connect(IConnectionPoint* other)
{
    if (!HOLLOWAVE_CHECK(other != nullptr))
        return kInvalidArgument;
    fConnection.set(other);
    // A new connection while attached sends init again, so the new peer gets it too.
    if (fEditor != nullptr)
        fEditor->sendInit();
    return kResultOk;
}

tresult View::disconnect(IConnectionPoint*)
{
    // The argument is ignored, since just one peer is held. The editor stays open.
    fConnection.reset();
    return kResultOk;
}

tresult View::notify(IMessage* message)
{
    if (!HOLLOWAVE_CHECK(message != nullptr))
        return kInvalidArgument;
    const IncomingMessage in(message);
    int64_t target = 0;
    // A message with no target fails here just like one addressed elsewhere, and this is tested
    // before the editor, so a misrouted message gets kInternalError even when nothing is attached.
    if (!HOLLOWAVE_CHECK_NAMED(in.getInt(kMessageTargetKey, target) && target == kTargetEditor,
                               "target == 2"))
        return kInternalError;
    if (!HOLLOWAVE_CHECK_NAMED(fEditor != nullptr, "fUIVst3 != nullptr"))
        return kNotInitialized;
    return fEditor->controllerMessage(message);
}

} // namespace DISTRHO::vst3

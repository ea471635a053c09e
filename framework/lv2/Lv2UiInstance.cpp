/*
 * Opens an editor session inside the host's window and carries messages between the two. Values
 * come in as port events and reach the editor as parameter changes; edits and grabs go out through
 * the host's write and touch functions, with port and parameter numbers converted on the way.
 * Sizes travel both ways and pass through the editor's constraints first. create() is the only way
 * to make an instance, and an instance it returns has an open session, which the other methods use
 * without checking.
 */
#include "Lv2UiInstance.hpp"

#include "DiagnosticsLog.hpp"
#include "EditorScale.hpp"
#include "Lv2PortLayout.hpp"
#include "PluginInfo.hpp"

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>

namespace DISTRHO {

namespace {

constexpr uint32_t kFirstControlPort = kLv2FirstControlPort;
// The float protocol: a port event or write that carries one float.
constexpr uint32_t kFloatProtocol = 0;

// The first text has room for one number, the second for three: the given scale, then the lowest
// and highest accepted.
constexpr ScaleRefusalLines kScaleOptionRefused{
    "check failed: \"ui:scaleFactor > 0\" (the host gave %g)",
    "check failed: \"ui:scaleFactor within the editor's range\" (the host gave %g; it takes %g to %g)"};

// The list ends at a null pointer, and a null list counts as empty. A feature that is absent and
// one whose data is null both give null; hasFeature tells them apart.
const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            return (*f)->data;
    return nullptr;
}

bool hasFeature(const LV2_Feature* const* features, const char* uri)
{
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, uri) == 0)
            return true;
    return false;
}

// The host's display scale (ui:scaleFactor among its options), or kNoScale when it gives none the
// editor takes: the session then takes the platform's.
double hostScaleFactor(const LV2_Feature* const* features)
{
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    // Option keys and types are URIDs, numbers that only the host's map can produce, so options
    // without a map cannot be read.
    if (map == nullptr || map->map == nullptr || options == nullptr)
        return kNoScale;
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    // The list ends at an entry whose key is 0 and whose value is null; both must hold.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        // Type and size are checked before the copy, so exactly one float is read. An entry that
        // fails, or whose scale is refused below, does not end the search.
        if (o->key != scaleKey || o->type != floatType || o->size != sizeof(float) || o->value == nullptr)
            continue;
        float given;
        std::memcpy(&given, o->value, sizeof given);
        const double scale = acceptedScale(double(given), kScaleOptionRefused);
        if (scale != kNoScale)
            return scale;
    }
    return kNoScale;
}

} // namespace

Lv2UiInstance::Lv2UiInstance(LV2UI_Write_Function write, LV2UI_Controller controller)
    : fWrite(write), fController(controller)
{
}

Lv2UiInstance::~Lv2UiInstance() = default;

Lv2UiInstance* Lv2UiInstance::create(LV2UI_Write_Function write, LV2UI_Controller controller,
                                     const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    if (!HOLLOWAVE_CHECK(write != nullptr && widget != nullptr))
        return nullptr;
    if (!hasFeature(features, LV2_UI__parent)) {
        DiagnosticsLog::failedCheck("the host gives a parent window (ui:parent)");
        return nullptr;
    }
    // Owned by the unique_ptr until release() at the end, so a failed open or an exception
    // destroys the half-made instance. After that the host holds it and ends it through the
    // cleanup callback.
    std::unique_ptr<Lv2UiInstance> self(new Lv2UiInstance(write, controller));
    self->fHostResize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    self->fHostTouch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));

    EditorSessionSetup setup;
    // For ui:parent the data pointer is itself the window's number, not the address of one, so it
    // is converted and never dereferenced.
    setup.parent = reinterpret_cast<uintptr_t>(feature(features, LV2_UI__parent));
    setup.windowName = DISTRHO_PLUGIN_NAME;
    // The session gets a plain pointer back to this instance, which owns the session and so
    // outlives it.
    setup.host = self.get();
    setup.scaleFactor = hostScaleFactor(features);
    self->fSession = EditorSession::open(setup);
    if (!self->fSession) {
        DiagnosticsLog::line("the editor window could not be made in the host's window 0x%lx",
                             static_cast<unsigned long>(setup.parent));
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(self->fSession->nativeHandle());
    self->tellHostSize();
    self->fSession->show();
    return self.release();
}

void Lv2UiInstance::tellHostSize()
{
    // The feature is optional, and a host may also leave its function null; either way the host is
    // simply not told.
    if (fHostResize == nullptr || fHostResize->ui_resize == nullptr)
        return;
    const EditorSize size = fSession->size();
    fHostResize->ui_resize(fHostResize->handle, int(size.width), int(size.height));
}

void Lv2UiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    // Audio ports come before the control ports, so without the first test the subtraction below
    // would wrap around. The size test ensures that the copy reads exactly one float.
    if (port < kFirstControlPort || format != kFloatProtocol || size != sizeof(float) || buffer == nullptr)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    // A value that is not a number means nothing to draw; the editor keeps the one it has.
    if (!std::isfinite(value))
        return;
    // With two audio inputs and two outputs the first control port is 4, so port 6 is parameter 2.
    fSession->editor().parameterChanged(port - kFirstControlPort, value);
}

int Lv2UiInstance::idle()
{
    // The tick runs before the test, so a window that goes away during it is reported in the same
    // call.
    fSession->tick();
    return fSession->isWindowGone() ? 1 : 0;
}

int Lv2UiInstance::resize(int width, int height)
{
    // Tested while still signed: -1 converted to uint would become a huge size.
    if (width <= 0 || height <= 0)
        return 1;
    uint w = uint(width), h = uint(height);
    // constrainSize may change both numbers in place, so the session can end up with a size other
    // than the one the host asked for.
    fSession->editor().constrainSize(w, h);
    fSession->setSize({w, h});
    return 0;
}

void Lv2UiInstance::editParameter(uint32_t index, bool started)
{
    if (fHostTouch != nullptr && fHostTouch->touch != nullptr)
        fHostTouch->touch(fHostTouch->handle, kFirstControlPort + index, started);
}

void Lv2UiInstance::setParameterValue(uint32_t index, float value)
{
    // The host gets the address of a local copy, which is valid only during this call.
    fWrite(fController, kFirstControlPort + index, sizeof(float), kFloatProtocol, &value);
}

void Lv2UiInstance::sizeRequested(uint width, uint height)
{
    uint w = width, h = height;
    fSession->editor().constrainSize(w, h);
    fSession->setSize({w, h});
    // Must follow setSize, because tellHostSize reports the size the session has now, not the one
    // requested.
    tellHostSize();
}

} // namespace DISTRHO

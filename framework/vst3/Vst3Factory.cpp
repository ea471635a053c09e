// The plug-in factory: factory information, the processor and controller classes in all three
// information forms, and instance creation. Answers on any thread; holds nothing but the
// host's context.
#include "Vst3Controller.hpp"
#include "Vst3Module.hpp"
#include "Vst3Object.hpp"
#include "Vst3Processor.hpp"
#include "Vst3Strings.hpp"

#include "PluginInfo.hpp"

#include <cstdio>
#include <new>

namespace DISTRHO::vst3 {

namespace {

// Must match describeClass: index 0 is the processor and 1 the controller. The range checks below
// rest on it.
constexpr int32_t kClassCount = 2;
constexpr const char* kSdkVersion = "VST 3.7.4";

// classId points into the module state and is not a copy, so a description is only good while that
// state exists.
struct ClassDescription {
    const Uid* classId;
    const char* category;
    uint32_t flags;
};

// Does no range check: every index but 0 yields the controller, so callers must reject bad indexes
// first.
ClassDescription describeClass(int32_t index) noexcept
{
    ModuleState& module = moduleState();
    if (index == 0)
        return {&module.processorClassId, "Audio Module Class", kDistributable};
    return {&module.controllerClassId, "Component Controller Class", kDistributable};
}

// Unpacks one byte per part, highest first: 0x010203 becomes "1.2.3". The longest result,
// "255.255.255", fits the buffer with room to spare.
void versionText(char (&text)[32]) noexcept
{
    std::snprintf(text, sizeof(text), "%d.%d.%d", int((kPluginVersion >> 16) & 0xFF),
                  int((kPluginVersion >> 8) & 0xFF), int(kPluginVersion & 0xFF));
}

// Fills what the three information forms share under the same field names and types. The class
// name is left to the callers because the wide form stores it as UTF-16.
template <class Info>
void fillCommon(const ClassDescription& c, Info* info) noexcept
{
    for (int i = 0; i < 16; ++i)
        info->cid[i] = c.classId->bytes[i];
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof(info->category), c.category);
}

class Factory final : public Object<IPluginFactory3> {
public:

    tresult getFactoryInfo(PFactoryInfo* info) override
    {
        // Checked before the structure is reset, since the reset already writes through the
        // pointer.
        if (info == nullptr)
            return kInvalidArgument;
        *info = PFactoryInfo{};
        copyText(info->vendor, sizeof(info->vendor), DISTRHO_PLUGIN_BRAND);
        copyText(info->url, sizeof(info->url), DISTRHO_PLUGIN_URI);
        info->flags = kFactoryUnicode;
        return kResultOk;
    }

    int32_t countClasses() override { return kClassCount; }

    // An index equal to the class count is as far out of range as any larger one.
    tresult getClassInfo(int32_t index, PClassInfo* info) override
    {
        // The index has to be checked here because describeClass would take 2 or -1 for the
        // controller.
        if (index < 0 || index >= kClassCount || info == nullptr)
            return kInvalidArgument;
        *info = PClassInfo{};
        fillCommon(describeClass(index), info);
        copyText(info->name, sizeof(info->name), DISTRHO_PLUGIN_NAME);
        return kResultOk;
    }

    // Adds flags, subcategories, vendor and versions to the basic form, all as 8-bit text.
    tresult getClassInfo2(int32_t index, PClassInfo2* info) override
    {
        if (index < 0 || index >= kClassCount || info == nullptr)
            return kInvalidArgument;
        *info = PClassInfo2{};
        const ClassDescription c = describeClass(index);
        fillCommon(c, info);
        char version[32];
        versionText(version);
        copyText(info->name, sizeof(info->name), DISTRHO_PLUGIN_NAME);
        info->classFlags = c.flags;
        copyText(info->subCategories, sizeof(info->subCategories), DISTRHO_PLUGIN_VST3_CATEGORIES);
        copyText(info->vendor, sizeof(info->vendor), DISTRHO_PLUGIN_BRAND);
        copyText(info->version, sizeof(info->version), version);
        copyText(info->sdkVersion, sizeof(info->sdkVersion), kSdkVersion);
        return kResultOk;
    }

    tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override
    {
        if (index < 0 || index >= kClassCount || info == nullptr)
            return kInvalidArgument;
        *info = PClassInfoW{};
        const ClassDescription c = describeClass(index);
        fillCommon(c, info);
        char version[32];
        versionText(version);
        // The size is given as 64 characters here, not with sizeof, which counts bytes and would
        // be twice that for 16-bit text. The subcategories stay 8-bit in this form too.
        copyUtf16(info->name, 64, DISTRHO_PLUGIN_NAME);
        info->classFlags = c.flags;
        copyText(info->subCategories, sizeof(info->subCategories), DISTRHO_PLUGIN_VST3_CATEGORIES);
        copyUtf16(info->vendor, 64, DISTRHO_PLUGIN_BRAND);
        copyUtf16(info->version, 64, version);
        copyUtf16(info->sdkVersion, 64, kSdkVersion);
        return kResultOk;
    }

    // Succeeds only for a known class asked for as FUnknown or as its own main interface. Any
    // other pairing ends in kNoInterface with *obj already null, so the host never reads a stale
    // pointer.
    tresult createInstance(const uint8_t* cid, const uint8_t* iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        *obj = nullptr;
        ModuleState& module = moduleState();
        const bool wantsBase = sameUid(iid, kIidFUnknown);
        try {
            // The cast picks the base whose address goes into the void pointer. The host will use
            // it as that interface, so storing the plain object pointer could give the wrong
            // address.
            if (sameUid(cid, module.processorClassId) && (wantsBase || sameUid(iid, kIidComponent))) {
                *obj = static_cast<IComponent*>(new Processor());
                return kResultOk;
            }
            if (sameUid(cid, module.controllerClassId) &&
                (wantsBase || sameUid(iid, kIidEditController))) {
                *obj = static_cast<IEditController*>(new Controller());
                return kResultOk;
            }
        } catch (...) {
            // No exception may cross into the host. Whatever a constructor throws is reported as
            // lack of memory, and *obj is still null.
            return kOutOfMemory;
        }
        return kNoInterface;
    }

    // The host's context is only needed by the editor's run loop, which asks its frame first.
    tresult setHostContext(FUnknown*) override { return kResultOk; }

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        // One pointer serves all four identifiers because each factory interface extends the one
        // before it.
        if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPluginFactory) ||
            sameUid(iid, kIidPluginFactory2) || sameUid(iid, kIidPluginFactory3))
            return this;
        return nullptr;
    }
};

} // namespace

// The caller receives the new object's first reference and has to release it.
IPluginFactory* createFactory()
{
    return new Factory();
}

} // namespace DISTRHO::vst3

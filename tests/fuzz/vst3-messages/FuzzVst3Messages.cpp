// The edit controller under a hostile host and hostile views: views made and released in any
// order (several at once), messages from a view with any identifier, any target and any
// attributes (missing, of the wrong kind, out of range, not a number), messages from the
// processor's side, and the host's own normalised writes, in any interleaving. Nothing may crash
// or touch memory it does not own; the host's component handler only ever hears normalised
// values in 0..1, and a view only ever hears "parameter-set" for an identifier the controller
// has, with a number, or "ready".
#include "FuzzInput.hpp"
#include "Vst3Abi.hpp"
#include "Vst3EditorView.hpp"
#include "Vst3Messages.hpp"
#include "Vst3Object.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// C linkage matches the names a host looks up in the module. makeController calls ModuleEntry
// first and asks for the factory after it.
extern "C" DISTRHO::vst3::IPluginFactory* GetPluginFactory();
extern "C" bool ModuleEntry(void*);

using namespace DISTRHO::vst3;
using hollowave::fuzz::FuzzInput;

namespace {

[[noreturn]] void fault(const char* what, double value)
{
    std::fprintf(stderr, "controller fault: %s (%g)\n", what, value);
    std::abort();
}

// Set from the controller at the start of each input, before a handler or view exists, because
// Handler::check and FuzzView::notify both measure identifiers against it.
int32_t gParameterCount = 0;
// The hostile message being delivered: one with target 2 comes back to its view by design.
const IMessage* gHostile = nullptr;

// Integers and floats live in separate maps, so a key stored as one kind is absent when read as
// the other. That is how a hostile message carries an attribute of the wrong kind.
class Attributes final : public Object<IAttributeList> {
public:
    tresult setInt(const char* id, int64_t value) override { return store(fInts, id, value); }
    tresult getInt(const char* id, int64_t* value) override { return load(fInts, id, value); }
    tresult setFloat(const char* id, double value) override { return store(fFloats, id, value); }
    tresult getFloat(const char* id, double* value) override { return load(fFloats, id, value); }
    tresult setString(const char*, const char16*) override { return kNotImplemented; }
    tresult getString(const char*, char16*, uint32_t) override { return kNotImplemented; }
    tresult setBinary(const char*, const void*, uint32_t) override { return kNotImplemented; }
    tresult getBinary(const char*, const void**, uint32_t*) override { return kNotImplemented; }

private:
    // The null check has to come before the map lookup, since building a std::string from a null
    // pointer is undefined. A second store under the same key replaces the first.
    template <class T>
    static tresult store(std::map<std::string, T>& map, const char* id, T value)
    {
        if (id == nullptr)
            return kInvalidArgument;
        map[id] = value;
        return kResultOk;
    }
    // A missing key gives kResultFalse and leaves *value untouched, so a default the caller put
    // there survives.
    template <class T>
    static tresult load(const std::map<std::string, T>& map, const char* id, T* value)
    {
        if (id == nullptr || value == nullptr)
            return kInvalidArgument;
        const auto found = map.find(id);
        if (found == map.end())
            return kResultFalse;
        *value = found->second;
        return kResultOk;
    }
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidAttributeList) ? this : nullptr;
    }
    std::map<std::string, int64_t> fInts;
    std::map<std::string, double> fFloats;
};

// Holds one reference to its attribute list from construction to destruction. The list is created
// even when fWithoutAttributes hides it, so the destructor can release it unconditionally.
class Message final : public Object<IMessage> {
public:
    Message() { fAttributes = new Attributes(); }
    ~Message() override { fAttributes->release(); }
    // A null identifier is kept apart from an empty one by fHasId, as fId is an empty string in
    // both cases. The pointer stays valid until the next setMessageID or the end of the message.
    const char* getMessageID() override { return fHasId ? fId.c_str() : nullptr; }
    void setMessageID(const char* id) override
    {
        fHasId = id != nullptr;
        fId = id != nullptr ? id : "";
    }
    // The list is lent without an added reference: callers must not release it, and must cope with
    // null.
    IAttributeList* getAttributes() override { return fWithoutAttributes ? nullptr : fAttributes; }
    bool fWithoutAttributes = false;

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidMessage) ? this : nullptr;
    }
    Attributes* fAttributes;
    std::string fId;
    bool fHasId = false;
};

class Host final : public Object<IHostApplication> {
public:
    tresult getName(char16* name) override
    {
        name[0] = 0;
        return kResultOk;
    }
    // Makes messages and refuses other classes. *obj is cleared first so that a refusal leaves
    // null behind, and the new object is cast to IMessage* before it becomes a void*, because the
    // caller will read the pointer back as that interface.
    tresult createInstance(const uint8_t* cid, const uint8_t* iid, void** obj) override
    {
        *obj = nullptr;
        if (!sameUid(cid, kIidMessage) || !sameUid(iid, kIidMessage))
            return kNoInterface;
        *obj = static_cast<IMessage*>(new Message());
        return kResultOk;
    }

private:
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidHostApplication) ? this : nullptr;
    }
};

// Begin and end carry no value, so they pass 0.0, which is in range, and have just their
// identifier checked.
class Handler final : public Object<IComponentHandler> {
public:
    tresult beginEdit(ParamID id) override { return check(id, 0.0); }
    tresult performEdit(ParamID id, ParamValue value) override { return check(id, value); }
    tresult endEdit(ParamID id) override { return check(id, 0.0); }
    tresult restartComponent(int32_t) override { return kResultOk; }

private:
    static tresult check(ParamID id, double value)
    {
        if (id >= ParamID(gParameterCount))
            fault("an edit for an identifier the controller does not have", double(id));
        // Written as a negated range test so that NaN, which fails both comparisons, is caught as
        // well.
        if (!(value >= 0.0 && value <= 1.0))
            fault("a normalised value outside 0..1", value);
        return kResultOk;
    }
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        return sameUid(iid, kIidFUnknown) || sameUid(iid, kIidComponentHandler) ? this : nullptr;
    }
};

// The host's view object stands in for the editor's: it keeps the controller's point and checks
// what arrives at it.
class FuzzView final : public Object<IPlugView, IConnectionPoint> {
public:
    tresult isPlatformTypeSupported(const char*) override { return kResultFalse; }
    tresult attached(void*, const char*) override { return kResultFalse; }
    tresult removed() override { return kResultFalse; }
    tresult onWheel(float) override { return kResultFalse; }
    tresult onKeyDown(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult onKeyUp(char16, int16_t, int16_t) override { return kResultFalse; }
    tresult getSize(ViewRect*) override { return kResultFalse; }
    tresult onSize(ViewRect*) override { return kResultFalse; }
    tresult onFocus(TBool) override { return kResultFalse; }
    tresult setFrame(IPlugFrame*) override { return kResultOk; }
    tresult canResize() override { return kResultFalse; }
    tresult checkSizeConstraint(ViewRect*) override { return kResultFalse; }

    // The view keeps its own reference to the peer, balanced by disconnect, by a later connect or
    // by the destructor. Connecting null just drops the old peer.
    tresult connect(IConnectionPoint* other) override
    {
        if (fPeer != nullptr)
            fPeer->release();
        fPeer = other;
        if (fPeer != nullptr)
            fPeer->addRef();
        return kResultOk;
    }
    tresult disconnect(IConnectionPoint*) override
    {
        if (fPeer != nullptr)
            fPeer->release();
        fPeer = nullptr;
        return kResultOk;
    }
    // The hostile message is recognised by its address, before its contents are looked at, because
    // its identifier and attributes may be anything. What remains must be a ready message or a
    // well-formed parameter-set.
    tresult notify(IMessage* message) override
    {
        const IncomingMessage in(message);
        if (message == gHostile || in.is(kMessageReady))
            return kResultOk;
        if (!in.is(kMessageParameterSet))
            fault("a message the editor does not know", 0.0);
        int64_t id = -1;
        double value = 0.0;
        // Identifier 0 is refused here although Handler::check accepts it: the lowest one a view
        // may hear is 1.
        if (!in.getInt(kKeyParameter, id) || id < 1 || id >= gParameterCount)
            fault("a value for an identifier the controller does not have", double(id));
        // Values sent to a view are not held to 0..1 as the handler's are; a missing value or NaN
        // is a fault, an infinity is not.
        if (!in.getFloat(kKeyValue, value) || std::isnan(value))
            fault("a value that is no number", value);
        return kResultOk;
    }

    IConnectionPoint* peer() const { return fPeer; }

private:
    // Private, so a view can be neither put on the stack nor deleted directly; it ends through
    // release. The peer is told to disconnect while the view's reference still keeps it alive, so
    // that it does not go on sending to a dead view.
    ~FuzzView() override
    {
        if (fPeer != nullptr) {
            fPeer->disconnect(this);
            fPeer->release();
        }
    }
    // The two interfaces are separate base subobjects with different addresses, so each needs its
    // own cast. FUnknown goes through IPlugView, which gives the same pointer each time it is
    // asked for.
    FUnknown* findInterface(const uint8_t* iid) noexcept override
    {
        if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidPlugView))
            return static_cast<IPlugView*>(this);
        if (sameUid(iid, kIidConnectionPoint))
            return static_cast<IConnectionPoint*>(this);
        return nullptr;
    }
    IConnectionPoint* fPeer = nullptr;
};

// Small numbers most of the time (the ones that mean something), any bits otherwise.
int64_t integer(FuzzInput& in)
{
    // Kinds below 200 give -2 to 37: a kind of 45 becomes 45 % 40 - 2 = 3. From 200 up, the next
    // eight bytes are taken as they are.
    const uint8_t kind = in.byte();
    return kind < 200 ? int64_t(kind % 40) - 2 : in.value<int64_t>();
}

double number(FuzzInput& in)
{
    // Three bands: 0 to 127 maps onto 0..1 with both ends reachable, 128 to 199 gives multiples of
    // 4 from -512 to 508, and the rest takes any bit pattern, NaN and infinities included.
    const uint8_t kind = in.byte();
    return kind < 128 ? double(kind) / 127.0 : (kind < 200 ? double(int8_t(in.byte())) * 4.0 : in.value<double>());
}

const char* const kIds[] = {kMessageInit,          kMessageIdle,         kMessageClose, kMessageReady,
                            kMessageParameterEdit, kMessageParameterSet, "",            nullptr};

// A message with hostile parts, made by the host as hosts make them.
IMessage* hostileMessage(FuzzInput& in)
{
    auto* message = new Message();
    message->setMessageID(kIds[in.byte() % (sizeof(kIds) / sizeof(kIds[0]))]);
    // The low four bits choose which keys are present and the bits above them the kind. With 0x22,
    // bit 1 selects kKeyParameter and bit 5 stores it as a float, so reading it as an integer
    // finds nothing. Bit 7 hides the list, and the loop is then skipped.
    const uint8_t parts = in.byte();
    message->fWithoutAttributes = (parts & 0x80) != 0;
    IAttributeList* attributes = message->getAttributes();
    if (attributes != nullptr) {
        const char* const keys[] = {kMessageTargetKey, kKeyParameter, kKeyStarted, kKeyValue};
        for (int k = 0; k < 4; ++k) {
            if ((parts >> k & 1) == 0)
                continue;
            // For the target key, integer(in) % 3 lies in -2..2, so targets run from -1 to 3: an
            // integer of 37 leaves 1 and gives target 2.
            if ((parts >> (k + 4) & 1) != 0)
                attributes->setFloat(keys[k], number(in));
            else
                attributes->setInt(keys[k], k == 0 ? 1 + integer(in) % 3 : integer(in));
        }
    }
    // The caller owns the returned reference and must release it.
    return message;
}

// Returns an initialised controller that the caller must terminate and release. The host passed in
// has to outlive it.
IEditController* makeController(Host& host)
{
    // A function-local static, so the module is entered once per process and not again for each
    // input.
    static const bool entered = ModuleEntry(nullptr);
    IPluginFactory* factory = GetPluginFactory();
    if (!entered || factory == nullptr)
        std::abort();
    IEditController* controller = nullptr;
    // The factory's classes are tried in order until one can be created as an edit controller.
    for (int32_t i = 0; i < factory->countClasses() && controller == nullptr; ++i) {
        PClassInfo info{};
        void* object = nullptr;
        if (factory->getClassInfo(i, &info) == kResultOk &&
            factory->createInstance(info.cid, kIidEditController.bytes, &object) == kResultOk)
            controller = static_cast<IEditController*>(object);
    }
    factory->release();
    if (controller == nullptr || controller->initialize(&host) != kResultOk)
        std::abort();
    return controller;
}

} // namespace

namespace DISTRHO::vst3 {

// Takes the place of the editor's own factory function at link time. Because the controller's
// views are made here, the cast to FuzzView* in the fuzz loop is valid.
IPlugView* createEditorView(const EditorViewSetup&) noexcept
{
    return new FuzzView();
}

} // namespace DISTRHO::vst3

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    Host host;
    Handler handler;
    IEditController* controller = makeController(host);
    gParameterCount = controller->getParameterCount();
    // One byte value in four leaves the controller without a handler, so edits with nobody
    // listening are tried too.
    if ((in.byte() & 3) != 0)
        controller->setComponentHandler(&handler);
    IConnectionPoint* controllerPoint = nullptr;
    controller->queryInterface(kIidConnectionPoint.bytes, reinterpret_cast<void**>(&controllerPoint));
    std::vector<FuzzView*> views;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const uint8_t op = in.byte();
        switch (op % 6) {
        case 0:
            // At most four views live at once. A null from createView is not stored, so the list
            // holds usable pointers.
            if (views.size() < 4)
                if (IPlugView* view = controller->createView((op & 0x80) != 0 ? "editor" : "other"))
                    views.push_back(static_cast<FuzzView*>(view));
            break;
        case 1:
            if (!views.empty()) {
                const size_t which = in.byte() % views.size();
                views[which]->release();
                views.erase(views.begin() + long(which));
            }
            break;
        case 2:
        case 3:
            if (!views.empty()) {
                FuzzView* view = views[in.byte() % views.size()];
                IMessage* message = hostileMessage(in);
                // Set just around the delivery, as the controller may hand the message back to the
                // view before notify returns. It is cleared before the release, since a later
                // message could be allocated at the same address and would then escape the checks.
                gHostile = message;
                if (view->peer() != nullptr)
                    view->peer()->notify(message);
                gHostile = nullptr;
                message->release();
            }
            break;
        // Goes straight to the controller's point with gHostile left null, so whatever reaches a
        // view as a result is checked in full.
        case 4: {
            IMessage* message = hostileMessage(in);
            controllerPoint->notify(message);
            message->release();
            break;
        }
        default: {
            // The modulus reaches gParameterCount + 2, so identifiers just past the end are
            // written as well.
            const ParamID id = ParamID(in.byte() % (gParameterCount + 3));
            controller->setParamNormalized(id, number(in));
            break;
        }
        }
    }
    // Views go first, as their destructors still call disconnect on their peer. The handler is
    // then detached before the controller's last calls, and the host and handler objects on the
    // stack outlive both.
    for (FuzzView* view : views)
        view->release();
    controllerPoint->release();
    controller->setComponentHandler(nullptr);
    controller->terminate();
    controller->release();
    return 0;
}

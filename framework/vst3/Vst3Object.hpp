// Reference counting and interface answers shared by the module's objects. A new object holds
// one reference, owned by whoever created it; the last release deletes it. HostReference keeps
// one of the host's objects with a reference of our own.
#pragma once

#include "Vst3Abi.hpp"

#include <atomic>
#include <cstddef>

namespace DISTRHO::vst3 {

class ReferenceCount {
public:
    uint32_t increment() noexcept { return fCount.fetch_add(1) + 1; }
    // The count after the release; 0 means the caller deletes the object now.
    uint32_t decrement() noexcept { return fCount.fetch_sub(1) - 1; }

private:
    std::atomic<uint32_t> fCount{1};
};

// Hands out one interface of an object, with the reference the caller then owns.
template <class Interface>
tresult answerInterface(Interface* object, void** out) noexcept
{
    object->addRef();
    *out = object;
    return kResultOk;
}

inline tresult refuseInterface(void** out) noexcept
{
    if (out != nullptr)
        *out = nullptr;
    return kNoInterface;
}

// A counted reference to one of the host's objects: one reference held while set, released
// when replaced, reset or destroyed.
template <class Interface>
class HostReference {
public:
    HostReference() = default;
    HostReference(const HostReference&) = delete;
    HostReference& operator=(const HostReference&) = delete;
    ~HostReference() { reset(); }

    // Keeps `object` (may be null) with a reference of its own.
    void set(Interface* object) noexcept
    {
        if (object != nullptr)
            object->addRef();
        reset();
        fObject = object;
    }

    // Asks `context` (may be null) for the interface `iid`; keeps it, with the reference
    // queryInterface handed out, when the context has it.
    void query(FUnknown* context, const uint8_t* iid) noexcept
    {
        void* object = nullptr;
        if (context != nullptr && context->queryInterface(iid, &object) == kResultOk && object != nullptr) {
            reset();
            fObject = static_cast<Interface*>(object);
        }
    }

    void reset() noexcept
    {
        if (fObject != nullptr)
            fObject->release();
        fObject = nullptr;
    }

    Interface* operator->() const noexcept { return fObject; }
    bool operator==(std::nullptr_t) const noexcept { return fObject == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return fObject != nullptr; }

private:
    Interface* fObject = nullptr;
};

} // namespace DISTRHO::vst3

// Reference counting and interface answers shared by the module's objects. A new object holds
// one reference, owned by whoever created it; the last release deletes it.
#pragma once

#include "Vst3Abi.hpp"

#include <atomic>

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

} // namespace DISTRHO::vst3

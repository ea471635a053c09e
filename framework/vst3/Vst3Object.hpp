// Reference counting and interface answers shared by every object the module hands to a host.
// Object<Interfaces...> implements the three FUnknown calls once for all of an object's faces:
// one count for the whole object (a new object holds one reference, owned by whoever created
// it; the last release deletes it), and queryInterface answering through findInterface, which
// the object writes as a plain list of the identifiers it answers. Because every face shares
// the one count, a host still holding any face (a connection point, the content-scale face of
// a view) keeps the whole object alive.
//
// HostReference keeps one of the host's objects with a reference of our own.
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
    uint32_t current() const noexcept { return fCount.load(); }

private:
    std::atomic<uint32_t> fCount{1};
};

template <class... Interfaces>
class Object : public Interfaces... {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    tresult queryInterface(const uint8_t* iid, void** obj) override
    {
        if (obj == nullptr)
            return kInvalidArgument;
        FUnknown* face = iid != nullptr ? findInterface(iid) : nullptr;
        if (face == nullptr) {
            *obj = nullptr;
            return kNoInterface;
        }
        face->addRef();
        *obj = face;
        return kResultOk;
    }
    uint32_t addRef() override { return fReferences.increment(); }
    uint32_t release() override
    {
        const uint32_t count = fReferences.decrement();
        if (count == 0)
            delete this;
        return count;
    }

protected:
    // Deleted only by the last release. The destructor is the implementation's own table entry,
    // placed after every interface slot, so the host's view of the tables is unchanged.
    virtual ~Object() = default;

    // The face (a pointer to the matching interface base) for an identifier, or null.
    virtual FUnknown* findInterface(const uint8_t* iid) noexcept = 0;

    uint32_t referenceCount() const noexcept { return fReferences.current(); }

private:
    ReferenceCount fReferences;
};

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
    // queryInterface handed out, when the context has it. Some hosts answer success with a
    // null pointer: that counts as not having it.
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

    Interface* get() const noexcept { return fObject; }
    Interface* operator->() const noexcept { return fObject; }
    bool operator==(std::nullptr_t) const noexcept { return fObject == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return fObject != nullptr; }

private:
    Interface* fObject = nullptr;
};

} // namespace DISTRHO::vst3

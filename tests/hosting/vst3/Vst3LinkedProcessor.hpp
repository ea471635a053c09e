// The processor of a module linked into this program rather than loaded (the benchmark, the fuzz
// target): created through the module's own factory, initialised without a host context, and
// terminated and released at the end.
#pragma once

#include "Vst3Abi.hpp"

#include <cstdlib>

extern "C" DISTRHO::vst3::IPluginFactory* GetPluginFactory();
extern "C" bool ModuleEntry(void*);

namespace vst3host {

using namespace DISTRHO::vst3;

struct LinkedProcessor {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;

    LinkedProcessor()
    {
        static const bool entered = ModuleEntry(nullptr);
        IPluginFactory* factory = GetPluginFactory();
        if (!entered || factory == nullptr)
            std::abort();
        PClassInfo info{};
        void* object = nullptr;
        if (factory->getClassInfo(0, &info) != kResultOk ||
            factory->createInstance(info.cid, kIidComponent.bytes, &object) != kResultOk)
            std::abort();
        factory->release();
        component = static_cast<IComponent*>(object);
        if (component->initialize(nullptr) != kResultOk ||
            component->queryInterface(kIidAudioProcessor.bytes, &object) != kResultOk)
            std::abort();
        processor = static_cast<IAudioProcessor*>(object);
    }

    ~LinkedProcessor()
    {
        processor->release();
        component->terminate();
        component->release();
    }

    LinkedProcessor(const LinkedProcessor&) = delete;
    LinkedProcessor& operator=(const LinkedProcessor&) = delete;
};

} // namespace vst3host

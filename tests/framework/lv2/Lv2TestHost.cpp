/*
 * Takes descriptor 0 from an LV2 module and drives one instance of it over buffers the instance
 * owns. The constructor sizes the buffers, instantiates and connects the ports; callers then check
 * valid(), call activate(), and alternate fill() and run(). Ports hold raw pointers into the
 * vectors, so resizing one while connected leaves its port dangling.
 */
#include "Lv2TestHost.hpp"

#include "MorvaneParameters.hpp"

namespace hollowave::testhost {

Lv2ModuleFile::Lv2ModuleFile(const std::string& path) : fModule(path)
{
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    const auto entry = fModule.loaded() ? fModule.function<Entry>("lv2_descriptor") : nullptr;
    // A null entry leaves fDescriptor null, so callers must check descriptor() before using it.
    if (entry != nullptr)
        fDescriptor = entry(0);
}

Lv2TestInstance::Lv2TestInstance(const LV2_Descriptor* descriptor, double sampleRate, uint32_t maxFrames)
    : fDescriptor(descriptor), fControls(DISTRHO::kParameterCount)
{
    for (auto& buffer : fInputs)
        buffer.assign(maxFrames, 0.0f);
    for (auto& buffer : fOutputs)
        buffer.assign(maxFrames, 0.0f);
    for (uint32_t i = 0; i < DISTRHO::kParameterCount; ++i)
        fControls[i] = DISTRHO::kParameterTable[i].defaultValue;
    const LV2_Feature* const noFeatures[] = {nullptr};
    fHandle = descriptor->instantiate(descriptor, sampleRate, "/nonexistent/", noFeatures);
    // After a failed instantiation no port is connected, and the destructor skips cleanup.
    if (fHandle == nullptr)
        return;
    for (uint32_t c = 0; c < kLv2AudioInputs; ++c)
        connect(c, fInputs[c].data());
    for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
        connect(kLv2AudioInputs + c, fOutputs[c].data());
    for (uint32_t i = 0; i < DISTRHO::kParameterCount; ++i)
        connectControl(i, &fControls[i]);
}

Lv2TestInstance::~Lv2TestInstance()
{
    if (fHandle == nullptr)
        return;
    // LV2 wants an active instance deactivated before cleanup; if it is not active, this calls
    // nothing in the plug-in.
    deactivate();
    fDescriptor->cleanup(fHandle);
}

void Lv2TestInstance::activate()
{
    fDescriptor->activate(fHandle);
    fActive = true;
}

void Lv2TestInstance::deactivate()
{
    if (fActive)
        fDescriptor->deactivate(fHandle);
    fActive = false;
}

void Lv2TestInstance::run(uint32_t frames)
{
    fDescriptor->run(fHandle, frames);
}

void Lv2TestInstance::connect(uint32_t port, void* data)
{
    fDescriptor->connect_port(fHandle, port, data);
}

void Lv2TestInstance::connectInPlace()
{
    // Ports 4 and 5 now share the buffers of ports 0 and 1, so results are read through input(),
    // not output().
    for (uint32_t c = 0; c < kLv2AudioOutputs; ++c)
        connect(kLv2AudioInputs + c, fInputs[c].data());
}

void Lv2TestInstance::fill(const DuckingMaterial& material, size_t startFrame, uint32_t frames)
{
    // The frame count must stay within maxFrames, the length of each buffer.
    float* const inputs[kLv2AudioInputs] = {fInputs[0].data(), fInputs[1].data(), fInputs[2].data(), fInputs[3].data()};
    material.copyTo(startFrame, frames, inputs);
}

DuckingMaterial lv2DuckingMaterial(double sampleRate, size_t frames)
{
    DuckingMaterial material = signals::kickOverBass(sampleRate, frames);
    material.main.scaleRight(0.8f);
    return material;
}

} // namespace hollowave::testhost

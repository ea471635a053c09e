// A small LV2 host for tests, fuzz targets and benchmarks: one instance of a descriptor with
// buffers of its own for every port, connected as a host would, in the port numbering the
// bundle's Turtle gives (main in L/R, sidechain L/R, out L/R, then one control port per
// parameter in parameter order). Each step can be left out or broken on purpose.
#pragma once

#include "ModuleLoader.hpp"
#include "TestMaterial.hpp"

#include <lv2/core/lv2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hollowave::testhost {

constexpr uint32_t kLv2AudioInputs = 4;
constexpr uint32_t kLv2AudioOutputs = 2;
constexpr uint32_t kLv2FirstControlPort = kLv2AudioInputs + kLv2AudioOutputs;

// The module file, opened through the shared loader; its descriptor 0.
class Lv2ModuleFile {
public:
    explicit Lv2ModuleFile(const std::string& path);
    const LV2_Descriptor* descriptor() const noexcept { return fDescriptor; }
    const std::string& error() const noexcept { return fModule.error(); }

private:
    testsupport::LoadedModule fModule;
    const LV2_Descriptor* fDescriptor = nullptr;
};

using signals::DuckingMaterial;

// Kick over bass with the main's right channel softer, so a swapped pair of ports shows.
DuckingMaterial lv2DuckingMaterial(double sampleRate, size_t frames);

class Lv2TestInstance {
public:
    // Instantiates and connects every port; controls start at the table's defaults.
    Lv2TestInstance(const LV2_Descriptor* descriptor, double sampleRate, uint32_t maxFrames);
    ~Lv2TestInstance();
    Lv2TestInstance(const Lv2TestInstance&) = delete;
    Lv2TestInstance& operator=(const Lv2TestInstance&) = delete;

    bool valid() const noexcept { return fHandle != nullptr; }
    void activate();
    void deactivate();
    void run(uint32_t frames);

    // The value in the control port of parameter `index`.
    float& control(uint32_t index) { return fControls[index]; }
    std::vector<float>& input(uint32_t channel) { return fInputs[channel]; }
    std::vector<float>& output(uint32_t channel) { return fOutputs[channel]; }

    void connect(uint32_t port, void* data);
    void connectControl(uint32_t index, float* data) { connect(kLv2FirstControlPort + index, data); }
    // Points the outputs at the main inputs, as hosts that process in place do.
    void connectInPlace();
    // Copies `frames` frames of the material, from `startFrame` on, into the four inputs.
    void fill(const DuckingMaterial& material, size_t startFrame, uint32_t frames);

private:
    const LV2_Descriptor* fDescriptor;
    LV2_Handle fHandle = nullptr;
    bool fActive = false;
    std::vector<float> fInputs[kLv2AudioInputs];
    std::vector<float> fOutputs[kLv2AudioOutputs];
    std::vector<float> fControls;
};

} // namespace hollowave::testhost

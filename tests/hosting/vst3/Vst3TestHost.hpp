// A small VST3 host for tests: loads the built bundle as hosts do, walks its factory, and offers
// the host-side objects a real host passes in (host application, streams, parameter change
// lists, component handler, messages). The module is only ever reached through its binary
// interface; these declarations are the same ones the module is built from.
#pragma once

#include "Vst3Abi.hpp"
#include "Vst3HostObjects.hpp"
#include "ModuleLoader.hpp"
#include "StderrCapture.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vst3host {

using namespace DISTRHO::vst3;

using hollowave::testsupport::StderrCapture;

// The module inside a bundle (the built one unless told otherwise), entered with the platform's
// entry point and left with its exit point; a failure to load or enter is a test failure.
class Module {
public:
    explicit Module(const std::string& bundle = HOLLOWAVE_VST3_BUNDLE);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    IPluginFactory3* factory() const { return fFactory; }
    const std::string& path() const { return fFile.path(); }
    const hollowave::testsupport::LoadedModule& file() const { return fFile; }

private:
    hollowave::testsupport::LoadedModule fFile;
    bool fEntered = false;
    IPluginFactory3* fFactory = nullptr;
};

// One message as the module filled it in, recorded when the module released it (after sending).
struct SentMessage {
    std::string id;
    int64_t target = 0;
    int64_t rindex = -1;
    int64_t started = -1;
    double value = 0.0;
    bool hasValue = false;
};

// The host's message factory (on unless fMessageFactory is cleared) keeps a log of every message
// the module made, in the order the module let go of them.
class HostApplication final : public HostObject<IHostApplication> {
public:
    HostApplication() : HostObject(kIidHostApplication) {}
    tresult getName(char16* name) override;
    tresult createInstance(const uint8_t* cid, const uint8_t* iid, void** obj) override;

    bool fMessageFactory = true;
    std::vector<SentMessage> fSent;
};

// A growing byte stream; a limit per call makes it deliver or take only that many bytes.
class MemoryStream final : public HostObject<IBStream> {
public:
    MemoryStream() : HostObject(kIidBStream) {}
    explicit MemoryStream(std::vector<uint8_t> bytes) : HostObject(kIidBStream), fBytes(std::move(bytes)) {}
    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

    std::vector<uint8_t> fBytes;
    size_t fPosition = 0;
    int32_t fLimitPerCall = 0;
    int fCalls = 0;
};

class ParamQueue final : public HostObject<IParamValueQueue> {
public:
    explicit ParamQueue(ParamID id) : HostObject(kIidParamValueQueue), fId(id) {}
    ParamID getParameterId() override { return fId; }
    int32_t getPointCount() override { return int32_t(fPoints.size()); }
    tresult getPoint(int32_t index, int32_t* sampleOffset, ParamValue* value) override;
    tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t* index) override;

    ParamID fId;
    std::vector<std::pair<int32_t, double>> fPoints;
};

class ParamChanges final : public HostObject<IParameterChanges> {
public:
    ParamChanges() : HostObject(kIidParameterChanges) {}
    int32_t getParameterCount() override { return fCountOverride != 0 ? fCountOverride : int32_t(fQueues.size()); }
    IParamValueQueue* getParameterData(int32_t index) override;
    IParamValueQueue* addParameterData(const ParamID* id, int32_t* index) override;

    ParamQueue& queue(ParamID id);
    // The last value sent for id, if any.
    bool lastValue(ParamID id, double& value) const;
    void clear() { fQueues.clear(); }

    std::vector<std::unique_ptr<ParamQueue>> fQueues;
    int32_t fCountOverride = 0;
};

// Records the edits that reach the host: 'b' begin, 'p' perform (with the normalised value),
// 'e' end.
struct HostEdit {
    char kind;
    ParamID id;
    double value;
};

class ComponentHandler final : public HostObject<IComponentHandler> {
public:
    ComponentHandler() : HostObject(kIidComponentHandler) {}
    tresult beginEdit(ParamID id) override
    {
        fEdits.push_back({'b', id, 0.0});
        return kResultOk;
    }
    tresult performEdit(ParamID id, ParamValue value) override
    {
        fEdits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult endEdit(ParamID id) override
    {
        fEdits.push_back({'e', id, 0.0});
        return kResultOk;
    }
    tresult restartComponent(int32_t flags) override
    {
        fRestarts.push_back(flags);
        return kResultOk;
    }
    std::vector<int32_t> fRestarts;
    std::vector<HostEdit> fEdits;
};

class Message final : public HostObject<IMessage> {
public:
    explicit Message(const char* id) : HostObject(kIidMessage), fId(id) {}
    const char* getMessageID() override { return fId.c_str(); }
    void setMessageID(const char* id) override { fId = id; }
    IAttributeList* getAttributes() override { return nullptr; }
    std::string fId;
};

template <class Interface>
Interface* queryAs(FUnknown* object, const Uid& iid)
{
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(iid.bytes, &out) != kResultOk)
        return nullptr;
    return static_cast<Interface*>(out);
}

// A processor and a controller made, initialised and connected the way hosts do it.
struct PluginPair {
    explicit PluginPair(Module& module, bool initializeBoth = true);
    ~PluginPair();

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IConnectionPoint* componentPoint = nullptr;
    IConnectionPoint* controllerPoint = nullptr;
    HostApplication host;
    ComponentHandler handler;
    bool initialized = false;

    // setupProcessing, both buses active, setActive and setProcessing.
    void start(int32_t maxBlock, double rate, bool sidechain = true);
};

// One block of stereo main, stereo sidechain and stereo output, laid out as hosts pass it.
struct AudioBlock {
    explicit AudioBlock(int32_t frames);
    void wire();

    int32_t frames;
    std::vector<float> channels[6];
    // Main in (0, 1), sidechain in (2, 3), output (4, 5).
    float* pointers[6];
    AudioBusBuffers inputs[2];
    AudioBusBuffers outputs[1];
    ParamChanges inChanges;
    ParamChanges outChanges;
    ProcessData data;
};

// The component's saved state, and its strings split at the NULs (the terminator left out).
std::vector<uint8_t> savedState(IComponent* component);
std::vector<std::string> stateStrings(const std::vector<uint8_t>& bytes);
// The text saved for one symbol, empty when it is missing.
std::string savedValue(IComponent* component, const std::string& symbol);
// A state stream from strings, each followed by its NUL, then 0xFE and NUL.
std::vector<uint8_t> stateStream(const std::vector<std::string>& strings);

// A buffer of plain ASCII text from the module's UTF-16 fields.
std::string ascii(const char16* text, size_t units = 128);
std::vector<char16> utf16(const std::string& text);

} // namespace vst3host

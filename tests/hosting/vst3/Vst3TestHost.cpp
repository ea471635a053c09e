/*
 * Implements the host side that tests drive a plug-in module with. A Module yields the factory,
 * PluginPair builds and connects a processor and controller from it, and AudioBlock supplies the
 * buffers and parameter changes for a process call. Messages the module creates through
 * HostApplication end up in its fSent log, while MemoryStream carries state in and out for the
 * text helpers at the end. A Module must outlive each PluginPair made from it, because tearing the
 * pair down still calls into the module.
 */
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace vst3host {

Module::Module(const std::string& bundle) : fFile(hollowave::testsupport::vst3ModulePathInBundle(bundle))
{
    // Each failure leaves fFactory null and fEntered false, so the test fails but the object can
    // still be destroyed.
    if (!fFile.loaded()) {
        ADD_FAILURE() << fFile.error();
        return;
    }
    auto getFactory = fFile.function<GetPluginFactoryFunction>("GetPluginFactory");
    if (getFactory == nullptr || !fFile.enterVst3()) {
        ADD_FAILURE() << fFile.error();
        return;
    }
    fEntered = true;
    IPluginFactory* factory = getFactory();
    // The query yields a reference of its own, so the one from getFactory is given back whether or
    // not the query succeeded.
    fFactory = queryAs<IPluginFactory3>(factory, kIidPluginFactory3);
    if (factory != nullptr)
        factory->release();
}

Module::~Module()
{
    // The factory goes first, since its release runs module code that must not be called after the
    // exit point.
    if (fFactory != nullptr)
        fFactory->release();
    if (fEntered)
        fFile.exitVst3();
}

tresult HostApplication::getName(char16* name)
{
    const char* text = "hollowave test host";
    size_t i = 0;
    // Writes 19 characters and a terminator, so the caller's buffer needs room for at least 20
    // units.
    for (; text[i] != '\0'; ++i)
        name[i] = char16(text[i]);
    name[i] = 0;
    return kResultOk;
}

namespace {

// A counted message with its attribute list, as a host makes them; it writes itself into the
// host's log when the last reference goes.
class HostMessage final : public IMessage {
public:
    // The log is held by reference and must outlive the message, whose last release writes to it.
    explicit HostMessage(std::vector<SentMessage>& log) : fLog(log), fAttributes(*this) {}

    tresult queryInterface(const uint8_t* iid, void** obj) override
    {
        if (sameUid(iid, kIidFUnknown) || sameUid(iid, kIidMessage)) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t addRef() override { return ++fCount; }
    uint32_t release() override
    {
        // The count is kept in a local because the object no longer exists when it is returned.
        const uint32_t count = --fCount;
        if (count == 0) {
            // The record is a member, so it has to be copied into the log before the delete.
            fLog.push_back(fRecord);
            delete this;
        }
        return count;
    }
    const char* getMessageID() override { return fRecord.id.c_str(); }
    void setMessageID(const char* id) override { fRecord.id = id != nullptr ? id : ""; }
    IAttributeList* getAttributes() override { return &fAttributes; }

private:
    class Attributes final : public IAttributeList {
    public:
        explicit Attributes(HostMessage& message) : fMessage(message) {}
        tresult queryInterface(const uint8_t*, void** obj) override
        {
            *obj = nullptr;
            return kNoInterface;
        }
        // The list is a member of the message and shares its count: holding either one keeps both
        // alive.
        uint32_t addRef() override { return fMessage.addRef(); }
        uint32_t release() override { return fMessage.release(); }
        tresult setInt(const char* id, int64_t value) override
        {
            // Every integer is kept for getInt, but just the three names below also reach the
            // logged record. A name that is not set leaves the record's default, such as -1 for
            // rindex.
            fInts[id] = value;
            SentMessage& r = fMessage.fRecord;
            if (std::strcmp(id, "__dpf_msg_target__") == 0)
                r.target = value;
            else if (std::strcmp(id, "rindex") == 0)
                r.rindex = value;
            else if (std::strcmp(id, "started") == 0)
                r.started = value;
            return kResultOk;
        }
        tresult getInt(const char* id, int64_t* value) override
        {
            auto found = fInts.find(id);
            if (found == fInts.end())
                return kResultFalse;
            *value = found->second;
            return kResultOk;
        }
        tresult setFloat(const char* id, double value) override
        {
            fFloats[id] = value;
            if (std::strcmp(id, "value") == 0) {
                fMessage.fRecord.value = value;
                // Tells a value of 0.0 that was really sent from the record's default of 0.0.
                fMessage.fRecord.hasValue = true;
            }
            return kResultOk;
        }
        tresult getFloat(const char* id, double* value) override
        {
            auto found = fFloats.find(id);
            if (found == fFloats.end())
                return kResultFalse;
            *value = found->second;
            return kResultOk;
        }
        tresult setString(const char*, const char16*) override { return kNotImplemented; }
        tresult getString(const char*, char16*, uint32_t) override { return kNotImplemented; }
        tresult setBinary(const char*, const void*, uint32_t) override { return kNotImplemented; }
        tresult getBinary(const char*, const void**, uint32_t*) override { return kNotImplemented; }

    private:
        HostMessage& fMessage;
        std::map<std::string, int64_t> fInts;
        std::map<std::string, double> fFloats;
    };

    std::vector<SentMessage>& fLog;
    SentMessage fRecord;
    Attributes fAttributes;
    // Starts at one: that reference belongs to whoever called createInstance, so a single release
    // logs and frees the message.
    uint32_t fCount = 1;
};

} // namespace

tresult HostApplication::createInstance(const uint8_t* cid, const uint8_t* iid, void** obj)
{
    *obj = nullptr;
    if (!fMessageFactory || !sameUid(cid, kIidMessage) || !sameUid(iid, kIidMessage))
        return kNoInterface;
    *obj = static_cast<IMessage*>(new HostMessage(fSent));
    return kResultOk;
}

tresult MemoryStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    ++fCalls;
    // Takes the least of the request, the bytes left and the limit. With 10 bytes stored, position
    // 6, a request for 8 and a limit of 3, 4 bytes remain and 3 are delivered. A negative request
    // counts as zero. The subtraction relies on the position not passing the end, which write and
    // seek maintain.
    size_t count = std::min<size_t>(numBytes < 0 ? 0 : size_t(numBytes), fBytes.size() - fPosition);
    if (fLimitPerCall > 0)
        count = std::min<size_t>(count, size_t(fLimitPerCall));
    if (count > 0)
        std::memcpy(buffer, fBytes.data() + fPosition, count);
    fPosition += count;
    if (numBytesRead != nullptr)
        *numBytesRead = int32_t(count);
    // Reading at the end also succeeds, so a caller recognises the end by a count of zero.
    return kResultOk;
}

tresult MemoryStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    ++fCalls;
    size_t count = numBytes < 0 ? 0 : size_t(numBytes);
    if (fLimitPerCall > 0)
        count = std::min<size_t>(count, size_t(fLimitPerCall));
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    // Writing inside the stream overwrites and does not shorten it: 5 bytes at position 8 of a
    // 10-byte stream make it 13 long.
    fBytes.resize(std::max(fBytes.size(), fPosition + count));
    if (count > 0)
        std::memcpy(fBytes.data() + fPosition, bytes, count);
    fPosition += count;
    if (numBytesWritten != nullptr)
        *numBytesWritten = int32_t(count);
    return kResultOk;
}

tresult MemoryStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    // Mode 1 counts from the current position and mode 2 from the end; other modes count from the
    // start.
    int64_t base = mode == 1 ? int64_t(fPosition) : mode == 2 ? int64_t(fBytes.size()) : 0;
    // The position just past the last byte is allowed, as appending needs it. A refused seek
    // leaves the position unchanged.
    if (base + pos < 0 || base + pos > int64_t(fBytes.size()))
        return kInvalidArgument;
    fPosition = size_t(base + pos);
    if (result != nullptr)
        *result = int64_t(fPosition);
    return kResultOk;
}

tresult MemoryStream::tell(int64_t* pos)
{
    *pos = int64_t(fPosition);
    return kResultOk;
}

tresult ParamQueue::getPoint(int32_t index, int32_t* sampleOffset, ParamValue* value)
{
    if (index < 0 || index >= int32_t(fPoints.size()))
        return kInvalidArgument;
    *sampleOffset = fPoints[size_t(index)].first;
    *value = fPoints[size_t(index)].second;
    return kResultOk;
}

tresult ParamQueue::addPoint(int32_t sampleOffset, ParamValue value, int32_t* index)
{
    // Points stay in the order they were added; they are not sorted by sample offset.
    fPoints.emplace_back(sampleOffset, value);
    *index = int32_t(fPoints.size()) - 1;
    return kResultOk;
}

IParamValueQueue* ParamChanges::getParameterData(int32_t index)
{
    // Checks the real number of queues, so when fCountOverride claims more, the extra indices get
    // null.
    if (index < 0 || index >= int32_t(fQueues.size()))
        return nullptr;
    return fQueues[size_t(index)].get();
}

IParamValueQueue* ParamChanges::addParameterData(const ParamID* id, int32_t* index)
{
    ParamQueue& q = queue(*id);
    // queue() returns no index, so the queue is found again by its address.
    for (size_t i = 0; i < fQueues.size(); ++i)
        if (fQueues[i].get() == &q)
            *index = int32_t(i);
    return &q;
}

ParamQueue& ParamChanges::queue(ParamID id)
{
    for (auto& q : fQueues)
        if (q->fId == id)
            return *q;
    // Queues are allocated singly, so references handed out earlier stay valid when the vector
    // grows, until clear().
    fQueues.push_back(std::make_unique<ParamQueue>(id));
    return *fQueues.back();
}

bool ParamChanges::lastValue(ParamID id, double& value) const
{
    for (const auto& q : fQueues) {
        // The last value is the one added last, not the one with the highest offset. An empty
        // queue counts as no value, and then the output is left untouched.
        if (q->fId == id && !q->fPoints.empty()) {
            value = q->fPoints.back().second;
            return true;
        }
    }
    return false;
}

PluginPair::PluginPair(Module& module, bool initializeBoth)
{
    IPluginFactory3* factory = module.factory();
    if (factory == nullptr)
        return;
    PClassInfo info[2];
    // Relies on the factory listing the component first and the controller second.
    factory->getClassInfo(0, &info[0]);
    factory->getClassInfo(1, &info[1]);
    void* object = nullptr;
    if (factory->createInstance(info[0].cid, kIidComponent.bytes, &object) != kResultOk)
        return;
    component = static_cast<IComponent*>(object);
    processor = queryAs<IAudioProcessor>(component, kIidAudioProcessor);
    componentPoint = queryAs<IConnectionPoint>(component, kIidConnectionPoint);
    if (factory->createInstance(info[1].cid, kIidEditController.bytes, &object) != kResultOk)
        return;
    controller = static_cast<IEditController*>(object);
    controllerPoint = queryAs<IConnectionPoint>(controller, kIidConnectionPoint);
    // Without initialisation the objects exist but are neither connected nor given a handler, and
    // the destructor then just releases them.
    if (!initializeBoth)
        return;
    EXPECT_EQ(component->initialize(&host), kResultOk);
    EXPECT_EQ(controller->initialize(&host), kResultOk);
    EXPECT_EQ(controller->setComponentHandler(&handler), kResultOk);
    EXPECT_EQ(componentPoint->connect(controllerPoint), kResultOk);
    EXPECT_EQ(controllerPoint->connect(componentPoint), kResultOk);
    initialized = true;
}

PluginPair::~PluginPair()
{
    // Undoes the set-up in reverse: processing stops before deactivation, and both sides are
    // disconnected before either is terminated. The host and handler are members, so they still
    // exist while these calls run.
    if (initialized) {
        processor->setProcessing(0);
        component->setActive(0);
        componentPoint->disconnect(controllerPoint);
        controllerPoint->disconnect(componentPoint);
        component->terminate();
        controller->terminate();
    }
    // Skips the pointers left null when the constructor returned early.
    for (FUnknown* object : std::initializer_list<FUnknown*>{controllerPoint, controller, componentPoint,
                                                            processor, component})
        if (object != nullptr)
            object->release();
}

void PluginPair::start(int32_t maxBlock, double rate, bool sidechain)
{
    // Set-up and bus activation come before setActive, and processing starts last. A failed
    // assertion leaves just this function, so the caller carries on unless it checks for the
    // failure.
    ProcessSetup setup{kRealtimeMode, kSample32, maxBlock, rate};
    ASSERT_EQ(processor->setupProcessing(&setup), kResultOk);
    ASSERT_EQ(component->activateBus(kAudio, kInput, 0, 1), kResultOk);
    ASSERT_EQ(component->activateBus(kAudio, kInput, 1, sidechain ? 1 : 0), kResultOk);
    ASSERT_EQ(component->activateBus(kAudio, kOutput, 0, 1), kResultOk);
    ASSERT_EQ(component->setActive(1), kResultOk);
    ASSERT_EQ(processor->setProcessing(1), kResultOk);
}

AudioBlock::AudioBlock(int32_t frameCount) : frames(frameCount)
{
    for (auto& channel : channels)
        channel.assign(size_t(frames), 0.0f);
    wire();
}

void AudioBlock::wire()
{
    // The pointers go stale when a channel vector reallocates, so wire() must run again after that
    // or after a change of frames.
    for (int c = 0; c < 6; ++c)
        pointers[c] = channels[c].data();
    wireProcessData(data, inputs, outputs, pointers, frames, &inChanges, &outChanges);
}

std::vector<uint8_t> savedState(IComponent* component)
{
    MemoryStream stream;
    EXPECT_EQ(component->getState(&stream), kResultOk);
    return stream.fBytes;
}

std::vector<std::string> stateStrings(const std::vector<uint8_t>& bytes)
{
    // Begins with one open string, and each NUL closes it and opens the next. The bytes "a", NUL,
    // "b", NUL, 0xFE give "a", "b" and an empty string, which is dropped at the end. UTF-8 text
    // cannot contain 0xFE, so it marks the end clearly.
    std::vector<std::string> strings(1);
    for (uint8_t byte : bytes) {
        if (byte == 0xFE)
            break;
        if (byte == 0)
            strings.emplace_back();
        else
            strings.back() += char(byte);
    }
    strings.pop_back();
    return strings;
}

std::string savedValue(IComponent* component, const std::string& symbol)
{
    const std::vector<std::string> strings = stateStrings(savedState(component));
    // Stops one short of the end so that a following string exists; a symbol found just in the
    // last place yields an empty result.
    for (size_t i = 0; i + 1 < strings.size(); ++i)
        if (strings[i] == symbol)
            return strings[i + 1];
    return "";
}

std::vector<uint8_t> stateStream(const std::vector<std::string>& strings)
{
    std::vector<uint8_t> bytes;
    for (const std::string& text : strings) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // An empty list still produces the two closing bytes.
    bytes.push_back(0xFE);
    bytes.push_back(0);
    return bytes;
}

std::string ascii(const char16* text, size_t units)
{
    std::string out;
    // The limit covers fields that are filled completely and have no terminator.
    for (size_t i = 0; i < units && text[i] != 0; ++i)
        out += char(text[i]);
    return out;
}

std::vector<char16> utf16(const std::string& text)
{
    // Widens char by char without decoding, which is right for ASCII text.
    std::vector<char16> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

} // namespace vst3host

// The state extension: the shared saved-state writer and reader over the host's streams, and
// what a completed load means for a CLAP host (a rescan of values and texts).
#include "ClapPluginInstance.hpp"

#include "ByteStream.hpp"
#include "SavedState.hpp"

namespace DISTRHO {

namespace {

// The host's streams as the shared writer and reader see them; both loop and both take a count
// beyond what was offered or asked for as exactly that much.
class ClapStreamWriter : public ByteWriter {
public:
    explicit ClapStreamWriter(const clap_ostream_t& stream) : fStream(stream) {}
    int64_t write(const void* data, uint32_t size) override { return fStream.write(&fStream, data, size); }

private:
    const clap_ostream_t& fStream;
};

class ClapStreamReader : public ByteReader {
public:
    explicit ClapStreamReader(const clap_istream_t& stream) : fStream(stream) {}
    int64_t read(void* buffer, uint32_t size) override { return fStream.read(&fStream, buffer, size); }

private:
    const clap_istream_t& fStream;
};

} // namespace

class ClapPluginInstance::StateListener : public StateReadListener {
public:
    explicit StateListener(ClapPluginInstance& owner) : fOwner(owner) {}

    void programRead(uint32_t program) override { fOwner.fCurrentProgram = program; }

    // Marked changed, so an open editor shows the loaded values on its next tick.
    void parameterRead(uint32_t index, float value) override { fOwner.fCache.setValueChanged(index, value); }

    void readCompleted(const std::vector<bool>&) override
    {
        const clap_host_params_t* hostParams = fOwner.fHostParams;
        if (hostParams != nullptr && hostParams->rescan != nullptr)
            hostParams->rescan(fOwner.fHost, clapabi::kParamRescanValues | clapabi::kParamRescanText);
    }

private:
    ClapPluginInstance& fOwner;
};

bool ClapPluginInstance::saveState(const clap_ostream_t& stream)
{
    if (stream.write == nullptr)
        return false;
    // The editor's latest edits reach the store only with the host's next block, and a host that
    // is not processing (Qtractor with its transport stopped) may save before that: the state
    // takes them now. They stay queued, so the host still learns of them with that block.
    fEditorQueue.visitQueued([this](const ClapEventQueue::Entry& entry) {
        if (entry.kind == ClapEventQueue::kValue)
            fPlugin.setParameterValue(entry.index, entry.value);
    });
    ClapStreamWriter writer(stream);
    return writeState(fPlugin, fCurrentProgram, writer);
}

bool ClapPluginInstance::loadState(const clap_istream_t& stream)
{
    if (stream.read == nullptr)
        return false;
    ClapStreamReader reader(stream);
    StateListener listener(*this);
    return clapStateLoadSucceeded(readState(fPlugin, reader, listener));
}

} // namespace DISTRHO

// The host's IBStream as the shared state writer and reader see a byte stream, keeping the
// result of a host call that failed so the state call can answer with it.
#pragma once

#include "Vst3Abi.hpp"

#include "ByteStream.hpp"

namespace DISTRHO::vst3 {

class HostStreamReader final : public ByteReader {
public:
    explicit HostStreamReader(IBStream* stream) noexcept : fStream(stream) {}
    int64_t read(void* buffer, uint32_t size) override;
    // The failed host call's result, or internal-error when the stream simply ended.
    tresult failure() const noexcept { return fFailure; }

private:
    IBStream* fStream;
    tresult fFailure = kInternalError;
};

class HostStreamWriter final : public ByteWriter {
public:
    explicit HostStreamWriter(IBStream* stream) noexcept : fStream(stream) {}
    int64_t write(const void* data, uint32_t size) override;
    tresult failure() const noexcept { return fFailure; }

private:
    IBStream* fStream;
    tresult fFailure = kInternalError;
};

} // namespace DISTRHO::vst3

// A fuzz target's input read front to back: bytes and plain values of any bit pattern, zeros
// once it runs out, so every target reads as much as it wants without checking lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace hollowave::fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    bool empty() const { return fPosition >= fSize; }
    uint8_t byte() { return fPosition < fSize ? fData[fPosition++] : 0; }
    template <class T>
    T value()
    {
        T v{};
        uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes)
            b = byte();
        std::memcpy(&v, bytes, sizeof(T));
        return v;
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
};

} // namespace hollowave::fuzz

// The byte streams the saved state is written to and read from. Each format wrapper adapts its
// host's stream object to these two interfaces; the memory forms below serve tools and tests.
//
// A stream may move fewer bytes per call than offered or asked for: readers and writers loop.
// Left to the caller: keeping any host result code a failed call carried, to answer with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace DISTRHO {

class ByteReader {
public:
    virtual ~ByteReader() = default;
    // Copies up to `size` bytes into `buffer`. Returns how many it delivered, 0 at the end of the
    // stream, or a negative value when the stream failed.
    virtual int64_t read(void* buffer, uint32_t size) = 0;
};

class ByteWriter {
public:
    virtual ~ByteWriter() = default;
    // Takes up to `size` bytes from `data`. Returns how many it took; 0 or less means it failed.
    virtual int64_t write(const void* data, uint32_t size) = 0;
};

// Reads from bytes in memory, at most `pieceSize` per call (0: no limit).
class MemoryByteReader : public ByteReader {
public:
    MemoryByteReader(const void* data, size_t size, uint32_t pieceSize = 0) noexcept
        : fData(static_cast<const uint8_t*>(data)), fSize(size), fPieceSize(pieceSize)
    {
    }

    int64_t read(void* buffer, uint32_t size) override
    {
        size_t count = std::min(size_t(size), fSize - fPosition);
        if (fPieceSize != 0)
            count = std::min(count, size_t(fPieceSize));
        if (count > 0)
            std::memcpy(buffer, fData + fPosition, count);
        fPosition += count;
        return int64_t(count);
    }

private:
    const uint8_t* fData;
    size_t fSize;
    size_t fPosition = 0;
    uint32_t fPieceSize;
};

// Appends to a byte vector, at most `pieceSize` per call (0: no limit).
class MemoryByteWriter : public ByteWriter {
public:
    explicit MemoryByteWriter(uint32_t pieceSize = 0) noexcept : fPieceSize(pieceSize) {}

    int64_t write(const void* data, uint32_t size) override
    {
        const uint32_t count = fPieceSize != 0 ? std::min(size, fPieceSize) : size;
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        fBytes.insert(fBytes.end(), bytes, bytes + count);
        return count;
    }

    const std::vector<uint8_t>& bytes() const noexcept { return fBytes; }

private:
    std::vector<uint8_t> fBytes;
    uint32_t fPieceSize;
};

} // namespace DISTRHO

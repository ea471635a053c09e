// Audio files for the renderer, through libsndfile: inputs read as stereo blocks (a mono file
// feeds both channels, past the end reads silence), and an output written under a temporary
// name and put in place only when complete, so a failed render leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sf_private_tag;

namespace hollowave::render {

// Stereo blocks from somewhere: a file, or a file at another rate brought to the render's.
class StereoReader {
public:
    virtual ~StereoReader() = default;
    // Fills `count` frames of left and right; frames past the end read as zero. False on a
    // read error.
    virtual bool readStereo(float* left, float* right, uint32_t count) = 0;
};

class InputFile final : public StereoReader {
public:
    // Empty pointer and a one-line reason when the file is missing, unreadable or has more
    // than two channels.
    static std::unique_ptr<InputFile> open(const std::string& path, std::string& error);
    ~InputFile() override;

    double sampleRate() const { return fSampleRate; }
    int64_t frames() const { return fFrames; }
    int channels() const { return fChannels; }
    const std::string& path() const { return fPath; }

    bool readStereo(float* left, float* right, uint32_t count) override;

private:
    InputFile() = default;
    sf_private_tag* fFile = nullptr;
    std::string fPath;
    double fSampleRate = 0.0;
    int64_t fFrames = 0;
    int fChannels = 0;
    int64_t fPosition = 0;
    std::unique_ptr<float[]> fInterleaved;
    uint32_t fInterleavedCapacity = 0;
};

class OutputFile {
public:
    // Creates a temporary file beside `path`, in the format that the extension names.
    static std::unique_ptr<OutputFile> create(const std::string& path, double sampleRate, std::string& error);
    ~OutputFile(); // removes the temporary file unless commit() succeeded

    bool writeStereo(const float* left, const float* right, uint32_t count);
    // Closes the file and renames it to its final name.
    bool commit(std::string& error);

private:
    OutputFile() = default;
    sf_private_tag* fFile = nullptr;
    std::string fPath;
    std::string fTemporaryPath;
    bool fCommitted = false;
    std::unique_ptr<float[]> fInterleaved;
    uint32_t fInterleavedCapacity = 0;
};

// True when both paths name one existing file (the same device and inode).
bool sameFile(const std::string& a, const std::string& b);

} // namespace hollowave::render

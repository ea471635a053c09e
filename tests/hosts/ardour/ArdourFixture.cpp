// Material and checks for the Ardour session test.
//   ardour_fixture generate DIR SECONDS RATE WARMUP
//       main.wav and key.wav (stereo, 32-bit float) plus the same samples as raw interleaved
//       floats (main.f32, key.f32), which the session's player script reads; main-warm.wav and
//       key-warm.wav have WARMUP frames of silence in front (see session.sh).
//   ardour_fixture compare EXPORTED REFERENCE TOLERANCE SKIP
//       exits 0 when the exported file equals the reference from its frame SKIP on, in length,
//       channels and every sample within the tolerance; prints the largest difference.
#include "DemoSignals.hpp"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Interleaves once and writes that buffer to both files, so the WAV and the headerless .f32 hold
// the same samples. The length comes from left; right must be at least as long.
bool writeStereo(const std::string& base, int rate, const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> interleaved(left.size() * 2);
    for (size_t i = 0; i < left.size(); ++i) {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open((base + ".wav").c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const sf_count_t written = sf_writef_float(file, interleaved.data(), sf_count_t(left.size()));
    sf_close(file);
    FILE* raw = std::fopen((base + ".f32").c_str(), "wb");
    if (raw == nullptr)
        return false;
    const size_t rawWritten = std::fwrite(interleaved.data(), sizeof(float), interleaved.size(), raw);
    std::fclose(raw);
    // libsndfile counts frames while fwrite counts single floats, so the second count is twice the
    // first.
    return written == sf_count_t(left.size()) && rawWritten == interleaved.size();
}

// Leaves the samples interleaved, with info giving the frame and channel counts needed to index
// them.
bool readAll(const char* path, SF_INFO& info, std::vector<float>& samples)
{
    // libsndfile wants the format field zero when it opens a file for reading.
    info = SF_INFO{};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    samples.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return true;
}

// The pad is added on the left and subtracted on the right, and the right key is the left at 0.8,
// so the two channels differ in both files and a swap or a mono sum changes the samples.
int generate(const std::string& dir, double seconds, int rate, size_t warmup)
{
    const size_t frames = size_t(seconds * rate);
    const auto bass = hollowave::signals::bassLine(rate, frames);
    const auto pad = hollowave::signals::sine(330.0, 0.2, rate, frames);
    const auto kick = hollowave::signals::kickPattern(rate, frames);
    std::vector<float> left(frames), right(frames), keyRight(frames);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = bass[i] + pad[i];
        right[i] = bass[i] - pad[i];
        keyRight[i] = 0.8f * kick[i];
    }
    if (!writeStereo(dir + "/main", rate, left, right) || !writeStereo(dir + "/key", rate, kick, keyRight))
        return 1;
    // The plain files are already written, so the channels can grow in place; kick is const and
    // needs a copy. With 2 s at 48000 Hz and a warmup of 4800, the plain files have 96000 frames
    // and the warm ones 100800.
    std::vector<float> keyLeft = kick;
    for (std::vector<float>* channel : {&left, &right, &keyLeft, &keyRight})
        channel->insert(channel->begin(), warmup, 0.0f);
    if (!writeStereo(dir + "/main-warm", rate, left, right) || !writeStereo(dir + "/key-warm", rate, keyLeft, keyRight))
        return 1;
    return 0;
}

// Only the reference is trimmed; the exported file is compared from its first frame. Returns 0 for
// a match and 1 for a mismatch or an unreadable file.
int compare(const char* exported, const char* reference, double tolerance, sf_count_t skip)
{
    SF_INFO a, b;
    std::vector<float> x, y;
    if (!readAll(exported, a, x) || !readAll(reference, b, y))
        return 1;
    // Checked before the erase, which must not run past the end of the samples. A skip equal to
    // the whole length passes here, but leaves no samples and so fails on the peak below.
    if (skip < 0 || skip > b.frames)
        return 1;
    // Skip counts frames and the vector holds samples: 4800 frames of stereo drop 9600 values. The
    // frame count is lowered to match, since the shape check below uses it.
    y.erase(y.begin(), y.begin() + skip * b.channels);
    b.frames -= skip;
    if (a.channels != b.channels || a.frames != b.frames || a.samplerate != b.samplerate) {
        std::fprintf(stderr, "shape differs: %lld frames x %d channels at %d Hz against %lld x %d at %d Hz\n",
                     (long long)a.frames, a.channels, a.samplerate, (long long)b.frames, b.channels,
                     b.samplerate);
        return 1;
    }
    double largest = 0.0, peak = 0.0;
    size_t where = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double difference = std::fabs(double(x[i]) - double(y[i]));
        peak = std::fmax(peak, std::fabs(double(y[i])));
        if (!(difference <= largest)) {
            largest = difference;
            where = i;
        }
    }
    // An interleaved index splits into frame and channel: 7 in a stereo file is frame 3, channel
    // 1. The frame is counted in the exported file; in the reference file it lies skip frames
    // later.
    std::printf("frames %lld, reference peak %.6f, largest difference %.3g at frame %zu channel %zu\n",
                (long long)a.frames, peak, largest, where / size_t(a.channels), where % size_t(a.channels));
    // The peak must exceed 0.01 so that two silent files do not count as a match.
    return largest <= tolerance && peak > 0.01 ? 0 : 1;
}

} // namespace

// An argc of 6 is the program name, the mode and its four arguments. Wrong usage exits with 2,
// apart from the 1 of a failed run.
int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "generate" && argc == 6)
        return generate(argv[2], std::atof(argv[3]), std::atoi(argv[4]), size_t(std::atol(argv[5])));
    if (mode == "compare" && argc == 6)
        return compare(argv[2], argv[3], std::atof(argv[4]), sf_count_t(std::atol(argv[5])));
    std::fprintf(stderr, "usage: ardour_fixture generate DIR SECONDS RATE WARMUP | "
                         "compare EXPORTED REFERENCE TOLERANCE SKIP\n");
    return 2;
}

/*
 * Reads mono or stereo sound files as separate left and right float blocks through libsndfile, and
 * writes stereo files from such blocks. Both directions pass through an interleaved buffer that
 * grows to the largest block asked for and is then reused. An output goes through create(), the
 * writeStereo() calls and then commit(); destroying the object before commit() succeeds deletes
 * the temporary file. The output format follows from the extension alone, and failures come back
 * as a null pointer or false.
 */
#include "AudioFiles.hpp"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace hollowave::render {

namespace {

std::string lowerExtension(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/take" gives "", while "Mix.WAV"
    // gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// 32-bit float wherever the container has it.
int formatForExtension(const std::string& extension)
{
    if (extension == "wav")
        return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (extension == "aiff" || extension == "aif")
        return SF_FORMAT_AIFF | SF_FORMAT_FLOAT;
    if (extension == "caf")
        return SF_FORMAT_CAF | SF_FORMAT_FLOAT;
    if (extension == "w64")
        return SF_FORMAT_W64 | SF_FORMAT_FLOAT;
    if (extension == "rf64")
        return SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
    if (extension == "flac")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (extension == "ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // Zero stands for an unknown extension; create() checks for it before it makes any file.
    return 0;
}

} // namespace

std::unique_ptr<InputFile> InputFile::open(const std::string& path, std::string& error)
{
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = "cannot read '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    // readStereo() sizes its buffer for two samples per frame, so a file with more channels would
    // overrun it.
    if (info.channels < 1 || info.channels > 2) {
        sf_close(file);
        error = "'" + path + "' has " + std::to_string(info.channels) + " channels; mono or stereo only";
        return nullptr;
    }
    std::unique_ptr<InputFile> input(new InputFile());
    input->fFile = file;
    input->fPath = path;
    input->fSampleRate = double(info.samplerate);
    input->fFrames = info.frames;
    input->fChannels = info.channels;
    return input;
}

InputFile::~InputFile()
{
    if (fFile != nullptr)
        sf_close(fFile);
}

bool InputFile::readStereo(float* left, float* right, uint32_t count)
{
    if (fInterleavedCapacity < count) {
        fInterleaved.reset(new float[size_t(count) * 2]);
        fInterleavedCapacity = count;
    }
    // Asks only for the frames that are left, so a short read below means an error and not the end
    // of the file. With 1000 frames left and a count of 4096, 1000 are read and 3096 zeros follow.
    const int64_t wanted = std::min<int64_t>(count, std::max<int64_t>(0, fFrames - fPosition));
    sf_count_t got = 0;
    if (wanted > 0) {
        got = sf_readf_float(fFile, fInterleaved.get(), wanted);
        if (got != wanted)
            return false;
    }
    for (sf_count_t i = 0; i < got; ++i) {
        left[i] = fInterleaved[size_t(i) * size_t(fChannels)];
        // The offset is 0 for mono, so both sides get the same sample, and 1 for stereo.
        right[i] = fInterleaved[size_t(i) * size_t(fChannels) + size_t(fChannels - 1)];
    }
    std::fill(left + got, left + count, 0.0f);
    std::fill(right + got, right + count, 0.0f);
    fPosition += got;
    return true;
}

std::unique_ptr<OutputFile> OutputFile::create(const std::string& path, double sampleRate, std::string& error)
{
    const int format = formatForExtension(lowerExtension(path));
    if (format == 0) {
        error = "cannot tell the format of '" + path + "' from its extension (use .wav, .flac, .aiff, .caf, .w64, .rf64 or .ogg)";
        return nullptr;
    }
    // mkstemp() overwrites the six X's in place. Being in the target's directory keeps the file on
    // the same filesystem, which rename() in commit() depends on.
    std::string temporary = path + ".partial-XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        error = "cannot create a file beside '" + path + "': " + std::strerror(errno);
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = 2;
    info.format = format;
    // SF_TRUE hands the descriptor over, so the later sf_close() closes it too.
    SNDFILE* file = sf_open_fd(descriptor, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + sf_strerror(nullptr);
        close(descriptor);
        unlink(temporary.c_str());
        return nullptr;
    }
    std::unique_ptr<OutputFile> output(new OutputFile());
    output->fFile = file;
    output->fPath = path;
    output->fTemporaryPath = temporary;
    return output;
}

OutputFile::~OutputFile()
{
    if (fFile != nullptr)
        sf_close(fFile);
    if (!fCommitted)
        unlink(fTemporaryPath.c_str());
}

bool OutputFile::writeStereo(const float* left, const float* right, uint32_t count)
{
    if (fInterleavedCapacity < count) {
        fInterleaved.reset(new float[size_t(count) * 2]);
        fInterleavedCapacity = count;
    }
    for (uint32_t i = 0; i < count; ++i) {
        fInterleaved[size_t(i) * 2] = left[i];
        fInterleaved[size_t(i) * 2 + 1] = right[i];
    }
    return sf_writef_float(fFile, fInterleaved.get(), count) == sf_count_t(count);
}

bool OutputFile::commit(std::string& error)
{
    // Closing can still write data and the final header, so its result counts. The pointer is
    // cleared even on failure, or the destructor would close the file twice.
    const int closed = sf_close(fFile);
    fFile = nullptr;
    if (closed != 0) {
        error = "cannot finish '" + fPath + "': " + sf_error_number(closed);
        return false;
    }
    // The temporary file was created with mode 0600; give the result the usual permissions.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put back at once. A mask of 022
    // gives the file mode 0644.
    umask(mask);
    chmod(fTemporaryPath.c_str(), 0666 & ~mask);
    // Replaces a file already at the final path in one step.
    if (std::rename(fTemporaryPath.c_str(), fPath.c_str()) != 0) {
        error = "cannot put '" + fPath + "' in place: " + std::strerror(errno);
        return false;
    }
    fCommitted = true;
    return true;
}

bool sameFile(const std::string& a, const std::string& b)
{
    // stat() follows symbolic links, so a link and its target count as the same file.
    struct stat sa, sb;
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace hollowave::render

/*
 * Moves the saved state between a file and the plug-in instance. Loading takes the whole file into
 * memory before parsing it, so the caller gets the raw bytes as well as the applied values. Saving
 * never opens the target for writing: it fills a neighbouring file and swaps the names at the end.
 * Failures come back as a result plus a text in `error`.
 */
#include "StateFile.hpp"

#include "SavedState.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace hollowave::live {

namespace {

// Writes straight into the caller's variable, and only when the reader reports a program;
// otherwise the caller's number stays.
class ProgramListener : public DISTRHO::StateReadListener {
public:
    explicit ProgramListener(uint32_t& program) : fProgram(program) {}
    void programRead(uint32_t program) override { fProgram = program; }

private:
    uint32_t& fProgram;
};

std::string folderOf(const std::string& path)
{
    // "a/b" gives "a", "/b" gives "/" instead of an empty name, and a bare "b" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string systemError(const std::string& what, const std::string& path)
{
    return what + " '" + path + "': " + std::strerror(errno);
}

} // namespace

StateLoad loadStateFile(const std::string& path, DISTRHO::PluginInstance& instance, uint32_t& program,
                        std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        // A path with no file is an answer of its own, not an error: `error`, `program` and
        // `bytes` stay as they were.
        if (errno == ENOENT)
            return StateLoad::kMissing;
        error = systemError("cannot read the state", path);
        return StateLoad::kFailed;
    }
    // Filled before parsing, so the caller has the bytes even when the state turns out to be
    // broken.
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read the state '" + path + "'";
        return StateLoad::kFailed;
    }
    DISTRHO::MemoryByteReader reader(bytes.data(), bytes.size());
    ProgramListener listener(program);
    if (DISTRHO::readState(instance, reader, listener) != DISTRHO::StateReadResult::kCompleted) {
        error = "the state '" + path + "' is incomplete or broken; what could be read was kept";
        return StateLoad::kFailed;
    }
    return StateLoad::kLoaded;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    // mkstemp replaces the six X's in place. Staying in the target's folder keeps both names on
    // one file system, which rename needs.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = systemError("cannot create a file beside", path);
        return false;
    }
    size_t written = 0;
    // write() may take fewer bytes than asked: if it takes 1000 of 4096, the next call starts at
    // 1000. An interrupted call is repeated; any other failure leaves `written` short.
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        written += size_t(count);
    }
    // mkstemp makes the file readable by its owner alone; the state is an ordinary document.
    const bool complete = written == bytes.size() && fchmod(fd, 0644) == 0;
    // The data must be on the disk before the name points at it.
    const bool synced = complete && fsync(fd) == 0;
    // Closed on the failure path too, so the descriptor is not leaked; its result counts because a
    // write error may surface only here.
    const bool closed = ::close(fd) == 0;
    // The tests run left to right, so the rename is tried only after each earlier step succeeded.
    if (!complete || !synced || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = systemError("cannot write the state", path);
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lives in the folder: flush it too, so it survives a power cut.
    const int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace hollowave::live

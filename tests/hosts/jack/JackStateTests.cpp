// hollowave-jack's --state file against the CLAP module: the bytes it writes after a change are
// the bytes the module saves for the same settings, the file it starts from is loaded, the
// last change is saved on SIGINT, and a SIGKILL at any moment leaves the old file or the new
// one, never a part. The client runs without a server (it waits for one, which changes nothing
// about its settings), under a server name nobody uses.
#include "ClapModuleFixture.hpp"
#include "MorvaneParameters.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

using namespace hollowave::testhost;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;
using Clock = std::chrono::steady_clock;

struct Setting {
    uint32_t index;
    double value;
    const char* option; // the same as --set
};

// The settings the file starts with, and the change the command line makes on top of them.
const Setting kStored[] = {{DISTRHO::kThreshold, -40.5, "threshold=-40.5"},
                           {DISTRHO::kMode, 1, "mode=1"},
                           {DISTRHO::kKeyGain, 7.25, "key_gain=7.25"}};
const Setting kChange = {DISTRHO::kRatio, 6.5, "ratio=6.5"};

Bytes readFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class JackStateTest : public ClapModuleFixture {
protected:
    void SetUp() override
    {
        ClapModuleFixture::SetUp();
        if (HasFatalFailure())
            return;
        folder = fs::temp_directory_path() / ("hollowave-jack-state-" + std::to_string(getpid()));
        fs::create_directories(folder);
        statePath = folder / "settings.state";
        storedBytes = clapState(false);
        changedBytes = clapState(true);
        ASSERT_NE(storedBytes, changedBytes);
    }

    void TearDown() override
    {
        ClapModuleFixture::TearDown();
        fs::remove_all(folder);
    }

    // The module's saved state with the stored settings, and the change if asked, set as a host
    // sets them (parameter events through the params extension).
    Bytes clapState(bool withChange)
    {
        RecordingHost host;
        PluginHandle plugin(factory, host);
        InputEvents in;
        for (const Setting& s : kStored)
            in.addParamValue(0, s.index, s.value);
        if (withChange)
            in.addParamValue(0, kChange.index, kChange.value);
        OutputEvents out;
        plugin.params()->flush(plugin.plugin(), in.list(), out.list());
        bool ok = false;
        Bytes bytes = saveState(plugin, ok);
        EXPECT_TRUE(ok);
        return bytes;
    }

    // hollowave-jack --no-gui --state FILE --set CHANGE, waiting for a server that never comes.
    pid_t startClient()
    {
        const std::string set = kChange.option;
        std::vector<std::string> arguments = {HOLLOWAVE_JACK_CLIENT, "--no-gui", "--server",
                                              "hollowave-nobody-" + std::to_string(getpid()), "--state",
                                              statePath.string(), "--set", set};
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        setenv("JACK_NO_START_SERVER", "1", 1);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        return pid;
    }

    static int waitForExit(pid_t pid)
    {
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }

    fs::path folder;
    fs::path statePath;
    Bytes storedBytes;
    Bytes changedBytes;
};

TEST_F(JackStateTest, TheFileAfterAChangeHoldsTheClapModulesBytesWithinTwoSeconds)
{
    writeFile(statePath, storedBytes);
    const Clock::time_point started = Clock::now();
    const pid_t client = startClient();
    ASSERT_GT(client, 0);
    Bytes seen = readFile(statePath);
    while (seen == storedBytes && Clock::now() - started < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        seen = readFile(statePath);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // The stored settings were loaded (they are in the new bytes) and the change came on top.
    EXPECT_EQ(seen, changedBytes);
    EXPECT_LT(seconds, 2.0);

    kill(client, SIGTERM);
    const int status = waitForExit(client);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readFile(statePath), changedBytes);
}

TEST_F(JackStateTest, SigintRightAfterTheStartSavesTheChangeAndEndsWithinASecond)
{
    writeFile(statePath, storedBytes);
    const pid_t client = startClient();
    ASSERT_GT(client, 0);
    // Before the first look of the state writer, so the save at the exit is the one that counts.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const Clock::time_point signalled = Clock::now();
    kill(client, SIGINT);
    const int status = waitForExit(client);
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - signalled).count(), 1.0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(readFile(statePath), changedBytes);
}

TEST_F(JackStateTest, SigkillAtAnyMomentLeavesTheOldFileOrTheNewOne)
{
    int oldSeen = 0, newSeen = 0;
    // Kills spread over the moments around the write (the writer looks every 100 ms and writes
    // once the settings have held still for one look).
    for (int delayMs = 0; delayMs <= 480; delayMs += 20) {
        writeFile(statePath, storedBytes);
        const pid_t client = startClient();
        ASSERT_GT(client, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(client, SIGKILL);
        waitForExit(client);
        const Bytes seen = readFile(statePath);
        ASSERT_TRUE(seen == storedBytes || seen == changedBytes) << "a broken file after " << delayMs << " ms";
        (seen == storedBytes ? oldSeen : newSeen)++;
    }
    // The kills came both before and after the write: both outcomes were really tried.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 0);
}

} // namespace

// The standalone viewer in a real X11 window on a private Xvfb server: its screenshot equals the
// offscreen snapshot pixel for pixel, and pointer input sent through the X server (xdotool)
// reaches the editor and comes out as the viewer's printed edits.
#include "MorvaneLayout.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

extern char** environ;

namespace {

using namespace DISTRHO;
using Clock = std::chrono::steady_clock;

bool onPath(const char* tool)
{
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A child process whose standard output the test reads line by line.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, int extraFd = -1)
    {
        // Close-on-exec: the child keeps only the copy on its output descriptor.
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], extraFd >= 0 ? extraFd : STDOUT_FILENO);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "DPF_SCALE_FACTOR=", 17) != 0)
                env.push_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> argv, envp;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        if (posix_spawnp(&fPid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fOut = out[0];
        fcntl(fOut, F_SETFL, O_NONBLOCK);
    }

    ~Child()
    {
        if (fPid > 0) {
            kill(fPid, SIGTERM);
            int status = 0;
            waitpid(fPid, &status, 0);
        }
        if (fOut >= 0)
            close(fOut);
    }

    bool running() const { return fPid > 0; }

    // The next complete line, or false after the timeout.
    bool readLine(std::string& line, int timeoutMs)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t end = fBuffer.find('\n');
            if (end != std::string::npos) {
                line = fBuffer.substr(0, end);
                fBuffer.erase(0, end + 1);
                return true;
            }
            const int left = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0)
                return false;
            pollfd p = {fOut, POLLIN, 0};
            if (poll(&p, 1, left) <= 0)
                continue;
            char chunk[512];
            const ssize_t got = read(fOut, chunk, sizeof(chunk));
            if (got <= 0)
                return false;
            fBuffer.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    pid_t fPid = -1;
    int fOut = -1;
    std::string fBuffer;
};

int run(const std::vector<std::string>& args, const std::string& display)
{
    std::string command = "DISPLAY=" + display;
    for (const std::string& a : args)
        command += " '" + a + "'";
    return std::system(command.c_str());
}

struct Image {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgb; // three bytes a pixel
};

uint32_t bigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int shiftOf(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A ZPixmap window dump at 24 or 32 bits a pixel, as xwd writes it for a TrueColor window.
bool readXwd(const std::string& path, Image& image)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 100)
        return false;
    auto field = [&](int i) { return bigEndian32(data.data() + 4 * i); };
    const uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5);
    const uint32_t byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12);
    const uint32_t redMask = field(14), greenMask = field(15), blueMask = field(16), colors = field(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24))
        return false;
    const size_t pixels = size_t(headerSize) + size_t(colors) * 12;
    if (data.size() < pixels + size_t(bytesPerLine) * height)
        return false;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);
    const unsigned bytes = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = data.data() + pixels + size_t(y) * bytesPerLine + size_t(x) * bytes;
            uint32_t v = 0;
            for (unsigned b = 0; b < bytes; ++b)
                v |= uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b));
            uint8_t* o = &image.rgb[(size_t(y) * width + x) * 3];
            o[0] = uint8_t((v & redMask) >> shiftOf(redMask));
            o[1] = uint8_t((v & greenMask) >> shiftOf(greenMask));
            o[2] = uint8_t((v & blueMask) >> shiftOf(blueMask));
        }
    return true;
}

bool readPng(const std::string& path, Image& image)
{
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    if (!pixels)
        return false;
    image.width = unsigned(w);
    image.height = unsigned(h);
    image.rgb.assign(pixels, pixels + size_t(w) * h * 3);
    stbi_image_free(pixels);
    return true;
}

// Pixels whose channels differ by more than one step.
long differingPixels(const Image& a, const Image& b)
{
    if (a.width != b.width || a.height != b.height)
        return -1;
    long count = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        count += std::abs(a.rgb[i] - b.rgb[i]) > 1 || std::abs(a.rgb[i + 1] - b.rgb[i + 1]) > 1 ||
                 std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > 1;
    return count;
}

class Display : public ::testing::Test {
protected:
    std::string dir;
    std::string display;
    std::unique_ptr<Child> server;

    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xwd"})
            if (!onPath(tool))
                GTEST_SKIP() << tool << " is not installed";
        char path[] = "/tmp/hollowave-display-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        dir = path;
        // -displayfd lets the server pick a free display and tell us which.
        server = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            std::vector<std::string>{}, 3);
        std::string number;
        ASSERT_TRUE(server->readLine(number, 15000)) << "Xvfb did not start";
        display = ":" + number;
        // The pointer starts in the middle of the screen; parked in a corner it cannot hover a knob.
        ASSERT_EQ(run({"xdotool", "mousemove", "1279", "1023"}, display), 0);
    }

    void TearDown() override
    {
        server.reset();
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }

    bool screenshotMatches(const std::string& window, const std::string& reference, long& differing)
    {
        Image expected, shot;
        if (!readPng(reference, expected))
            return false;
        const std::string file = dir + "/shot.xwd";
        // The window may still be on its way to the screen; the last try decides.
        for (int attempt = 0; attempt < 60; ++attempt) {
            if (run({"xwd", "-silent", "-id", window, "-out", file}, display) == 0 && readXwd(file, shot)) {
                differing = differingPixels(expected, shot);
                if (differing == 0)
                    return true;
            }
            usleep(100000);
        }
        return false;
    }

    // Starts the viewer and gives its window id, or an empty text.
    std::string startViewer(Child& viewer)
    {
        std::string ready;
        if (!viewer.running() || !viewer.readLine(ready, 15000) || ready.compare(0, 6, "ready ") != 0)
            return std::string();
        return ready.substr(6);
    }
};

// Lines of the viewer up to and including the end of one edit of the given index.
std::vector<std::string> readEdit(Child& viewer, unsigned index)
{
    std::vector<std::string> lines;
    std::string line;
    const std::string end = "end " + std::to_string(index) + " ";
    while (viewer.readLine(line, 5000)) {
        lines.push_back(line);
        if (line.compare(0, end.size(), end) == 0)
            break;
    }
    return lines;
}

TEST_F(Display, ViewerShowsTheSnapshotAndTurnsClicksIntoEdits)
{
    const std::string reference = dir + "/default.png";
    ASSERT_EQ(run({HOLLOWAVE_SNAPSHOT, "-o", reference}, display), 0);

    Child viewer({HOLLOWAVE_VIEWER}, {"DISPLAY=" + display});
    const std::string window = startViewer(viewer);
    ASSERT_FALSE(window.empty()) << "the viewer did not come up";

    long differing = 0;
    EXPECT_TRUE(screenshotMatches(window, reference, differing)) << differing << " pixels differ";

    // A click on the bypass button (design 902, 146 at 5/6 scale).
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, "752", "122", "click", "1"}, display), 0);
    const std::vector<std::string> bypass = readEdit(viewer, kBypass);
    ASSERT_EQ(bypass.size(), 3u);
    EXPECT_EQ(bypass[0], "begin 16 bypass");
    EXPECT_EQ(bypass[1], "set 16 bypass 1");
    EXPECT_EQ(bypass[2], "end 16 bypass");

    // A drag 30 pixels (36 design units, a fifth of the travel) up on the threshold knob.
    ASSERT_EQ(run({"xdotool", "mousemove", "--window", window, "325", "242", "mousedown", "1", "mousemove", "--window",
                   window, "325", "227", "mousemove", "--window", window, "325", "212", "mouseup", "1"},
                  display),
              0);
    const std::vector<std::string> drag = readEdit(viewer, kThreshold);
    ASSERT_GE(drag.size(), 3u);
    EXPECT_EQ(drag.front(), "begin 2 threshold");
    EXPECT_EQ(drag.back(), "end 2 threshold");
    float dragged = 0.0f;
    ASSERT_EQ(std::sscanf(drag[drag.size() - 2].c_str(), "set 2 threshold %f", &dragged), 1) << drag[drag.size() - 2];
    EXPECT_NEAR(dragged, -16.0f, 1e-3f);

    // One wheel notch up on the same knob.
    ASSERT_EQ(run({"xdotool", "click", "4"}, display), 0);
    const std::vector<std::string> wheel = readEdit(viewer, kThreshold);
    ASSERT_EQ(wheel.size(), 3u);
    float scrolled = 0.0f;
    ASSERT_EQ(std::sscanf(wheel[1].c_str(), "set 2 threshold %f", &scrolled), 1) << wheel[1];
    EXPECT_NEAR(scrolled, -15.4f, 1e-3f);

    // The window now shows what the snapshot tool draws for those values with the pointer resting on
    // the threshold knob.
    const std::string after = dir + "/after.png";
    char set[64];
    std::snprintf(set, sizeof(set), "threshold=%.9g", static_cast<double>(scrolled));
    ASSERT_EQ(run({HOLLOWAVE_SNAPSHOT, "-o", after, "--set", "bypass=1", "--set", set, "--hover", "2"}, display), 0);
    EXPECT_TRUE(screenshotMatches(window, after, differing)) << differing << " pixels differ";
}

TEST_F(Display, ViewerReplaysTheMetersOfARenderReport)
{
    // One block, so the replay holds still; a header line as the renderer writes it.
    const std::string report = dir + "/report.csv";
    std::ofstream(report) << "block,in_peak,out_peak,key_peak,reduction\n0,-6,-12.5,-20,7.5\n";
    const std::string reference = dir + "/meters.png";
    ASSERT_EQ(run({HOLLOWAVE_SNAPSHOT, "-o", reference, "--set", "in_peak=-6", "--set", "out_peak=-12.5", "--set",
                   "key_peak=-20", "--set", "reduction=7.5"},
                  display),
              0);

    Child viewer({HOLLOWAVE_VIEWER, "--report", report}, {"DISPLAY=" + display});
    const std::string window = startViewer(viewer);
    ASSERT_FALSE(window.empty()) << "the viewer did not come up";
    long differing = 0;
    EXPECT_TRUE(screenshotMatches(window, reference, differing)) << differing << " pixels differ";
}

} // namespace

// hollowave-render as a user runs it: files in, a file out, the same samples as the plug-in
// run in process, and clear refusals that leave nothing behind.
#include "DemoSignals.hpp"
#include "DuckStatistics.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Samples lie frame by frame: channel c of frame f is at f * channels + c, so the right sample of
// stereo frame 3 is element 7. at() checks no bounds, and frames() divides by channels, which must
// therefore not be zero. A default one is stereo at 48 kHz with no frames.
struct Audio {
    int rate = 48000;
    int channels = 2;
    std::vector<float> interleaved;
    size_t frames() const { return interleaved.size() / size_t(channels); }
    float at(size_t frame, int channel) const { return interleaved[frame * size_t(channels) + size_t(channel)]; }
};

// The default format stores 32-bit floats, so samples pass through the file unchanged. The exact
// comparisons between the tool's output and the in-process run depend on that. A failed ASSERT
// leaves only this helper; the calling test goes on.
void writeAudio(const fs::path& path, const Audio& audio, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_INFO info{};
    info.samplerate = audio.rate;
    info.channels = audio.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << path;
    sf_writef_float(file, audio.interleaved.data(), sf_count_t(audio.frames()));
    sf_close(file);
}

// A file that cannot be opened gives an empty Audio instead of a failure here, so callers find out
// by comparing frame counts or samples with what they expect.
Audio readAudio(const fs::path& path)
{
    // libsndfile wants the format field to be zero when a file is opened for reading, then fills
    // in the rate, channels and frame count used below.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    Audio audio;
    if (file == nullptr)
        return audio;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.interleaved.resize(size_t(info.frames) * size_t(info.channels));
    sf_readf_float(file, audio.interleaved.data(), info.frames);
    sf_close(file);
    return audio;
}

// The length is taken from left, so right must have at least as many samples.
Audio stereo(const std::vector<float>& left, const std::vector<float>& right, int rate = 48000)
{
    Audio audio;
    audio.rate = rate;
    for (size_t i = 0; i < left.size(); ++i) {
        audio.interleaved.push_back(left[i]);
        audio.interleaved.push_back(right[i]);
    }
    return audio;
}

struct ToolRun {
    int status;
    std::string output; // standard output, and standard error unless it went to a file
};

// Standard error goes into `errorFile` when one is named, else along with standard output.
ToolRun renderTool(const std::vector<std::string>& arguments, const fs::path& errorFile = {})
{
    std::string command = HOLLOWAVE_RENDER;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    // The redirection is added after the last argument. With 2>&1 the error text joins standard
    // output in the pipe read below; with a file name the pipe carries standard output alone.
    command += errorFile.empty() ? " 2>&1" : " 2>'" + errorFile.string() + "'";
    ToolRun run{-1, {}};
    std::FILE* pipe = popen(command.c_str(), "r");
    char buffer[512];
    // fgets hands over at most 511 characters at a time, so a longer line arrives in pieces and is
    // joined again here. Reading until the end before pclose lets the tool write everything it has
    // to say.
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so the code has to be unpacked. A tool
    // ended by a signal gives -1, which matches neither the 0 nor the 2 the tests expect, so a
    // crash cannot pass for a refusal.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The plug-in run in process as the tool promises to run it.
Audio processInProcess(const Audio& main, const Audio* key, uint32_t block, const std::vector<std::pair<uint32_t, float>>& settings,
                       int program = -1)
{
    // The order matters: block size and rate before the instance is built, then the program, then
    // the single settings so that they end up on top of the program's values, and activation last,
    // before the first block.
    DISTRHO::setNextInstanceAudioSetup(block, main.rate);
    DISTRHO::PluginInstance instance;
    // Program 0 is a real program, so "no program" is -1 and the test is for zero or above.
    if (program >= 0)
        instance.loadProgram(uint32_t(program));
    for (auto [index, value] : settings)
        instance.setParameterValue(index, value);
    instance.activate();
    const size_t frames = main.frames();
    std::vector<float> inL(frames), inR(frames), keyL(frames, 0.0f), keyR(frames, 0.0f), outL(frames), outR(frames);
    for (size_t i = 0; i < frames; ++i) {
        inL[i] = main.at(i, 0);
        // channels - 1 is 0 for mono and 1 for stereo, so a mono file feeds both sides from its
        // one channel. The key below is treated in the same way.
        inR[i] = main.at(i, main.channels - 1);
        // The key buffers start as zeros and are as long as the main input: a shorter key is
        // followed by silence, and whatever a longer key has beyond the main's end is ignored.
        if (key && i < key->frames()) {
            keyL[i] = key->at(i, 0);
            keyR[i] = key->at(i, key->channels - 1);
        }
    }
    // The last block may be short: 96000 frames in blocks of 512 make 187 full blocks and one of
    // 256. The tool has to cut the audio at the same places for the samples to agree exactly.
    for (size_t start = 0; start < frames; start += block) {
        const uint32_t n = uint32_t(std::min<size_t>(block, frames - start));
        // Without a key the plug-in gets null pointers for inputs 2 and 3, not buffers of silence.
        const float* inputs[4] = {&inL[start], &inR[start], key ? &keyL[start] : nullptr, key ? &keyR[start] : nullptr};
        float* outputs[2] = {&outL[start], &outR[start]};
        instance.run(inputs, outputs, n);
    }
    return stereo(outL, outR, main.rate);
}

// Gives each test a folder of its own under the system's temporary directory. The process id keeps
// test processes running side by side apart, and the test name separates tests within one process.
// TearDown deletes the folder with all it holds, also after a failed assertion.
class RenderTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        fFolder = fs::temp_directory_path() / ("hollowave-render-test-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(fFolder);
    }
    void TearDown() override { fs::remove_all(fFolder); }
    fs::path path(const std::string& name) const { return fFolder / name; }
    std::vector<std::string> filesIn() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(fFolder))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, so the names are sorted to be comparable
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path fFolder;
};

// Two seconds at 48 kHz, 96000 frames.
const size_t kFrames = 48000 * 2;

} // namespace

TEST_F(RenderTool, OutputEqualsThePlugInRunInProcess)
{
    using namespace hollowave::signals;
    // Left and right differ in both the main input and the key, so swapped or merged channels
    // would show in the comparison.
    const Audio main = stereo(bassLine(48000, kFrames), noise(0.2, kFrames, 5));
    const Audio key = stereo(kickPattern(48000, kFrames), kickPattern(48000, kFrames, 100.0));
    writeAudio(path("main.wav"), main);
    writeAudio(path("key.wav"), key);

    // Each case states the same run twice: extra holds the command-line words, while block,
    // settings and program are what processInProcess gets. The two have to be changed together.
    struct Case {
        std::vector<std::string> extra;
        uint32_t block;
        std::vector<std::pair<uint32_t, float>> settings;
        int program;
    };
    // The first case passes no --block, so it also pins the tool's default of 512 frames. In the
    // last, 99999 lies far above the 12000 Hz that the listing gives as the frequency's upper
    // limit, and both runs must treat it alike.
    const Case cases[] = {
        {{}, 512, {}, -1},
        {{"--block", "100", "--program", "3", "--set", "threshold=-36.5", "--set", "monitor=2"}, 100,
         {{DISTRHO::kThreshold, -36.5f}, {DISTRHO::kMonitor, 2.0f}}, 3},
        {{"--block", "1024", "--set", "mix=40", "--set", "frequency=99999"}, 1024,
         {{DISTRHO::kMix, 40.0f}, {DISTRHO::kFrequency, 99999.0f}}, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {path("main.wav").string(), "--sidechain", path("key.wav").string(), "-o",
                                              path("out.wav").string()};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ToolRun run = renderTool(arguments);
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("peak input"), std::string::npos);
        const Audio out = readAudio(path("out.wav"));
        const Audio expected = processInProcess(main, &key, c.block, c.settings, c.program);
        // The output must have exactly as many frames as the input, even where the last block is
        // short: with blocks of 1024 it has 768 frames.
        ASSERT_EQ(out.frames(), main.frames());
        EXPECT_EQ(out.interleaved, expected.interleaved) << "block " << c.block;
    }
}

TEST_F(RenderTool, MonoFeedsBothChannelsAndAShortSidechainIsPaddedWithSilence)
{
    using namespace hollowave::signals;
    Audio main;
    main.channels = 1;
    main.interleaved = bassLine(48000, kFrames);
    Audio key;
    key.channels = 1;
    // The key stops after 32000 of the main's 96000 frames, which leaves two thirds of the render
    // to run on padding.
    key.interleaved = kickPattern(48000, kFrames / 3);
    writeAudio(path("main.wav"), main);
    writeAudio(path("key.wav"), key);

    const ToolRun run = renderTool({path("main.wav").string(), "--sidechain", path("key.wav").string(), "-o", path("out.wav").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const Audio out = readAudio(path("out.wav"));
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.interleaved, processInProcess(main, &key, 512, {}).interleaved);
    // With the kick over, the reduction releases and the output ends up equal on both sides.
    EXPECT_EQ(out.at(kFrames - 1, 0), out.at(kFrames - 1, 1));
}

TEST_F(RenderTool, ReportHasTheFourMetersOfEveryBlockAndFormatFollowsTheExtension)
{
    using namespace hollowave::signals;
    const Audio main = stereo(bassLine(48000, 10000), bassLine(48000, 10000));
    writeAudio(path("main.wav"), main);
    const ToolRun run = renderTool({path("main.wav").string(), "-o", path("out.flac").string(), "--block", "256", "--report",
                                    path("meters.csv").string(), "--plot", path("reduction.png").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream report(path("meters.csv"));
    std::string line;
    std::getline(report, line);
    EXPECT_EQ(line, "block,in_peak,out_peak,key_peak,reduction");
    size_t rows = 0;
    while (std::getline(report, line))
        ++rows;
    // Division rounded up: 10000 frames in blocks of 256 are 39 full blocks and one of 16 frames,
    // so 40 rows after the header.
    EXPECT_EQ(rows, (10000u + 255u) / 256u);

    SF_INFO info{};
    SNDFILE* file = sf_open(path("out.flac").c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    // The format field also holds the sample encoding; the mask leaves just the container, which
    // is what the extension chooses.
    EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_FLAC);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.frames, 10000);
    sf_close(file);

    std::ifstream plot(path("reduction.png"), std::ios::binary);
    char signature[8] = {};
    plot.read(signature, 8);
    // These eight bytes open every PNG file. If the plot is missing the buffer keeps its zeros and
    // the comparison fails.
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST_F(RenderTool, BadInputGetsOneClearLineStatusTwoAndLeavesNothingBehind)
{
    using namespace hollowave::signals;
    writeAudio(path("main.wav"), stereo(bassLine(48000, 4800), bassLine(48000, 4800)));
    Audio surround;
    surround.channels = 3;
    surround.interleaved.assign(3 * 4800, 0.1f);
    writeAudio(path("surround.wav"), surround);
    {
        // The inner braces end the stream's life here, so the text is written out and the file
        // closed before the tool reads it.
        std::ofstream junk(path("junk.wav"));
        junk << "this is not audio";
    }
    const std::string main = path("main.wav").string();
    const std::string out = path("out.wav").string();

    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // An unknown symbol must be answered with the list of valid ones, hence the parameter names as
    // expected text. "4x" makes sure that a value with trailing characters is refused and not read
    // as 4.
    const Case cases[] = {
        {{path("missing.wav").string(), "-o", out}, "cannot read"},
        {{path("junk.wav").string(), "-o", out}, "cannot read"},
        {{path("surround.wav").string(), "-o", out}, "3 channels"},
        {{main, "-o", out, "--set", "loudness=3"}, "frequency, width, threshold"},
        {{main, "-o", out, "--set", "in_peak=3"}, "is a meter"},
        {{main, "-o", out, "--set", "ratio=four"}, "must be a number"},
        {{main, "-o", out, "--set", "ratio=4x"}, "must be a number"},
        {{main, "-o", out, "--program", "6"}, "0 to 5"},
        {{main, "-o", out, "--block", "0"}, "--block"},
        {{main, "-o", path("out.mp9").string()}, "extension"},
        {{main, "-o", main}, "overwrite the input"},
        {{main}, "no output file"},
    };
    for (const Case& c : cases) {
        const ToolRun run = renderTool(c.arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        const std::string firstLine = run.output.substr(0, run.output.find('\n'));
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the tool's name.
        EXPECT_EQ(firstLine.rfind("hollowave-render: ", 0), 0u) << run.output;
        EXPECT_NE(firstLine.find(c.says), std::string::npos) << firstLine;
        // Comparing the whole folder, not just looking for out.wav, also catches partial or
        // temporary files. It holds for each case because the earlier ones left nothing either.
        EXPECT_EQ(filesIn(), (std::vector<std::string>{"junk.wav", "main.wav", "surround.wav"}))
            << firstLine;
    }
    // The input asked to be overwritten is intact.
    EXPECT_EQ(readAudio(path("main.wav")).frames(), 4800u);
}

// A kick recorded at 44.1 or 96 kHz keys a bass at 48 kHz as the same kick made at 48 kHz does:
// resampled, not refused, and in time. The measure is the largest change of the output's level
// against the plug-in run with the kick made at 48 kHz, where the bass plays: resampling alone
// moves it by 0.01 to 0.07 dB (the kick made at 96 kHz is itself a hair different), a key one
// millisecond late by more than 4 dB (the control below).
TEST_F(RenderTool, ASidechainAtAnotherRateIsResampledInTime)
{
    using namespace hollowave::signals;
    const size_t seconds = 3;
    const Audio main = stereo(bassLine(48000, 48000 * seconds), bassLine(48000, 48000 * seconds));
    writeAudio(path("main.wav"), main);
    const std::vector<float> nativeKick = kickPattern(48000, 48000 * seconds);
    const Audio native = stereo(nativeKick, nativeKick);
    const Audio expected = processInProcess(main, &native, 512, {}, 0);
    // Compares left channels only, and only where the dry bass exceeds 0.05, because dividing by
    // samples near a zero crossing would blow up tiny differences. The result is the largest
    // difference relative to the dry sample, in dB: 0.2 dB is about 2.3 percent, 0.5 dB about 5.9.
    // The output must not be longer than the expected one, which is indexed alongside it.
    auto largestLevelChangeDb = [&](const Audio& output) {
        double largest = 0.0;
        for (size_t i = 0; i < output.frames(); ++i) {
            const double dry = std::fabs(main.at(i, 0));
            if (dry > 0.05)
                largest = std::max(largest, std::fabs(output.at(i, 0) - expected.at(i, 0)) / dry);
        }
        return 20.0 * std::log10(1.0 + largest);
    };

    // 48 zeros in front and the last 48 samples dropped: one millisecond late at 48 kHz, with the
    // length unchanged.
    std::vector<float> lateKick(48, 0.0f);
    lateKick.insert(lateKick.end(), nativeKick.begin(), nativeKick.end() - 48);
    const Audio late = stereo(lateKick, lateKick);
    // Shows that the measure reacts to a timing error; without this, the 0.2 dB limit below could
    // be met by a measure that notices nothing.
    EXPECT_GT(largestLevelChangeDb(processInProcess(main, &late, 512, {}, 0)), 0.5);

    for (const int rate : {44100, 96000}) {
        SCOPED_TRACE(rate);
        // The frame count grows with the rate, so each kick lasts the same three seconds: 132300
        // frames at 44.1 kHz, 288000 at 96 kHz.
        const std::vector<float> kick = kickPattern(rate, size_t(rate) * seconds);
        writeAudio(path("key.wav"), stereo(kick, kick, rate));
        const ToolRun run = renderTool({path("main.wav").string(), "--sidechain", path("key.wav").string(), "-o",
                                        path("out.wav").string(), "--program", "0"});
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("hollowave-render: the sidechain runs at " + std::to_string(rate) +
                                  " Hz: resampled to the main input's 48000 Hz"),
                  std::string::npos)
            << run.output;
        const Audio rendered = readAudio(path("out.wav"));
        ASSERT_EQ(rendered.frames(), expected.frames());
        EXPECT_LT(largestLevelChangeDb(rendered), 0.2);
    }
}

// --list shows what --set and --program accept without the source: each control's range, unit
// and default, and the programs by number and name; the meters are not settable and not listed.
TEST_F(RenderTool, ListingShowsRangesUnitsDefaultsAndPrograms)
{
    const ToolRun run = renderTool({"--list"});
    ASSERT_EQ(run.status, 0) << run.output;
    // Finds the line that starts with two spaces, the symbol and a space, so a symbol is matched
    // whole and not as part of a longer one or inside a description. The result leaves out the
    // line breaks, and is empty when there is no such line.
    auto lineOf = [&](const std::string& start) {
        const size_t at = run.output.find("\n  " + start + " ");
        return at == std::string::npos ? std::string() : run.output.substr(at + 1, run.output.find('\n', at + 1) - at - 1);
    };
    struct Case {
        const char* symbol;
        std::vector<const char*> shows;
    };
    // The spaces around a default such as " 1 " matter: in "0 to 1, whole" the 1 is followed by a
    // comma, so the range alone cannot satisfy the check for the default.
    const Case cases[] = {
        {"frequency", {"30 to 12000", "Hz", " 80 ", "Frecuencia"}},
        {"width", {"0.3 to 4", "oct", "2.5", "Anchura"}},
        {"release", {"10 to 1500", "ms", "140", "Recuperacion"}},
        {"monitor", {"0 to 2, whole", "Escucha"}},
        {"key_gain", {"-24 to 24", "dB", "Ganancia detector"}},
        {"link", {"0 to 1, whole", " 1 ", "Vincular detector"}},
    };
    for (const Case& c : cases) {
        const std::string line = lineOf(c.symbol);
        ASSERT_FALSE(line.empty()) << c.symbol << " missing from:\n" << run.output;
        for (const char* text : c.shows)
            EXPECT_NE(line.find(text), std::string::npos) << "'" << text << "' not in: " << line;
    }
    EXPECT_TRUE(lineOf("in_peak").empty()) << "meters are not settable";
    for (const char* program : {"0  01 - Kick / 808", "3  04 - Bombeo de banda completa", "5  06 - Inicio neutro"})
        EXPECT_NE(run.output.find(program), std::string::npos) << program;
}

// The built-in demo shows what the plug-in is for: it ducks on the kicks and the level comes
// back between them, and the summary says how deep, how often and how fast.
TEST_F(RenderTool, DemoDucksAndRecoversAndTheSummarySaysSo)
{
    ASSERT_EQ(renderTool({"--make-demo", fFolder.string()}).status, 0);
    const ToolRun run = renderTool({path("bass.wav").string(), "--sidechain", path("kick.wav").string(), "-o",
                                    path("ducked.wav").string(), "--program", "0"});
    // Two full groups of eight seconds give 14 kicks and the remaining four seconds give 4 more,
    // so 18 in 20 s, or 54 a minute.
    ASSERT_EQ(run.status, 0) << run.output;
    // 20 s of kicks, seven in every eight seconds, each one a full 6 dB duck that recovers.
    EXPECT_NE(run.output.find("ducks          18 (54 a minute), 6.00 dB deep on average"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("18 of 18 ducks back under 0.1 dB"), std::string::npos) << run.output;
    const size_t reducing = run.output.find("reducing");
    ASSERT_NE(reducing, std::string::npos);
    // "reducing" has eight letters, so parsing starts right behind it. stod skips the blanks and
    // stops at the first character that is not part of the number.
    const double share = std::stod(run.output.substr(reducing + 8));
    EXPECT_GT(share, 40.0) << run.output;
    EXPECT_LT(share, 90.0) << run.output;
}

// Ducks counted from the reduction of each block: one starts at 0.1 dB and ends back under
// it; its depth is its deepest block, its recovery the time from there until it is back.
TEST(DuckStatistics, CountsDepthsAndRecoveries)
{
    hollowave::render::DuckStatistics ducks;
    // Blocks of 0.1 s: a 6 dB duck back after 0.3 s, a 3 dB duck back after 0.1 s, then a
    // 2 dB duck that has not ended when the render does.
    for (float db : {0.0f, 6.0f, 4.0f, 1.0f, 0.05f, 0.0f, 3.0f, 0.0f, 0.0f, 2.0f})
        ducks.addBlock(db, 4800, 48000.0);
    // The summary is taken while the third duck is still open, so that one counts towards the
    // ducks and their depth but not towards the recoveries.
    const hollowave::render::DuckSummary s = ducks.summary();
    EXPECT_EQ(s.ducks, 3u);
    EXPECT_EQ(s.recovered, 2u);
    EXPECT_NEAR(s.averageDepthDb, (6.0 + 3.0 + 2.0) / 3.0, 1e-9);
    // The first duck spans the blocks at 6, 4 and 1 dB and is over at 0.05, three blocks of 0.1 s
    // after its deepest; the second takes one block. The median of the two is 0.2 s.
    EXPECT_NEAR(s.medianRecoverySeconds, (0.3 + 0.1) / 2.0, 1e-9);
    // Five of the ten blocks reduce: 6, 4, 1, 3 and 2 dB. The block at 0.05 dB lies under the 0.1
    // dB limit and is not counted.
    EXPECT_NEAR(s.reducingShare, 0.5, 1e-9);
}

namespace {

struct SplitRun {
    int status;
    std::string out, err;
};

// Runs the tool with standard error sent to errorFile, then reads that file once the tool has
// ended. The status and standard output come straight from renderTool.
SplitRun renderToolSplit(const std::vector<std::string>& arguments, const fs::path& errorFile)
{
    const ToolRun run = renderTool(arguments, errorFile);
    SplitRun split{run.status, run.output, {}};
    std::ifstream err(errorFile);
    split.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return split;
}

// The symbol=value lines of a proposal, in their order.
std::vector<std::pair<uint32_t, float>> proposalIn(const std::string& out)
{
    std::vector<std::pair<uint32_t, float>> settings;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // The whole text before the equals sign must be the symbol, so a name that merely begins
        // alike does not match. The search covers input parameters only, and lines with another
        // name on the left are passed over.
        for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i)
            if (line.compare(0, equals, DISTRHO::kParameterTable[i].symbol) == 0)
                settings.emplace_back(i, std::stof(line.substr(equals + 1)));
    }
    return settings;
}

} // namespace

// Learn on the demo: a proposal in table order with a reason for each line, a picture, and a
// render with it that ducks on every kick and comes back after each.
TEST_F(RenderTool, LearnOnTheDemoProposesSettingsThatDuckEveryKick)
{
    ASSERT_EQ(renderTool({"--make-demo", fFolder.string()}).status, 0);
    const SplitRun run = renderToolSplit({path("bass.wav").string(), "--sidechain", path("kick.wav").string(), "--learn",
                                          "-o", path("learned.wav").string(), "--plot", path("cut.png").string()},
                                         path("stderr.txt"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const auto proposal = proposalIn(run.out);
    ASSERT_GE(proposal.size(), 9u) << run.out;
    for (size_t i = 0; i < proposal.size(); ++i) {
        if (i > 0) {
            // Strictly rising indices also mean that no parameter is proposed twice.
            EXPECT_LT(proposal[i - 1].first, proposal[i].first) << "parameter-table order";
        }
        const char* symbol = DISTRHO::kParameterTable[proposal[i].first].symbol;
        // The line break put in front lets the first line of the error text match like the others,
        // while a symbol in the middle of a line does not count as a reason.
        EXPECT_NE(("\n" + run.err).find(std::string("\n") + symbol + "="), std::string::npos) << symbol << " has no reason\n"
                                                                                          << run.err;
    }
    EXPECT_NE(run.err.find("frequency="), std::string::npos);
    EXPECT_NE(run.err.find(": the key covers the main most between "), std::string::npos) << run.err;
    // 20 s of the demo: seven kicks in every eight seconds.
    EXPECT_NE(run.out.find("ducks          18 "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("18 of 18 ducks back under 0.1 dB"), std::string::npos) << run.out;
    EXPECT_TRUE(fs::is_regular_file(path("cut.png")));
    // Learn's own picture sits next to the plot, with "-learn" added before the extension, so
    // neither replaces the other.
    EXPECT_TRUE(fs::is_regular_file(path("cut-learn.png")));
}

// An explicit --set is kept, not proposed, and wins in the render; the rest is the proposal.
TEST_F(RenderTool, LearnRendersWithTheProposalAndTheExplicitSettingsOnTop)
{
    using namespace hollowave::signals;
    const size_t frames = 48000 * 4;
    const Audio main = stereo(bassLine(48000, frames), bassLine(48000, frames));
    const std::vector<float> kicks = kickPattern(48000, frames, 60.0);
    const Audio key = stereo(kicks, kicks);
    writeAudio(path("main.wav"), main);
    writeAudio(path("key.wav"), key);
    const SplitRun run = renderToolSplit({path("main.wav").string(), "--sidechain", path("key.wav").string(), "--learn",
                                          "--program", "2", "--set", "frequency=300", "-o", path("out.wav").string()},
                                         path("stderr.txt"));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    // These values are read back from the printed text, so the exact comparison at the end holds
    // only if the printed digits give the same floats the tool rendered with.
    auto settings = proposalIn(run.out);
    for (const auto& setting : settings)
        EXPECT_NE(setting.first, uint32_t(DISTRHO::kFrequency)) << "an explicit setting is never proposed";
    // Adding the frequency by hand completes the three layers: program 2 at the bottom, the
    // proposal over it, the explicit setting on top.
    settings.emplace_back(DISTRHO::kFrequency, 300.0f);
    const Audio expected = processInProcess(main, &key, 512, settings, 2);
    const Audio rendered = readAudio(path("out.wav"));
    ASSERT_EQ(rendered.interleaved.size(), expected.interleaved.size());
    EXPECT_TRUE(rendered.interleaved == expected.interleaved);
}

TEST_F(RenderTool, LearnOnMaterialWithNothingToLearnFromSaysWhyWithStatusTwoAndNoOutput)
{
    using namespace hollowave::signals;
    const size_t frames = 48000 * 3;
    const std::vector<float> bass = bassLine(48000, frames);
    writeAudio(path("main.wav"), stereo(bass, bass));
    std::vector<float> faint = kickPattern(48000, frames, 60.0);
    // 0.0009 is about -60.9 dB, which puts a kick that peaks at full scale just under the -60 dBFS
    // limit.
    for (float& s : faint)
        s *= 0.0009f;
    writeAudio(path("faint.wav"), stereo(faint, faint));
    const std::vector<float> endless = noise(0.5, frames);
    writeAudio(path("endless.wav"), stereo(endless, endless));
    const std::vector<float> shortBass = bassLine(48000, 24000);
    writeAudio(path("short.wav"), stereo(shortBass, shortBass));

    // message is looked for in standard error, and rest says whether standard output must still
    // hold a frequency line.
    struct Case {
        std::string main, key, message;
        bool rest; // the bands are still proposed
    };
    // The second case is both too short, with 24000 frames or 0.50 s, and too faint; it expects
    // the message about the length, so that check has to win over the one for level.
    const Case cases[] = {
        {"main.wav", "faint.wav", "hollowave-render: nothing to learn from: the sidechain stays below -60 dBFS\n", false},
        {"short.wav", "faint.wav", "hollowave-render: the material lasts 0.50 s: Learn needs at least one second\n", false},
        {"main.wav", "endless.wav", "hollowave-render: the sidechain never pauses", true},
    };
    for (const Case& c : cases) {
        const SplitRun run = renderToolSplit({path(c.main).string(), "--sidechain", path(c.key).string(), "--learn", "-o",
                                              path("out.wav").string()},
                                             path("stderr.txt"));
        EXPECT_EQ(run.status, 2) << c.key;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("frequency=") != std::string::npos, c.rest) << run.out;
        // No case may propose a threshold, not even the endless noise, for which the frequency is
        // still printed.
        EXPECT_EQ(run.out.find("threshold="), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(path("out.wav"))) << c.key;
    }
}

// Where users put the bundle: a folder with spaces and letters beyond ASCII loads like any other
// (paths travel as UTF-8 and reach the system as UTF-16 on Windows), and a module taken out of
// its bundle says so in one diagnostics line instead of failing silently or crashing.
#include "StderrCapture.hpp"
#include "Utf8Arguments.hpp"
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace vst3host;
namespace fs = std::filesystem;
using hollowave::testsupport::pathFromUtf8;

// A folder of its own under the temporary folder, removed again when the test ends.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& utf8Name)
        : fPath(fs::temp_directory_path() / pathFromUtf8(utf8Name + " " + std::to_string(std::rand())))
    {
        fs::create_directories(fPath);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(fPath, ignored);
    }
    const fs::path& path() const { return fPath; }
    std::string utf8(const fs::path& inside) const { return (fPath / inside).u8string(); }

private:
    fs::path fPath;
};

TEST(Vst3BundlePath, ABundleInAFolderWithSpacesAndNonAsciiLettersLoadsAndProcesses)
{
    ScratchFolder folder(u8"Plug-ins de prueba \u00f1and\u00fa \u00c5r");
    const fs::path bundle = folder.path() / "Morvane-Hollowave.vst3";
    fs::copy(pathFromUtf8(HOLLOWAVE_VST3_BUNDLE), bundle, fs::copy_options::recursive);

    hollowave::testsupport::clearEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT");
    StderrCapture capture;
    Module module(bundle.u8string());
    ASSERT_NE(module.factory(), nullptr);
    EXPECT_EQ(capture.lines(), 0) << capture.text();
    PluginPair pair(module);
    ASSERT_TRUE(pair.initialized);
    pair.start(256, 48000.0);
    AudioBlock block(256);
    for (auto& channel : block.channels)
        channel.assign(channel.size(), 0.25f);
    EXPECT_EQ(pair.processor->process(&block.data), kResultOk);
    // Audio comes through (ducked by the steady sidechain, so below the input but not silent).
    EXPECT_GT(block.channels[4][255], 0.0f);
    EXPECT_LT(block.channels[4][255], 0.25f);
}

TEST(Vst3BundlePath, AModuleOutOfItsBundleLoadsWithOneLineSayingWhereItBelongs)
{
    ScratchFolder folder(u8"suelto \u00e9t\u00e9");
    const std::string inBundle = hollowave::testsupport::vst3ModulePathInBundle(HOLLOWAVE_VST3_BUNDLE);
    const fs::path alone = folder.path() / pathFromUtf8(inBundle).filename();
    fs::copy_file(pathFromUtf8(inBundle), alone);

    hollowave::testsupport::clearEnvironment("DPF_CAPTURE_CONSOLE_OUTPUT");
    StderrCapture capture;
    hollowave::testsupport::LoadedModule file(alone.u8string());
    ASSERT_TRUE(file.loaded()) << file.error();
    auto getFactory = file.function<GetPluginFactoryFunction>("GetPluginFactory");
    ASSERT_NE(getFactory, nullptr);
    ASSERT_TRUE(file.enterVst3()) << file.error();
    const std::string text = capture.text();
    EXPECT_EQ(capture.lines(), 1) << text;
    EXPECT_NE(text.find("not inside its bundle"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Contents")), std::string::npos) << text;
    EXPECT_NE(text.find(hollowave::testsupport::kVst3ArchitectureFolder), std::string::npos) << text;

    // Still a working module for a host that takes it as it is.
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->countClasses(), 2);
    factory->release();
    file.exitVst3();
}

} // namespace

// Module entry points and the module-wide state. Linux hosts call ModuleEntry right after
// loading and ModuleExit before unloading; Windows hosts call InitDll and ExitDll, and the
// loader calls DllMain. Either way the first entry reads the probe instance and the last exit
// frees it.
#include "Vst3Module.hpp"

#include "DiagnosticsLog.hpp"
#include "PluginInfo.hpp"
#include "PluginInstance.hpp"

#include <new>

#ifdef _WIN32
#include <windows.h>
#define HOLLOWAVE_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#include <dlfcn.h>
#define HOLLOWAVE_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace DISTRHO::vst3 {

namespace {
// Entries not yet matched by an exit. Only the step from 0 to 1 does the set-up and only the step
// from 1 to 0 frees the probe. It is a plain int, so entries and exits must not run at the same
// time.
int gEntryCount = 0;
constexpr uint32_t kWordDpf = fourCharCode('D', 'P', 'F', ' ');
#ifdef _WIN32
constexpr char kArchitectureFolder[] = "x86_64-win";
#elif defined(__aarch64__)
constexpr char kArchitectureFolder[] = "aarch64-linux";
#else
constexpr char kArchitectureFolder[] = "x86_64-linux";
#endif

// Whether the module sits where a bundle keeps it: <name>.vst3/Contents/<architecture>/<file>.
bool insideBundle(const std::string& modulePath, char separator)
{
    // For /p/A.vst3/Contents/x86_64-linux/A.so the loop fills in x86_64-linux, then Contents, then
    // A.vst3.
    std::string folders[3];  // architecture, "Contents", bundle, read from the file upward
    size_t end = modulePath.rfind(separator);
    for (std::string& folder : folders) {
        // With end at 0 there is no folder name left, and end - 1 below would wrap around to npos
        // and search the whole path again.
        if (end == std::string::npos || end == 0)
            return false;
        const size_t start = modulePath.rfind(separator, end - 1);
        const size_t first = start == std::string::npos ? 0 : start + 1;
        folder = modulePath.substr(first, end - first);
        end = start;
    }
    const std::string suffix = ".vst3";
    return folders[0] == kArchitectureFolder && folders[1] == "Contents" && folders[2].size() > suffix.size() &&
           folders[2].compare(folders[2].size() - suffix.size(), suffix.size(), suffix) == 0;
}
} // namespace

// Built on the first call. The two identifiers differ only in word 1; enterModule writes word 2
// once it has read the plug-in's own identifier.
ModuleState& moduleState() noexcept
{
    static ModuleState state{classId(kWordDpf, fourCharCode('c', 'l', 'a', 's'), 0, kPluginBrandId),
                             classId(kWordDpf, fourCharCode('c', 't', 'r', 'l'), 0, kPluginBrandId),
                             {}, {}, {}, {}};
    return state;
}

std::string bundleFolderOf(const std::string& modulePath, char separator)
{
    const size_t fileCut = modulePath.rfind(separator);
    if (fileCut == std::string::npos || fileCut == 0)
        return "error";
    const size_t archCut = modulePath.rfind(separator, fileCut - 1);
    if (archCut == std::string::npos)
        return "error";
    // Cuts off the file and its folder: /p/A.vst3/Contents/x86_64-linux/A.so leaves
    // /p/A.vst3/Contents, and the step below trims that to /p/A.vst3. A path without Contents
    // there keeps what the two cuts left.
    std::string folder = modulePath.substr(0, archCut);
    const std::string contents = std::string(1, separator) + "Contents";
    if (folder.size() >= contents.size() &&
        folder.compare(folder.size() - contents.size(), contents.size(), contents) == 0)
        folder.resize(folder.size() - contents.size());
    return folder;
}

std::unique_ptr<PluginInstance> createInstance() noexcept
{
    ModuleState& module = moduleState();
    uint32_t bufferSize = module.nextBufferSize.load();
    double sampleRate = module.nextSampleRate.load();
    if (bufferSize == 0)
        bufferSize = 1024;
    // Written as a negated test so that a rate that is not a number also becomes 44100.
    if (!(sampleRate > 0.0))
        sampleRate = 44100.0;
    try {
        setNextInstanceAudioSetup(bufferSize, sampleRate);
        auto instance = std::make_unique<PluginInstance>();
        // Cleared on this path and in the handler alike, so the setup meant for this instance is
        // not left for the next one.
        setNextInstanceAudioSetup(0, 0.0);
        return instance;
    } catch (...) {
        setNextInstanceAudioSetup(0, 0.0);
        return nullptr;
    }
}

bool enterModule(const std::string& modulePath, char separator)
{
    if (gEntryCount++ > 0)
        return true;
    ModuleState& module = moduleState();
    if (module.probe == nullptr) {
        try {
            module.bundlePath = bundleFolderOf(modulePath, separator);
            // A module moved out of its bundle still loads (it needs nothing from there), but
            // whoever moved it learns why hosts may skip it and where it belongs.
            if (!insideBundle(modulePath, separator))
                DiagnosticsLog::line("module is not inside its bundle (expected <name>.vst3%cContents%c%s%c<file>): %s",
                                     separator, separator, kArchitectureFolder, separator,
                                     modulePath.empty() ? "(path unknown)" : modulePath.c_str());
            setNextInstanceAudioSetup(512, 44100.0);
            module.probe = std::make_unique<PluginInstance>();
        } catch (...) {
            module.probe.reset();
        }
        setNextInstanceAudioSetup(0, 0.0);
        if (module.probe == nullptr) {
            // Takes the count back, so a failed entry needs no exit and the next entry tries the
            // set-up again.
            --gEntryCount;
            return false;
        }
        const uint32_t uniqueId = uint32_t(module.probe->description().uniqueId);
        // Only word 2 is filled, which is bytes 8 to 11. An identifier of 0x01020304 gives 04 03
        // 02 01 there, the same for both classes.
        const Uid word = classId(0, 0, uniqueId, 0);
        for (int b = 8; b < 12; ++b) {
            module.processorClassId.bytes[b] = word.bytes[b];
            module.controllerClassId.bytes[b] = word.bytes[b];
        }
    }
    return true;
}

void exitModule()
{
    // An exit without an entry stops at the first test, so the count never drops below 0.
    if (gEntryCount == 0 || --gEntryCount > 0)
        return;
    moduleState().probe.reset();
}

} // namespace DISTRHO::vst3

using namespace DISTRHO::vst3;

HOLLOWAVE_VST3_EXPORT IPluginFactory* GetPluginFactory()
{
    try {
        return createFactory();
    } catch (...) {
        return nullptr;
    }
}

#ifdef _WIN32

namespace {
HINSTANCE gModuleHandle = nullptr;
}

HOLLOWAVE_VST3_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    // InitDll needs this handle to ask for the module's own path; a null handle would give the
    // path of the host's executable.
    if (reason == DLL_PROCESS_ATTACH)
        gModuleHandle = instance;
    return TRUE;
}

HOLLOWAVE_VST3_EXPORT bool InitDll()
{
    static wchar_t wide[32768];
    const DWORD length = GetModuleFileNameW(gModuleHandle, wide, DWORD(sizeof(wide) / sizeof(wide[0])));
    try {
        std::string path;
        // GetModuleFileNameW answers 0 on failure and the buffer's full size when it had to cut
        // the path. In both cases path stays empty and the module still enters, with the bundle
        // folder set to "error".
        if (length > 0 && length < sizeof(wide) / sizeof(wide[0])) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, int(length), nullptr, 0, nullptr, nullptr);
            if (bytes > 0) {
                path.resize(size_t(bytes));
                WideCharToMultiByte(CP_UTF8, 0, wide, int(length), &path[0], bytes, nullptr, nullptr);
            }
        }
        return enterModule(path, '\\');
    } catch (...) {
        return false;
    }
}

HOLLOWAVE_VST3_EXPORT bool ExitDll()
{
    exitModule();
    return true;
}

#else

HOLLOWAVE_VST3_EXPORT bool ModuleEntry(void*)
{
    Dl_info info{};
    // An address inside this module makes dladdr name the module's file, not the host's. Without
    // an answer an empty path goes on to enterModule.
    if (dladdr(reinterpret_cast<void*>(&GetPluginFactory), &info) == 0 || info.dli_fname == nullptr)
        info.dli_fname = "";
    try {
        return enterModule(info.dli_fname, '/');
    } catch (...) {
        return false;
    }
}

HOLLOWAVE_VST3_EXPORT bool ModuleExit()
{
    exitModule();
    return true;
}

#endif

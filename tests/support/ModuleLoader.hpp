// Loads a plug-in module file the way a host does on this platform: dlopen on Linux, LoadLibraryW
// on Windows (paths are UTF-8 here and widened to UTF-16 there, so any file name loads). The VST3
// entry pair is the platform's own: ModuleEntry(handle) / ModuleExit on Linux, InitDll / ExitDll
// on Windows. Both test hosts load through this, so there is one place that knows the platforms.
// Not thread-safe; a test opens and closes modules on its main thread.
#pragma once

#include <string>

namespace hollowave::testsupport {

// The architecture folder and file name of the module inside a VST3 bundle on this platform.
extern const char* const kVst3ArchitectureFolder;  // "x86_64-linux", "aarch64-linux" or "x86_64-win"
extern const char* const kVst3ModuleSuffix;        // ".so" or ".vst3"

// <bundle>/Contents/<arch>/<bundle name without .vst3><suffix>
std::string vst3ModulePathInBundle(const std::string& bundle);

// One loaded module file; closed when it goes.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool loaded() const noexcept { return fHandle != nullptr; }
    // Why the load or the last symbol lookup failed, in words.
    const std::string& error() const noexcept { return fError; }
    const std::string& path() const noexcept { return fPath; }
    // The platform's handle (what ModuleEntry receives on Linux, the HMODULE on Windows).
    void* handle() const noexcept { return fHandle; }

    void* symbol(const char* name);
    template <class Function>
    Function function(const char* name)
    {
        return reinterpret_cast<Function>(symbol(name));
    }

    // The VST3 entry pair of this platform. enterVst3 fails with error() set when an entry
    // point is missing or answers false; exitVst3 is called only after a successful enter.
    bool enterVst3();
    void exitVst3();

private:
    void* fHandle = nullptr;
    std::string fPath;
    std::string fError;
};

} // namespace hollowave::testsupport

/*
 * Works out where a bundle keeps its binary and wraps one loaded library behind the same interface
 * on Windows and Linux. The constructor does the loading; a failure leaves the handle null and the
 * reason in fError. Later lookups go through symbol(), which enterVst3 and exitVst3 reach by way
 * of function<>(). The order is construct, enterVst3, use, exitVst3, destroy: the destructor
 * unloads the library but does not call the exit function.
 */
#include "ModuleLoader.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace hollowave::testsupport {

#if defined(_WIN32)
const char* const kVst3ArchitectureFolder = "x86_64-win";
const char* const kVst3ModuleSuffix = ".vst3";
#elif defined(__aarch64__)
const char* const kVst3ArchitectureFolder = "aarch64-linux";
const char* const kVst3ModuleSuffix = ".so";
#else
const char* const kVst3ArchitectureFolder = "x86_64-linux";
const char* const kVst3ModuleSuffix = ".so";
#endif

// On x86-64 Linux "/out/Synth.vst3/" loses its trailing slash, gives the name "Synth" and ends as
// "/out/Synth.vst3/Contents/x86_64-linux/Synth.so". The text alone is worked on; the disk is not
// consulted.
std::string vst3ModulePathInBundle(const std::string& bundle)
{
    std::string folder = bundle;
    // The size test keeps a lone "/" from being emptied.
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const size_t cut = folder.find_last_of("/\\");
    std::string name = cut == std::string::npos ? folder : folder.substr(cut + 1);
    const std::string bundleSuffix = ".vst3";
    // Strictly longer, so a folder called just ".vst3" keeps its name instead of ending with none.
    if (name.size() > bundleSuffix.size() &&
        name.compare(name.size() - bundleSuffix.size(), bundleSuffix.size(), bundleSuffix) == 0)
        name.resize(name.size() - bundleSuffix.size());
    return folder + "/Contents/" + kVst3ArchitectureFolder + "/" + name + kVst3ModuleSuffix;
}

#if defined(_WIN32)

namespace {

std::wstring widen(const std::string& text)
{
    if (text.empty())
        return {};
    // The first call only measures. The length is passed explicitly, so the count has no
    // terminator in it, and malformed UTF-8 gives 0, which the constructor reports through the
    // empty result.
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (units <= 0)
        return {};
    std::wstring wide(size_t(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), &wide[0], units);
    return wide;
}

std::string lastErrorText()
{
    // Read first, because later system calls may overwrite the thread's error code.
    const DWORD code = GetLastError();
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a pointer to its own buffer, hence the cast and the
    // LocalFree below. Inserts are ignored because no arguments are passed for them.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = "error " + std::to_string(code);
    if (length > 0 && buffer != nullptr) {
        std::string message(buffer, length);
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
            message.pop_back();
        text += ": " + message;
    }
    LocalFree(buffer);
    return text;
}

} // namespace

LoadedModule::LoadedModule(const std::string& path) : fPath(path)
{
    std::wstring wide = widen(path);
    if (wide.empty()) {
        fError = "not a UTF-8 path: " + path;
        return;
    }
    // The loader wants backslashes; the build hands us forward ones.
    for (wchar_t& c : wide)
        if (c == L'/')
            c = L'\\';
    fHandle = LoadLibraryW(wide.c_str());
    if (fHandle == nullptr)
        fError = "LoadLibraryW(" + path + "): " + lastErrorText();
}

LoadedModule::~LoadedModule()
{
    if (fHandle != nullptr)
        FreeLibrary(static_cast<HMODULE>(fHandle));
}

void* LoadedModule::symbol(const char* name)
{
    if (fHandle == nullptr)
        return nullptr;
    void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(fHandle), name));
    if (found == nullptr)
        fError = std::string("no exported ") + name + " in " + fPath;
    return found;
}

bool LoadedModule::enterVst3()
{
    // InitDll is optional for Windows hosts, but ours exports it, so its absence is a fault.
    auto init = function<bool (*)()>("InitDll");
    // The exit function is looked up before init runs, so a module that could not be shut down is
    // never initialised. The failed lookup has already filled fError.
    if (init == nullptr || function<bool (*)()>("ExitDll") == nullptr)
        return false;
    if (!init()) {
        fError = "InitDll answered false";
        return false;
    }
    return true;
}

void LoadedModule::exitVst3()
{
    if (auto exitDll = function<bool (*)()>("ExitDll"))
        exitDll();
}

#else

LoadedModule::LoadedModule(const std::string& path) : fPath(path)
{
    // RTLD_NOW makes unresolved functions fail here, with a message, and not at their first call.
    // RTLD_LOCAL keeps the module's symbols out of the lookups of libraries loaded later.
    fHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (fHandle == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        fError = std::string("dlopen: ") + (why != nullptr ? why : path);
    }
}

LoadedModule::~LoadedModule()
{
    if (fHandle != nullptr)
        dlclose(fHandle);
}

void* LoadedModule::symbol(const char* name)
{
    if (fHandle == nullptr)
        return nullptr;
    void* found = dlsym(fHandle, name);
    // A successful lookup leaves an earlier message in place, so error() has meaning only after a
    // failure.
    if (found == nullptr)
        fError = std::string("no exported ") + name + " in " + fPath;
    return found;
}

bool LoadedModule::enterVst3()
{
    // ModuleEntry and ModuleExit are mandatory on Linux: hosts reject a module without them.
    auto entry = function<bool (*)(void*)>("ModuleEntry");
    if (entry == nullptr || function<bool (*)()>("ModuleExit") == nullptr)
        return false;
    if (!entry(fHandle)) {
        fError = "ModuleEntry answered false";
        return false;
    }
    return true;
}

void LoadedModule::exitVst3()
{
    if (auto exitModule = function<bool (*)()>("ModuleExit"))
        exitModule();
}

#endif

} // namespace hollowave::testsupport

// The Windows probe: counting stand-ins written into the import tables of the test program and
// of each watched module (see the header for what this can and cannot see).
#include "RealTimeProbe.hpp"

#include "ModuleLoader.hpp"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace hollowave::testsupport {
namespace {

// No thread_local here: mingw's emulated thread-locals allocate on first use, which would call
// the counting malloc from inside itself. One counting thread at a time is all the tests need.
std::atomic<DWORD> sCountingThread{0};
// The totals are shared by the process, but just the thread named in sCountingThread adds to them.
// Relaxed order is enough while begin() and end() run on that same thread.
std::atomic<uint64_t> sHeapCalls{0};
std::atomic<uint64_t> sWaitingLocks{0};

inline void countHeapCall() noexcept
{
    if (sCountingThread.load(std::memory_order_relaxed) == GetCurrentThreadId())
        sHeapCalls.fetch_add(1, std::memory_order_relaxed);
}

inline void countLock() noexcept
{
    if (sCountingThread.load(std::memory_order_relaxed) == GetCurrentThreadId())
        sWaitingLocks.fetch_add(1, std::memory_order_relaxed);
}

// Each stand-in counts, then calls the real function. The real addresses are looked up before
// any import slot is rewritten, so a stand-in never has to initialise anything while it runs
// (a static initialiser could take a lock or allocate from inside the counting).
// x64 has one calling convention, so the stand-ins need no annotation of their own.
#define HW_STAND_INS(X)                                                                                  \
    X("msvcrt.dll", void*, malloc, (size_t size), (size), countHeapCall())                               \
    X("msvcrt.dll", void*, calloc, (size_t count, size_t size), (count, size), countHeapCall())          \
    X("msvcrt.dll", void*, realloc, (void* pointer, size_t size), (pointer, size), countHeapCall())      \
    X("msvcrt.dll", void, free, (void* pointer), (pointer), if (pointer) countHeapCall())                \
    X("msvcrt.dll", void*, _aligned_malloc, (size_t size, size_t alignment), (size, alignment),          \
      countHeapCall())                                                                                   \
    X("msvcrt.dll", void, _aligned_free, (void* pointer), (pointer), if (pointer) countHeapCall())       \
    X("kernel32.dll", LPVOID, HeapAlloc, (HANDLE heap, DWORD flags, SIZE_T size), (heap, flags, size),   \
      countHeapCall())                                                                                   \
    X("kernel32.dll", LPVOID, HeapReAlloc, (HANDLE heap, DWORD flags, LPVOID pointer, SIZE_T size),      \
      (heap, flags, pointer, size), countHeapCall())                                                     \
    X("kernel32.dll", BOOL, HeapFree, (HANDLE heap, DWORD flags, LPVOID pointer), (heap, flags, pointer), \
      if (pointer) countHeapCall())                                                                      \
    X("kernel32.dll", void, EnterCriticalSection, (LPCRITICAL_SECTION section), (section), countLock())  \
    X("kernel32.dll", void, AcquireSRWLockExclusive, (PSRWLOCK lock), (lock), countLock())               \
    X("kernel32.dll", void, AcquireSRWLockShared, (PSRWLOCK lock), (lock), countLock())                  \
    X("kernel32.dll", BOOL, SleepConditionVariableCS,                                                    \
      (PCONDITION_VARIABLE variable, PCRITICAL_SECTION section, DWORD ms), (variable, section, ms),      \
      countLock())                                                                                       \
    X("kernel32.dll", BOOL, SleepConditionVariableSRW,                                                   \
      (PCONDITION_VARIABLE variable, PSRWLOCK lock, DWORD ms, ULONG flags), (variable, lock, ms, flags), \
      countLock())                                                                                       \
    X("kernel32.dll", DWORD, WaitForSingleObject, (HANDLE object, DWORD ms), (object, ms), countLock())  \
    X("kernel32.dll", DWORD, WaitForSingleObjectEx, (HANDLE object, DWORD ms, BOOL alertable),           \
      (object, ms, alertable), countLock())                                                              \
    X("kernel32.dll", DWORD, WaitForMultipleObjects, (DWORD count, const HANDLE* objects, BOOL all, DWORD ms), \
      (count, objects, all, ms), countLock())                                                            \
    X("kernel32.dll", void, Sleep, (DWORD ms), (ms), countLock())                                        \
    X("kernel32.dll", DWORD, SleepEx, (DWORD ms, BOOL alertable), (ms, alertable), countLock())

// Makes two things from a row: the pointer real_<name> and the function counted_<name>. For free,
// the body becomes "if (pointer) countHeapCall(); return real_free(pointer);", so freeing null is
// passed on uncounted. The count column is pasted in as a statement and may use the row's
// parameter names, which must match those in the arguments column.
#define HW_DEFINE_STAND_IN(dll, result, name, parameters, arguments, count) \
    result (*real_##name) parameters = nullptr;                              \
    result counted_##name parameters                                         \
    {                                                                        \
        count;                                                               \
        return real_##name arguments;                                        \
    }
HW_STAND_INS(HW_DEFINE_STAND_IN)

struct StandIn {
    const char* dll;
    const char* name;
    void* function;
    // Address of the matching real_ pointer, which lets findRealFunctions fill it in through the
    // table.
    void** real;
};

#define HW_LIST_STAND_IN(dll, result, name, parameters, arguments, count) \
    {dll, #name, reinterpret_cast<void*>(&counted_##name), reinterpret_cast<void**>(&real_##name)},
const StandIn kStandIns[] = {HW_STAND_INS(HW_LIST_STAND_IN)};

void findRealFunctions() noexcept
{
    for (const StandIn& standIn : kStandIns)
        if (*standIn.real == nullptr)
            *standIn.real = reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA(standIn.dll), standIn.name));
}

bool fromSystemLibrary(const char* dll)
{
    // Compared without case, because import tables may spell the same library "KERNEL32.dll".
    for (const char* name : {"msvcrt.dll", "kernel32.dll"})
        if (_stricmp(dll, name) == 0)
            return true;
    return false;
}

// Points every import slot of the module that names one of the stand-ins at the stand-in.
void rewriteImports(HMODULE module) noexcept
{
    // Has to come first: once a slot is rewritten, the next call through it needs its real_
    // pointer.
    findRealFunctions();
    // A module handle is the address where the image is mapped. The headers store offsets from
    // that address, so base is added to each of them.
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    // No import directory means that there are no slots to rewrite.
    if (imports.VirtualAddress == 0)
        return;
    // The descriptor array carries no count; an entry with a zero Name ends it.
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0; ++library) {
        if (!fromSystemLibrary(reinterpret_cast<const char*>(base + library->Name)))
            continue;
        const DWORD namesAt = library->OriginalFirstThunk != 0 ? library->OriginalFirstThunk : library->FirstThunk;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + namesAt);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        // The two arrays run in parallel: an entry in names says which function the slot at the
        // same index calls. Both pointers must advance together, also past skipped entries.
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            // An import by ordinal has no name to compare, so its slot stays as it is.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            for (const StandIn& standIn : kStandIns) {
                if (*standIn.real == nullptr || std::strcmp(reinterpret_cast<const char*>(byName->Name), standIn.name) != 0)
                    continue;
                DWORD protection = 0;
                // Import slots are usually read-only once the module is loaded, so the page is
                // opened for the write and then given back its former protection. The second call
                // must also have somewhere to store the old value, hence the reuse of the
                // variable. Rewriting a module twice stores the same addresses again.
                VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE, &protection);
                slots->u1.Function = reinterpret_cast<ULONG_PTR>(standIn.function);
                VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection, &protection);
            }
        }
    }
}

} // namespace

bool RealTimeProbe::available() noexcept { return true; }

bool RealTimeProbe::seesUncontendedLocks() noexcept { return false; }

// Changes this one module's imports; other libraries it pulls in keep theirs. It belongs after the
// load and before the calls to be counted, and a module that failed to load is ignored.
void RealTimeProbe::watch(const LoadedModule& module) noexcept
{
    if (module.handle() != nullptr)
        rewriteImports(static_cast<HMODULE>(module.handle()));
}

void RealTimeProbe::begin() noexcept
{
    // The static makes this happen once, at the first begin(). A null name stands for the program
    // itself, and the comma expression supplies a value because rewriteImports returns none.
    static const bool programWatched = (rewriteImports(GetModuleHandleW(nullptr)), true);
    (void)programWatched;
    sHeapCalls = 0;
    sWaitingLocks = 0;
    // Stored last, so counting starts from zeroed totals and leaves out the work of rewriting the
    // imports.
    sCountingThread = GetCurrentThreadId();
}

RealTimeCounts RealTimeProbe::end() noexcept
{
    // Counting stops before the totals are read, so both belong to the same interval. They stay
    // readable until the next begin() clears them.
    sCountingThread = 0;
    return {sHeapCalls.load(), sWaitingLocks.load()};
}

} // namespace hollowave::testsupport

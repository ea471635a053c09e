// Our own declarations of the VST3 binary interface, as far as this module and its test host use
// it: scalar types, result codes, interface identifiers, the structures that cross the boundary
// and the interfaces as tables of pure virtual calls. Layouts are pinned by the checks below;
// the 64-bit Windows and Linux forms are the same except for result codes and identifier bytes.
//
// Interfaces are plain abstract classes: no data, no virtual destructor, one overload-free
// method list each, so the compiler's table matches the standard's slot order on both targets.
// Where the standard passes a reference we take a pointer (the same bits on both targets), so a
// host that passes null meets a check instead of a crash.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DISTRHO::vst3 {

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using String128 = char16[128];
// An interface or class identifier: 16 bytes, passed as a pointer to the first.
using TUID = uint8_t[16];

#ifdef _WIN32
// The cast from unsigned turns these codes into negative numbers: 0x80004002 becomes -2147467262.
// They are the usual COM result codes, so a Windows host can compare them bit for bit.
constexpr tresult kNoInterface = tresult(0x80004002u);
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = tresult(0x80070057u);
constexpr tresult kNotImplemented = tresult(0x80004001u);
constexpr tresult kInternalError = tresult(0x80004005u);
constexpr tresult kNotInitialized = tresult(0x8000FFFFu);
constexpr tresult kOutOfMemory = tresult(0x8007000Eu);
#else
// Here only kNoInterface is negative and the other failures are small positive numbers, so a test
// such as "answer < 0" finds failures on Windows but misses kInvalidArgument (2) on this side.
// Compare with kResultOk or with the named code instead.
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
// Success is zero and kResultFalse is 1, so a tresult must not be tested like a bool: "if
// (answer)" is taken on kResultFalse and on failures, not on kResultTrue.
constexpr tresult kResultTrue = kResultOk;

// The structures and calls below carry these values as plain int32_t. The unscoped enumerators
// convert to that by themselves, but nothing stops a caller from passing a number outside the
// list, so a receiver has to check the range before using one as an index.
enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirection : int32_t { kInput = 0, kOutput = 1 };
enum BusType : int32_t { kMain = 0, kAux = 1 };
// Goes into BusInfo::flags.
constexpr uint32_t kDefaultActive = 1;
enum SampleSize : int32_t { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32_t { kRealtimeMode = 0, kPrefetchMode = 1, kOfflineMode = 2 };
// An arrangement is a set of speakers, one bit each, so the number of set bits is the channel
// count: 0x80000 has one bit and 0x3 has two. Mono has a bit of its own and is not half of the
// stereo pair, so a test for shared bits finds nothing in common between the two.
constexpr SpeakerArrangement kSpeakerMono = 0x80000;
constexpr SpeakerArrangement kSpeakerStereo = 0x3;

// The largest int32_t, used as the cardinality of a class that puts no limit on its number of
// instances.
constexpr int32_t kManyInstances = 0x7FFFFFFF;
// This flag belongs in PFactoryInfo::flags, while kDistributable belongs in the classFlags of
// PClassInfo2 and PClassInfoW. The two sets of bits are unrelated.
constexpr int32_t kFactoryUnicode = 16;
constexpr uint32_t kDistributable = 1;

// Parameter flags.
constexpr int32_t kCanAutomate = 1;
// Each flag is a single bit, joined with OR in ParameterInfo::flags: a list that can be automated
// is 1 | 8 = 9. Test with a mask rather than for equality, since several may be set together.
constexpr int32_t kIsReadOnly = 2;
constexpr int32_t kIsList = 8;
constexpr int32_t kIsHidden = 16;
constexpr int32_t kIsProgramChange = 0x8000;
constexpr int32_t kIsBypass = 0x10000;

// Restart flags.
constexpr int32_t kParamValuesChanged = 4;

// Identifier bytes from the standard's four words. Interface identifiers follow the platform's
// rule (COM order on Windows, every word most significant byte first elsewhere).
struct Uid {
    // The array sits in a structure because a bare array can neither be returned from a function
    // nor copied by assignment, and interfaceId hands its result back by value.
    uint8_t bytes[16];
};

// Builds the 16 bytes from the four words at compile time, so the constants below need no
// initialisation at run time. The words must be given in the standard's order on both platforms;
// only the byte order inside the first two depends on the target.
constexpr Uid interfaceId(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) noexcept
{
    Uid u{};
    const uint32_t words[4] = {l1, l2, l3, l4};
    // Most significant byte first: for the word 0x22888DDB, b = 0 shifts by 24 and gives 0x22, and
    // b = 3 shifts by 0 and gives 0xDB.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b)
            u.bytes[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
#ifdef _WIN32
    // COM stores the first word as a little-endian 32-bit number and the second as two
    // little-endian 16-bit numbers, upper half first. So 0x22888DDB becomes DB 8D 88 22 and
    // 0x156E45AE becomes 6E 15 AE 45. Bytes 8 to 15 keep what the loop wrote.
    u.bytes[0] = uint8_t(l1);
    u.bytes[1] = uint8_t(l1 >> 8);
    u.bytes[2] = uint8_t(l1 >> 16);
    u.bytes[3] = uint8_t(l1 >> 24);
    u.bytes[4] = uint8_t(l2 >> 16);
    u.bytes[5] = uint8_t(l2 >> 24);
    u.bytes[6] = uint8_t(l2);
    u.bytes[7] = uint8_t(l2 >> 8);
#endif
    return u;
}

// Compares contents, not addresses, since the identifier usually comes from another module with
// its own copy. A null pointer matches nothing, so a lookup built on this falls through to its
// "not supported" answer. Any other pointer must lead to 16 readable bytes.
inline bool sameUid(const uint8_t* a, const Uid& b) noexcept
{
    if (a == nullptr)
        return false;
    for (int i = 0; i < 16; ++i)
        if (a[i] != b.bytes[i])
            return false;
    return true;
}

// The same identifier as COM's IUnknown. Its first two words are zero, so its bytes are the same
// under both orders.
constexpr Uid kIidFUnknown = interfaceId(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr Uid kIidPluginBase = interfaceId(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
// The three factory interfaces extend one another, yet each has its own identifier. A host asks
// for the newer ones by name, so an object that implements IPluginFactory3 has to answer to all
// three, and to FUnknown.
constexpr Uid kIidPluginFactory = interfaceId(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Uid kIidPluginFactory2 = interfaceId(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Uid kIidPluginFactory3 = interfaceId(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr Uid kIidComponent = interfaceId(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Uid kIidAudioProcessor = interfaceId(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Uid kIidProcessContextRequirements =
    interfaceId(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
constexpr Uid kIidEditController = interfaceId(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Uid kIidConnectionPoint = interfaceId(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr Uid kIidMessage = interfaceId(0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613);
constexpr Uid kIidAttributeList = interfaceId(0x1E5F0AEB, 0xCC7F4533, 0xA2544011, 0x38AD5EE4);
constexpr Uid kIidHostApplication = interfaceId(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr Uid kIidComponentHandler = interfaceId(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Uid kIidBStream = interfaceId(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Uid kIidParameterChanges = interfaceId(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
constexpr Uid kIidParamValueQueue = interfaceId(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Uid kIidMidiMapping = interfaceId(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr Uid kIidPlugView = interfaceId(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr Uid kIidPlugFrame = interfaceId(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr Uid kIidPlugViewContentScaleSupport =
    interfaceId(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
constexpr Uid kIidRunLoop = interfaceId(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr Uid kIidEventHandler = interfaceId(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr Uid kIidTimerHandler = interfaceId(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// The worked example of the identifier rule, so a slip in interfaceId fails the build.
#ifdef _WIN32
static_assert(kIidPluginBase.bytes[0] == 0xDB && kIidPluginBase.bytes[4] == 0x6E &&
              kIidPluginBase.bytes[6] == 0xAE && kIidPluginBase.bytes[8] == 0x83);
#else
static_assert(kIidPluginBase.bytes[0] == 0x22 && kIidPluginBase.bytes[4] == 0x15 &&
              kIidPluginBase.bytes[6] == 0x45 && kIidPluginBase.bytes[8] == 0x83);
#endif
// Stands outside the platform branches because bytes 8 to 15 do not depend on the target.
static_assert(kIidFUnknown.bytes[8] == 0xC0 && kIidFUnknown.bytes[15] == 0x46);

// ---------------------------------------------------------------------------------------------
// Structures

struct PFactoryInfo {
    // The text fields have a fixed size that includes the terminator, so vendor holds at most 63
    // characters and longer text must be cut. Together they take 64 + 256 + 128 = 448 bytes, which
    // puts flags there without padding.
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

// Starts with the same fields at the same offsets as PClassInfo, which ends at 116; classFlags
// follows directly.
struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

// Only name, vendor and the two versions are UTF-16 here; category and subCategories stay char.
// The wider name takes 128 bytes instead of 64, so from classFlags on the offsets differ from
// PClassInfo2 (180 against 116) and the two cannot share code that fills by offset.
struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};

struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

// The three integers end at 12 and the double needs an address divisible by 8, so four bytes of
// padding come before sampleRate.
struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

// Describes one bus. The union holds a single pointer to an array of numChannels channel pointers;
// which member is valid is not recorded here but in ProcessData::symbolicSampleSize. Reading
// through the wrong one would take floats for doubles or the reverse.
struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

class IParameterChanges;
// ProcessData needs just pointers to these types, so a declaration is enough. With this header
// alone neither IEventList nor ProcessContext can be dereferenced.
class IEventList;
struct ProcessContext;

// inputs and outputs point to arrays of numInputs and numOutputs buses. The five integers end at
// 20, so four bytes of padding precede the first pointer at 24; seven pointers then bring the size
// to 80.
struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

// The default is normalized, from 0 to 1, whatever the plain range is. A stepCount of 0 means a
// continuous parameter; otherwise it is one less than the number of values, so a switch has 1. The
// fields before the double end at 776, already a multiple of 8, so there is no padding.
struct ParameterInfo {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
};

// A view's rectangle in physical pixels.
struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// These checks turn a moved, added or resized field into a build error. Without them the two sides
// would silently read each other's data at the wrong offsets.
static_assert(sizeof(ViewRect) == 16 && offsetof(ViewRect, right) == 8);
static_assert(sizeof(PFactoryInfo) == 452 && offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && offsetof(PClassInfo2, classFlags) == 116 &&
              offsetof(PClassInfo2, subCategories) == 120 && offsetof(PClassInfo2, vendor) == 248 &&
              offsetof(PClassInfo2, version) == 312 && offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && offsetof(PClassInfoW, name) == 52 &&
              offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, subCategories) == 184 &&
              offsetof(PClassInfoW, vendor) == 312 && offsetof(PClassInfoW, version) == 440 &&
              offsetof(PClassInfoW, sdkVersion) == 568);
static_assert(sizeof(BusInfo) == 276 && offsetof(BusInfo, name) == 12 &&
              offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);
static_assert(sizeof(ProcessSetup) == 24 && offsetof(ProcessSetup, maxSamplesPerBlock) == 8 &&
              offsetof(ProcessSetup, sampleRate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24 && offsetof(AudioBusBuffers, silenceFlags) == 8 &&
              offsetof(AudioBusBuffers, channelBuffers32) == 16);
static_assert(sizeof(ProcessData) == 80 && offsetof(ProcessData, numOutputs) == 16 &&
              offsetof(ProcessData, inputs) == 24 && offsetof(ProcessData, outputs) == 32 &&
              offsetof(ProcessData, inputParameterChanges) == 40 &&
              offsetof(ProcessData, outputParameterChanges) == 48 &&
              offsetof(ProcessData, processContext) == 72);
static_assert(sizeof(ParameterInfo) == 792 && offsetof(ParameterInfo, title) == 4 &&
              offsetof(ParameterInfo, shortTitle) == 260 && offsetof(ParameterInfo, units) == 516 &&
              offsetof(ParameterInfo, stepCount) == 772 &&
              offsetof(ParameterInfo, defaultNormalizedValue) == 776 &&
              offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);

// ---------------------------------------------------------------------------------------------
// Interfaces, methods in slot order.

class FUnknown {
public:
    // On success the caller receives a reference it must release. An object with several
    // interfaces contains several FUnknown bases, so the implementation has to pick one and cast
    // to it, as Controller::findInterface does through IEditController. These three calls are
    // slots 0 to 2 of every interface below.
    virtual tresult queryInterface(const uint8_t* iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;
};

// Adds slots 3 and 4, so the own methods of IComponent and IEditController start at slot 5, while
// interfaces directly on FUnknown start at 3.
class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult createInstance(const uint8_t* cid, const uint8_t* iid, void** obj) = 0;
};

// New calls are appended after the inherited ones: getClassInfo2 is slot 7, behind createInstance
// at 6. A host that knows just IPluginFactory can therefore use the same table. Inserting a method
// higher up would shift every later slot.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult setHostContext(FUnknown* context) = 0;
};

class IBStream : public FUnknown {
public:
    // The count actually moved comes back through the last argument and can be smaller than the
    // request, so a reader has to look at it as well as at the result.
    virtual tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) = 0;
    virtual tresult seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult tell(int64_t* pos) = 0;
};

class IComponent : public IPluginBase {
public:
    // classId is a buffer of 16 bytes that the callee fills; the pointer type does not show the
    // size.
    virtual tresult getControllerClassId(uint8_t* classId) = 0;
    virtual tresult setIoMode(int32_t mode) = 0;
    virtual int32_t getBusCount(int32_t type, int32_t dir) = 0;
    virtual tresult getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo* bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
    virtual tresult activateBus(int32_t type, int32_t dir, int32_t index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    // These two have the same signatures as in IEditController, so one class deriving from both
    // interfaces would serve both tables with a single override of each.
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
};

// Not derived from IComponent: a host that holds the component gets here through queryInterface.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                       SpeakerArrangement* outputs, int32_t numOuts) = 0;
    virtual tresult getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement* arr) = 0;
    virtual tresult canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup* setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData* data) = 0;
    virtual uint32_t getTailSamples() = 0;
};

class IProcessContextRequirements : public FUnknown {
public:
    virtual uint32_t getProcessContextRequirements() = 0;
};

class IComponentHandler : public FUnknown {
public:
    // An edit by the user is bracketed: beginEdit, any number of performEdit calls with normalized
    // values, then endEdit for the same id.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    // Controller::setParamNormalized calls this with kParamValuesChanged after a program change,
    // because one change has then altered many values the host may be showing.
    virtual tresult restartComponent(int32_t flags) = 0;
};

class IPlugView;

class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32_t getParameterCount() = 0;
    virtual tresult getParameterInfo(int32_t paramIndex, ParameterInfo* info) = 0;
    // No size is passed: the buffer is taken to be a String128, and Controller writes up to 128
    // units into it.
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) = 0;
    virtual tresult getParamValueByString(ParamID id, char16* string, ParamValue* valueNormalized) = 0;
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    // Null means no view. Otherwise the caller owns the view and ends it with release; Controller
    // makes a new one on each successful call.
    virtual IPlugView* createView(const char* name) = 0;
};

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(const char* id, int64_t value) = 0;
    virtual tresult getInt(const char* id, int64_t* value) = 0;
    virtual tresult setFloat(const char* id, double value) = 0;
    virtual tresult getFloat(const char* id, double* value) = 0;
    virtual tresult setString(const char* id, const char16* string) = 0;
    // The size is in bytes, not in characters: a String128 is passed as 256.
    virtual tresult getString(const char* id, char16* string, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(const char* id, const void* data, uint32_t sizeInBytes) = 0;
    // Unlike getString, this fills no buffer of the caller's; it hands out an address and a size.
    virtual tresult getBinary(const char* id, const void** data, uint32_t* sizeInBytes) = 0;
};

class IMessage : public FUnknown {
public:
    // A receiver should allow for null here, as Controller::notify does before it logs the text.
    virtual const char* getMessageID() = 0;
    virtual void setMessageID(const char* id) = 0;
    virtual IAttributeList* getAttributes() = 0;
};

class IConnectionPoint : public FUnknown {
public:
    virtual tresult connect(IConnectionPoint* other) = 0;
    virtual tresult disconnect(IConnectionPoint* other) = 0;
    virtual tresult notify(IMessage* message) = 0;
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(char16* name) = 0;
    virtual tresult createInstance(const uint8_t* cid, const uint8_t* iid, void** obj) = 0;
};

class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32_t getPointCount() = 0;
    // A point's offset is counted in samples from the start of the current block.
    virtual tresult getPoint(int32_t index, int32_t* sampleOffset, ParamValue* value) = 0;
    virtual tresult addPoint(int32_t sampleOffset, ParamValue value, int32_t* index) = 0;
};

class IParameterChanges : public FUnknown {
public:
    virtual int32_t getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID* id, int32_t* index) = 0;
};

class IPlugView;

// The host's side of a view.
class IPlugFrame : public FUnknown {
public:
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

class IPlugView : public FUnknown {
public:
    // Answers like this one and canResize are tresult: yes is kResultTrue, which is 0.
    virtual tresult isPlatformTypeSupported(const char* type) = 0;
    virtual tresult attached(void* parent, const char* type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16_t keyCode, int16_t modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    virtual tresult setContentScaleFactor(float factor) = 0;
};

// Linux: the host's run loop, reached through the view's frame, and the plug-in's handlers.
class IEventHandler : public FUnknown {
public:
    virtual void onFDIsSet(int fd) = 0;
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
};

class IRunLoop : public FUnknown {
public:
    virtual tresult registerEventHandler(IEventHandler* handler, int fd) = 0;
    // Takes the handler alone, without the descriptor, so the plug-in must keep the same handler
    // pointer it registered.
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult registerTimer(ITimerHandler* handler, uint64_t milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

// Compare these by content, as Controller::createView does with strcmp: the host passes its own
// copy, at another address.
constexpr const char* kPlatformTypeX11 = "X11EmbedWindowID";
constexpr const char* kPlatformTypeHwnd = "HWND";
constexpr const char* kViewTypeEditor = "editor";

// One table pointer and nothing else: what the host sees of every interface object.
static_assert(sizeof(IAudioProcessor) == sizeof(void*) && sizeof(IEditController) == sizeof(void*));

// The module's exported entry points.
using GetPluginFactoryFunction = IPluginFactory* (*)();
using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();

} // namespace DISTRHO::vst3

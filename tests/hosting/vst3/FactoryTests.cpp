// What a host's scanner sees: entry points, factory information, the two classes in all three
// information forms, and instance creation by class and interface.
#include "Vst3TestHost.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace vst3host;

namespace {

// Each four-character word stored least significant byte first, the same on every platform.
constexpr uint8_t kProcessorId[16] = {0x20, 0x46, 0x50, 0x44, 0x73, 0x61, 0x6C, 0x63,
                                      0x77, 0x48, 0x76, 0x4D, 0x6E, 0x76, 0x72, 0x4D};
// Differs from kProcessorId in bytes 4 to 6 alone, so a comparison has to cover all 16 bytes: the
// first four, or the last nine, cannot tell the two classes apart.
constexpr uint8_t kControllerId[16] = {0x20, 0x46, 0x50, 0x44, 0x6C, 0x72, 0x74, 0x63,
                                       0x77, 0x48, 0x76, 0x4D, 0x6E, 0x76, 0x72, 0x4D};

TEST(Vst3Factory, FactoryInformation)
{
    Module module;
    ASSERT_NE(module.factory(), nullptr);
    PFactoryInfo info;
    // Filled with a nonzero pattern so that the empty url and email below pass only if the factory
    // wrote their terminators. A zeroed structure would pass those two checks untouched.
    std::memset(&info, 0x55, sizeof(info));
    ASSERT_EQ(module.factory()->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Morvane");
    EXPECT_STREQ(info.url, "");
    EXPECT_STREQ(info.email, "");
    EXPECT_EQ(info.flags, 16);
    EXPECT_EQ(module.factory()->countClasses(), 2);
}

TEST(Vst3Factory, ClassesInAllThreeForms)
{
    Module module;
    IPluginFactory3* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    // Rows stand in class index order: the processor is 0, the controller 1.
    // ProcessAllocatesNothingAndNeverWaits also takes the class at index 0 for the processor, so a
    // change of order breaks more than this test.
    struct Expected {
        const uint8_t* id;
        const char* category;
    } const expected[2] = {{kProcessorId, "Audio Module Class"}, {kControllerId, "Component Controller Class"}};
    for (int32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        PClassInfo info{};
        PClassInfo2 info2{};
        PClassInfoW infoW{};
        ASSERT_EQ(factory->getClassInfo(index, &info), kResultOk);
        ASSERT_EQ(factory->getClassInfo2(index, &info2), kResultOk);
        ASSERT_EQ(factory->getClassInfoUnicode(index, &infoW), kResultOk);
        // The identifiers are raw bytes without a terminator, hence memcmp over 16 bytes and not a
        // string comparison.
        EXPECT_EQ(std::memcmp(info.cid, expected[index].id, 16), 0);
        EXPECT_EQ(std::memcmp(info2.cid, expected[index].id, 16), 0);
        EXPECT_EQ(std::memcmp(infoW.cid, expected[index].id, 16), 0);
        EXPECT_EQ(info.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ(info.category, expected[index].category);
        EXPECT_STREQ(info.name, "Morvane Hollowave");
        EXPECT_STREQ(info2.name, "Morvane Hollowave");
        EXPECT_EQ(info2.classFlags, 1u);
        EXPECT_STREQ(info2.subCategories, "Fx|Dynamics|EQ");
        EXPECT_STREQ(info2.vendor, "Morvane");
        EXPECT_STREQ(info2.version, "0.1.1");
        EXPECT_STREQ(info2.sdkVersion, "VST 3.7.4");
        // In the wide form the name, vendor and both versions are wide text and pass through
        // ascii() before they are compared. Category and subCategories stay narrow there and
        // compare directly.
        EXPECT_EQ(ascii(infoW.name, 64), "Morvane Hollowave");
        EXPECT_STREQ(infoW.category, expected[index].category);
        EXPECT_EQ(infoW.classFlags, 1u);
        EXPECT_STREQ(infoW.subCategories, "Fx|Dynamics|EQ");
        EXPECT_EQ(ascii(infoW.vendor, 64), "Morvane");
        EXPECT_EQ(ascii(infoW.version, 64), "0.1.1");
        EXPECT_EQ(ascii(infoW.sdkVersion, 64), "VST 3.7.4");
    }
}

// The class count itself is out of range, like every index past it and every negative one.
TEST(Vst3Factory, ClassIndexOutOfRangeIsInvalidArgument)
{
    Module module;
    IPluginFactory3* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    // With the structures below valid, the index is the sole reason for a refusal. The largest
    // int32_t is among them because a bounds check that first adds one to the index would overflow
    // on it.
    for (int32_t index : {2, 3, -1, 0x7FFFFFFF}) {
        SCOPED_TRACE(index);
        PClassInfo info{};
        PClassInfo2 info2{};
        PClassInfoW infoW{};
        EXPECT_EQ(factory->getClassInfo(index, &info), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(index, &info2), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfoUnicode(index, &infoW), kInvalidArgument);
    }
    // Now the other way round: index 0 is valid, so the null pointer alone must cause the refusal.
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST(Vst3Factory, CreatesByClassAndInterface)
{
    Module module;
    IPluginFactory3* factory = module.factory();
    ASSERT_NE(factory, nullptr);
    // The 13 bytes not listed are zero.
    const uint8_t unknownClass[16] = {1, 2, 3};
    // An unknown class and a known class without the wanted interface both give kNoInterface, so
    // the result does not tell a host which of the two was wrong. iid is a reference and needs a
    // Uid that outlives the table.
    struct Case {
        const uint8_t* cid;
        const Uid& iid;
        tresult result;
    } const cases[] = {
        {kProcessorId, kIidComponent, kResultOk},
        {kProcessorId, kIidFUnknown, kResultOk},
        {kProcessorId, kIidEditController, kNoInterface},
        {kControllerId, kIidEditController, kResultOk},
        {kControllerId, kIidFUnknown, kResultOk},
        {kControllerId, kIidComponent, kNoInterface},
        {unknownClass, kIidComponent, kNoInterface},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy that is not dereferenced. A refused request must overwrite it
        // with null; had it started as null, the check in the else branch would prove nothing.
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(c.cid, c.iid.bytes, &object), c.result);
        if (c.result == kResultOk) {
            ASSERT_NE(object, nullptr);
            // A created object arrives with one reference that belongs to the caller. It is
            // dropped through FUnknown, the base of whichever interface was asked for.
            static_cast<FUnknown*>(object)->release();
        } else {
            EXPECT_EQ(object, nullptr);
        }
    }
    // A missing place for the result is a bad argument, even though class and interface match.
    EXPECT_EQ(factory->createInstance(kProcessorId, kIidComponent.bytes, nullptr), kInvalidArgument);
}

TEST(Vst3Factory, ObjectsAnswerTheirInterfaces)
{
    Module module;
    // The pair is left uninitialized: queries for interfaces and for the controller's class must
    // work before initialize.
    PluginPair pair(module, false);
    ASSERT_NE(pair.component, nullptr);
    ASSERT_NE(pair.controller, nullptr);
    struct Case {
        FUnknown* object;
        const Uid& iid;
        bool answered;
    } const cases[] = {
        {pair.component, kIidPluginBase, true},
        {pair.component, kIidAudioProcessor, true},
        {pair.component, kIidProcessContextRequirements, true},
        {pair.component, kIidConnectionPoint, true},
        {pair.component, kIidMidiMapping, false},
        {pair.component, kIidEditController, false},
        {pair.controller, kIidPluginBase, true},
        {pair.controller, kIidConnectionPoint, true},
        {pair.controller, kIidMidiMapping, false},
        {pair.controller, kIidAudioProcessor, false},
    };
    // An answered query adds a reference, which is released at once so that the pair's own
    // references stay the last ones. Reading the answer as FUnknown is enough for the null check
    // and the release.
    for (const Case& c : cases) {
        FUnknown* answer = queryAs<FUnknown>(c.object, c.iid);
        EXPECT_EQ(answer != nullptr, c.answered);
        if (answer != nullptr)
            answer->release();
    }
    auto* requirements = queryAs<IProcessContextRequirements>(pair.component, kIidProcessContextRequirements);
    ASSERT_NE(requirements, nullptr);
    // Zero means the processor asks the host for no field of the process context.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u);
    requirements->release();
    // This identifier is how a host gets from the processor to the controller class it must
    // create, so it has to equal the one the factory lists.
    uint8_t controllerId[16] = {};
    ASSERT_EQ(pair.component->getControllerClassId(controllerId), kResultOk);
    EXPECT_EQ(std::memcmp(controllerId, kControllerId, 16), 0);
}

} // namespace

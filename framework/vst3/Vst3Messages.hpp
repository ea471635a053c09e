// The messages between the editor (on the view's side) and the edit controller: identifiers,
// attribute names and the target each one carries, and the two operations both sides need:
// sending one message to a peer, and reading one.
//
// Messages are created by the host (its host application's message factory); a host without
// one, a message without an attribute list or a side without a peer gets one diagnostics line
// per send and nothing is sent: the editor keeps showing what it last received.
//
// Threads: the host's user-interface thread; a message is delivered within the sending call.
#pragma once

#include "Vst3Abi.hpp"

#include <cstdint>

namespace DISTRHO::vst3 {

constexpr const char* kMessageTargetKey = "__dpf_msg_target__";
constexpr int64_t kTargetController = 1;
constexpr int64_t kTargetEditor = 2;

constexpr const char* kMessageInit = "init";
constexpr const char* kMessageIdle = "idle";
constexpr const char* kMessageClose = "close";
constexpr const char* kMessageReady = "ready";
constexpr const char* kMessageParameterEdit = "parameter-edit";
constexpr const char* kMessageParameterSet = "parameter-set";

constexpr const char* kKeyParameter = "rindex";
constexpr const char* kKeyStarted = "started";
constexpr const char* kKeyValue = "value";

// One message to be sent: created through the host's factory with its target set; attributes
// added one by one; send() delivers it to the peer and releases it.
class OutgoingMessage {
public:
    OutgoingMessage(IHostApplication* host, const char* id, int64_t target) noexcept;
    ~OutgoingMessage();
    OutgoingMessage(const OutgoingMessage&) = delete;
    OutgoingMessage& operator=(const OutgoingMessage&) = delete;

    OutgoingMessage& setInt(const char* key, int64_t value) noexcept;
    OutgoingMessage& setFloat(const char* key, double value) noexcept;
    // The peer's answer; kResultFalse when nothing could be sent.
    tresult send(IConnectionPoint* peer) noexcept;

private:
    IMessage* fMessage = nullptr;
    IAttributeList* fAttributes = nullptr;
};

// What arrived: the identifier (empty when the message has none) and its attributes.
struct IncomingMessage {
    explicit IncomingMessage(IMessage* message) noexcept;

    bool is(const char* id) const noexcept;
    // False (and nothing written) when the attribute is missing or there is no list.
    bool getInt(const char* key, int64_t& value) const noexcept;
    bool getFloat(const char* key, double& value) const noexcept;

    const char* id = "";
    IAttributeList* attributes = nullptr;
};

} // namespace DISTRHO::vst3

/*
 * Wraps host-made messages so that both ends of the editor link can build and read them without
 * checking each step. If creation fails, both pointers stay null, the setters do nothing and
 * send() returns kResultFalse, so a chained call needs no test in between.
 */
#include "Vst3Messages.hpp"

#include "DiagnosticsLog.hpp"

#include <cstring>

namespace DISTRHO::vst3 {

OutgoingMessage::OutgoingMessage(IHostApplication* host, const char* id, int64_t target) noexcept
{
    if (!HOLLOWAVE_CHECK_NAMED(host != nullptr, "fHostApplication != nullptr"))
        return;
    void* created = nullptr;
    // Whatever a failing host left in the pointer is discarded, so the check below catches both
    // kinds of failure.
    if (host->createInstance(kIidMessage.bytes, kIidMessage.bytes, &created) != kResultOk)
        created = nullptr;
    fMessage = static_cast<IMessage*>(created);
    if (!HOLLOWAVE_CHECK_NAMED(fMessage != nullptr, "message != nullptr"))
        return;
    fMessage->setMessageID(id);
    fAttributes = fMessage->getAttributes();
    // Without attributes the message could not carry its target, so it is given up at once.
    if (!HOLLOWAVE_CHECK_NAMED(fAttributes != nullptr, "attrlist != nullptr")) {
        fMessage->release();
        fMessage = nullptr;
        return;
    }
    fAttributes->setInt(kMessageTargetKey, target);
}

OutgoingMessage::~OutgoingMessage()
{
    // Still set only if send() was never called or had no peer.
    if (fMessage != nullptr)
        fMessage->release();
}

OutgoingMessage& OutgoingMessage::setInt(const char* key, int64_t value) noexcept
{
    if (fAttributes != nullptr)
        fAttributes->setInt(key, value);
    return *this;
}

OutgoingMessage& OutgoingMessage::setFloat(const char* key, double value) noexcept
{
    if (fAttributes != nullptr)
        fAttributes->setFloat(key, value);
    return *this;
}

tresult OutgoingMessage::send(IConnectionPoint* peer) noexcept
{
    if (fMessage == nullptr)
        return kResultFalse;
    if (!HOLLOWAVE_CHECK_NAMED(peer != nullptr, "fConnection != nullptr"))
        return kResultFalse;
    // The members are cleared before delivery, so the message is released once, here, and not
    // again by the destructor.
    IMessage* message = fMessage;
    fMessage = nullptr;
    fAttributes = nullptr;
    const tresult answer = peer->notify(message);
    message->release();
    return answer;
}

IncomingMessage::IncomingMessage(IMessage* message) noexcept
{
    if (message == nullptr)
        return;
    const char* messageId = message->getMessageID();
    // A null identifier becomes an empty string because is() passes it to strcmp.
    id = messageId != nullptr ? messageId : "";
    attributes = message->getAttributes();
}

bool IncomingMessage::is(const char* name) const noexcept
{
    return std::strcmp(id, name) == 0;
}

bool IncomingMessage::getInt(const char* key, int64_t& value) const noexcept
{
    int64_t read = 0;
    if (attributes == nullptr || attributes->getInt(key, &read) != kResultOk)
        return false;
    value = read;
    return true;
}

bool IncomingMessage::getFloat(const char* key, double& value) const noexcept
{
    double read = 0.0;
    if (attributes == nullptr || attributes->getFloat(key, &read) != kResultOk)
        return false;
    value = read;
    return true;
}

} // namespace DISTRHO::vst3

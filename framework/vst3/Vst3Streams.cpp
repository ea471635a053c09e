/*
 * Turns the host's stream calls, which give a result code and a signed 32-bit count, into byte
 * counts where -1 means the call failed.
 */
#include "Vst3Streams.hpp"

#include "DiagnosticsLog.hpp"

#include <algorithm>
#include <limits>

namespace DISTRHO::vst3 {

int64_t HostStreamReader::read(void* buffer, uint32_t size)
{
    int32_t delivered = 0;
    // A size above 2147483647 would turn negative as int32_t, so it is cut and the caller sees a
    // short count.
    const int32_t asked = int32_t(std::min<uint32_t>(size, std::numeric_limits<int32_t>::max()));
    const tresult result = fStream->read(buffer, asked, &delivered);
    if (result != kResultOk) {
        DiagnosticsLog::failedCheck("res == V3_OK");
        fFailure = result;
        return -1;
    }
    // A host that claims more than it was asked for is taken at what was asked.
    return delivered > 0 ? std::min<int64_t>(delivered, asked) : 0;
}

int64_t HostStreamWriter::write(const void* data, uint32_t size)
{
    int32_t taken = 0;
    const int32_t offered = int32_t(std::min<uint32_t>(size, std::numeric_limits<int32_t>::max()));
    const tresult result = fStream->write(const_cast<void*>(data), offered, &taken);
    if (result != kResultOk) {
        DiagnosticsLog::failedCheck("res == V3_OK");
        fFailure = result;
        return -1;
    }
    // Success with nothing taken answers 0 and leaves fFailure alone, so it still reads
    // kInternalError unless an earlier call failed.
    if (taken <= 0) {
        DiagnosticsLog::failedCheck("written > 0");
        return 0;
    }
    return std::min<int64_t>(taken, offered);
}

} // namespace DISTRHO::vst3

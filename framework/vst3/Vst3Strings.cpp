/*
 * Both copies treat a null source as empty text and leave a null or zero-sized destination
 * untouched.
 */
#include "Vst3Strings.hpp"

namespace DISTRHO::vst3 {

void copyText(char* destination, size_t capacity, const char* source) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;
    size_t i = 0;
    // One place is held back for the terminator: with capacity 4, "Gain" becomes "Gai".
    for (; source != nullptr && source[i] != '\0' && i + 1 < capacity; ++i)
        destination[i] = source[i];
    destination[i] = '\0';
}

void copyUtf16(char16* destination, size_t capacity, const char* source) noexcept
{
    if (destination == nullptr || capacity == 0)
        return;
    size_t out = 0;
    for (size_t i = 0; source != nullptr && source[i] != '\0' && out + 1 < capacity; ++i) {
        // Where char is signed, a byte such as 0xC3 would be negative and pass as ASCII.
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if (c < 0x80)
            destination[out++] = char16(c);
    }
    destination[out] = 0;
}

} // namespace DISTRHO::vst3

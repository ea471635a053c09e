/*
 * Reads a display scale out of X resource text without touching the display. scaleFromXResources()
 * walks the lines to the first Xft.dpi entry, parseDecimal() reads its number, and acceptedScale()
 * decides on the quotient. Neither function keeps state between calls.
 */
#include "ScaleText.hpp"

#include "EditorScale.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace DISTRHO {

namespace {

constexpr double kReferenceDpi = 96.0;

bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t';
}

} // namespace

bool parseDecimal(const char* text, double& value) noexcept
{
    if (text == nullptr)
        return false;
    const char* end = text + std::strlen(text);
    // from_chars takes no leading plus sign.
    const char* start = *text == '+' ? text + 1 : text;
    // Success needs only a number at the start; whatever follows it is ignored. Without one, value
    // stays unchanged.
    const std::from_chars_result result = std::from_chars(start, end, value);
    return result.ec == std::errc() && result.ptr != start;
}

double scaleFromXResources(const char* resources) noexcept
{
    if (resources == nullptr)
        return kNoScale;
    static const char kName[] = "Xft.dpi";
    for (const char* line = resources; *line != '\0';) {
        const char* next = std::strchr(line, '\n');
        // The last line may lack a newline; lineEnd is then the terminator, and moving line there
        // ends the loop.
        const char* lineEnd = next != nullptr ? next : line + std::strlen(line);
        const char* p = line;
        while (p < lineEnd && isBlank(*p))
            ++p;
        if (size_t(lineEnd - p) > sizeof(kName) - 1 && std::strncmp(p, kName, sizeof(kName) - 1) == 0) {
            p += sizeof(kName) - 1;
            while (p < lineEnd && isBlank(*p))
                ++p;
            if (p < lineEnd && *p == ':') {
                ++p;
                while (p < lineEnd && isBlank(*p))
                    ++p;
                // Zero-filled and filled to at most 31 characters, so the text handed to
                // parseDecimal() is terminated and cannot run into the next line.
                char number[32] = {};
                const size_t length = std::min(size_t(lineEnd - p), sizeof(number) - 1);
                std::memcpy(number, p, length);
                double dpi = 0.0;
                // "Xft.dpi: 120" passes 120 / 96 = 1.25 to acceptedScale(). Later Xft.dpi lines
                // are not looked at, even when this one fails.
                return parseDecimal(number, dpi) ? acceptedScale(dpi / kReferenceDpi) : kNoScale;
            }
        }
        line = next != nullptr ? next + 1 : lineEnd;
    }
    return kNoScale;
}

} // namespace DISTRHO

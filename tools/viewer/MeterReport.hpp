// Reads the per-block meter report that the offline renderer writes (columns block, in_peak,
// out_peak, key_peak, reduction; comma separated, one block a line) so the viewer can replay it.
// Tolerant of what such files carry: a header line, blank lines, CRLF ends and extra columns.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace hollowave {

struct MeterFrame {
    float inPeak;
    float outPeak;
    float keyPeak;
    float reduction;
};

struct MeterReport {
    std::vector<MeterFrame> frames;
    // Data lines that could not be read; header lines do not count.
    int rejectedLines = 0;
};

MeterReport readMeterReport(std::istream& in);

} // namespace hollowave

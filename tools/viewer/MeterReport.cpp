/*
 * Reads the stream to its end, making a frame of each line that starts with five comma-separated
 * numbers. Unreadable lines are skipped and counted, so one bad line does not lose the rest.
 */
#include "MeterReport.hpp"

#include <cerrno>
#include <cstdlib>

namespace hollowave {

namespace {

// strtof follows the C locale of the process, which the viewer never changes; the report is
// written with a decimal point.
bool parseFloat(const char*& cursor, float& value)
{
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(cursor, &end);
    if (end == cursor || errno == ERANGE)
        return false;
    cursor = end;
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    return true;
}

} // namespace

MeterReport readMeterReport(std::istream& in)
{
    MeterReport report;
    std::string line;
    bool firstLine = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the very first line may fail uncounted. A blank first line uses up that allowance,
        // so a header below it counts as rejected.
        const bool header = firstLine;
        firstLine = false;
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;

        float fields[5];
        const char* cursor = line.c_str();
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i) {
            ok = parseFloat(cursor, fields[i]);
            if (ok && i < 4)
                ok = *cursor++ == ',';
        }
        // After the fifth number a comma is as good as the end, which lets extra columns through
        // unread.
        ok = ok && (*cursor == '\0' || *cursor == ',');
        if (!ok) {
            if (!header)
                ++report.rejectedLines;
            continue;
        }
        // The first column must parse but is not kept.
        report.frames.push_back({fields[1], fields[2], fields[3], fields[4]});
    }
    return report;
}

} // namespace hollowave

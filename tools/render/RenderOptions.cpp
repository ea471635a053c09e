#include "RenderOptions.hpp"

#include "MorvaneParameters.hpp"

#include <cerrno>
#include <cstdio>
#include <cmath>
#include <cstdlib>

namespace hollowave::render {

namespace {

constexpr uint32_t kLargestBlock = 1u << 16;

// A whole decimal number, nothing after it.
bool parseUnsigned(const std::string& text, uint32_t& value)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9)
        return false;
    value = uint32_t(std::strtoul(text.c_str(), nullptr, 10));
    return true;
}

// A finite decimal number, nothing after it (the "C" form: a dot as the decimal separator).
bool parseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(parsed))
        return false;
    value = float(parsed);
    return true;
}

std::string validSymbols()
{
    std::string list;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i) {
        list += i ? ", " : "";
        list += DISTRHO::kParameterTable[i].symbol;
    }
    return list;
}

} // namespace

const char* renderUsage()
{
    return "usage: hollowave-render MAIN [--sidechain KEY] -o OUT [--program N] [--set symbol=value]...\n"
           "                        [--block N] [--report METERS.csv] [--plot REDUCTION.png]\n"
           "       hollowave-render MAIN [--sidechain KEY] --learn [-o OUT] [--program N] [--set symbol=value]...\n"
           "                        [--plot PICTURE.png]\n"
           "       hollowave-render --make-demo FOLDER\n"
           "Runs MAIN (and the sidechain KEY) through Morvane Hollowave and writes OUT; the format\n"
           "follows OUT's extension (.wav, .flac, .aiff, .caf...), 32-bit float where it allows.\n"
           "  --program N          load factory program N (0 to 5) first\n"
           "  --set symbol=value   set one parameter, after the program; repeatable\n"
           "  --block N            host block size in frames (default 512)\n"
           "  --report FILE.csv    the four meters after every block\n"
           "  --plot FILE.png      the gain-reduction curve over time; with --learn also FILE-learn.png,\n"
           "                       the band energies and the proposed cut\n"
           "  --learn              propose settings from the material: symbol=value lines on standard\n"
           "                       output, why on standard error; with -o, render with them (on top of\n"
           "                       --program; every --set is kept and the rest placed around it)\n"
           "  --make-demo FOLDER   write the demo material (bass.wav, kick.wav) and stop\n"
           "  --list               list the parameters (range, unit, default) and the programs\n";
}

std::string parameterListing()
{
    std::string text = "parameters (--set symbol=value):\n";
    char line[160];
    std::snprintf(line, sizeof line, "  %-14s %-22s %-5s %-8s %s\n", "symbol", "range", "unit", "default", "name");
    text += line;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i) {
        const DISTRHO::ParameterInfo& p = DISTRHO::kParameterTable[i];
        char range[48];
        if (DISTRHO::isSwitchParameter(i))
            std::snprintf(range, sizeof range, "%g to %g, whole", double(p.minimum), double(p.maximum));
        else
            std::snprintf(range, sizeof range, "%g to %g", double(p.minimum), double(p.maximum));
        std::snprintf(line, sizeof line, "  %-14s %-22s %-5s %-8g %s\n", p.symbol, range, p.unit, double(p.defaultValue),
                      p.name);
        text += line;
    }
    text += "programs (--program N):\n";
    for (uint32_t i = 0; i < DISTRHO::kProgramCount; ++i) {
        std::snprintf(line, sizeof line, "  %u  %s\n", i, DISTRHO::kProgramNames[i]);
        text += line;
    }
    return text;
}

ParseResult parseRenderOptions(const std::vector<std::string>& arguments)
{
    ParseResult result;
    RenderOptions options;
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size())
                return false;
            out = arguments[++i];
            return true;
        };
        std::string text;
        if (argument == "-h" || argument == "--help") {
            result.help = true;
            return result;
        } else if (argument == "--list") {
            result.list = true;
            return result;
        } else if (argument == "--sidechain") {
            if (!value(options.sidechainPath))
                return fail("--sidechain needs a file");
        } else if (argument == "-o" || argument == "--output") {
            if (!value(options.outputPath))
                return fail("-o needs a file");
        } else if (argument == "--report") {
            if (!value(options.reportPath))
                return fail("--report needs a file");
        } else if (argument == "--plot") {
            if (!value(options.plotPath))
                return fail("--plot needs a file");
        } else if (argument == "--learn") {
            options.learn = true;
        } else if (argument == "--make-demo") {
            if (!value(options.demoFolder))
                return fail("--make-demo needs a folder");
        } else if (argument == "--program") {
            uint32_t program = 0;
            if (!value(text) || !parseUnsigned(text, program) || program >= DISTRHO::kProgramCount)
                return fail("--program takes a number from 0 to 5, not '" + text + "'");
            options.program = program;
        } else if (argument == "--block") {
            uint32_t block = 0;
            if (!value(text) || !parseUnsigned(text, block) || block == 0 || block > kLargestBlock)
                return fail("--block takes a number of frames from 1 to 65536, not '" + text + "'");
            options.blockSize = block;
        } else if (argument == "--set") {
            if (!value(text))
                return fail("--set needs symbol=value");
            const size_t equals = text.find('=');
            if (equals == std::string::npos)
                return fail("--set needs symbol=value, not '" + text + "'");
            const std::string symbol = text.substr(0, equals);
            const std::string number = text.substr(equals + 1);
            uint32_t index = 0;
            while (index < DISTRHO::kParameterCount && symbol != DISTRHO::kParameterTable[index].symbol)
                ++index;
            if (index >= DISTRHO::kInputParameterCount) {
                const char* why = index < DISTRHO::kParameterCount ? "is a meter and cannot be set" : "is not a parameter";
                return fail("'" + symbol + "' " + why + "; the parameters are: " + validSymbols());
            }
            float parsed = 0.0f;
            if (!parseNumber(number, parsed))
                return fail("the value of " + symbol + " must be a number, not '" + number + "'");
            options.settings.push_back({index, parsed});
        } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
            return fail("unknown option '" + argument + "'");
        } else if (options.mainPath.empty()) {
            options.mainPath = argument;
        } else {
            return fail("one main input only; '" + argument + "' is one too many");
        }
    }

    if (options.demoFolder.empty()) {
        if (options.mainPath.empty())
            return fail("no main input file");
        if (options.outputPath.empty() && !options.learn)
            return fail("no output file (-o OUT)");
    }
    result.options = std::move(options);
    return result;
}

} // namespace hollowave::render

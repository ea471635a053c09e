/*
 * Turns the argument list into a RenderOptions, or into an error, a help request or a listing
 * request, and supplies the texts for the last two. parseRenderOptions walks the arguments once,
 * letting options consume the argument after them, and checks what is required only at the end, so
 * the order of arguments is free. The result's options are filled only on full success; help and
 * list return at once with neither options nor an error.
 */
#include "RenderOptions.hpp"

#include "MorvaneParameters.hpp"

#include <cstdio>

namespace hollowave::render {

namespace {

// 65536 frames. The refusal message for --block spells the number out, so the two have to change
// together.
constexpr uint32_t kLargestBlock = 1u << 16;

} // namespace

// Returns a string literal, so the caller must not free it. The program range and the default
// block size are written out by hand here and don't follow kProgramCount or
// RenderOptions::blockSize.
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
    // The heading uses the same column widths as the rows below; change them together or the
    // columns drift apart.
    std::snprintf(line, sizeof line, "  %-14s %-22s %-5s %-8s %s\n", "symbol", "range", "unit", "default", "name");
    text += line;
    for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i) {
        const DISTRHO::ParameterInfo& p = DISTRHO::kParameterTable[i];
        char range[48];
        // A switch's range gets the word "whole" after it, as in "0 to 1, whole", to tell the user
        // that fractions have no place there.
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
    // Returns a copy of result in which options is still unset, so each refusal can be a single
    // return statement.
    auto fail = [&result](std::string message) {
        result.error = std::move(message);
        return result;
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Takes the next argument and moves i onto it, so the loop doesn't read it again as an
        // option or a file. At the end of the list it returns false and leaves out unchanged. The
        // value is taken as it stands, even when it starts with a dash.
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
            std::string error;
            // The return value isn't tested: without a value text stays empty, and
            // parseProgramOption gives both the verdict and the message.
            value(text);
            if (!parseProgramOption(text, program, error))
                return fail(error);
            options.program = program;
        } else if (argument == "--block") {
            uint32_t block = 0;
            // The tests run left to right, so block is compared only after it was parsed. Zero has
            // to be refused because the render loop advances by this number and would never end.
            if (!value(text) || !parseUnsigned(text, block) || block == 0 || block > kLargestBlock)
                return fail("--block takes a number of frames from 1 to 65536, not '" + text + "'");
            options.blockSize = block;
        } else if (argument == "--set") {
            if (!value(text))
                return fail("--set needs symbol=value");
            ParameterSetting setting{};
            std::string error;
            if (!parseSettingOption(text, setting, error))
                return fail(error);
            // Settings are kept in the order given and applied in that order, so for a repeated
            // symbol the later value is the one that stays.
            options.settings.push_back(setting);
        } else if (!argument.empty() && argument[0] == '-' && argument != "-") {
            return fail("unknown option '" + argument + "'");
        } else if (options.mainPath.empty()) {
            options.mainPath = argument;
        } else {
            return fail("one main input only; '" + argument + "' is one too many");
        }
    }

    // Making the demo needs neither an input nor an output. Otherwise "bass.wav" alone is refused
    // for want of an output, while "bass.wav --learn" passes, since Learn can print its proposal
    // without rendering.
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

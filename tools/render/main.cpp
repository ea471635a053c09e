// hollowave-render: Morvane Hollowave as an offline effect, from audio files to an audio file.
#include "LearnFiles.hpp"
#include "LearnPlot.hpp"
#include "Renderer.hpp"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace hollowave::render;

namespace {

// A progress bar on a terminal, for inputs long enough to be worth one.
void drawProgress(double fraction)
{
    const int width = 40;
    const int filled = int(fraction * width + 0.5);
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", width - filled, "",
                 int(fraction * 100.0 + 0.5));
    if (fraction >= 1.0)
        std::fprintf(stderr, "\n");
    std::fflush(stderr);
}

// Learn: the proposal on standard output, why on standard error. Returns kRenderOk when the
// material gave a whole proposal, and fills `options` with it for a render after.
int learn(RenderOptions& options, const std::function<void(double)>& progress)
{
    FileLearning learning;
    std::string error;
    if (!learnFromFiles(options, learning, error, progress)) {
        std::fprintf(stderr, "hollowave-render: %s\n", error.c_str());
        return kRenderBadInput;
    }
    const hollowave::analysis::LearnProposal& proposal = learning.proposal;
    // With a render to follow, the render says it once, at its end.
    if (!learning.sidechainNote.empty() && options.outputPath.empty())
        std::fprintf(stderr, "hollowave-render: %s\n", learning.sidechainNote.c_str());
    const std::string lines = hollowave::analysis::proposalLines(proposal);
    size_t lineStart = 0;
    for (const auto& setting : proposal.settings) {
        const size_t lineEnd = lines.find('\n', lineStart);
        std::fprintf(stderr, "%s: %s\n", lines.substr(lineStart, lineEnd - lineStart).c_str(), setting.reason.c_str());
        lineStart = lineEnd + 1;
    }
    std::fputs(lines.c_str(), stdout);
    std::fflush(stdout);
    if (proposal.verdict != hollowave::analysis::LearnVerdict::kProposed) {
        std::fprintf(stderr, "hollowave-render: %s\n", proposal.problem.c_str());
        return kRenderBadInput;
    }

    // What the render runs: the base (program and explicit settings), the proposal on the rest.
    hollowave::analysis::LearnBase values = learnBase(options);
    for (const auto& setting : proposal.settings)
        values.values[setting.index] = setting.value;
    if (!options.plotPath.empty()) {
        const std::string path = learnPlotPath(options.plotPath);
        if (!writeLearnPlot(path, proposal, values.values, learning.sampleRate, learning.withKey, error)) {
            std::fprintf(stderr, "hollowave-render: %s\n", error.c_str());
            return kRenderWriteFailed;
        }
    }
    // The proposal first, the explicit settings after it, so they win.
    std::vector<ParameterSetting> settings;
    for (const auto& setting : proposal.settings)
        settings.push_back({setting.index, setting.value});
    settings.insert(settings.end(), options.settings.begin(), options.settings.end());
    options.settings = std::move(settings);
    return kRenderOk;
}

} // namespace

int main(int argc, char** argv)
{
    const ParseResult parsed = parseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::printf("%s", renderUsage());
        return 0;
    }
    if (parsed.list) {
        std::printf("%s", parameterListing().c_str());
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "hollowave-render: %s\n%s", parsed.error.c_str(), renderUsage());
        return kRenderBadInput;
    }
    RenderOptions options = *parsed.options;
    std::string error;

    if (!options.demoFolder.empty()) {
        if (!writeDemoMaterial(options.demoFolder, error)) {
            std::fprintf(stderr, "hollowave-render: %s\n", error.c_str());
            return kRenderWriteFailed;
        }
        std::printf("demo material written to %s (bass.wav, kick.wav)\n", options.demoFolder.c_str());
        return kRenderOk;
    }

    std::function<void(double)> progress;
    if (isatty(STDERR_FILENO))
        progress = [](double fraction) { drawProgress(fraction); };
    // Only files longer than a few seconds get a bar; short renders finish before it matters.
    bool shown = false;
    auto maybeProgress = [&](double fraction) {
        if (fraction < 1.0 && !shown && fraction == 0.0)
            return;
        shown = true;
        progress(fraction);
    };

    if (options.learn) {
        const int learned = learn(options, progress ? std::function<void(double)>(maybeProgress) : nullptr);
        if (learned != kRenderOk || options.outputPath.empty())
            return learned;
    }

    RenderSummary summary;
    const int status = renderFiles(options, summary, error, progress ? std::function<void(double)>(maybeProgress) : nullptr);
    if (status != kRenderOk) {
        if (shown)
            std::fprintf(stderr, "\n");
        std::fprintf(stderr, "hollowave-render: %s\n", error.c_str());
        return status;
    }

    if (!summary.sidechainNote.empty())
        std::fprintf(stderr, "hollowave-render: %s\n", summary.sidechainNote.c_str());
    std::printf("rendered %s: %.2f s\n", options.outputPath.c_str(), summary.seconds);
    std::printf("  peak input     %7.2f dB\n", summary.peakInputDb);
    std::printf("  peak output    %7.2f dB\n", summary.peakOutputDb);
    std::printf("  peak detector  %7.2f dB\n", summary.peakDetectorDb);
    std::printf("  reduction      %7.2f dB peak, %.2f dB average\n", summary.peakReductionDb, summary.averageReductionDb);
    const DuckSummary& ducks = summary.ducks;
    const double minutes = summary.seconds / 60.0;
    std::printf("  ducks          %u (%.0f a minute), %.2f dB deep on average\n", ducks.ducks,
                minutes > 0.0 ? ducks.ducks / minutes : 0.0, ducks.averageDepthDb);
    if (ducks.ducks > 0)
        std::printf("  recovers       %u of %u ducks back under %.1f dB, %.2f s after their deepest point (median)\n",
                    ducks.recovered, ducks.ducks, double(kDuckingDb), ducks.medianRecoverySeconds);
    std::printf("  reducing       %6.1f %% of the time (%.1f dB or more)\n", summary.reducingShare * 100.0,
                double(kDuckingDb));
    return kRenderOk;
}

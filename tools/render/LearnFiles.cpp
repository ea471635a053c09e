/*
 * Runs the learner over the input files block by block and hands back its proposal. The options
 * first become a base of values, some of them fixed; the learner then hears the main file with the
 * sidechain, and hears the detector's source again if it asks for that. Only after both passes is
 * finish() called.
 */
#include "LearnFiles.hpp"

#include "MorvaneParameters.hpp"
#include "RenderInputs.hpp"

#include <vector>

namespace hollowave::render {

analysis::LearnBase learnBase(const RenderOptions& options)
{
    analysis::LearnBase base;
    if (options.program)
        for (uint32_t i = 0; i < DISTRHO::kInputParameterCount; ++i)
            base.values[i] = DISTRHO::kFactoryPrograms[*options.program][i];
    for (const ParameterSetting& setting : options.settings) {
        // A later setting for the same parameter overwrites an earlier one, and each value is
        // clamped before it is stored.
        base.values[setting.index] = DISTRHO::clampParameter(setting.index, setting.value);
        base.fixed[setting.index] = true;
    }
    return base;
}

bool learnFromFiles(const RenderOptions& options, FileLearning& learning, std::string& error,
                    const std::function<void(double)>& progress)
{
    constexpr uint32_t kBlock = 8192;
    RenderInputs files;
    if (!openRenderInputs(options, files, error))
        return false;
    learning.sidechainNote = files.sidechainNote;
    learning.sampleRate = files.main->sampleRate();
    const bool withKey = learning.withKey = files.sidechain != nullptr;
    // The main file sets the length of both passes: a longer sidechain is cut off, and a shorter
    // one reads as zeros past its end.
    const int64_t total = files.main->frames();
    analysis::Learner learner(files.main->sampleRate(), withKey, learnBase(options));
    std::vector<float> mainL(kBlock), mainR(kBlock), keyL(kBlock), keyR(kBlock);
    uint64_t blocks = 0;
    for (int64_t done = 0; done < total; done += kBlock, ++blocks) {
        const uint32_t frames = uint32_t(std::min<int64_t>(kBlock, total - done));
        if (!files.main->readStereo(mainL.data(), mainR.data(), frames) ||
            (withKey && !files.sidechain->readStereo(keyL.data(), keyR.data(), frames))) {
            error = "reading the input failed after " + std::to_string(done) + " frames";
            return false;
        }
        // Without a sidechain the key buffers keep the zeros they were created with.
        learner.listen(mainL.data(), mainR.data(), keyL.data(), keyR.data(), frames);
        // The first pass covers 0 to 0.5 and the replay 0.5 to 1, reported every 64 blocks, which
        // is 524288 frames. An empty file never enters the loop, so total is not zero here.
        if (progress && blocks % 64 == 0)
            progress(0.5 * double(done) / double(total));
    }

    if (learner.wantsReplay()) {
        // The detector's source again, from the start: the files are opened anew.
        RenderInputs again;
        if (!openRenderInputs(options, again, error))
            return false;
        // The readers only move forward, so the replay needs fresh ones; without a sidechain the
        // main file is the source.
        StereoReader& source = withKey ? *again.sidechain : static_cast<StereoReader&>(*again.main);
        for (int64_t done = 0; done < total; done += kBlock, ++blocks) {
            const uint32_t frames = uint32_t(std::min<int64_t>(kBlock, total - done));
            if (!source.readStereo(keyL.data(), keyR.data(), frames)) {
                error = "reading the input again failed after " + std::to_string(done) + " frames";
                return false;
            }
            learner.replay(keyL.data(), keyR.data(), frames);
            if (progress && blocks % 64 == 0)
                progress(0.5 + 0.5 * double(done) / double(total));
        }
    }
    learning.proposal = learner.finish();
    if (progress)
        progress(1.0);
    return true;
}

} // namespace hollowave::render

/*
 * Runs audio files through the plug-in block by block, gathering meter figures on the way, and can
 * also generate demo files to try it on. renderFiles opens the inputs, prepares the output and the
 * report, sets up one plug-in instance, and then repeats read, process, write and measure until
 * the main input is used up. The output is committed only after the report and the plot have
 * succeeded, so an earlier failure returns without committing it. writeDemoMaterial stands apart
 * and shares no state with the render.
 */
#include "Renderer.hpp"

#include "AudioFiles.hpp"
#include "DemoSignals.hpp"
#include "MorvaneParameters.hpp"
#include "PluginInstance.hpp"
#include "ProcessFrame.hpp"
#include "ReductionPlot.hpp"
#include "RenderInputs.hpp"

#include <sndfile.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace hollowave::render {

namespace {

// Owns the report during a render. Unless keep is set, destruction closes the file and then
// deletes it, so an early return leaves no partial report. path is filled in only once the file is
// open; a failed open therefore deletes nothing.
struct ReportFile {
    std::FILE* file = nullptr;
    std::string path;
    bool keep = false;
    ~ReportFile()
    {
        if (file != nullptr)
            std::fclose(file);
        if (!keep && !path.empty())
            std::remove(path.c_str());
    }
};

} // namespace

int renderFiles(const RenderOptions& options, RenderSummary& summary, std::string& error,
                const std::function<void(double)>& progress)
{
    RenderInputs files;
    if (!openRenderInputs(options, files, error))
        return kRenderBadInput;
    InputFile* main = files.main.get();
    StereoReader* sidechain = files.sidechain.get();
    summary.sidechainNote = files.sidechainNote;
    // This has to run before the output and the report are opened for writing, since opening could
    // destroy the input. An empty sidechain path is skipped.
    for (const std::string* input : {&options.mainPath, &options.sidechainPath}) {
        if (!input->empty() && (sameFile(*input, options.outputPath) || sameFile(*input, options.reportPath) ||
                                sameFile(*input, options.plotPath))) {
            error = "the output would overwrite the input '" + *input + "'";
            return kRenderBadInput;
        }
    }

    std::unique_ptr<OutputFile> output = OutputFile::create(options.outputPath, main->sampleRate(), error);
    if (!output)
        return kRenderBadInput;
    ReportFile report;
    if (!options.reportPath.empty()) {
        report.file = std::fopen(options.reportPath.c_str(), "w");
        if (report.file == nullptr) {
            error = "cannot write the report '" + options.reportPath + "'";
            return kRenderWriteFailed;
        }
        report.path = options.reportPath;
        std::fprintf(report.file, "block,in_peak,out_peak,key_peak,reduction\n");
    }

    const uint32_t block = options.blockSize;
    // The instance takes no arguments, so block size and sample rate are set just ahead of its
    // construction. They are cleared right after it, so that a later instance doesn't pick them
    // up.
    DISTRHO::setNextInstanceAudioSetup(block, main->sampleRate());
    DISTRHO::PluginInstance instance;
    DISTRHO::setNextInstanceAudioSetup(0, 0.0);
    // The program goes first, so that the explicit settings override its values.
    if (options.program)
        instance.loadProgram(*options.program);
    for (const ParameterSetting& setting : options.settings)
        instance.setParameterValue(setting.index, setting.value);
    instance.activate();

    // The blocks go through the process frame as in every module: without a sidechain file the
    // key ports have no buffer and read silence, as a host's unconnected sidechain does.
    DISTRHO::AudioThreadDiagnostics diagnostics;
    DISTRHO::ProcessFrame frame(instance, diagnostics);
    std::vector<float> mainL(block), mainR(block), keyL(block), keyR(block), outL(block), outR(block);
    // The frame is connected once to these addresses and the blocks reuse them, so the vectors
    // must not be resized while it runs.
    const float* inputs[4] = {mainL.data(), mainR.data(), sidechain ? keyL.data() : nullptr,
                              sidechain ? keyR.data() : nullptr};
    float* outputs[2] = {outL.data(), outR.data()};
    frame.connectInputs(0, 4, inputs, 4);
    frame.connectOutputs(0, 2, outputs, 2);

    const int64_t total = main->frames();
    std::vector<float> reductionPerBlock;
    double reductionSum = 0.0;
    DuckStatistics ducks;
    uint64_t blockNumber = 0;
    for (int64_t done = 0; done < total; done += block, ++blockNumber) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and then 488. The
        // main input alone sets the length; the sidechain is read in equal steps to stay aligned
        // with it.
        const uint32_t frames = uint32_t(std::min<int64_t>(block, total - done));
        if (!main->readStereo(mainL.data(), mainR.data(), frames) ||
            (sidechain && !sidechain->readStereo(keyL.data(), keyR.data(), frames))) {
            error = "reading the input failed after " + std::to_string(done) + " frames";
            return kRenderBadInput;
        }
        frame.run(frames);
        if (!output->writeStereo(outL.data(), outR.data(), frames)) {
            error = "writing '" + options.outputPath + "' failed (disk full?)";
            return kRenderWriteFailed;
        }

        // The meters are read after the run, so each value belongs to the block just processed.
        const float in = instance.getParameterValue(DISTRHO::kInPeak);
        const float out = instance.getParameterValue(DISTRHO::kOutPeak);
        const float key = instance.getParameterValue(DISTRHO::kKeyPeak);
        const float reduction = instance.getParameterValue(DISTRHO::kReduction);
        summary.peakInputDb = std::max(summary.peakInputDb, in);
        summary.peakOutputDb = std::max(summary.peakOutputDb, out);
        summary.peakDetectorDb = std::max(summary.peakDetectorDb, key);
        summary.peakReductionDb = std::max(summary.peakReductionDb, reduction);
        // Weighting by frames lets a short last block count for its length only: 512 frames at 6
        // dB and 488 at 0 dB average 3.07 dB, not 3.
        reductionSum += double(reduction) * frames;
        ducks.addBlock(reduction, frames, main->sampleRate());
        if (!options.plotPath.empty())
            reductionPerBlock.push_back(reduction);
        if (report.file != nullptr)
            std::fprintf(report.file, "%llu,%.4f,%.4f,%.4f,%.4f\n", (unsigned long long)blockNumber, in, out, key,
                         reduction);
        // Reports every 256 blocks, about every 2.7 s of audio at 512 frames and 48 kHz. total
        // can't be zero inside the loop.
        if (progress && blockNumber % 256 == 0)
            progress(double(done) / double(total));
    }
    instance.deactivate();

    // Closed here and not left to the destructor, because buffered text may fail to reach the disk
    // only at fclose. Clearing file prevents a second close, while path stays set so that a
    // failure still deletes the report.
    if (report.file != nullptr) {
        const bool written = std::ferror(report.file) == 0;
        const bool closed = std::fclose(report.file) == 0;
        report.file = nullptr;
        if (!written || !closed) {
            error = "writing the report '" + options.reportPath + "' failed";
            return kRenderWriteFailed;
        }
    }
    summary.ducks = ducks.summary();
    summary.reducingShare = summary.ducks.reducingShare;
    if (!options.plotPath.empty() &&
        !writeReductionPlot(options.plotPath, reductionPerBlock, double(block) / main->sampleRate(), summary.ducks,
                            error))
        return kRenderWriteFailed;
    if (!output->commit(error))
        return kRenderWriteFailed;
    // From here on the destructor leaves the report in place; setting this before the commit would
    // keep a report without its output.
    report.keep = true;
    if (progress)
        progress(1.0);

    summary.seconds = double(total) / main->sampleRate();
    summary.averageReductionDb = total > 0 ? reductionSum / double(total) : 0.0;
    return kRenderOk;
}

bool writeDemoMaterial(const std::string& folder, std::string& error)
{
    constexpr int kRate = 48000;
    constexpr size_t kFrames = size_t(kRate) * 20;
    const std::vector<float> bassL = signals::bassLine(kRate, kFrames);
    const std::vector<float> bassR = signals::bassLine(kRate, kFrames, 120.0, 0.45);
    const std::vector<float> kick = signals::demoKick(kRate, kFrames);

    // Interleaves the channels and writes them as one float WAV. data holds one pointer per
    // channel, each to kFrames samples; in stereo, the right sample of frame 3 goes to index 3 * 2
    // + 1 = 7.
    auto write = [&](const std::string& name, int channels, const std::vector<const std::vector<float>*>& data) {
        const std::string path = folder + "/" + name;
        SF_INFO info{};
        info.samplerate = kRate;
        info.channels = channels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        if (file == nullptr) {
            // No handle exists after a failed open, so libsndfile is asked with a null one for the
            // reason.
            error = "cannot write '" + path + "': " + sf_strerror(nullptr);
            return false;
        }
        std::vector<float> interleaved(kFrames * size_t(channels));
        for (size_t i = 0; i < kFrames; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[i * size_t(channels) + size_t(c)] = (*data[size_t(c)])[i];
        // sf_writef_float counts frames, not samples, so the result is compared with kFrames
        // whatever the channel count.
        const bool ok = sf_writef_float(file, interleaved.data(), sf_count_t(kFrames)) == sf_count_t(kFrames);
        sf_close(file);
        if (!ok)
            error = "writing '" + path + "' failed";
        return ok;
    };
    // The kick is skipped if the bass fails, so error keeps the first reason.
    return write("bass.wav", 2, {&bassL, &bassR}) && write("kick.wav", 1, {&kick});
}

} // namespace hollowave::render

/*
 * Lays out and draws the strip in three parts side by side: the history or Learn's proposal, the
 * cut, and the buttons with the counters. The area methods build on each other from left to right
 * and serve drawing, repaint requests and mouse hits alike, so moving a part there moves it
 * everywhere. update() compares the version numbers of the model and Learn with those last asked
 * for and requests only the parts that changed. Clicks change nothing here; they go out through
 * the callbacks given to setLearn().
 */
#include "StripView.hpp"

#include "MorvaneLayout.hpp"
#include "MorvaneParameters.hpp"
#include "MorvaneUI.hpp"
#include "ZoneResponse.hpp"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

namespace hollowave::live {

namespace {

using DISTRHO::toColor;
constexpr int kAlignLeft = DGL::NanoVG::ALIGN_LEFT | DGL::NanoVG::ALIGN_MIDDLE;
constexpr int kAlignCenter = DGL::NanoVG::ALIGN_CENTER | DGL::NanoVG::ALIGN_MIDDLE;

// The strip's design: 900 units wide (the editor's default width), kBaseHeight high.
constexpr float kDesignWidth = 900.0f;
constexpr float kMargin = 12.0f;
constexpr float kCaptionHeight = 16.0f;
constexpr float kHistoryWidth = 470.0f;
constexpr float kCutWidth = 260.0f;
// The cut's scale spans 24 dB, from +3 at the top to -21 at the bottom.
constexpr float kCutTopDb = 3.0f;
constexpr float kCutBottomDb = -21.0f;
constexpr float kLowHz = 20.0f;
constexpr float kHighHz = 20000.0f;
constexpr uint32_t kCutPoints = 96;
constexpr float kReductionShare = 0.45f; // of the history's height, hanging from its top

float mapLevel(float db, float top, float height)
{
    // Maps the floor to the bottom and 0 dB to the top, with levels outside held at the edges: -60
    // dB gives share 0, -30 dB gives 0.5. The share is inverted because y grows downwards.
    const float share = std::clamp((db - StripModel::kFloorDb) / -StripModel::kFloorDb, 0.0f, 1.0f);
    return top + height * (1.0f - share);
}

} // namespace

StripView::StripView(const StripModel& model, uint32_t width, uint32_t height) : UI(width, height), fModel(model)
{
    loadSharedResources();
}

// Pixels per design unit: at a width of 1350 it is 1.5, so the margin of 12 becomes 18 pixels. The
// height plays no part in it.
float StripView::unit() const noexcept { return float(getWidth()) / kDesignWidth; }

StripView::Area StripView::historyArea() const noexcept
{
    const float u = unit();
    // The height is what the window leaves after the caption and a margin above and below. At unit
    // 1 the panel starts at (12, 28) and is 40 less than the window's height.
    return {kMargin * u, (kMargin + kCaptionHeight) * u, kHistoryWidth * u,
            float(getHeight()) - (2.0f * kMargin + kCaptionHeight) * u};
}

StripView::Area StripView::cutArea() const noexcept
{
    const Area history = historyArea();
    const float u = unit();
    // Two margins to the right of the history: at unit 1 it runs from x = 506 to 766.
    return {history.x + history.width + 2.0f * kMargin * u, history.y, kCutWidth * u, history.height};
}

StripView::Area StripView::learnArea() const noexcept
{
    const Area cut = cutArea();
    const float u = unit();
    const float left = cut.x + cut.width + 2.0f * kMargin * u;
    // Takes the width that is left: at unit 1 it starts at 790 and is 900 - 790 - 12 = 98 wide.
    return {left, cut.y, float(getWidth()) - left - kMargin * u, 30.0f * u};
}

StripView::Area StripView::dropArea() const noexcept
{
    const Area learn = learnArea();
    // The second button, of the same size, 6 units under the first: y = 64 at unit 1.
    return {learn.x, learn.y + learn.height + 6.0f * unit(), learn.width, learn.height};
}

// The pixels to redraw for one part: its caption, its panel and one pixel more at the sides and
// bottom for lines that reach over the edge. It must cover whatever the part draws, or old pixels
// would stay behind.
DGL::Rectangle<uint> StripView::partRect(Part part) const noexcept
{
    const float u = unit();
    const Area a = part == Part::kHistory ? historyArea() : part == Part::kCut ? cutArea() : learnArea();
    const float top = a.y - kCaptionHeight * u;
    // The side part runs to the window's right and bottom edges because the counters stand below
    // the buttons, outside learnArea().
    const float bottom = part == Part::kSide ? float(getHeight()) : a.y + a.height;
    const float right = part == Part::kSide ? float(getWidth()) : a.x + a.width;
    // Rounded outwards so that pixels only partly covered are included. The limit at 0 comes
    // before the conversion, since a negative float has no defined unsigned value.
    const uint x0 = uint(std::max(0.0f, std::floor(a.x - 1.0f)));
    const uint y0 = uint(std::max(0.0f, std::floor(top)));
    const uint x1 = std::min(getWidth(), uint(std::ceil(right + 1.0f)));
    const uint y1 = std::min(getHeight(), uint(std::ceil(bottom + 1.0f)));
    return DGL::Rectangle<uint>(x0, y0, x1 - x0, y1 - y0);
}

void StripView::repaintPart(Part part) { repaint(partRect(part)); }

void StripView::update()
{
    // The history is asked for at once, without the tick limit of the other two parts.
    if (fModel.historyVersion() != fAskedHistory) {
        fAskedHistory = fModel.historyVersion();
        repaintPart(Part::kHistory);
    }
    // Limits how often a part is asked for. A change that comes too early is not lost: `asked`
    // keeps the old version, so a later tick sees the difference, and several changes in between
    // cost one repaint. The tick count stops at the limit, so it cannot overflow.
    auto slowPart = [this](uint64_t version, uint64_t& asked, uint32_t& ticksSince, Part part) {
        if (ticksSince < kSlowPartTicks)
            ++ticksSince;
        if (version != asked && ticksSince >= kSlowPartTicks) {
            asked = version;
            ticksSince = 0;
            repaintPart(part);
        }
    };
    slowPart(fModel.cutVersion(), fAskedCut, fTicksSinceCut, Part::kCut);
    slowPart(fModel.countersVersion(), fAskedCounters, fTicksSinceSide, Part::kSide);
    // Learn's state shows in two places, the buttons and the proposal that takes the history's
    // place, so both are asked for, and without the tick limit.
    if (fLearn != nullptr && fLearn->version() != fAskedLearn) {
        fAskedLearn = fLearn->version();
        repaintPart(Part::kSide);
        repaintPart(Part::kHistory);
    }
}

void StripView::setLearn(const LiveLearn* learn, std::function<void()> onLearn, std::function<void()> onDrop)
{
    // Kept as a plain pointer, so the object must stay alive while the view uses it. With null,
    // the button is drawn dim and clicks are ignored.
    fLearn = learn;
    fOnLearn = std::move(onLearn);
    fOnDrop = std::move(onDrop);
    repaintPart(Part::kSide);
}

bool StripView::onMouse(const MouseEvent& ev)
{
    // Only the press of the left button counts; the release falls through as not handled.
    if (!ev.press || ev.button != 1 || fLearn == nullptr)
        return false;
    const double x = ev.pos.getX(), y = ev.pos.getY();
    if (learnArea().contains(x, y) && fOnLearn) {
        fOnLearn();
        return true;
    }
    // The second button exists only outside the idle state, the same condition drawSide() draws it
    // under, so an invisible button cannot be hit.
    if (fLearn->state() != LiveLearn::State::kIdle && dropArea().contains(x, y) && fOnDrop) {
        fOnDrop();
        return true;
    }
    return false;
}

void StripView::onNanoDisplay()
{
    ++fFramesDrawn;
    beginPath();
    rect(0.0f, 0.0f, float(getWidth()), float(getHeight()));
    fillColor(toColor(DISTRHO::kPageColor));
    fill();
    fontFace(DISTRHO::kFontName);
    // Only the drawing is replaced: the model goes on collecting columns, so the history is up to
    // date when the proposal goes away.
    if (fLearn != nullptr && fLearn->state() == LiveLearn::State::kProposed)
        drawProposal(historyArea());
    else
        drawHistory(historyArea());
    drawCut(cutArea());
    drawSide();
}

// A part's caption over it and its panel.
void StripView::drawPanel(const Area& a, const char* caption)
{
    const float u = unit();
    fontSize(10.0f * u);
    fillColor(toColor(DISTRHO::kMutedColor));
    textAlign(kAlignLeft);
    // The text is aligned on its middle, so half a caption height above the panel centres it in
    // the caption's band.
    text(a.x, a.y - 0.5f * kCaptionHeight * u, caption, nullptr);
    beginPath();
    roundedRect(a.x, a.y, a.width, a.height, 4.0f * u);
    fillColor(toColor(DISTRHO::kPanelColor));
    fill();
}

void StripView::drawHistory(const Area& a)
{
    const float u = unit();
    drawPanel(a, "ULTIMOS 10 S: DETECTOR, UMBRAL, REDUCCION");

    // One column's width: 470 / 100 = 4.7 units.
    const float step = a.width / float(StripModel::kColumns);
    // The detector's level as a filled skyline from the floor (opaque: blending costs a third
    // more on the software canvas).
    beginPath();
    moveTo(a.x, a.y + a.height);
    // Each column adds two points at the same height, its left and right edge, which gives flat
    // tops with upright steps between them.
    for (uint32_t i = 0; i < StripModel::kColumns; ++i) {
        const float y = mapLevel(fModel.column(i).detectorDb, a.y, a.height);
        lineTo(a.x + step * float(i), y);
        lineTo(a.x + step * float(i + 1), y);
    }
    // Down to the floor at the right end, so closing the path runs along the bottom and encloses
    // the area.
    lineTo(a.x + a.width, a.y + a.height);
    closePath();
    fillColor(toColor(DISTRHO::kKnobBodyTopColor));
    fill();

    // The threshold, where the detector starts the reduction.
    const float threshold = mapLevel(float(fModel.settings().thresholdDb), a.y, a.height);
    beginPath();
    moveTo(a.x, threshold);
    lineTo(a.x + a.width, threshold);
    strokeColor(toColor(DISTRHO::kMeterOverColor));
    strokeWidth(1.0f * u);
    stroke();

    // The reduction hanging from the top, on the depth's full range.
    const float range = DISTRHO::kReductionRangeDb;
    beginPath();
    for (uint32_t i = 0; i < StripModel::kColumns; ++i) {
        const float share = std::clamp(fModel.column(i).reductionDb / range, 0.0f, 1.0f);
        // The full range takes 45 % of the height: in a panel 200 high, a reduction of half the
        // range ends 45 below the top.
        const float y = a.y + a.height * kReductionShare * share;
        // Half a step in puts the point over the middle of the column's flat top, so both curves
        // line up in time.
        const float x = a.x + step * (float(i) + 0.5f);
        if (i == 0)
            moveTo(x, y);
        else
            lineTo(x, y);
    }
    strokeColor(toColor(DISTRHO::kAccentColor));
    strokeWidth(1.5f * u);
    stroke();
}

void StripView::drawCut(const Area& a)
{
    const float u = unit();
    const StripSettings& settings = fModel.settings();
    char caption[96];
    std::snprintf(caption, sizeof caption, "EL CORTE: %.1f dB AHORA", double(fModel.currentReductionDb()));
    drawPanel(a, caption);

    const float logSpan = std::log(kHighHz / kLowHz);
    // A logarithmic axis over three decades: 200 Hz falls at one third of the width and 2000 Hz at
    // two thirds. The clamp keeps the logarithm defined and draws frequencies outside the range at
    // the edges.
    auto xOf = [&](double hz) {
        return a.x + a.width * float(std::log(std::clamp(hz, double(kLowHz), double(kHighHz)) / kLowHz) / logSpan);
    };
    auto yOf = [&](double db) {
        // Both differences are negative below the top, so the share grows downwards: 0 dB gives -3
        // / -24 = 0.125, an eighth of the way down, and -9 dB gives 0.5.
        const float share = (float(db) - kCutTopDb) / (kCutBottomDb - kCutTopDb);
        return a.y + a.height * std::clamp(share, 0.0f, 1.0f);
    };

    // The band: its edges shaded, its centre a line. In full-band mode the whole range is the band.
    const bool fullBand = settings.zone.modeShare > 0.5;
    const analysis::ZoneBand band = analysis::zoneBand(settings.zone);
    const float left = fullBand ? a.x : xOf(band.lowHz);
    const float right = fullBand ? a.x + a.width : xOf(band.highHz);
    beginPath();
    rect(left, a.y, right - left, a.height);
    fillColor(toColor(DISTRHO::kZoneCardColor));
    fill();
    if (!fullBand) {
        beginPath();
        moveTo(xOf(band.centreHz), a.y);
        lineTo(xOf(band.centreHz), a.y + a.height);
        strokeColor(toColor(DISTRHO::kRuleColor));
        strokeWidth(1.0f * u);
        stroke();
    }

    // 0 dB, then the depth's outline (the deepest the cut may go), then the cut now.
    beginPath();
    moveTo(a.x, yOf(0.0));
    lineTo(a.x + a.width, yOf(0.0));
    strokeColor(toColor(DISTRHO::kRuleColor));
    strokeWidth(1.0f * u);
    stroke();

    const double lowHz = kLowHz;
    // Only builds the path; the caller picks colour and width and strokes it before the next
    // beginPath() discards it.
    auto curve = [&](double reductionDb) {
        beginPath();
        for (uint32_t i = 0; i < kCutPoints; ++i) {
            // The frequencies grow by a constant factor, about 1.075 per point, from 20 Hz at
            // point 0 to 20 kHz at point 95. That matches the logarithmic axis, so x can advance
            // in even steps without xOf.
            const double hz = lowHz * std::exp(double(logSpan) * double(i) / double(kCutPoints - 1));
            const float x = a.x + a.width * float(i) / float(kCutPoints - 1);
            const float y = yOf(analysis::zoneGainDb(settings.zone, reductionDb, hz));
            if (i == 0)
                moveTo(x, y);
            else
                lineTo(x, y);
        }
    };
    curve(settings.depthDb);
    strokeColor(toColor(DISTRHO::kMutedColor));
    strokeWidth(1.0f * u);
    stroke();
    curve(fModel.currentReductionDb());
    strokeColor(toColor(DISTRHO::kAccentColor));
    strokeWidth(2.0f * u);
    stroke();
}

void StripView::drawSide()
{
    const float u = unit();
    const Area learn = learnArea();
    // Without a Learn the state reads as idle, so the branches for listening and proposed below
    // can use fLearn without a null test.
    const LiveLearn::State state = fLearn != nullptr ? fLearn->state() : LiveLearn::State::kIdle;
    // The plain colour while listening serves as the empty part of the progress bar drawn over it.
    const bool enabled = fLearn != nullptr && state != LiveLearn::State::kListening;
    beginPath();
    roundedRect(learn.x, learn.y, learn.width, learn.height, float(DISTRHO::kButtonCorner) * u);
    fillColor(toColor(enabled ? DISTRHO::kButtonHighlightColor : DISTRHO::kButtonColor));
    fill();
    if (state == LiveLearn::State::kListening) {
        // The listening's progress fills the button from the left.
        beginPath();
        roundedRect(learn.x, learn.y, learn.width * float(fLearn->progress()), learn.height,
                    float(DISTRHO::kButtonCorner) * u);
        fillColor(toColor(DISTRHO::kAccentColor));
        fill();
    }
    char line[64];
    const char* label = "APRENDER";
    if (state == LiveLearn::State::kListening) {
        // The progress is a fraction cut to whole per cent, so 0.999 still reads 99. The doubled
        // sign prints one per cent sign.
        std::snprintf(line, sizeof line, "ESCUCHANDO %d %%", int(fLearn->progress() * 100.0));
        label = line;
    } else if (state == LiveLearn::State::kProposed) {
        // With no changes to apply, the same button only closes the proposal, and its label says
        // so.
        label = fLearn->changes().empty() ? "CERRAR" : "APLICAR";
    }
    fontSize(12.0f * u);
    fillColor(toColor(fLearn != nullptr ? DISTRHO::kTextColor : DISTRHO::kRuleColor));
    textAlign(kAlignCenter);
    text(learn.x + 0.5f * learn.width, learn.y + 0.5f * learn.height, label, nullptr);

    if (state != LiveLearn::State::kIdle) {
        const Area drop = dropArea();
        beginPath();
        roundedRect(drop.x, drop.y, drop.width, drop.height, float(DISTRHO::kButtonCorner) * u);
        fillColor(toColor(DISTRHO::kButtonColor));
        fill();
        fillColor(toColor(DISTRHO::kTextColor));
        text(drop.x + 0.5f * drop.width, drop.y + 0.5f * drop.height, "DESCARTAR", nullptr);
    }

    // Used for placing the counters even when that button is not drawn, so they do not jump as
    // Learn changes state.
    const Area drop = dropArea();
    fontSize(11.0f * u);
    textAlign(kAlignLeft);
    fillColor(toColor(fModel.xruns() > 0 ? DISTRHO::kMeterOverColor : DISTRHO::kMutedColor));
    // The buffer may have held the button's label, but that text has already been drawn, so it can
    // be reused.
    std::snprintf(line, sizeof line, "XRUNS %" PRIu64, fModel.xruns());
    text(learn.x, drop.y + drop.height + 24.0f * u, line, nullptr);
    fillColor(toColor(fModel.droppedBlocks() > 0 ? DISTRHO::kMeterOverColor : DISTRHO::kMutedColor));
    std::snprintf(line, sizeof line, "BLOQUES PERDIDOS %" PRIu64, fModel.droppedBlocks());
    text(learn.x, drop.y + drop.height + 44.0f * u, line, nullptr);
}

// The proposal in the history's place: each control it changes, its value now and proposed, in
// two columns, and the line that says what could not be learned, if anything.
void StripView::drawProposal(const Area& a)
{
    const float u = unit();
    drawPanel(a, "APRENDER: AHORA Y PROPUESTA (APLICAR O DESCARTAR)");

    const std::vector<LiveLearn::Change>& changes = fLearn->changes();
    const float lineHeight = 16.0f * u;
    // Thirty units are kept free for the inset at the top and the problem line at the bottom: a
    // panel 126 units high gives 96 / 16 = 6 rows and room for 12 entries. At least one row is
    // needed because i % rows below divides by it.
    const size_t rows = std::max<size_t>(1, size_t((a.height - 30.0f * u) / lineHeight));
    fontSize(11.0f * u);
    char line[96];
    for (size_t i = 0; i < changes.size() && i < 2 * rows; ++i) {
        const LiveLearn::Change& change = changes[i];
        // Both values use the decimals of the control's own knob, so they read as they do in the
        // editor.
        const int decimals = DISTRHO::knobDecimals(change.index);
        std::snprintf(line, sizeof line, "%s: %.*f > %.*f %s", DISTRHO::kParameterTable[change.index].name, decimals,
                      double(change.current), decimals, double(change.proposed), DISTRHO::kParameterTable[change.index].unit);
        // The left column fills first: with 6 rows, entry 6 starts the right column at the top,
        // half the panel across.
        const float x = a.x + 10.0f * u + (i < rows ? 0.0f : 0.5f * a.width);
        fillColor(toColor(DISTRHO::kTextColor));
        text(x, a.y + 12.0f * u + lineHeight * float(i % rows), line, nullptr);
    }
    // An empty list has two meanings: nothing needs changing, or something could not be learned.
    // This text is for the first; the second is told by the problem line.
    if (changes.empty() && fLearn->problem().empty()) {
        fillColor(toColor(DISTRHO::kTextColor));
        text(a.x + 10.0f * u, a.y + 12.0f * u, "Nada que cambiar: los ajustes ya son los propuestos.", nullptr);
    }
    if (!fLearn->problem().empty()) {
        fontSize(9.5f * u);
        fillColor(toColor(DISTRHO::kMeterOverColor));
        // Anchored to the bottom edge, in the space the rows leave free, so it can stand together
        // with a list of changes.
        text(a.x + 10.0f * u, a.y + a.height - 10.0f * u, fLearn->problem().c_str(), nullptr);
    }
}

} // namespace hollowave::live

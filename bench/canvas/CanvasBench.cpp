// One editor-like frame at the editor's base size and at its design size, drawn by our canvas
// and, in the same run, by Cairo's image backend. Our canvas should be no slower than Cairo.
#include "CairoScenePainter.hpp"
#include "NanoScenePainter.hpp"
#include "RasterImage.hpp"

#include <benchmark/benchmark.h>

namespace {

using namespace hollowave_bench;

void canvasFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    DGL::NanoVG vg;
    DGL::RasterImage image{unsigned(w), unsigned(h)};
    NanoScenePainter painter(vg);
    float t = 0.0f;
    for (auto _ : state) {
        vg.beginFrame(image);
        drawEditorLikeScene(painter, float(w), float(h), t);
        vg.endFrame();
        benchmark::DoNotOptimize(image.data());
        t = t > 1.0f ? 0.0f : t + 0.01f;
    }
}

void cairoFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    CairoScenePainter painter(cr);
    float t = 0.0f;
    for (auto _ : state) {
        drawEditorLikeScene(painter, float(w), float(h), t);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        t = t > 1.0f ? 0.0f : t + 0.01f;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

BENCHMARK(canvasFrame)->Args({900, 650})->Args({1080, 780})->Unit(benchmark::kMicrosecond);
BENCHMARK(cairoFrame)->Args({900, 650})->Args({1080, 780})->Unit(benchmark::kMicrosecond);

} // namespace

// The formula renderer over every face of the formula keyboard: parse, layout and paint, each
// timed per face (the "per_face" counter).

#include "formula/render/math_formula.h"
#include "math_render/key_faces.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using mathrender::MathFormula;
using mathrender::MathOptions;
using mathrender::MathStyle;

// Both layout benchmarks and the painted layouts share these options, so their figures stay
// comparable.
const MathOptions kFace{MathStyle::Text, 17, Qt::black, false};

void perFace(benchmark::State &state, qsizetype faces)
{
    // The counter multiplies the faces by the iterations, divides by the time and then inverts,
    // which gives seconds per face: 50 faces, 1000 iterations and 0.1 s make 500000 faces per
    // second, so 2 us a face.
    state.counters["per_face"] = benchmark::Counter(
        double(faces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ParseFaces(benchmark::State &state)
{
    // Taken once outside the loop, so that building the list is not timed.
    const QStringList faces = formulaKeyFaces();
    for (auto _ : state) {
        for (const QString &face : faces)
            benchmark::DoNotOptimize(MathFormula::parse(face));
    }
    perFace(state, faces.size());
}
BENCHMARK(BM_ParseFaces);

void BM_LayoutFaces(benchmark::State &state)
{
    const QStringList faces = formulaKeyFaces();
    std::vector<MathFormula> parsed;
    for (const QString &face : faces)
        parsed.push_back(MathFormula::parse(face));
    for (auto _ : state) {
        // Layout itself, not the cache.
        MathFormula::clearLayoutCache();
        for (const MathFormula &f : parsed)
            benchmark::DoNotOptimize(f.layout(kFace));
    }
    perFace(state, faces.size());
}
BENCHMARK(BM_LayoutFaces);

void BM_CachedLayoutFaces(benchmark::State &state)
{
    const QStringList faces = formulaKeyFaces();
    std::vector<MathFormula> parsed;
    for (const QString &face : faces)
        parsed.push_back(MathFormula::parse(face));
    // Unlike BM_LayoutFaces, nothing clears the cache here, so a pass can reuse what earlier ones
    // left in it.
    for (auto _ : state) {
        for (const MathFormula &f : parsed)
            benchmark::DoNotOptimize(f.layout(kFace));
    }
    perFace(state, faces.size());
}
BENCHMARK(BM_CachedLayoutFaces);

void BM_PaintFaces(benchmark::State &state)
{
    const QStringList faces = formulaKeyFaces();
    std::vector<mathrender::MathLayout> layouts;
    // Parsing and layout are finished before the timed loop starts.
    for (const QString &face : faces)
        layouts.push_back(MathFormula::parse(face).layout(kFace));
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // A new painter each pass puts its begin and end into the timing. The image is not
        // cleared, so the faces pile up at one point.
        QPainter p(&image);
        for (const auto &l : layouts)
            l.paint(&p, QPointF(4, 4));
    }
    perFace(state, faces.size());
}
BENCHMARK(BM_PaintFaces);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which picks its platform plug-in as it is constructed; no
    // display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

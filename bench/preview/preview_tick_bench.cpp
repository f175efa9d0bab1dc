// Cost of one preview tick: CMatrixAnimator::Step plus Paint onto a device
// context of the editor's free area, the work of every timer message of the
// effect editor (every 100 ms by default): the 16 by 16 grid at several cell
// sizes up to the largest the editor takes, and Bitmap windows up to as
// large. Painting costs the visible pixels, so every case stays under the
// same target.
#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "platform/DeviceContext.h"
#include "support/DibBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double kTargetMicroseconds = 50.0; // 0.05 % of the 100 ms interval

// A 5 by 5 dot of one colour at 24 bits per pixel.
platform::HGLOBAL Cell(std::uint32_t rgb) {
    dibtest::Picture p;
    p.width = 5;
    p.height = 5;
    p.bitCount = 24;
    p.palette.clear();
    p.pixel = [rgb](int, int) { return rgb; };
    return dibtest::Block(dibtest::PackDib(p));
}

// The editor's free area, in pixels, at the usual dialog font.
constexpr int AREA_WIDTH = 175;
constexpr int AREA_HEIGHT = 210;

// Steps and paints onto a surface of the free area's size, once per
// iteration.
void TickOnTheFreeArea(benchmark::State& state, effects::CMatrixAnimator& animator) {
    platform::Canvas surface(AREA_WIDTH, AREA_HEIGHT, 0);
    platform::DeviceContext& dc = surface.Dc();
    for (auto _ : state) {
        animator.Step();
        animator.Paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["target_us"] = kTargetMicroseconds;
}

struct CellPictures {
    CellPictures() {
        effects::g_hCellLit = Cell(0xFCD000);
        effects::g_hCellTrail = Cell(0xAA7E00);
        effects::g_hCellUnlit = Cell(0x323232);
    }
    ~CellPictures() {
        for (platform::HGLOBAL* h :
             {&effects::g_hCellLit, &effects::g_hCellTrail, &effects::g_hCellUnlit}) {
            platform::GlobalFree(*h);
            *h = nullptr;
        }
    }
};

// The 16 by 16 grid of the Memory style with cells of the given size
// (5 by 5 is the default; 2000000000 is the largest the editor takes).
void PreviewTick(benchmark::State& state) {
    const CellPictures cells;
    effects::CMatrixAnimator animator;
    animator.Reset();
    animator.m_dwFlags = effects::EFFECT_SCROLL | effects::EFFECT_MEMORY | effects::EFFECT_TRAIL;
    animator.m_nCellWidth = platform::LONG(state.range(0));
    animator.m_nCellHeight = platform::LONG(state.range(0));
    animator.m_nOriginX = 0;
    animator.m_nOriginY = 0;
    animator.AllocGrid();
    TickOnTheFreeArea(state, animator);
}
BENCHMARK(PreviewTick)->Arg(5)->Arg(7)->Arg(40)->Arg(2000000000)->Unit(benchmark::kMicrosecond);

// The Bitmap style: a window of the given width (and height) over a 464 by
// 16 picture, moved by 2 pixels a tick.
void PreviewTickBitmap(benchmark::State& state) {
    dibtest::Picture strip;
    strip.width = 464;
    strip.height = 16;
    strip.pixel = [](int x, int y) { return std::uint32_t((x / 8 + y) % 2); };
    effects::CMatrixAnimator animator;
    animator.Reset();
    animator.m_dwFlags = effects::EFFECT_SCROLL | effects::EFFECT_BITMAP;
    animator.m_nDeltaX = 2;
    animator.m_nCellWidth = platform::LONG(state.range(0));
    animator.m_nCellHeight = platform::LONG(state.range(0) > 16 ? state.range(0) : 16);
    animator.m_nOriginX = 0;
    animator.m_nOriginY = 0;
    animator.SetFrame(dibtest::Block(dibtest::PackDib(strip)), TRUE);
    animator.AllocGrid();
    TickOnTheFreeArea(state, animator);
}
BENCHMARK(PreviewTickBitmap)->Arg(80)->Arg(464)->Arg(2000000000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("target: one tick under %.0f us (0.05%% of the default 100 ms interval)\n",
                kTargetMicroseconds);
    return 0;
}

// Cost of one preview tick: CMatrixAnimator::Step plus Paint of the 16 by 16
// grid of 5 by 5 cells onto a device context, the work of every timer
// message of the effect editor (every 100 ms by default).
#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "platform/ui/DeviceContext.h"
#include "support/DibBuilder.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>

namespace {

constexpr double TARGET_MICROSECONDS = 50.0; // 0.05 % of the 100 ms interval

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

void PreviewTick(benchmark::State& state) {
    effects::g_hCellLit = Cell(0xFCD000);
    effects::g_hCellTrail = Cell(0xAA7E00);
    effects::g_hCellUnlit = Cell(0x323232);
    effects::CMatrixAnimator animator;
    animator.Reset();
    animator.m_dwFlags = effects::EFFECT_SCROLL | effects::EFFECT_MEMORY | effects::EFFECT_TRAIL;
    animator.AllocGrid();
    QImage surface(120, 120, QImage::Format_RGB32);
    surface.fill(0);
    platform::DeviceContext dc(surface);
    for (auto _ : state) {
        animator.Step();
        animator.Paint(dc);
        benchmark::ClobberMemory();
    }
    state.counters["target_us"] = TARGET_MICROSECONDS;
    for (platform::HGLOBAL* h :
         {&effects::g_hCellLit, &effects::g_hCellTrail, &effects::g_hCellUnlit}) {
        platform::GlobalFree(*h);
        *h = nullptr;
    }
}
BENCHMARK(PreviewTick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("target: one tick under %.0f us (0.05%% of the default 100 ms interval)\n",
                TARGET_MICROSECONDS);
    return 0;
}

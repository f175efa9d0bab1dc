// Cost of one preview tick: CMatrixAnimator::Step plus Paint of the 16 by 16
// grid of 5 by 5 cells onto a device context, the work of every timer
// message of the effect editor (every 100 ms by default).
#include "dib/Dib.h"
#include "effects/CMatrixAnimator.h"
#include "effects/CellPictures.h"
#include "effects/EffectTable.h"
#include "platform/ui/DeviceContext.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr double TARGET_MICROSECONDS = 50.0; // 0.05 % of the 100 ms interval

// A 5 by 5 dot of one colour at 24 bits per pixel.
platform::HGLOBAL Cell(unsigned rgb) {
    const std::size_t stride = 16;
    std::vector<unsigned char> b(40 + stride * 5, 0);
    b[0] = 40;
    b[4] = 5;
    b[8] = 5;
    b[12] = 1;
    b[14] = 24;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            unsigned char* p = b.data() + 40 + y * stride + 3 * x;
            p[0] = static_cast<unsigned char>(rgb);
            p[1] = static_cast<unsigned char>(rgb >> 8);
            p[2] = static_cast<unsigned char>(rgb >> 16);
        }
    platform::HGLOBAL h = platform::GlobalAlloc(platform::GMEM_MOVEABLE, b.size());
    std::memcpy(platform::GlobalLock(h), b.data(), b.size());
    platform::GlobalUnlock(h);
    return h;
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

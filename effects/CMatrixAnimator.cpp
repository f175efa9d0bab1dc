#include "effects/CMatrixAnimator.h"

#include "dib/Dib.h"
#include "dib/DibHeader.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "platform/ProgramCode.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace effects {

using platform::BYTE;
using platform::LONG;

namespace {

constexpr std::int64_t kMaxCells = 1 << 20;

// The Memory picture: the program's code as 1024 by 64 one-bit pixels.
constexpr LONG kMemoryWidth = 1024;
constexpr LONG kMemoryHeight = 64;
constexpr LONG kMemoryStride = 128;
static_assert(kMemoryStride * kMemoryHeight == platform::kProgramCodeBytes);

constexpr platform::UINT kMemoryStepsPerDirection = 20;

bool fitsLong(std::int64_t v) {
    return v >= INT32_MIN && v <= INT32_MAX;
}

// Adds without overflow: a view driven far off the picture wraps around
// instead of being undefined.
LONG wrappingAdd(LONG a, LONG b) {
    return LONG(platform::DWORD(a) + platform::DWORD(b));
}

LONG wrappingMul(LONG a, LONG b) {
    return LONG(platform::DWORD(std::int64_t(a) * std::int64_t(b)));
}

// trunc toward zero into a 32-bit value; false when the value does not fit
// (or is not a number, as with a zoom of 0).
bool truncToLong(double value, std::int64_t& out) {
    const double t = std::trunc(value);
    if (!(t >= double(INT32_MIN) && t <= double(INT32_MAX)))
        return false;
    out = std::int64_t(t);
    return true;
}

// `v` modulo `size` in [0, size); `v` itself when the size is not positive.
std::int64_t wrapInto(std::int64_t v, std::int64_t size) {
    if (v >= 0 && v < size) // the usual case, without a division
        return v;
    if (size <= 0)
        return fitsLong(v) ? v : 0;
    const std::int64_t r = v % size;
    return r < 0 ? r + size : r;
}

} // namespace

CMatrixAnimator::CMatrixAnimator()
    : m_nOriginX(0), m_nOriginY(0), m_pCells(nullptr), m_nRows(0), m_nCols(0), m_nCellWidth(0),
      m_nCellHeight(0), m_nGridWidth(0), m_nGridHeight(0), m_nDeltaX(0), m_nDeltaY(0), m_dZoom(1.0),
      m_nStepCount(0), m_hFrame(nullptr), m_pFrameInfo(nullptr), m_pSourceBits(nullptr),
      m_nSourceStride(0), m_nSourceWidth(0), m_nSourceHeight(0), m_nViewX(0), m_nViewY(0),
      m_dwFlags(0), m_bOwnFrame(FALSE) {}

CMatrixAnimator::~CMatrixAnimator() {
    delete[] m_pCells;
    if (m_hFrame != nullptr && m_bOwnFrame)
        dib::DibFree(m_hFrame);
}

void CMatrixAnimator::Reset() {
    m_nOriginX = 20;
    m_nOriginY = 20;
    m_nRows = 16;
    m_nCols = 16;
    m_nCellWidth = 5;
    m_nCellHeight = 5;
    m_nDeltaX = 1;
    m_nDeltaY = 0;
    m_nViewX = 0;
    m_nViewY = 0;
    m_dwFlags = EFFECT_SCROLL | EFFECT_MEMORY;
}

void CMatrixAnimator::SetFrame(platform::HGLOBAL hFrame, platform::BOOL bOwn) {
    if (m_hFrame != nullptr && m_bOwnFrame)
        dib::DibFree(m_hFrame);
    m_hFrame = hFrame;
    m_bOwnFrame = bOwn;
    m_pFrameInfo = nullptr;
    m_pSourceBits = nullptr;
    if (hFrame == nullptr)
        return;

    // Locked for as long as the frame is attached; DibFree releases the lock.
    auto* header = static_cast<const BYTE*>(platform::GlobalLock(hFrame));
    const std::size_t size = platform::GlobalSize(hFrame);
    dib::DibHeader h;
    if (header == nullptr || !dib::ParseDibHeader(header, size, h) || !h.info)
        return;
    m_pFrameInfo = const_cast<BYTE*>(header);
    const std::int64_t width = h.width;
    const std::int64_t height = h.height;
    const std::int64_t bitCount = h.bitCount;
    const std::int64_t stride = (bitCount * width + 31) / 32 * 4;
    m_nSourceStride = fitsLong(stride) ? LONG(stride) : 0;
    m_nSourceWidth = LONG(width);
    m_nSourceHeight = LONG(height);

    // Sampled only when every row lies inside the block.
    const std::uint64_t bitsOffset = h.bitsOffset;
    if (width <= 0 || height <= 0 || bitCount <= 0 || bitCount > 32 || !fitsLong(stride) ||
        bitsOffset > size || std::uint64_t(stride) * std::uint64_t(height) > size - bitsOffset)
        return;
    m_pSourceBits = header + bitsOffset;
}

void CMatrixAnimator::AllocGrid() {
    delete[] m_pCells;
    m_pCells = nullptr;
    const std::int64_t cells = std::int64_t(m_nRows) * m_nCols;
    if (m_nRows > 0 && m_nCols > 0 && cells <= kMaxCells)
        m_pCells = new BYTE[std::size_t(cells)]();
    m_nGridWidth = wrappingMul(m_nCellWidth, m_nCols);
    m_nGridHeight = wrappingMul(m_nCellHeight, m_nRows);
    m_nStepCount = 0;
    if ((m_dwFlags & EFFECT_MEMORY) != 0) {
        m_pSourceBits = platform::ProgramCodeBlock();
        m_nSourceWidth = kMemoryWidth;
        m_nSourceStride = kMemoryStride;
        m_nSourceHeight = kMemoryHeight;
    }
}

bool CMatrixAnimator::zoomMap(int& x, int& y, int row, int col) const {
    const double s = 1.0 / m_dZoom;
    std::int64_t a = 0;
    std::int64_t b = 0;
    if (!truncToLong(s * col, a) || !truncToLong((s * m_nCols - m_nCols) * 0.5, b))
        return false;
    const std::int64_t col2 = a - b;
    if (col2 < 0 || col2 >= m_nCols)
        return false;
    if (!truncToLong(s * row, a) || !truncToLong((s * m_nRows - m_nRows) * 0.5, b))
        return false;
    const std::int64_t row2 = a - b;
    if (row2 < 0 || row2 >= m_nRows)
        return false;
    const std::int64_t x2 = std::int64_t(x) + col2 - col;
    const std::int64_t y2 = std::int64_t(y) + row2 - row;
    if (!fitsLong(x2) || !fitsLong(y2))
        return false;
    x = int(x2);
    y = int(y2);
    return true;
}

int CMatrixAnimator::SamplePixel(int x, int y, int row, int col) {
    if (m_pSourceBits == nullptr)
        return 0;
    if ((m_dwFlags & EFFECT_ZOOM) != 0 && !zoomMap(x, y, row, col))
        return 0;
    if (m_nSourceWidth <= 0 || m_nSourceHeight <= 0)
        return 0;
    // A point outside the picture reads the point at its coordinates modulo
    // the picture's size, so a view that leaves the picture wraps around it.
    x = int(wrapInto(x, m_nSourceWidth));
    y = int(wrapInto(y, m_nSourceHeight));
    const std::size_t at =
        std::size_t(m_nSourceHeight - y - 1) * std::size_t(m_nSourceStride) + std::size_t(x / 8);
    return (m_pSourceBits[at] >> (7 - x % 8)) & 1;
}

void CMatrixAnimator::Step() {
    if ((m_dwFlags & EFFECT_BITMAP) != 0)
        stepBitmap();
    else
        stepGrid();
}

void CMatrixAnimator::stepBitmap() {
    m_nViewX = wrappingAdd(m_nViewX, m_nDeltaX);
    m_nViewY = wrappingAdd(m_nViewY, m_nDeltaY);
    if (m_nViewX > m_nSourceWidth)
        m_nViewX = (m_dwFlags & EFFECT_SINGLE_CYCLE) != 0 ? m_nSourceWidth : 0;
    if (m_nViewY > m_nSourceHeight)
        m_nViewY = 0;
}

void CMatrixAnimator::stepGrid() {
    sampleGrid();
    moveView();
    if ((m_dwFlags & EFFECT_ZOOM) != 0) {
        m_dZoom += 0.1;
        if (m_dZoom > 1.0)
            m_dZoom = 1.0;
    }
    const std::int64_t lastX = std::int64_t(m_nSourceWidth) - m_nCols;
    if (m_nViewX > lastX)
        m_nViewX = (m_dwFlags & EFFECT_SINGLE_CYCLE) != 0 && fitsLong(lastX) ? LONG(lastX) : 0;
    if (m_nViewY > std::int64_t(m_nSourceHeight) - m_nRows)
        m_nViewY = 0;
    ++m_nStepCount;
    if ((m_dwFlags & EFFECT_MEMORY) != 0 && m_nStepCount > kMemoryStepsPerDirection) {
        m_nDeltaX = (std::rand() & 2) - 1;
        m_nDeltaY = (std::rand() & 2) - 1;
        m_nStepCount = 0;
    }
}

void CMatrixAnimator::sampleGrid() {
    if (m_pCells == nullptr)
        return;
    for (LONG i = 0; i < m_nRows; ++i) {
        for (LONG j = 0; j < m_nCols; ++j) {
            // Reduced modulo the picture first, so that a view near the
            // ends of the 32-bit range still samples (SamplePixel wraps the
            // same way, after the zoom mapping).
            const std::int64_t x = wrapInto(std::int64_t(m_nViewX) + j, m_nSourceWidth);
            const std::int64_t y = wrapInto(std::int64_t(m_nViewY) + i, m_nSourceHeight);
            const bool lit = SamplePixel(int(x), int(y), i, j) == 1;
            BYTE& cell = m_pCells[i * m_nCols + j];
            cell = lit ? kCellLit : (cell == kCellLit ? kCellTrail : kCellUnlit);
        }
    }
}

void CMatrixAnimator::moveView() {
    if ((m_dwFlags & EFFECT_SCROLL) != 0) {
        m_nViewX = wrappingAdd(m_nViewX, m_nDeltaX);
        m_nViewY = wrappingAdd(m_nViewY, m_nDeltaY);
    } else if ((m_dwFlags & EFFECT_FLIP) != 0) {
        m_nViewX = wrappingAdd(m_nViewX, m_nCols);
    }
}

void CMatrixAnimator::Paint(platform::DeviceContext& dc) {
    if ((m_dwFlags & EFFECT_BITMAP) != 0)
        paintBitmap(dc);
    else
        paintGrid(dc);
}

void CMatrixAnimator::paintBitmap(platform::DeviceContext& dc) {
    const platform::RECT dest{m_nOriginX, m_nOriginY, wrappingAdd(m_nOriginX, m_nCellWidth),
                              wrappingAdd(m_nOriginY, m_nCellHeight)};
    const platform::RECT src{m_nViewX, m_nViewY, wrappingAdd(m_nViewX, m_nCellWidth),
                             wrappingAdd(m_nViewY, m_nCellHeight)};
    dib::DibDraw(dc, dest, m_hFrame, src);
}

void CMatrixAnimator::paintGrid(platform::DeviceContext& dc) {
    if (m_pCells == nullptr)
        return;
    const bool trail = (m_dwFlags & EFFECT_TRAIL) != 0 && g_hCellTrail != nullptr;
    for (LONG i = 0; i < m_nRows; ++i) {
        const std::int64_t y = std::int64_t(m_nOriginY) + std::int64_t(i) * m_nCellHeight;
        for (LONG j = 0; j < m_nCols; ++j) {
            const std::int64_t x = std::int64_t(m_nOriginX) + std::int64_t(j) * m_nCellWidth;
            const BYTE cell = m_pCells[i * m_nCols + j];
            platform::HGLOBAL picture = g_hCellUnlit;
            if (cell == kCellLit)
                picture = g_hCellLit;
            else if (trail && cell == kCellTrail)
                picture = g_hCellTrail;
            if (picture == nullptr || !fitsLong(x) || !fitsLong(y))
                continue;
            dib::DibDrawAt(dc, int(x), int(y), m_nCellWidth, m_nCellHeight, picture);
        }
    }
}

} // namespace effects

#pragma once
// The dot-matrix preview of a dialog effect.
//
// A grid of m_nRows by m_nCols cells, each lit, trail or unlit, samples a
// one-bit picture through a view window of the grid's size on every Step and
// moves the view (Scroll, Flip) or enlarges the picture (Zoom); Paint draws
// each cell as one of the three cell pictures (g_hCellLit, g_hCellTrail,
// g_hCellUnlit). The flags choose the style:
//   Pin     (neither EFFECT_MEMORY nor EFFECT_BITMAP): the cells sample the
//           frame picture;
//   Memory  (EFFECT_MEMORY): the cells sample 8,192 bytes of the program's
//           own code read as a 1024 by 64 one-bit picture, and the deltas
//           are drawn at random (rand(), never seeded) every 21 steps;
//   Bitmap  (EFFECT_BITMAP): no cells; an m_nCellWidth by m_nCellHeight
//           window of the frame picture is copied to the origin and moved by
//           the deltas on every step.
// A sample point outside the sampled picture (negative or beyond its edges;
// Pin and Memory styles) reads the point at its coordinates modulo the
// picture's width and height, so a view that leaves the picture wraps
// around it; nothing is ever read outside it. Cells that the zoom maps off
// the grid stay unlit. Step and Paint need no widgets: any DeviceContext
// over an image will do (a command-line renderer can reuse them).
//
// The owner sets m_nOriginX/Y, m_dwFlags, m_nDeltaX/Y, m_nViewX/Y,
// m_nCellWidth/Height and m_dZoom directly between calls, and calls Reset,
// SetFrame and AllocGrid before the first Step or Paint. User-interface
// thread only.

#include "platform/GlobalMemory.h"
#include "platform/Types.h"

namespace platform {
class DeviceContext;
}

namespace effects {

class CMatrixAnimator {
public:
    CMatrixAnimator();
    ~CMatrixAnimator();
    CMatrixAnimator(const CMatrixAnimator&) = delete;
    CMatrixAnimator& operator=(const CMatrixAnimator&) = delete;

    // Defaults: origin (20, 20), 16 by 16 cells of 5 by 5 pixels, deltas
    // (1, 0), view (0, 0), flags EFFECT_SCROLL | EFFECT_MEMORY. Leaves the
    // grid, the frame, the zoom and the step count alone; AllocGrid must
    // follow before the next Step.
    void Reset();

    // Attaches a frame picture (a DIB handle), or none with null. With `bOwn`
    // nonzero the animator frees it (DibFree) when it is replaced and at
    // destruction. The handle is locked and stays locked while attached. A
    // picture whose rows do not fit in its block, or that is stored top-down,
    // is attached but not sampled.
    void SetFrame(platform::HGLOBAL hFrame, platform::BOOL bOwn);

    // A new all-unlit grid for m_nRows by m_nCols; recomputes the grid size
    // in pixels and restarts the step count. In Memory style points the
    // sampler at the program's code.
    void AllocGrid();

    // One step: samples the picture into the grid and moves the view (grid
    // styles), or moves the window (Bitmap style).
    void Step();

    // Draws the display with its top-left corner at the origin.
    void Paint(platform::DeviceContext& dc);

    // 0 or 1: the picture's pixel at (x, y), counted from its top-left, as
    // seen by the cell at (row, col) under the zoom mapping; (x, y) are taken
    // modulo the picture's size.
    int SamplePixel(int x, int y, int row, int col);

    platform::LONG m_nOriginX;    // left edge of the display, device pixels
    platform::LONG m_nOriginY;    // top edge of the display
    platform::BYTE* m_pCells;     // m_nRows * m_nCols cells, row-major, owned
    platform::LONG m_nRows;       // cell rows
    platform::LONG m_nCols;       // cell columns
    platform::LONG m_nCellWidth;  // cell width, pixels (Bitmap style: window width)
    platform::LONG m_nCellHeight; // cell height, pixels (Bitmap style: window height)
    platform::LONG m_nGridWidth;  // m_nCols * m_nCellWidth, set by AllocGrid
    platform::LONG m_nGridHeight; // m_nRows * m_nCellHeight, set by AllocGrid
    platform::LONG m_nDeltaX;     // view move per step, picture pixels
    platform::LONG m_nDeltaY;
    double m_dZoom;                      // zoom factor; 1.0 is full size
    platform::UINT m_nStepCount;         // grid steps since AllocGrid or the last new deltas
    platform::HGLOBAL m_hFrame;          // the frame picture, or null
    void* m_pFrameInfo;                  // header of the locked m_hFrame
    const platform::BYTE* m_pSourceBits; // first pixel byte of the sampled picture, or null
    platform::LONG m_nSourceStride;      // bytes per row of the sampled picture
    platform::LONG m_nSourceWidth;       // width of the sampled picture, pixels
    platform::LONG m_nSourceHeight;      // height of the sampled picture, rows
    platform::LONG m_nViewX;             // left column of the view, from the picture's left
    platform::LONG m_nViewY;             // top row of the view, from the picture's top
    platform::DWORD m_dwFlags;           // EFFECT_... bits
    platform::BOOL m_bOwnFrame;          // nonzero: m_hFrame is freed by the animator

    // Cell values.
    static constexpr platform::BYTE kCellUnlit = 0;
    static constexpr platform::BYTE kCellTrail = 1;
    static constexpr platform::BYTE kCellLit = 2;

private:
    void stepBitmap();
    void stepGrid();
    void sampleGrid();
    void moveView();
    void paintBitmap(platform::DeviceContext& dc);
    void paintGrid(platform::DeviceContext& dc);
    bool zoomMap(int& x, int& y, int row, int col) const;
};

} // namespace effects

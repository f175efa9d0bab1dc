#pragma once
// The effect editor's preview as the Qt back end shows it: the preview
// widget and the pixels of its surface.

#include "EffectDialogsFixture.h"
#include "platform/ui/PreviewWidget.h"
#include "platform/ui/QtBackEnd.h"
#include "support/DibSurface.h"

#include <QTest>
#include <QWidget>
#include <cstdint>

namespace effectstest {

// Colours as the surfaces hold them (0xRRGGBB).
inline constexpr std::uint32_t kLitCentre = 0xFCD000;
inline constexpr std::uint32_t kUnlitCentre = 0x313232;

// The editor's preview widget; null when it has none.
inline platform::PreviewWidget* Preview(platform::CDialog& d) {
    return platform::ToWidget(d.Window())
               ? platform::ToWidget(d.Window())->findChild<platform::PreviewWidget*>()
               : nullptr;
}

// The centre pixel of cell (row, col) on the preview's surface.
inline std::uint32_t CellCentre(platform::CDialog& d, int row, int col) {
    platform::PreviewWidget* p = Preview(d);
    return p ? p->Surface().pixel(col * 5 + 2, row * 5 + 2) & 0xFFFFFF : 0xDEADBEEF;
}

} // namespace effectstest

/*
 * Draws the icon and the effect pictures into images with Qt. Icon drawing picks the best source
 * image for each wanted size, scales it if needed and places it on both grounds. The effect sheet
 * is made in two passes: the first measures the blocks and fixes their origins, which gives the
 * sheet's height, and the second paints. Measuring and painting share the same spacing constants
 * and must stay in step, or blocks would overlap.
 */
#include "PreviewSheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace resgen {

namespace {

constexpr int kDot = 6; // pixels per dot cell
constexpr int kFramePixels = kFrameSize * kDot;
constexpr int kGap = 10;   // between frames and pictures
constexpr int kLabel = 18; // height of a label line
constexpr int kFramesPerLine = 10;
// A frame takes 16 * 6 = 96 pixels, so the sheet is 10 * (96 + 10) + 10 = 1070 wide.
constexpr int kSheetWidth = kFramesPerLine * (kFramePixels + kGap) + kGap;

QString Label(const QString& name, const MonoPicture& picture) {
    return name + QStringLiteral("  %1 x %2").arg(picture.width).arg(picture.height);
}

// A block is as wide as its frames or its label, whichever is wider.
QSize BlockSize(const QFontMetrics& metrics, const QString& name, const MonoPicture& picture) {
    const int frames = picture.width / kFrameSize;
    const int across = std::min(frames, kFramesPerLine);
    // Rounds up. Twelve frames make two lines, and the block is 10 * 106 - 10 = 1050 wide, unless
    // the label is wider, and 18 + 2 * 106 - 10 = 220 high.
    const int lines = (frames + kFramesPerLine - 1) / kFramesPerLine;
    const int width = std::max(across * (kFramePixels + kGap) - kGap,
                               metrics.horizontalAdvance(Label(name, picture)));
    return {width, kLabel + lines * (kFramePixels + kGap) - kGap};
}

void DrawBlock(QPainter& painter, QPoint origin, const QString& label, const MonoPicture& picture) {
    painter.setPen(QColor(0xDD, 0xDD, 0xDD));
    painter.drawText(QRect(origin, QSize(kSheetWidth, kLabel)), Qt::AlignLeft | Qt::AlignTop,
                     Label(label, picture));
    painter.setPen(Qt::NoPen);
    for (int frame = 0; frame < picture.width / kFrameSize; ++frame) {
        // Frame 11 is the second on the second line: 106 to the right and 18 + 106 = 124 down from
        // the origin.
        const QPoint corner =
            origin + QPoint((frame % kFramesPerLine) * (kFramePixels + kGap),
                            kLabel + (frame / kFramesPerLine) * (kFramePixels + kGap));
        for (int y = 0; y < kFrameSize; ++y) {
            for (int x = 0; x < kFrameSize; ++x) {
                const bool lit = picture.at(frame * kFrameSize + x, y);
                painter.setBrush(lit ? QColor(0xFC, 0xD0, 0x00) : QColor(0x38, 0x38, 0x38));
                // The dot is one pixel smaller than its cell, which leaves a gap between
                // neighbours.
                painter.drawEllipse(
                    QRect(corner + QPoint(x * kDot, y * kDot), QSize(kDot - 1, kDot - 1)));
            }
        }
    }
}

} // namespace

QImage IconImageToQImage(const IconArt& art, const IconImage& image) {
    QImage out(image.size, image.size, QImage::Format_ARGB32);
    for (int y = 0; y < image.size; ++y) {
        for (int x = 0; x < image.size; ++x) {
            const std::uint8_t index = image.pixels[std::size_t(y * image.size + x)];
            // Palette colours carry no alpha, so it is set to opaque here. The marker is tested
            // first because 255 lies outside the 16-entry palette.
            out.setPixel(x, y, index == kIconTransparent ? 0u : (0xFF000000u | art.palette[index]));
        }
    }
    return out;
}

// One pass collects every candidate, and the order of the tests after it sets the preference. With
// images of 16, 32 and 48 pixels, a size of 64 doubles the 32 image, 24 shrinks the 32 and 100
// enlarges the 48.
QImage IconAtSize(const IconArt& art, int size) {
    const IconImage* exact = nullptr;
    const IconImage* divisor = nullptr;
    const IconImage* larger = nullptr;
    const IconImage* largest = nullptr;
    for (const IconImage& image : art.images) {
        if (image.size == size)
            exact = &image;
        // The remainder needs a nonzero image size, which IconSource::Parse asks for with its
        // lower bound of 1.
        if (size % image.size == 0 && (divisor == nullptr || image.size > divisor->size))
            divisor = &image;
        if (image.size > size && (larger == nullptr || image.size < larger->size))
            larger = &image;
        if (largest == nullptr || image.size > largest->size)
            largest = &image;
    }
    if (exact != nullptr)
        return IconImageToQImage(art, *exact);
    if (divisor != nullptr)
        return IconImageToQImage(art, *divisor)
            .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const IconImage* source = larger != nullptr ? larger : largest;
    if (source == nullptr)
        return {};
    return IconImageToQImage(art, *source)
        .scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage RenderIconSheet(const IconArt& art, const std::vector<int>& sizes) {
    int width = kGap;
    int tallest = 0;
    for (int size : sizes) {
        // A column is at least 36 pixels wide so that the label has room over a small icon. The
        // drawing loop below must use the same width.
        width += std::max(size, 2 * kLabel) + kGap;
        tallest = std::max(tallest, size);
    }
    // For sizes 16 and 48 a band is 18 + 48 + 20 = 86 high, and the sheet holds two of them.
    const int band = kLabel + tallest + 2 * kGap;
    QImage sheet(width, 2 * band, QImage::Format_RGB32);
    QPainter painter(&sheet);
    const QColor grounds[] = {QColor(0xF4, 0xF4, 0xF4), QColor(0x24, 0x24, 0x24)};
    const QColor inks[] = {QColor(0x30, 0x30, 0x30), QColor(0xDD, 0xDD, 0xDD)};
    for (int row = 0; row < 2; ++row) {
        painter.fillRect(QRect(0, row * band, width, band), grounds[row]);
        painter.setPen(inks[row]);
        int x = kGap;
        for (int size : sizes) {
            const int column = std::max(size, 2 * kLabel);
            const int top = row * band + kGap;
            painter.drawText(QRect(x, top, column, kLabel), Qt::AlignHCenter | Qt::AlignTop,
                             QString::number(size));
            // Icons are centred in their column, and subtracting the size from the tallest one
            // sets them all on a common bottom edge.
            painter.drawImage(QPoint(x + (column - size) / 2, top + kLabel + tallest - size),
                              IconAtSize(art, size));
            x += column + kGap;
        }
    }
    return sheet;
}

QImage RenderPreviewSheet(const std::vector<std::pair<QString, MonoPicture>>& pictures) {
    // Lay the blocks out left to right, starting a new line when one does not fit.
    std::vector<QPoint> origins;
    QPoint at(kGap, kGap);
    int lineHeight = 0;
    const QFontMetrics metrics{QFont()};
    for (const auto& [label, picture] : pictures) {
        const QSize size = BlockSize(metrics, label, picture);
        // The first test keeps a block that is too wide for the sheet at the start of its line,
        // instead of leaving an empty line above it. Blocks 414 wide start at 10 and 434; a third
        // would start at 858 and end at 1272, past 1060, so it wraps.
        if (at.x() > kGap && at.x() + size.width() > kSheetWidth - kGap) {
            at = QPoint(kGap, at.y() + lineHeight + kGap);
            lineHeight = 0;
        }
        origins.push_back(at);
        at.rx() += size.width() + kGap;
        // The tallest block of the line decides where the next line starts.
        lineHeight = std::max(lineHeight, size.height());
    }
    // `at` is still on the last line, so that line's height is added here. An empty list gives a
    // sheet 20 pixels high.
    QImage sheet(kSheetWidth, at.y() + lineHeight + kGap, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        DrawBlock(painter, origins[i], pictures[i].first, pictures[i].second);
    return sheet;
}

} // namespace resgen

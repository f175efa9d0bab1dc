#include "PreviewSheet.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace resgen {

namespace {

constexpr int DOT = 6; // pixels per dot cell
constexpr int FRAME_PIXELS = FRAME_SIZE * DOT;
constexpr int GAP = 10;   // between frames and pictures
constexpr int LABEL = 18; // height of a label line
constexpr int FRAMES_PER_LINE = 10;
constexpr int SHEET_WIDTH = FRAMES_PER_LINE * (FRAME_PIXELS + GAP) + GAP;

QString Label(const QString& name, const MonoPicture& picture) {
    return name + QStringLiteral("  %1 x %2").arg(picture.width).arg(picture.height);
}

// A block is as wide as its frames or its label, whichever is wider.
QSize BlockSize(const QFontMetrics& metrics, const QString& name, const MonoPicture& picture) {
    const int frames = picture.width / FRAME_SIZE;
    const int across = std::min(frames, FRAMES_PER_LINE);
    const int lines = (frames + FRAMES_PER_LINE - 1) / FRAMES_PER_LINE;
    const int width = std::max(across * (FRAME_PIXELS + GAP) - GAP,
                               metrics.horizontalAdvance(Label(name, picture)));
    return {width, LABEL + lines * (FRAME_PIXELS + GAP) - GAP};
}

void DrawBlock(QPainter& painter, QPoint origin, const QString& label, const MonoPicture& picture) {
    painter.setPen(QColor(0xDD, 0xDD, 0xDD));
    painter.drawText(QRect(origin, QSize(SHEET_WIDTH, LABEL)), Qt::AlignLeft | Qt::AlignTop,
                     Label(label, picture));
    painter.setPen(Qt::NoPen);
    for (int frame = 0; frame < picture.width / FRAME_SIZE; ++frame) {
        const QPoint corner =
            origin + QPoint((frame % FRAMES_PER_LINE) * (FRAME_PIXELS + GAP),
                            LABEL + (frame / FRAMES_PER_LINE) * (FRAME_PIXELS + GAP));
        for (int y = 0; y < FRAME_SIZE; ++y) {
            for (int x = 0; x < FRAME_SIZE; ++x) {
                const bool lit = picture.at(frame * FRAME_SIZE + x, y);
                painter.setBrush(lit ? QColor(0xFC, 0xD0, 0x00) : QColor(0x38, 0x38, 0x38));
                painter.drawEllipse(
                    QRect(corner + QPoint(x * DOT, y * DOT), QSize(DOT - 1, DOT - 1)));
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
            out.setPixel(x, y, index == ICON_TRANSPARENT ? 0u : (0xFF000000u | art.palette[index]));
        }
    }
    return out;
}

QImage IconAtSize(const IconArt& art, int size) {
    const IconImage* exact = nullptr;
    const IconImage* divisor = nullptr;
    const IconImage* larger = nullptr;
    const IconImage* largest = nullptr;
    for (const IconImage& image : art.images) {
        if (image.size == size)
            exact = &image;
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
    int width = GAP;
    int tallest = 0;
    for (int size : sizes) {
        width += std::max(size, 2 * LABEL) + GAP;
        tallest = std::max(tallest, size);
    }
    const int band = LABEL + tallest + 2 * GAP;
    QImage sheet(width, 2 * band, QImage::Format_RGB32);
    QPainter painter(&sheet);
    const QColor grounds[] = {QColor(0xF4, 0xF4, 0xF4), QColor(0x24, 0x24, 0x24)};
    const QColor inks[] = {QColor(0x30, 0x30, 0x30), QColor(0xDD, 0xDD, 0xDD)};
    for (int row = 0; row < 2; ++row) {
        painter.fillRect(QRect(0, row * band, width, band), grounds[row]);
        painter.setPen(inks[row]);
        int x = GAP;
        for (int size : sizes) {
            const int column = std::max(size, 2 * LABEL);
            const int top = row * band + GAP;
            painter.drawText(QRect(x, top, column, LABEL), Qt::AlignHCenter | Qt::AlignTop,
                             QString::number(size));
            painter.drawImage(QPoint(x + (column - size) / 2, top + LABEL + tallest - size),
                              IconAtSize(art, size));
            x += column + GAP;
        }
    }
    return sheet;
}

QImage RenderPreviewSheet(const std::vector<std::pair<QString, MonoPicture>>& pictures) {
    // Lay the blocks out left to right, starting a new line when one does not fit.
    std::vector<QPoint> origins;
    QPoint at(GAP, GAP);
    int lineHeight = 0;
    const QFontMetrics metrics{QFont()};
    for (const auto& [label, picture] : pictures) {
        const QSize size = BlockSize(metrics, label, picture);
        if (at.x() > GAP && at.x() + size.width() > SHEET_WIDTH - GAP) {
            at = QPoint(GAP, at.y() + lineHeight + GAP);
            lineHeight = 0;
        }
        origins.push_back(at);
        at.rx() += size.width() + GAP;
        lineHeight = std::max(lineHeight, size.height());
    }
    QImage sheet(SHEET_WIDTH, at.y() + lineHeight + GAP, QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        DrawBlock(painter, origins[i], pictures[i].first, pictures[i].second);
    return sheet;
}

} // namespace resgen

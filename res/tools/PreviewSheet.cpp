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

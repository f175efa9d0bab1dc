// The batch compiler's preview command renders what the editor's preview
// paints: the same row, tick by tick, pixel for pixel, as folder PNGs and as
// GIF frames.
#include "EffectPreviewFixture.h"
#include "effects/PreviewExport.h"

#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QPalette>
#include <QProcess>
#include <QStringList>
#include <vector>

using namespace effects;
using effectstest::EffectDialogTest;
using effectstest::Preview;

namespace {

constexpr int kTicks = 40;

// Runs the batch compiler; its exit status, with what it wrote to standard
// error in `err`.
int RunTool(const QStringList& args, QString& err) {
    QProcess tool;
    tool.start(QStringLiteral(TESSALY_STYLE_BIN), args);
    if (!tool.waitForFinished(60000))
        return -1;
    err = QString::fromLocal8Bit(tool.readAllStandardError());
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

// `surface`'s top-left `size` pixels equal `frame`'s.
::testing::AssertionResult SameFrame(const QImage& surface, const QImage& frame) {
    if (frame.width() > surface.width() || frame.height() > surface.height())
        return ::testing::AssertionFailure() << "the frame is larger than the editor's surface";
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            if ((surface.pixel(x, y) & 0xFFFFFF) != (frame.pixel(x, y) & 0xFFFFFF))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y << ": editor "
                                                     << std::hex << (surface.pixel(x, y) & 0xFFFFFF)
                                                     << ", file " << (frame.pixel(x, y) & 0xFFFFFF);
    return ::testing::AssertionSuccess();
}

// The editor's surface starts in the dialog face colour that the command
// paints its frames on.
class PreviewCommandTest : public EffectDialogTest {
protected:
    void SetUp() override {
        EffectDialogTest::SetUp();
        m_palette = QApplication::palette();
        QPalette face = m_palette;
        face.setColor(QPalette::Window, QColor::fromRgb(QRgb(kPreviewBackground)));
        QApplication::setPalette(face);
    }
    void TearDown() override {
        QApplication::setPalette(m_palette);
        EffectDialogTest::TearDown();
    }

    // The editor's surface after each of kTicks ticks of row `index` as the
    // table holds it.
    std::vector<QImage> editorSurfaces(int index) {
        std::vector<QImage> surfaces;
        RunEditor(index, [&](CEffectDlg& d) {
            for (int tick = 0; tick < kTicks; ++tick) {
                Tick(d, 1);
                surfaces.push_back(Preview(d)->Surface().copy());
            }
        });
        return surfaces;
    }

private:
    QPalette m_palette;
};

} // namespace

TEST_F(PreviewCommandTest, FramesAreTheEditorsSurfacesTickByTick) {
    const std::string strip = file("strip.bmp", effectstest::OneBitBmp(200, 16, [](int x, int y) {
                                       return (x / 6 + y / 4) % 3 == 0;
                                   }));
    const struct {
        const char* name;
        int index;
        QStringList options;
        std::function<void()> setRow; // the same row, set as the editor's user would
        int width, height;            // of the frames
    } cases[] = {
        // The built-in ROOM at its start values: Pin style, Zoom.
        {"ROOM", 0, {}, [] {}, 80, 80},
        // A file picture in the Bitmap style, a 120 by 16 window moving
        // 7 pixels right and 1 up a tick, so it leaves the picture.
        {"NETGET",
         1,
         {"--file", QString::fromStdString(strip), "--style", "Bitmap", "--width", "120",
          "--height", "16", "--dx", "7", "--dy", "-1"},
         [&] {
             EffectSetFileName(1, strip.c_str());
             EffectTable.flags[1] = EffectApplyChoice(EffectTable.flags[1], EffectChoice::Bitmap);
             EffectTable.width[1] = 120;
             EffectTable.height[1] = 16;
             EffectTable.dx[1] = 7;
             EffectTable.dy[1] = -1;
         },
         120,
         16},
        // Scroll with a trail over 7 by 7 cells of the same picture.
        {"PROBLEM",
         2,
         {"--file", QString::fromStdString(strip), "--flags", "5", "--width", "7", "--height", "7",
          "--dx", "3"},
         [&] {
             EffectSetFileName(2, strip.c_str());
             EffectTable.flags[2] = EFFECT_SCROLL | EFFECT_TRAIL;
             EffectTable.width[2] = 7;
             EffectTable.height[2] = 7;
             EffectTable.dx[2] = 3;
         },
         112,
         112},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setRow();
        const std::vector<QImage> surfaces = editorSurfaces(c.index);
        ASSERT_EQ(surfaces.size(), std::size_t(kTicks));

        const QString folder = QString::fromStdString(dir()) + "/" + c.name;
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString gif = folder + ".gif";
        for (const QString& out : {folder, gif}) {
            QString err;
            ASSERT_EQ(RunTool(QStringList{"preview", c.name} + c.options +
                                  QStringList{"--ticks", QString::number(kTicks), "-o", out},
                              err),
                      0)
                << err.toStdString();
        }
        QImageReader frames(gif, "gif");
        for (int tick = 1; tick <= kTicks; ++tick) {
            SCOPED_TRACE("tick " + std::to_string(tick));
            const QImage png(folder + QString("/%1.png").arg(tick, 4, 10, QChar('0')), "PNG");
            ASSERT_EQ(png.size(), QSize(c.width, c.height));
            EXPECT_TRUE(SameFrame(surfaces[std::size_t(tick - 1)], png));
            const QImage frame = frames.read();
            ASSERT_FALSE(frame.isNull()) << frames.errorString().toStdString();
            EXPECT_TRUE(SameFrame(frame, png));
        }
        EXPECT_TRUE(frames.read().isNull()) << "more frames than ticks";
        EffectTableRestoreDefaults();
    }
}

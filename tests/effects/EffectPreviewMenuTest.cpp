// The preview's context menu: Pause and Resume, Step, and Export Animation
// (its GIF against the editor's own ticks, its save dialog, its failures).
#include "EffectPreviewFixture.h"
#include "dib/Dib.h"
#include "effects/PreviewRun.h"
#include "platform/DeviceContext.h"
#include "platform/ui/ImageSurface.h"
#include "platform/ui/QtBackEnd.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <memory>
#include <vector>

using namespace effects;
using namespace platform;
using effectstest::EffectDialogTest;
using effectstest::OneBitBmp;
using effectstest::Preview;

namespace {

// A second run of row `row` as the editor starts one, painting onto a copy
// of `start` (the editor's surface before its first tick).
class ModelRun {
public:
    ModelRun(int row, const QImage& start) : m_surface(start.copy()) {
        m_dc = std::make_unique<DeviceContext>([this] { return platform::PixelsOf(m_surface); });
        StartPreview(m_animator);
        const char* name = EffectTable.fileName[row];
        RestartPreview(m_animator, row,
                       LoadPreviewPicture(row, name ? name : "", dib::DibReadPath));
    }
    const QImage& Tick(int n = 1) {
        for (int k = 0; k < n; ++k)
            PreviewTick(m_animator, *m_dc);
        return m_surface;
    }

private:
    CMatrixAnimator m_animator;
    QImage m_surface;
    std::unique_ptr<DeviceContext> m_dc;
};

// Every frame of the GIF at `path`, as composed for display.
std::vector<QImage> GifFrames(const std::string& path, std::vector<int>* delays = nullptr) {
    QImageReader reader(QString::fromStdString(path), "gif");
    std::vector<QImage> frames;
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        if (delays != nullptr)
            delays->push_back(reader.nextImageDelay());
    }
    return frames;
}

class PreviewMenuTest : public EffectDialogTest {
protected:
    // Right-clicks the preview through the window system, the host choosing
    // `choice`; returns the items the menu showed.
    std::vector<MenuItem> Menu(CEffectDlg& d, UINT choice) {
        PreviewWidget* preview = Preview(d);
        EXPECT_NE(preview, nullptr);
        if (preview == nullptr)
            return {};
        const std::size_t before = host.menus.size();
        host.QueueMenuChoice(choice);
        QTest::mouseClick(platform::ToWidget(d.Window())->windowHandle(), Qt::RightButton, {},
                          preview->mapTo(platform::ToWidget(d.Window()), QPoint(3, 3)));
        EXPECT_EQ(host.menus.size(), before + 1) << "the right-click opened the preview's menu";
        return host.menus.size() > before ? host.menus.back() : std::vector<MenuItem>{};
    }
    static QImage Surface(CEffectDlg& d) { return Preview(d)->Surface().copy(); }
};

// The menu's items as "text/enabled", separators "-".
std::vector<std::string> Shown(const std::vector<MenuItem>& items) {
    std::vector<std::string> shown;
    for (const MenuItem& item : items)
        shown.push_back(item.separator ? "-" : item.text + (item.enabled ? "" : " (disabled)"));
    return shown;
}

} // namespace

TEST_F(PreviewMenuTest, PauseResumeAndStepRunTheEditorsOwnTicks) {
    // NETGET scrolls: a diagonal line moves one column per tick.
    const std::string line =
        file("line.bmp", OneBitBmp(32, 16, [](int x, int y) { return x == y; }));
    RunEditor(1, [&](CEffectDlg& d) {
        Type(d, 1012, line);
        Type(d, 1023, "40");
        Click(d, 1024);
        ModelRun model(1, Surface(d));
        Tick(d, 2);
        ASSERT_EQ(Surface(d), model.Tick(2));

        EXPECT_EQ(Shown(Menu(d, CEffectDlg::ID_PREVIEW_PAUSE)),
                  (std::vector<std::string>{"&Pause", "&Step", "-", "&Export Animation..."}));
        EXPECT_FALSE(host.TimerRunning(d, CEffectDlg::PREVIEW_TIMER_ID));
        EXPECT_EQ(d.m_nTimer, 0u);
        const QImage paused = Surface(d);
        EXPECT_FALSE(host.FireTimer(d, CEffectDlg::PREVIEW_TIMER_ID));
        EXPECT_EQ(Surface(d), paused) << "the picture stays";
        EXPECT_EQ(d.GetDlgItemText(CEffectDlg::IDC_PICTURE_NOTE), CEffectDlg::kPausedStatus)
            << "the note says the preview is paused";

        // Step while paused: exactly one tick, and still paused.
        EXPECT_EQ(Shown(Menu(d, CEffectDlg::ID_PREVIEW_STEP)),
                  (std::vector<std::string>{"&Resume", "&Step", "-", "&Export Animation..."}));
        EXPECT_EQ(d.m_animator.m_nStepCount, 3u);
        EXPECT_EQ(Surface(d), model.Tick());
        EXPECT_NE(Surface(d), paused);
        EXPECT_FALSE(host.TimerRunning(d, CEffectDlg::PREVIEW_TIMER_ID));

        // Resume: the timer again at the preview's interval, ticks go on
        // from where the run stood.
        Menu(d, CEffectDlg::ID_PREVIEW_PAUSE);
        ASSERT_TRUE(host.TimerRunning(d, CEffectDlg::PREVIEW_TIMER_ID));
        EXPECT_EQ(host.TimerInterval(d, CEffectDlg::PREVIEW_TIMER_ID), 40u);
        EXPECT_EQ(d.GetDlgItemText(CEffectDlg::IDC_PICTURE_NOTE), "");
        Tick(d, 1);
        EXPECT_EQ(Surface(d), model.Tick());
        // Step while running: one tick more; the timer keeps running.
        EXPECT_EQ(Menu(d, CEffectDlg::ID_PREVIEW_STEP).front().text, "&Pause");
        EXPECT_EQ(Surface(d), model.Tick());
        EXPECT_TRUE(host.TimerRunning(d, CEffectDlg::PREVIEW_TIMER_ID));
        EXPECT_EQ(d.m_animator.m_nStepCount, 5u);

        // Refresh ends a pause: the preview restarts running.
        Menu(d, CEffectDlg::ID_PREVIEW_PAUSE);
        Type(d, 1023, "60");
        Click(d, 1024);
        EXPECT_EQ(host.TimerInterval(d, CEffectDlg::PREVIEW_TIMER_ID), 60u);
        EXPECT_EQ(d.m_animator.m_nStepCount, 0u);
        EXPECT_EQ(d.GetDlgItemText(CEffectDlg::IDC_PICTURE_NOTE), "") << "running again";
        EXPECT_EQ(Menu(d, 0).front().text, "&Pause");

        // A preview whose timer could not be started has nothing to pause.
        d.KillTimer(d.m_nTimer);
        d.m_nTimer = 0;
        EXPECT_EQ(Shown(Menu(d, 0)), (std::vector<std::string>{"&Pause (disabled)", "&Step", "-",
                                                               "&Export Animation..."}));
    });
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(PreviewMenuTest, ExportWritesTheFramesTheEditorPaints) {
    // ROOM zooms its built-in picture on the grid; ENDAPP in the Bitmap
    // style moves a 16 by 16 window over its 464-pixel strip, leaving it
    // after 29 frames (nothing drawn) and starting again. The fields are
    // typed and exported without Refresh: the export takes them as typed.
    struct Case {
        int row;
        bool bitmap;
        QSize size;
    };
    const Case cases[] = {{0, false, QSize(80, 80)}, {6, true, QSize(16, 16)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(EffectTable.name[c.row]);
        const std::string out = dir() + "/" + EffectTable.name[c.row] + ".gif";
        host.QueueFileAnswer(out);
        RunEditor(c.row, [&](CEffectDlg& d) {
            if (c.bitmap) {
                Click(d, 1017);
                Type(d, 1013, "16");
                Type(d, 1027, "16");
                Type(d, 1028, "16");
            }
            Type(d, 1023, "70");
            Menu(d, CEffectDlg::ID_PREVIEW_EXPORT);
            EXPECT_EQ(EffectTable.interval[c.row], 70u) << "the export stored the fields";
            EXPECT_EQ(d.GetDlgItemText(CEffectDlg::IDC_PICTURE_NOTE),
                      "Exported the animation to " + out)
                << "the note tells where the file went";
            std::vector<int> delays;
            const std::vector<QImage> frames = GifFrames(out, &delays);
            ASSERT_EQ(frames.size(), CEffectDlg::kExportTicks);
            // The editor's preview, restarted with the same row, paints the
            // same pictures tick by tick.
            Click(d, 1024);
            for (std::size_t k = 0; k < frames.size(); ++k) {
                Tick(d, 1);
                ASSERT_EQ(frames[k].size(), c.size);
                ASSERT_EQ(frames[k], Preview(d)->Surface().copy(QRect(QPoint(0, 0), c.size)))
                    << "tick " << k + 1;
                EXPECT_EQ(delays[k], 70) << "tick " << k + 1;
            }
        });
        ASSERT_EQ(host.fileRequests.size(), 1u);
        const FileDialogRequest& r = host.fileRequests[0].request;
        EXPECT_TRUE(host.fileRequests[0].save);
        EXPECT_EQ(r.title, "Export Animation");
        EXPECT_EQ(r.filter, "GIF images (*.gif)|*.gif|All Files (*.*)|*.*||");
        EXPECT_EQ(r.defaultExt, "gif");
        EXPECT_EQ(r.initialFile, std::string(EffectTable.name[c.row]) + ".gif");
        EXPECT_TRUE(r.overwritePrompt);
        EXPECT_TRUE(host.messages.empty()) << "success shows no message box";
        host.fileRequests.clear();
    }
}

TEST_F(PreviewMenuTest, AnExportThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
    const std::string kept = file("kept.gif", "the old animation");
    const std::string notBmp = file("text.bmp", "just text");
    ASSERT_TRUE(QDir(QString::fromStdString(dir())).mkdir("frames.gif"));
    struct Case {
        std::string file; // the File field
        std::string out;
        std::string reason; // part of the message's detail
    };
    const std::vector<Case> cases = {
        {"(Standard)", dir() + "/missing/ROOM.gif", dir() + "/missing"},
        {notBmp, kept, notBmp + ": not a BMP file"},
        {"(Standard)", dir() + "/ROOM.png", "whose name ends in .gif"},
        {"(Standard)", dir() + "/frames.gif", "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        host.messages.clear();
        host.QueueFileAnswer(c.out);
        RunEditor(0, [&](CEffectDlg& d) {
            Type(d, 1012, c.file);
            Menu(d, CEffectDlg::ID_PREVIEW_EXPORT);
        });
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].text, "Couldn't export the animation to " + c.out);
        EXPECT_NE(host.messages[0].detail.find(c.reason), std::string::npos)
            << host.messages[0].detail;
    }
    QFile old(QString::fromStdString(kept));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll().toStdString(), "the old animation");
    EXPECT_EQ(
        QDir(QString::fromStdString(dir())).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        (QStringList{"frames.gif", "kept.gif", "text.bmp"}));
    EXPECT_TRUE(QDir(QString::fromStdString(dir() + "/frames.gif"))
                    .isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries));

    // A field that fails: the platform names it; nothing is asked or stored.
    host.messages.clear();
    RunEditor(0, [&](CEffectDlg& d) {
        Type(d, 1013, "x");
        Menu(d, CEffectDlg::ID_PREVIEW_EXPORT);
        EXPECT_EQ(d.GetFocusId(), 1013);
    });
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.fileRequests.size(), cases.size());
    EXPECT_EQ(EffectTable.dx[0], 1);
}

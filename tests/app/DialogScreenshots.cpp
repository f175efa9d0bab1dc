// Saves a picture of each dialog of the program into the folder named on the
// command line: the main dialog, the About box, the effect list with a name
// selected, the effect editor's Zoom preview of ROOM after 1, 5 and 10 ticks,
// NETGET's strip in the Bitmap style, the Memory style at 7 by 7 cells,
// ENDAPP's 464-pixel picture in a Bitmap window as wide, and the note on a
// picture that cannot be used, and the preview's context menu open over it;
// ROOM's preview after 5 by 5 cells and then 40 by 40, a long picture note,
// and the question of "Close" with typed values;
// the example project opened and written once
// (with the line that tells where the style file went), the progress window
// and a failure's message with its detail as the desktop shows them, and
// the main dialog in DejaVu Serif. Used by
// scripts/screenshots.sh; not a test.
#include "app/CAboutDlg.h"
#include "app/CTessalyDlg.h"
#include "app/CompileFromDialog.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "effects/dialogs/CAdvancedDlg.h"
#include "effects/dialogs/CEffectDlg.h"
#include "platform/ui/PreviewWidget.h"
#include "platform/ui/QtBackEnd.h"
#include "platform/ui/UiHost.h"
#include "platform/ui/WindowDefs.h"
#include "support/ScriptedUiHost.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>

using namespace effects;

namespace {

bool save(platform::CDialog& dialog, const QString& path) {
    const bool ok = platform::ToWidget(dialog.Window())->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

bool saveWidget(QWidget* widget, const QString& path) {
    const bool ok = widget != nullptr && widget->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The example project, written once; then, with the desktop's own host, the
// progress window over it and the message of a compile whose Colors file is
// missing.
bool projectShots(testsupport::ScriptedUiHost& host, const QDir& out) {
    QTemporaryDir work;
    bool ok = work.isValid();
    CTessalyDlg dlg;
    dlg.m_strStartFile = TESSALY_SOURCE_DIR "/examples/sample/sample.json";
    host.QueueFileAnswer(work.filePath(QStringLiteral("harbour.style")).toStdString());
    host.QueueModal([&](platform::CDialog& d) {
        d.SendCommand(platform::IDOK, platform::BN_CLICKED);
        ok &= save(d, out.filePath("main-dialog-project.png"));
        platform::UiHost* scripted = platform::SetHost(nullptr);
        {
            const auto progress =
                platform::Host().BeginProgress(d.Window(), "Writing Style File", 0);
            progress->Update("Writing LargeAVI", 1843200, 2764800);
            QProgressDialog* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<QProgressDialog*>(w); p != nullptr && p->isVisible())
                    shown = p;
            ok &= saveWidget(shown, out.filePath("progress-dialog.png"));
        }
        stylefile::StyleFields fields = app::StyleFieldsOf(dlg);
        fields.colors = "/home/ann/harbour/colours.txt";
        const stylefile::CompileResult failed =
            stylefile::CompileStyle(fields, effects::EffectTableRows(),
                                    work.filePath(QStringLiteral("failed.style")).toStdString());
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ok &= saveWidget(box, out.filePath("failure-detail.png"));
            if (box != nullptr)
                box->close();
        });
        platform::AppMessageBox(stylefile::OutcomeMessage(failed.outcome), platform::MB_OK,
                                app::FailureDetail(dlg, failed));
        platform::SetHost(scripted);
    });
    dlg.DoModal();
    return ok;
}

// A picture of the dialog `d` with the window `top` (a menu, a message box)
// drawn over it where it stands; `top` is closed then. False without one.
bool saveOver(platform::CDialog& d, QWidget* top, const QString& path) {
    bool ok = false;
    if (top != nullptr) {
        const QPoint origin = platform::ToWidget(d.Window())->mapToGlobal(QPoint(0, 0));
        const QRect topRect(top->mapToGlobal(QPoint(0, 0)) - origin, top->size());
        const QRect all = platform::ToWidget(d.Window())->rect().united(topRect);
        QPixmap shot(all.size());
        shot.fill(Qt::white);
        QPainter painter(&shot);
        painter.drawPixmap(-all.topLeft(), platform::ToWidget(d.Window())->grab());
        painter.drawPixmap(topRect.topLeft() - all.topLeft(), top->grab());
        painter.end();
        ok = shot.save(path);
        top->close();
    }
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
}

// The preview's context menu as the desktop's own host shows it, right-
// clicked at (24, 40) of the preview, drawn over a picture of the dialog.
bool previewMenuShot(platform::CDialog& d, const QString& path) {
    auto* preview = platform::ToWidget(d.Window())->findChild<platform::PreviewWidget*>();
    if (preview == nullptr)
        return false;
    bool ok = false;
    platform::UiHost* scripted = platform::SetHost(nullptr);
    QTimer::singleShot(300, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ok = saveOver(d, menu, path);
    });
    const QPoint at(24, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, preview->mapToGlobal(at));
    QCoreApplication::sendEvent(preview, &click);
    platform::SetHost(scripted);
    return ok;
}

// The message box that `ask` shows, as the desktop's own host shows it,
// drawn over a picture of the dialog `d` where it stands.
bool questionShot(platform::CDialog& d, const std::function<void()>& ask, const QString& path) {
    bool ok = false;
    platform::UiHost* scripted = platform::SetHost(nullptr);
    QTimer::singleShot(300, [&] {
        QWidget* box = QApplication::activeModalWidget();
        ok = saveOver(d, box != platform::ToWidget(d.Window()) ? box : nullptr, path);
    });
    ask();
    platform::SetHost(scripted);
    return ok;
}

void tick(testsupport::ScriptedUiHost& host, platform::CDialog& d, int n) {
    for (int k = 0; k < n; ++k)
        host.FireTimer(d, CEffectDlg::PREVIEW_TIMER_ID);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The recent projects and the style folder go to a folder of the tool's
    // own, never into the user's settings.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    testsupport::ScriptedUiHost host;
    LoadSharedPictures();
    bool ok = true;

    // The main dialog also gives every effect the built-in picture.
    CTessalyDlg main;
    host.QueueModal([&](platform::CDialog& d) {
        ok &= save(d, out.filePath("main-dialog.png"));
        host.QueueModal(
            [&](platform::CDialog& about) { ok &= save(about, out.filePath("about-box.png")); });
        d.OnSysCommand(CTessalyDlg::IDM_ABOUTBOX, 0);
    });
    main.DoModal();
    ok &= projectShots(host, out);
    // The example project's effect values stay out of the editor's pictures
    // (the next main dialog names the built-in pictures again).
    EffectTableRestoreDefaults();

    // With a wider desktop font the labels keep every word.
    const QFont usual = QApplication::font();
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPointSize(10);
    QApplication::setFont(serif);
    CTessalyDlg serifDialog;
    host.QueueModal(
        [&](platform::CDialog& d) { ok &= save(d, out.filePath("main-dialog-serif.png")); });
    serifDialog.DoModal();
    QApplication::setFont(usual);

    CAdvancedDlg list;
    host.QueueModal([&](platform::CDialog& d) {
        d.SetCurSel(CAdvancedDlg::IDC_EFFECT_LIST, 7); // ROOM
        ok &= save(d, out.filePath("effect-list.png"));
    });
    list.DoModal();

    CEffectDlg zoom;
    zoom.m_nEffect = EffectFindByName("ROOM");
    host.QueueModal([&](platform::CDialog& d) {
        int done = 0;
        for (int ticks : {1, 5, 10}) {
            tick(host, d, ticks - done);
            done = ticks;
            ok &= save(d, out.filePath(QStringLiteral("effect-editor-zoom-%1.png").arg(ticks)));
        }
    });
    zoom.DoModal();

    CEffectDlg strip;
    strip.m_nEffect = EffectFindByName("NETGET");
    host.QueueModal([&](platform::CDialog& d) {
        d.SendCommand(CEffectDlg::IDC_BITMAP, platform::BN_CLICKED);
        d.SetDlgItemText(CEffectDlg::IDC_DX, "2");
        d.SetDlgItemText(CEffectDlg::IDC_WIDTH, "80");
        d.SetDlgItemText(CEffectDlg::IDC_HEIGHT, "16");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 12);
        ok &= save(d, out.filePath("effect-editor-bitmap.png"));
    });
    strip.DoModal();

    // The Memory style at 7 by 7 cells: the whole 16 by 16 grid, dots 2
    // pixels apart.
    CEffectDlg cells;
    cells.m_nEffect = EffectFindByName("ROOM");
    host.QueueModal([&](platform::CDialog& d) {
        d.SendCommand(CEffectDlg::IDC_MEMORY, platform::BN_CLICKED);
        d.SendCommand(CEffectDlg::IDC_SCROLL, platform::BN_CLICKED);
        d.SetDlgItemText(CEffectDlg::IDC_WIDTH, "7");
        d.SetDlgItemText(CEffectDlg::IDC_HEIGHT, "7");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 30);
        ok &= save(d, out.filePath("effect-editor-7x7.png"));
    });
    cells.DoModal();

    // ENDAPP's 464-pixel picture in a 464-pixel Bitmap window: cut at the
    // dialog's edge.
    CEffectDlg wide;
    wide.m_nEffect = EffectFindByName("ENDAPP");
    host.QueueModal([&](platform::CDialog& d) {
        d.SendCommand(CEffectDlg::IDC_BITMAP, platform::BN_CLICKED);
        d.SetDlgItemText(CEffectDlg::IDC_DX, "2");
        d.SetDlgItemText(CEffectDlg::IDC_WIDTH, "464");
        d.SetDlgItemText(CEffectDlg::IDC_HEIGHT, "16");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 12);
        ok &= save(d, out.filePath("effect-editor-bitmap-464.png"));
    });
    wide.DoModal();

    // A picture that cannot be used is named under "Refresh".
    CEffectDlg refused;
    refused.m_nEffect = EffectFindByName("WARN");
    host.QueueModal([&](platform::CDialog& d) {
        d.SetDlgItemText(CEffectDlg::IDC_FILE, "/tmp/no-such-folder/frames.bmp");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 3);
        ok &= save(d, out.filePath("effect-editor-refused.png"));
    });
    refused.DoModal();

    // 5 by 5 cells, then 40 by 40: Refresh clears the area, so nothing of
    // the small grid stays between the large grid's dots.
    CEffectDlg grown;
    grown.m_nEffect = EffectFindByName("ROOM");
    host.QueueModal([&](platform::CDialog& d) {
        d.SendCommand(CEffectDlg::IDC_PIN, platform::BN_CLICKED);
        d.SendCommand(CEffectDlg::IDC_SCROLL, platform::BN_CLICKED);
        d.SetDlgItemText(CEffectDlg::IDC_WIDTH, "5");
        d.SetDlgItemText(CEffectDlg::IDC_HEIGHT, "5");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 8);
        d.SetDlgItemText(CEffectDlg::IDC_WIDTH, "40");
        d.SetDlgItemText(CEffectDlg::IDC_HEIGHT, "40");
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 8);
        ok &= save(d, out.filePath("effect-editor-5-then-40.png"));
    });
    grown.DoModal();

    // A long note: a bitmap header no picture has, under a long file name.
    // The note wraps and the editor grows to show all of it.
    QTemporaryDir pictures;
    const QString bad = pictures.filePath(QStringLiteral("harbour-frames-bad.bmp"));
    {
        QByteArray bytes(64, '\0');
        bytes[0] = 'B';
        bytes[1] = 'M';
        const quint32 header = 762605422;
        for (int k = 0; k < 4; ++k)
            bytes[14 + k] = char((header >> (8 * k)) & 0xFF);
        QFile file(bad);
        ok &= file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    CEffectDlg longNote;
    longNote.m_nEffect = EffectFindByName("TIP");
    host.QueueModal([&](platform::CDialog& d) {
        d.SetDlgItemText(CEffectDlg::IDC_FILE, bad.toStdString());
        d.SendCommand(CEffectDlg::IDC_REFRESH, platform::BN_CLICKED);
        tick(host, d, 3);
        ok &= save(d, out.filePath("effect-editor-long-note.png"));
    });
    longNote.DoModal();

    // Interval 300 typed, then "Close": the question before it is lost.
    CEffectDlg typed;
    typed.m_nEffect = EffectFindByName("LOGIN");
    host.QueueModal([&](platform::CDialog& d) {
        tick(host, d, 6);
        d.SetDlgItemText(CEffectDlg::IDC_INTERVAL, "300");
        ok &= questionShot(
            d, [&] { d.SendCommand(platform::IDOK, platform::BN_CLICKED); },
            out.filePath("effect-editor-apply-question.png"));
    });
    typed.DoModal();

    // The preview's menu over QMARK's running Zoom.
    CEffectDlg menu;
    menu.m_nEffect = EffectFindByName("QMARK");
    host.QueueModal([&](platform::CDialog& d) {
        tick(host, d, 10);
        ok &= previewMenuShot(d, out.filePath("effect-editor-menu.png"));
    });
    menu.DoModal();
    return ok ? 0 : 1;
}

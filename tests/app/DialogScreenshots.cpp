// Saves a picture of each dialog of the program into the folder named on the
// command line: the main dialog, the About box, the effect list with a name
// selected, the effect editor's Zoom preview of ROOM after 1, 5 and 10 ticks,
// NETGET's strip in the Bitmap style, the Memory style at 7 by 7 cells,
// ENDAPP's 464-pixel picture in a Bitmap window as wide, and the note on a
// picture that cannot be used. Used by scripts/screenshots.sh; not a test.
#include "app/CAboutDlg.h"
#include "app/CTessalyDlg.h"
#include "effects/CAdvancedDlg.h"
#include "effects/CEffectDlg.h"
#include "effects/EffectTable.h"
#include "effects/SharedPictures.h"
#include "platform/ui/WindowDefs.h"
#include "support/ScriptedUiHost.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

using namespace effects;

namespace {

bool save(platform::CDialog& dialog, const QString& path) {
    const bool ok = dialog.Window()->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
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
    return ok ? 0 : 1;
}

// Saves a picture of each dialog of the program, as it lays itself out from
// its template, into the folder named on the command line. Used by
// scripts/screenshots.sh; not a test.
#include "app/CAboutDlg.h"
#include "app/CTessalyDlg.h"
#include "platform/ui/WindowDefs.h"
#include "support/ScriptedUiHost.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

namespace {

bool save(platform::CDialog& dialog, const QString& path) {
    const bool ok = dialog.Window()->grab().save(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
    return ok;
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
    bool ok = true;

    CTessalyDlg main;
    host.QueueModal([&](platform::CDialog& d) {
        ok &= save(d, out.filePath("main-dialog.png"));
        host.QueueModal(
            [&](platform::CDialog& about) { ok &= save(about, out.filePath("about-box.png")); });
        d.OnSysCommand(CTessalyDlg::IDM_ABOUTBOX, 0);
    });
    main.DoModal();

    return ok ? 0 : 1;
}

// Prints the MIME type that Qt's MIME database, which reads the installed
// shared-mime-info data as desktops do, gives each file named on the command
// line, one a line.
#include <QCoreApplication>
#include <QMimeDatabase>
#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i)
        std::cout << database.mimeTypeForFile(QString::fromLocal8Bit(argv[i])).name().toStdString()
                  << '\n';
    return 0;
}

// tessaly-resgen: turns the readable sources of the program's resources into
// the resource files that are compiled in. Run by the build; a fault in a
// source stops the build with "<file>:<line>: <message>".
//
//   tessaly-resgen picture <source> <width> <dib-out> <bmp-out>
//   tessaly-resgen cell <source> <id> <dib-out>
//   tessaly-resgen icon <source> <ico-out> [<size>=<png-out>...]
//   tessaly-resgen iconsheet <source> <png-out> <size>...
//   tessaly-resgen string <source> <id> <out>
//   tessaly-resgen preview <png-out> <label>=<picture source>...
//   tessaly-resgen ids <header-out> <resource list> <dialog template>...
//   tessaly-resgen table <cpp-out> <TYPE>/<id>=<file>...

#include "CellSource.h"
#include "DibEncoder.h"
#include "IcoEncoder.h"
#include "IdsHeader.h"
#include "OutputFile.h"
#include "PictureSource.h"
#include "PreviewSheet.h"
#include "ResourceTable.h"
#include "StringSource.h"

#include <QBuffer>
#include <QGuiApplication>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <vector>

namespace {

using resgen::Bytes;

// A fault in the command line rather than in a source; main tells the two apart by this type and
// gives each its own exit status.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// std::stoi throws on text without a number and on overflow; the empty handler lets both fall
// through to the one throw at the end. `used` catches trailing text: "16px" parses as 16 but uses
// only 2 of 4 characters. Zero and negative values end there too.
int NumberArgument(const std::string& text, const char* what) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        if (used == text.size() && value > 0)
            return value;
    } catch (const std::exception&) {
    }
    throw UsageError(std::string(what) + " must be a positive number, not \"" + text + "\"");
}

void Picture(const std::vector<std::string>& args) {
    if (args.size() != 4)
        throw UsageError("picture <source> <width> <dib-out> <bmp-out>");
    const auto source = resgen::SourceText::Load(args[0]);
    const resgen::MonoPicture picture = resgen::PictureSource::Parse(source);
    const int width = NumberArgument(args[1], "the width");
    if (picture.width != width)
        source.fail(0, "the picture is " + std::to_string(picture.width) +
                           " pixels wide, this resource must be " + std::to_string(width));
    // Both outputs come from the same packed bytes, so the DIB and the BMP file cannot show
    // different pictures.
    const Bytes dib = resgen::PackMonoDib(picture);
    resgen::WriteOutputFile(args[2], dib);
    resgen::WriteOutputFile(args[3], resgen::BmpFileFromDib(dib));
}

void Cell(const std::vector<std::string>& args) {
    if (args.size() != 3)
        throw UsageError("cell <source> <id> <dib-out>");
    const auto source = resgen::SourceText::Load(args[0]);
    const auto cells = resgen::CellSource::Parse(source);
    const int id = NumberArgument(args[1], "the cell id");
    const auto it = cells.find(id);
    if (it == cells.end())
        source.fail(0, "there is no cell " + std::to_string(id));
    resgen::WriteOutputFile(args[2], resgen::PackCellDib(it->second));
}

Bytes PngBytes(const QImage& image) {
    QByteArray data;
    // The buffer writes into `data`, which must therefore be declared first and outlive it. The
    // format is named in the save call because a buffer has no file extension to tell it from.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode a PNG image");
    return Bytes(data.begin(), data.end());
}

void Icon(const std::vector<std::string>& args) {
    if (args.size() < 2)
        throw UsageError("icon <source> <ico-out> [<size>=<png-out>...]");
    const auto source = resgen::SourceText::Load(args[0]);
    const resgen::IconArt art = resgen::IconSource::Parse(source);
    resgen::WriteOutputFile(args[1], resgen::EncodeIco(art));
    for (std::size_t i = 2; i < args.size(); ++i) {
        // The first "=" splits the argument, so the path may hold more of them: "32=out/a=b.png"
        // is size 32 and path "out/a=b.png". With no pairs the command writes only the icon file.
        const auto equals = args[i].find('=');
        if (equals == std::string::npos)
            throw UsageError("expected <size>=<png-out>, not \"" + args[i] + "\"");
        const int size = NumberArgument(args[i].substr(0, equals), "the image size");
        const QImage image = resgen::IconAtSize(art, size);
        // A null image is taken to mean that the art had nothing to draw from; it must be caught
        // before PngBytes tries to encode it.
        if (image.isNull())
            source.fail(0, "the icon has no images");
        resgen::WriteOutputFile(args[i].substr(equals + 1), PngBytes(image));
    }
}

void IconSheet(int argc, char** argv, const std::vector<std::string>& args) {
    if (args.size() < 3)
        throw UsageError("iconsheet <source> <png-out> <size>...");
    const auto source = resgen::SourceText::Load(args[0]);
    const resgen::IconArt art = resgen::IconSource::Parse(source);
    // The sizes are parsed before the application object is made, so a bad argument ends the
    // command without starting Qt.
    std::vector<int> sizes;
    for (std::size_t i = 2; i < args.size(); ++i)
        sizes.push_back(NumberArgument(args[i], "the image size"));
    // Qt picks its platform plugin while QGuiApplication is constructed, so the variable has to be
    // set before that. "offscreen" lets a build machine without a display run this; a value
    // already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The object must stay alive through the rendering. It keeps referring to argc and argv, which
    // as parameters outlive it.
    QGuiApplication app(argc, argv); // the labels need fonts
    resgen::WriteOutputFile(args[1], PngBytes(resgen::RenderIconSheet(art, sizes)));
}

void String(const std::vector<std::string>& args) {
    if (args.size() != 3)
        throw UsageError("string <source> <id> <out>");
    const auto source = resgen::SourceText::Load(args[0]);
    // The whole table is parsed before the id is looked up, so a fault in another string's line
    // stops this one as well.
    const auto strings = resgen::StringSource::Parse(source);
    const int id = NumberArgument(args[1], "the string id");
    const auto it = strings.find(id);
    if (it == strings.end())
        source.fail(0, "there is no string " + std::to_string(id));
    // The text goes out as its bare UTF-8 bytes, with no terminating NUL and no line end added.
    resgen::WriteOutputFile(args[2], Bytes(it->second.begin(), it->second.end()));
}

void Ids(const std::vector<std::string>& args) {
    if (args.size() < 3)
        throw UsageError("ids <header-out> <resource list> <dialog template>...");
    // The arguments from the third on are dialog templates, and at least one is required; the
    // second is the resource list they are combined with.
    std::vector<resgen::SourceText> dialogs;
    for (std::size_t i = 2; i < args.size(); ++i)
        dialogs.push_back(resgen::SourceText::Load(args[i]));
    const std::string header = resgen::WriteIdsHeader(resgen::SourceText::Load(args[1]), dialogs);
    resgen::WriteOutputFile(args[0], Bytes(header.begin(), header.end()));
}

void Preview(int argc, char** argv, const std::vector<std::string>& args) {
    if (args.size() < 2)
        throw UsageError("preview <png-out> <label>=<picture source>...");
    // As in IconSheet, the platform has to be settled before the application object exists.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the labels need fonts
    std::vector<std::pair<QString, resgen::MonoPicture>> pictures;
    for (std::size_t i = 1; i < args.size(); ++i) {
        // The label ends at the first "=", so it cannot contain one, while the path after it can.
        const auto equals = args[i].find('=');
        if (equals == std::string::npos)
            throw UsageError("expected <label>=<picture source>, not \"" + args[i] + "\"");
        const auto source = resgen::SourceText::Load(args[i].substr(equals + 1));
        pictures.emplace_back(QString::fromStdString(args[i].substr(0, equals)),
                              resgen::PictureSource::Parse(source));
    }
    resgen::WriteOutputFile(args[0], PngBytes(resgen::RenderPreviewSheet(pictures)));
}

// Builds one entry for each argument after the output path, in the order given. With the output
// path alone, WriteResourceTable gets an empty list.
void Table(const std::vector<std::string>& args) {
    if (args.empty())
        throw UsageError("table <cpp-out> <TYPE>/<id>=<file>...");
    std::vector<resgen::TableEntry> entries;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Both searches take the first match. In "BITMAP/130=art/a.bmp" the slash is at 6 and the
        // "=" at 10, so the id is the 10 - 6 - 1 = 3 characters from 7. In "BITMAP=art/a.bmp" the
        // "=" comes before the slash, and the argument is refused.
        const auto slash = arg.find('/');
        const auto equals = arg.find('=');
        if (slash == std::string::npos || equals == std::string::npos || equals < slash)
            throw UsageError("expected <TYPE>/<id>=<file>, not \"" + arg + "\"");
        resgen::TableEntry entry;
        entry.type = arg.substr(0, slash);
        entry.id = unsigned(NumberArgument(arg.substr(slash + 1, equals - slash - 1), "the id"));
        entry.from = arg.substr(equals + 1);
        std::ifstream in(entry.from, std::ios::binary);
        if (!in)
            throw std::runtime_error(entry.from + ": cannot be read");
        // Stream buffer iterators copy raw bytes without skipping blanks; the {} is the end
        // iterator. An empty file gives an entry with no bytes.
        entry.bytes.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad())
            throw std::runtime_error(entry.from + ": cannot be read");
        entries.push_back(std::move(entry));
    }
    const std::string text = resgen::WriteResourceTable(entries);
    resgen::WriteOutputFile(args[0], Bytes(text.begin(), text.end()));
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> all(argv + 1, argv + argc);
    // Without arguments the command is empty, matches no branch and ends in the usage error that
    // lists the commands.
    const std::string command = all.empty() ? std::string() : all.front();
    // The offset is 0 for an empty list, since begin() + 1 would then lie past end().
    const std::vector<std::string> args(all.begin() + (all.empty() ? 0 : 1), all.end());
    try {
        if (command == "picture")
            Picture(args);
        else if (command == "cell")
            Cell(args);
        else if (command == "icon")
            Icon(args);
        else if (command == "iconsheet")
            IconSheet(argc, argv, args);
        else if (command == "string")
            String(args);
        else if (command == "ids")
            Ids(args);
        else if (command == "preview")
            Preview(argc, argv, args);
        else if (command == "table")
            Table(args);
        else
            throw UsageError(
                "commands: picture, cell, icon, iconsheet, string, ids, preview, table");
    } catch (const UsageError& error) {
        // This handler has to stand before the one for std::exception, which would also catch a
        // UsageError. Status 2 means a wrong call, 1 a failed run.
        std::cerr << "tessaly-resgen: usage: tessaly-resgen " << error.what() << '\n';
        return 2;
    } catch (const std::exception& error) {
        // A SourceError arrives here with file and line already in its text.
        std::cerr << "tessaly-resgen: error: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

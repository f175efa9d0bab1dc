#include "StyleReadback.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <zlib.h>

namespace stylefile_test {

OuterLayer Inflate(const std::string& bytes) {
    OuterLayer out;
    out.header789C = bytes.size() >= 2 && bytes[0] == '\x78' && bytes[1] == '\x9C';
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        out.error = "inflateInit failed";
        return out;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    char block[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(block);
        z.avail_out = sizeof block;
        result = inflate(&z, Z_NO_FLUSH);
        out.content.append(block, sizeof block - z.avail_out);
    }
    // inflate checks the Adler-32 trailer itself before it answers Z_STREAM_END.
    out.oneStream = result == Z_STREAM_END && z.avail_in == 0;
    if (result != Z_STREAM_END)
        out.error = z.msg != nullptr ? z.msg : "inflate failed";
    inflateEnd(&z);
    if (bytes.size() >= 4) {
        const auto* t = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - 4);
        const uLong trailer = uLong(t[0]) << 24 | uLong(t[1]) << 16 | uLong(t[2]) << 8 | t[3];
        const uLong adler =
            adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(out.content.data()),
                    uInt(out.content.size()));
        out.adlerMatches = trailer == adler;
    }
    return out;
}

std::map<std::string, testing_cfb::Element> ReadStyle(const std::string& path, std::string* error) {
    const OuterLayer outer = Inflate(testing_cfb::ReadWholeFile(path));
    if (!outer.oneStream) {
        if (error != nullptr)
            *error = "outer layer: " + outer.error;
        return {};
    }
    return testing_cfb::ReadCompound(outer.content, error);
}

QJsonObject ReadStyleWithOlefile(const std::string& path, std::string* error) {
    QProcess python;
    python.start("/usr/bin/python3", {QStringLiteral(TESSALY_TEST_SOURCE_DIR "/read_style.py"),
                                      QString::fromStdString(path)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (error != nullptr)
            *error = python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::string Sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

} // namespace stylefile_test

/*
 * Unpacks and parses style files independently of the reader under test, and builds one as a
 * different writer would. Reading goes from the file through zlib's inflate to the compound-file
 * parser, and the second step runs only if the first consumed the file as exactly one stream.
 * Building goes the other way: libgsf writes the compound file into memory, times are patched into
 * its directory, and the result is compressed. A child Python process gives a further reading as
 * JSON.
 */
#include "StyleReadback.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>
#include <vector>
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
    // Each round gets a fresh output block and appends only the part that was filled. Input that
    // ends too early makes inflate return Z_BUF_ERROR, which ends the loop.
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
        // zlib stores the checksum with its highest byte first, so 00 00 00 01 reads as 1, the
        // Adler-32 of empty content.
        const uLong trailer = uLong(t[0]) << 24 | uLong(t[1]) << 16 | uLong(t[2]) << 8 | t[3];
        // The inner call with a null buffer returns the checksum's starting value, 1.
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
    // A timeout after 60 seconds or a nonzero exit code counts as failure, and the script's stderr
    // becomes the error text.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        if (error != nullptr)
            *error = python.readAllStandardError().toStdString();
        return {};
    }
    // Output that is not a JSON object comes back as an empty object.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

std::string Sha256Hex(const std::string& bytes) {
    return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

namespace {
// The position is the effect's index: ForeignStyleFile writes it into that effect's Info and
// Bitmap.
const char* const kEffectNames[12] = {"ROOM",   "NETGET",   "PROBLEM", "QMARK",
                                      "WARN",   "LOGIN",    "ENDAPP",  "TIP",
                                      "MENTAL", "PSERVICE", "WIZARD",  "TRAVEL"};
} // namespace

// A compound file made with libgsf directly, as another writer would: the
// effects first and in reverse, names in other case, class ids set, an
// extra stream, and every stream's content known.
// Sets creation and modification times on every storage entry of the
// version-3 compound file `cfb` (libgsf writes none), following the
// directory's sector chain through the first allocation-table sector.
void setStorageTimes(std::string& cfb) {
    // Little-endian, read from the highest byte down: 01 02 00 00 gives 0x201.
    const auto get32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | std::uint8_t(cfb[at + std::size_t(i)]);
        return value;
    };
    const std::uint32_t fat = get32(0x4C);
    const unsigned char kTime[8] = {0x00, 0x80, 0x3E, 0xD5, 0xDE, 0xB1, 0xD6, 0x01}; // 2020
    // One 512-byte table sector holds 128 successors, so the walk covers sectors 0 to 127. The
    // end-of-chain mark 0xFFFFFFFE is also above that bound and stops it. The +1 skips the header,
    // which takes the first 512 bytes.
    for (std::uint32_t sector = get32(0x30); sector < 128;
         sector = get32((std::size_t(fat) + 1) * 512 + 4 * sector)) {
        for (std::size_t entry = 0; entry < 4; ++entry) {
            // An entry is 128 bytes long, with its type at 66, creation time at 100 and
            // modification time at 108. The 16-byte loop below writes the same 8-byte time into
            // both.
            const std::size_t at = (std::size_t(sector) + 1) * 512 + entry * 128;
            if (cfb[at + 66] == 1) // a storage; the root keeps zero times
                for (std::size_t i = 0; i < 16; ++i)
                    cfb[at + 100 + i] = char(kTime[i % 8]);
        }
    }
}

std::string ForeignStyleFile(const std::vector<std::string>& extras) {
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* root = gsf_outfile_msole_new(memory);
    const guint8 classId[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(root), classId);
    // The child is closed before its reference is dropped, so its data is complete in the parent.
    auto stream = [](GsfOutfile* parent, const char* name, const std::string& bytes) {
        GsfOutput* child = gsf_outfile_new_child(parent, name, FALSE);
        gsf_output_write(child, bytes.size(), reinterpret_cast<const guint8*>(bytes.data()));
        gsf_output_close(child);
        g_object_unref(child);
    };
    for (int i = 12 - 1; i >= 0; --i) {
        std::string name = kEffectNames[i];
        if (i == 2)
            name = "problem";
        GsfOutfile* storage = GSF_OUTFILE(gsf_outfile_new_child(root, name.c_str(), TRUE));
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(storage), classId);
        stream(storage, "INFO", "8," + std::to_string(i) + ",0,100,5,5");
        stream(storage, "bitmap", "BM foreign " + std::to_string(i));
        // An effect's streams are closed before the effect, and the effects before the root, which
        // can then write the directory with everything known.
        gsf_output_close(GSF_OUTPUT(storage));
        g_object_unref(storage);
    }
    for (const std::string& extra : extras)
        stream(root, extra.c_str(), "not a style's");
    // One byte over the 4096-byte cutoff, so this stream lies in regular sectors while the short
    // ones go to the mini stream.
    stream(root, "settings", std::string(4097, 's'));
    stream(root, "CREATOR", "\xE9t\xE9");
    stream(root, "description", "");
    gsf_output_close(GSF_OUTPUT(root));
    g_object_unref(root);
    // Copied before the unref below, because the buffer belongs to the memory output.
    std::string bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        std::size_t(gsf_output_size(memory)));
    g_object_unref(memory);
    // Must come before compression, since it patches plain compound-file bytes.
    setStorageTimes(bytes);
    // Sized for the worst case, then trimmed to the length compress2 reports.
    std::string packed(compressBound(uLong(bytes.size())), '\0');
    uLongf size = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
              reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()), 6);
    packed.resize(size);
    return packed;
}

} // namespace stylefile_test

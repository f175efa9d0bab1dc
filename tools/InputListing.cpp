/*
 * Prints the inputs of a manifest as two aligned lists, first the stream components and then the
 * effects. ListInputs walks both tables and leaves each line to ListField or ListEffect, which ask
 * FileSize about the paths.
 */
#include "InputListing.h"

#include "Messages.h"
#include "platform/CodePage.h"
#include "platform/FilePath.h"
#include "stylefile/InfoRecord.h"

#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <system_error>

namespace tools {

namespace {

// Gives words in place of a size when there is none, so a missing file shows its reason within the
// listing and does not stop it. Folders are sorted out first, as file_size has no useful answer
// for them.
std::string FileSize(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(platform::NativePath(path), error))
        return "a folder, not a file";
    const std::uintmax_t size = std::filesystem::file_size(platform::NativePath(path), error);
    if (error)
        return error.message();
    return std::to_string(size) + " bytes";
}

void ListField(const stylefile::StyleComponent& field, const std::string& value,
               std::ostream& out) {
    // The width holds for the next output only, so it pads the label and not the value.
    out << "  " << std::left << std::setw(12) << field.label;
    // A text is stored in Windows-1252: its size is the count of those bytes.
    if (!field.IsPath())
        out << '"' << EscapedForMessage(value) << "\" ("
            << platform::Utf8ToWindows1252(value).size() << " bytes)\n";
    else if (value.empty())
        out << "(left out)\n";
    else
        out << EscapedForMessage(value) << " (" << FileSize(value) << ")\n";
}

void ListEffect(int index, const manifest::EffectSettings& row, std::ostream& out) {
    out << "  " << std::left << std::setw(12) << effects::EffectTable.name[index] << "Info "
        << stylefile::FormatInfoRecord(row) << ", Bitmap ";
    // A standard name stands for a built-in picture, not a path, so no file is looked up for it.
    if (effects::EffectIsStandardName(row.fileName.c_str()))
        out << row.fileName << ", built in\n";
    else
        out << EscapedForMessage(row.fileName) << " (" << FileSize(row.fileName) << ")\n";
}

} // namespace

void ListInputs(const manifest::StyleManifest& manifest, std::ostream& out) {
    out << "Streams:\n";
    for (const stylefile::StyleComponent& field : stylefile::kStyleComponents)
        ListField(field, manifest.fields.*field.member, out);
    out << "Effects:\n";
    // One index serves the effect table and the manifest's rows, which must therefore keep the
    // same order.
    for (int i = 0; i < effects::EFFECT_COUNT; ++i)
        ListEffect(i, manifest.effects[i], out);
}

} // namespace tools

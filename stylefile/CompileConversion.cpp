/*
 * Converts a picture for its role into a temporary file and hands that over with its size and a
 * summary; a file that needs no conversion passes through.
 */
#include "stylefile/CompileConversion.h"

namespace stylefile {

bool ConvertForCompile(const std::string& path, const ConvertRole& role,
                       const ConvertOptions& options, std::optional<ConvertedFile>& out,
                       std::string& error) {
    // Cleared first, so true with an empty `out` means "store as it stands", and a failure leaves
    // no earlier result behind.
    out.reset();
    if (!NeedsConversion(path))
        return true;
    ConvertedFile converted;
    if (!converted.file.Create(platform::TempPath(), "TY")) {
        error = "a temporary file for the converted picture: " + converted.file.Error();
        return false;
    }
    std::string made;
    if (!ConvertFilesToDescriptor({path}, role, options, converted.file.Descriptor(),
                                  "the temporary file of the converted picture", error, &made,
                                  &converted.size)) {
        error = ReasonOf(error, path); // the caller names the file
        return false;
    }
    converted.summary =
        path + " (" + images::PictureFormatName(images::SniffPictureFile(path)) + "): " + made;
    out = std::move(converted);
    return true;
}

} // namespace stylefile

/*
 * Turns input pictures into one output file or stream. Inputs are first expanded into a flat list
 * of paths, then the output is opened, the conversion writes to its descriptor, and a commit
 * finishes it. A failure at each stage prints one message and returns the compile-failed status.
 */
#include "ConvertCommands.h"

#include "CommandLine.h"
#include "Messages.h"
#include "StyleTool.h"
#include "platform/FilePath.h"
#include "platform/OutputFile.h"
#include "stylefile/Convert.h"
#include "stylefile/core/FileRules.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>

namespace tools {

namespace {

// The pictures of a folder: its files whose content is a picture, by name.
bool FolderPictures(const std::string& folder, std::vector<std::string>& paths,
                    std::string& error) {
    std::error_code code;
    std::vector<std::string> found;
    // If the folder cannot be opened, the loop runs zero times and `code` is set, so it is tested
    // before the empty list.
    for (const auto& entry : std::filesystem::directory_iterator(platform::NativePath(folder), code)) {
        // A separate code, so an entry whose type cannot be read is skipped without failing the
        // folder.
        std::error_code kind;
        if (entry.is_regular_file(kind) &&
            images::SniffPictureFile(platform::Utf8Path(entry.path())) != images::PictureFormat::Unknown)
            found.push_back(platform::Utf8Path(entry.path()));
    }
    if (code) {
        error = folder + ": " + code.message();
        return false;
    }
    if (found.empty()) {
        error = folder + ": the folder holds no PNG, GIF, JPEG or BMP picture";
        return false;
    }
    // Directory order is unspecified. The sort compares characters, not numbers: "f10.bmp" comes
    // before "f2.bmp".
    std::sort(found.begin(), found.end());
    paths.insert(paths.end(), found.begin(), found.end());
    return true;
}

} // namespace

int RunConvert(const ConvertRequest& request, const std::string& outputPath, bool verbose,
               std::ostream& out, std::ostream& err) {
    std::vector<std::string> paths;
    std::string error;
    for (const std::string& input : request.inputs) {
        std::error_code code;
        // Folders are expanded for video roles only; other paths go to the converter as given.
        if (request.role.IsVideo() && std::filesystem::is_directory(platform::NativePath(input), code)) {
            if (!FolderPictures(input, paths, error)) {
                PrintMessage(err, error);
                return kExitCompileFailed;
            }
        } else {
            paths.push_back(input);
        }
    }
    platform::OutputFile output;
    const bool toStandardOutput = outputPath == "-";
    if (!(toStandardOutput ? output.OpenStandardOutput()
                           : output.Open(outputPath, stylefile::OutputFileRule))) {
        PrintMessage(err, output.ErrorPath() + ": " + output.Error());
        return kExitCompileFailed;
    }
    std::string summary;
    if (!stylefile::ConvertFilesToDescriptor(paths, request.role, request.options,
                                             output.Descriptor(), outputPath, error, &summary)) {
        // Drops the output instead of committing a partial result.
        output.Discard();
        PrintMessage(err, error);
        return kExitCompileFailed;
    }
    if (!output.Commit()) {
        PrintMessage(err, output.ErrorPath() + ": " + output.Error());
        return kExitCompileFailed;
    }
    // With "-" the converted bytes occupy standard output, so the summary goes to `err`.
    if (verbose)
        (toStandardOutput ? err : out) << EscapedForMessage(outputPath + ": " + summary) << '\n';
    return kExitWritten;
}

} // namespace tools

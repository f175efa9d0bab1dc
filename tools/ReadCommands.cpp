/*
 * Prints the results of the reading functions and turns them into exit statuses. Each command
 * calls its namesake in `reading`, which does the file work and hands back a result. List, extract
 * and unpack leave through PrintFailure when that result holds a failure; verify instead reports
 * bad files on `out` and goes on to the next. ListStyle has two separate renderings of one
 * listing, JSON and text, so a new value has to be added to both.
 */
#include "ReadCommands.h"

#include "Messages.h"
#include "StyleTool.h"
#include "reading/StyleReading.h"
#include "stylefile/StyleReader.h"

#include <iomanip>
#include <nlohmann/json.hpp>
#include <ostream>

namespace tools {

namespace {

// The message gets the program's prefix, the details only an indent, so they read as belonging to
// it. The status is returned so that a command can pass it straight on.
int PrintFailure(const reading::ReadFailure& failure, std::ostream& err) {
    PrintMessage(err, failure.message);
    for (const std::string& detail : failure.details)
        err << "  " << EscapedForMessage(detail) << '\n';
    return kExitCompileFailed;
}

// Covers the same case that the JSON listing shows as a null "info".
std::string InfoText(const reading::StyleListing::Effect& effect) {
    return effect.info ? stylefile::FormatInfoRecord(*effect.info) : std::string("(unreadable)");
}

// Objects keep their keys in sorted order, as the listing always had them.
using Json = nlohmann::json;

// A storage has no "size" key at all, so a consumer has to look at "kind" before reading it.
Json ElementJson(const reading::StyleListing::Element& element) {
    Json object = {{"path", element.path}, {"kind", element.isStorage ? "storage" : "stream"}};
    if (!element.isStorage)
        object["size"] = element.size;
    return object;
}

} // namespace

int ListStyle(const std::string& path, bool json, std::ostream& out, std::ostream& err) {
    // The failure is tested before anything is printed, so `out` stays empty when the style could
    // not be listed, in both formats.
    const reading::StyleListing listing = reading::ListStyle(path);
    if (listing.failure)
        return PrintFailure(*listing.failure, err);
    // Takes the stream's full size, not the length of the text read. A size equal to the limit
    // gives no note; one byte more does.
    const auto cutNote = [](std::uint64_t size) {
        return size > stylefile::kTextReadLimit
                   ? " (cut: the first " + std::to_string(stylefile::kTextReadLimit) + " of " +
                         std::to_string(size) + " bytes)"
                   : std::string();
    };
    if (json) {
        // The lists start as Json::array() because a default Json value is null, and a style
        // without elements would then show null instead of [].
        Json document = {{"file", path},
                         {"inflatedSize", listing.inflatedSize},
                         {"description", listing.description},
                         {"creator", listing.creator},
                         // The stream's sizes, more than the texts hold when they were cut.
                         {"descriptionSize", listing.descriptionSize},
                         {"creatorSize", listing.creatorSize},
                         {"elements", Json::array()},
                         {"effects", Json::array()},
                         {"problems", listing.problems}};
        for (const reading::StyleListing::Element& element : listing.elements)
            document["elements"].push_back(ElementJson(element));
        for (const reading::StyleListing::Effect& effect : listing.effects) {
            // Stays null when the Info values could not be read. Otherwise the values follow the
            // order of kEffectColumns without names, so reordering that table changes what each
            // position means to a consumer.
            Json info = nullptr;
            if (effect.info) {
                info = Json::array();
                for (const effects::EffectColumn& column : effects::kEffectColumns)
                    info.push_back(stylefile::InfoValue(column, *effect.info));
            }
            document["effects"].push_back(Json{
                {"name", effect.name}, {"info", info}, {"builtInPicture", effect.builtInPicture}});
        }
        // A path that is not UTF-8 is shown with U+FFFD, never refused.
        out << document.dump(4, ' ', false, Json::error_handler_t::replace) << '\n';
        return kExitWritten;
    }
    // Names and texts escaped: the listing keeps one line per element.
    out << EscapedForMessage(path) << ": " << listing.inflatedSize
        << " bytes inflated, compound file version " << listing.majorVersion << '\n';
    // The cut note stands outside the closing quote, so it cannot be taken for part of the text.
    out << "  Description: \"" << EscapedForMessage(listing.description) << '"'
        << cutNote(listing.descriptionSize) << "\n  Creator:     \""
        << EscapedForMessage(listing.creator) << '"' << cutNote(listing.creatorSize) << '\n';
    for (std::size_t index = 0; index < listing.elements.size(); ++index) {
        const reading::StyleListing::Element& element = listing.elements[index];
        // std::left and std::right stay set on the stream, so each line sets them again, while
        // setw holds for the next output only. A path longer than 18 characters is not cut; it
        // pushes the size to the right.
        out << "  " << std::left << std::setw(18) << EscapedForMessage(element.path);
        if (!element.isStorage) {
            out << std::right << std::setw(12) << element.size << " bytes\n";
            continue;
        }
        out << "     storage";
        // An effect refers to its storage by index into listing.elements, so that list must be
        // printed unsorted and unfiltered for the match to hold. A storage that no effect refers
        // to ends after the word "storage".
        for (const reading::StyleListing::Effect& effect : listing.effects) {
            if (effect.element == index) {
                out << "  Info " << InfoText(effect) << ", picture "
                    << (effect.builtInPicture ? "built in" : "of its own");
            }
        }
        out << '\n';
    }
    // Problems are part of the listing and leave the status at success; only a failure to list
    // changes it.
    for (const std::string& problem : listing.problems)
        out << "  problem: " << EscapedForMessage(problem) << '\n';
    return kExitWritten;
}

int ExtractElement(const std::string& path, const std::string& element, const std::string& output,
                   std::ostream& err) {
    // An empty optional means success, and then nothing is printed.
    if (const std::optional<reading::ReadFailure> failure =
            reading::ExtractElement(path, element, output))
        return PrintFailure(*failure, err);
    return kExitWritten;
}

int UnpackStyle(const std::string& path, const std::string& folder, bool force, std::ostream& out,
                std::ostream& err) {
    const reading::UnpackResult result = reading::UnpackStyle(path, folder, force);
    // Printed before the failure is looked at, so warnings gathered up to a failure are still
    // shown.
    for (const std::string& warning : result.warnings)
        PrintWarning(err, warning);
    if (result.failure)
        return PrintFailure(*result.failure, err);
    // On success the manifest's path is all that goes to `out`.
    out << result.manifestPath << '\n';
    return kExitWritten;
}

int VerifyStyles(const std::vector<std::string>& paths, std::ostream& out, std::ostream& err) {
    int status = kExitWritten;
    for (const reading::VerifiedStyle& style : reading::VerifyStyles(paths)) {
        // Printed as it stands; the path is put only before the problems below.
        if (!style.openError.empty())
            out << EscapedForMessage(style.openError) << '\n';
        for (const std::string& problem : style.problems)
            out << EscapedForMessage(style.path + ": " + problem) << '\n';
        // Set but never reset, so one bad file decides the status while the files after it are
        // still reported.
        if (!style.Good())
            status = kExitCompileFailed;
    }
    (void)err;
    return status;
}

} // namespace tools

/*
 * Derives two things from a filled StyleManifest without changing it: the list of files it depends
 * on, and the conversion options keyed by element. Both walk the component table first and the
 * effects second. The file list is compared after its paths are made absolute, so two spellings of
 * one path count once; the option map gets an entry just where the manifest set something.
 */
#include "ManifestInputs.h"

#include "ManifestParser.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace manifest {

namespace {

// A path that cannot be made absolute is returned as given, so its file still appears in the list.
// The normalising is textual: "a/../b.bmp" and "b.bmp" become one path, while two links to the
// same file stay two.
std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(platform::NativePath(path), error);
    return error ? path : platform::Utf8Path(absolute.lexically_normal());
}

} // namespace

bool NamesEffectFile(const EffectSettings& row) {
    return !row.fileName.empty() && !effects::EffectIsStandardName(row.fileName.c_str());
}

std::vector<std::string> StyleInputs(const StyleManifest& manifest,
                                     const std::string& manifestPath) {
    std::vector<std::string> inputs;
    const auto add = [&inputs](const std::string& path) {
        const std::string absolute = Absolute(path);
        if (std::find(inputs.begin(), inputs.end(), absolute) == inputs.end())
            inputs.push_back(absolute);
    };
    if (!manifestPath.empty() && manifestPath != kStandardInput)
        add(manifestPath);
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        // The member pointer selects the row's string, texts included, which is why IsPath() is
        // asked before adding.
        const std::string& path = manifest.fields.*row.member;
        if (row.IsPath() && !path.empty())
            add(path);
    }
    for (const EffectSettings& row : manifest.effects) {
        if (NamesEffectFile(row))
            add(row.fileName);
    }
    return inputs;
}

namespace {

stylefile::ConvertOptions ConvertOptionsOf(const ConversionOptions& given) {
    // Starts from the converter's defaults; an option the manifest left unset must not overwrite
    // them.
    stylefile::ConvertOptions options;
    if (given.rgb)
        options.rgb =
            *given.rgb == RgbLayout::Rgb565 ? stylefile::Rgb16::Rgb565 : stylefile::Rgb16::Rgb555;
    if (given.fit)
        options.fit =
            *given.fit == FitMode::Crop ? stylefile::FitMode::Crop : stylefile::FitMode::Pad;
    options.dither = given.dither.value_or(options.dither);
    options.matte = given.matte;
    if (given.threshold)
        options.threshold = int(*given.threshold);
    return options;
}

} // namespace

std::map<std::string, stylefile::ConvertOptions> CompileConversions(const StyleManifest& manifest) {
    std::map<std::string, stylefile::ConvertOptions> conversions;
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const ConversionOptions& given = manifest.conversions[ComponentIndex(row)];
        if (!given.Empty())
            conversions[row.label] = ConvertOptionsOf(given);
    }
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const ConversionOptions& given = manifest.effectConversions[std::size_t(i)];
        if (!given.Empty())
            conversions[effects::EffectTable.name[i]] = ConvertOptionsOf(given);
    }
    return conversions;
}

} // namespace manifest

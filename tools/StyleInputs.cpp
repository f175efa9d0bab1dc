#include "StyleInputs.h"

#include "manifest/ManifestParser.h"
#include "platform/FilePath.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tools {

namespace {

std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(platform::NativePath(path), error);
    return error ? path : platform::Utf8Path(absolute.lexically_normal());
}

bool IsEffectFile(const manifest::EffectSettings& row) {
    return !row.fileName.empty() && !effects::EffectIsStandardName(row.fileName.c_str());
}

} // namespace

std::vector<std::string> StyleInputs(const manifest::StyleManifest& manifest,
                                     const std::string& manifestPath) {
    std::vector<std::string> inputs;
    const auto add = [&inputs](const std::string& path) {
        const std::string absolute = Absolute(path);
        if (std::find(inputs.begin(), inputs.end(), absolute) == inputs.end())
            inputs.push_back(absolute);
    };
    if (!manifestPath.empty() && manifestPath != manifest::kStandardInput)
        add(manifestPath);
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const std::string& path = manifest.fields.*row.member;
        if (row.IsPath() && !path.empty())
            add(path);
    }
    for (const manifest::EffectSettings& row : manifest.effects) {
        if (IsEffectFile(row))
            add(row.fileName);
    }
    return inputs;
}

std::string EscapeForMake(const std::string& path) {
    std::string escaped;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\t')
            escaped += '\\';
        if (c == '$')
            escaped += '$';
        escaped += c;
    }
    return escaped;
}

std::string MakeDependencies(const std::string& target, const std::vector<std::string>& inputs) {
    std::string rule = EscapeForMake(target) + ":";
    for (const std::string& input : inputs)
        rule += " \\\n  " + EscapeForMake(input);
    return rule + "\n";
}

namespace {

stylefile::ConvertOptions ConvertOptionsOf(const manifest::ConversionOptions& given) {
    stylefile::ConvertOptions options;
    if (given.rgb)
        options.rgb = *given.rgb == manifest::RgbLayout::Rgb565 ? stylefile::Rgb16::Rgb565
                                                                : stylefile::Rgb16::Rgb555;
    if (given.fit)
        options.fit =
            *given.fit == manifest::FitMode::Crop ? stylefile::FitMode::Crop : stylefile::FitMode::Pad;
    options.dither = given.dither.value_or(options.dither);
    options.matte = given.matte;
    if (given.threshold)
        options.threshold = int(*given.threshold);
    return options;
}

} // namespace

std::map<std::string, stylefile::ConvertOptions>
CompileConversions(const manifest::StyleManifest& manifest) {
    std::map<std::string, stylefile::ConvertOptions> conversions;
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const manifest::ConversionOptions& given = manifest.conversions[manifest::ComponentIndex(row)];
        if (!given.Empty())
            conversions[row.label] = ConvertOptionsOf(given);
    }
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const manifest::ConversionOptions& given = manifest.effectConversions[std::size_t(i)];
        if (!given.Empty())
            conversions[effects::EffectTable.name[i]] = ConvertOptionsOf(given);
    }
    return conversions;
}

std::vector<stylefile::Finding> CheckStyleInputs(const manifest::StyleManifest& manifest) {
    std::vector<stylefile::Finding> findings;
    const auto add = [&findings](std::vector<stylefile::Finding> more) {
        findings.insert(findings.end(), more.begin(), more.end());
    };
    const std::map<std::string, stylefile::ConvertOptions> conversions =
        CompileConversions(manifest);
    const auto optionsOf = [&conversions](const std::string& element) {
        const auto given = conversions.find(element);
        return given != conversions.end() ? given->second : stylefile::ConvertOptions{};
    };
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const std::string& path = manifest.fields.*row.member;
        if (row.IsPath() && !path.empty())
            add(stylefile::CheckComponent(path, row, optionsOf(row.label)));
    }
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const manifest::EffectSettings& row = manifest.effects[std::size_t(i)];
        if (IsEffectFile(row))
            add(stylefile::CheckEffectPicture(row.fileName, optionsOf(effects::EffectTable.name[i])));
    }
    return findings;
}

} // namespace tools

#include "StyleInputs.h"

#include "manifest/ManifestParser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tools {

namespace {

std::string Absolute(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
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

std::vector<stylefile::Finding> CheckStyleInputs(const manifest::StyleManifest& manifest) {
    std::vector<stylefile::Finding> findings;
    const auto add = [&findings](std::vector<stylefile::Finding> more) {
        findings.insert(findings.end(), more.begin(), more.end());
    };
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const std::string& path = manifest.fields.*row.member;
        if (row.IsPath() && !path.empty())
            add(stylefile::CheckComponent(path, row));
    }
    for (const manifest::EffectSettings& row : manifest.effects) {
        if (IsEffectFile(row))
            add(stylefile::CheckEffectPicture(row.fileName));
    }
    return findings;
}

} // namespace tools

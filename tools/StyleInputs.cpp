#include "StyleInputs.h"

#include "manifest/ManifestInputs.h"

#include <map>

namespace tools {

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
    // The backslash goes before each input, so the last line has none and an empty list gives just
    // "TARGET:".
    for (const std::string& input : inputs)
        rule += " \\\n  " + EscapeForMake(input);
    return rule + "\n";
}

std::vector<stylefile::Finding> CheckStyleInputs(const manifest::StyleManifest& manifest) {
    std::vector<stylefile::Finding> findings;
    const auto add = [&findings](std::vector<stylefile::Finding> more) {
        findings.insert(findings.end(), more.begin(), more.end());
    };
    const std::map<std::string, stylefile::ConvertOptions> conversions =
        manifest::CompileConversions(manifest);
    // Components are looked up by label and effects by name in the same map; an element without an
    // entry is checked with default options.
    const auto optionsOf = [&conversions](const std::string& element) {
        const auto given = conversions.find(element);
        return given != conversions.end() ? given->second : stylefile::ConvertOptions{};
    };
    for (const stylefile::StyleComponent& row : stylefile::kStyleComponents) {
        const std::string& path = manifest.fields.*row.member;
        // Text rows name no file, and an empty path means the component is left out.
        if (row.IsPath() && !path.empty())
            add(stylefile::CheckComponent(path, row, optionsOf(row.label)));
    }
    for (int i = 0; i < effects::EFFECT_COUNT; ++i) {
        const manifest::EffectSettings& row = manifest.effects[std::size_t(i)];
        if (manifest::NamesEffectFile(row))
            add(stylefile::CheckEffectPicture(row.fileName, optionsOf(effects::EffectTable.name[i])));
    }
    return findings;
}

} // namespace tools

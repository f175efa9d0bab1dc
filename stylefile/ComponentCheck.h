#pragma once
// Checks component files against what the client expects of them, as the
// main dialog's help texts tell it. A check never changes or refuses a file:
// it gives findings, which the batch compiler prints as warnings. Files are
// read through the platform layer; a BMP header through the one DIB header
// parser, an AVI file only as far as its header list.

#include "StyleLayout.h"
#include "stylefile/Convert.h"

#include <string>
#include <vector>

namespace stylefile {

// One finding: `line` is the text file's line (from 1), or 1 for a finding
// about a whole binary file. `id` names its kind, the same in every release
// (for CI annotations and scripts): "unreadable", "size", "bits",
// "compression", "pixel-offset", "not-bmp", "bmp-header", "cut-short",
// "not-avi", "avi-..." for a clip's structure, "line-syntax",
// "line-repeated", "line-too-long", "not-text", "not-convertible",
// "effect-undecodable", "effect-bits".
struct Finding {
    std::string path;
    unsigned line = 1;
    std::string message;
    std::string id;
};

// "path:line: warning: message", the form compilers give and editors and CI
// logs understand.
std::string FormatFinding(const Finding& finding);

// The findings for the file at `path` as the component `row` (one of the
// path rows): a file that cannot be read; a BMP that is not a BMP, is cut
// short, or has another size, depth or compression than `row.expects`; an
// AVI whose headers are missing or that has another size, depth,
// compression or set of streams; a text line that does not follow its
// syntax, or names an item that an earlier line named. A PNG, GIF or JPEG
// which the compile converts, gives only a finding
// when it cannot be converted. Empty when all is as expected.
// `conversion` is how the compile converts such a picture.
std::vector<Finding> CheckComponent(const std::string& path, const StyleComponent& row,
                                    const ConvertOptions& conversion = {});

// The findings for an effect's frame picture at `path`: one when the BMP
// loader cannot decode it, or it has more than one bit per pixel; for a
// PNG, GIF or JPEG, one when it cannot be converted.
std::vector<Finding> CheckEffectPicture(const std::string& path,
                                        const ConvertOptions& conversion = {});

} // namespace stylefile

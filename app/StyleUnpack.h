#pragma once
// Opening a style file as a project: its parts are unpacked into a folder
// (reading::UnpackStyle, the batch compiler's unpack), whose manifest then
// becomes the project.
// Compiling that manifest unchanged gives the style file's bytes again.

#include <string>

namespace app {

// Whether `path` names a style file (its extension is ".style", in any case).
bool IsStyleFile(const std::string& path);

// Where the style file `path` is opened as a project.
struct UnpackFolder {
    std::string folder;
    // The folder holds what unpacking `path` gives already (an earlier
    // unpack, unchanged): its manifest is opened as it stands.
    bool earlier = false;
};

// The folder proposed for unpacking the style file `path`: beside it, named
// after it ("/styles/blue.style" -> "/styles/blue"). A folder of that name
// that holds exactly the files unpacking gives (an earlier unpack) is
// offered again; when the name is taken otherwise (a file, a folder with
// other content), "/styles/blue-2" and so on, so an unpack never writes
// over anything.
UnpackFolder UnpackFolderFor(const std::string& path);

// The question asked before the style file `path` is opened as a project
// in `target`: "Open blue.style as a project?" and the folder.
std::string OpenStyleQuestion(const std::string& path, const UnpackFolder& target);

// The manifest of style file `path` unpacked into `folder`: named after the
// style ("/styles/blue/blue.json"), so the project carries its name.
std::string UnpackedManifestPath(const std::string& path, const std::string& folder);

// Unpacks the style file `path` into `folder` (made when missing; it must be
// empty), with the manifest at UnpackedManifestPath. True with `manifest`
// set to it; false with `error` naming the file and the reason.
bool UnpackStyleFile(const std::string& path, const std::string& folder, std::string& manifest,
                     std::string& error);

} // namespace app

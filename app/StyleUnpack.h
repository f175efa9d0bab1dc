#pragma once
// Opening a style file as a project: its parts are unpacked into a folder
// (the batch compiler's unpack), whose manifest then becomes the project.
// Compiling that manifest unchanged gives the style file's bytes again.

#include <string>

namespace app {

// Whether `path` names a style file (its extension is ".style", in any case).
bool IsStyleFile(const std::string& path);

// The folder proposed for unpacking the style file `path`: beside it, named
// after it ("/styles/blue.style" -> "/styles/blue"); when that name is taken
// by a file or a folder that is not empty, "/styles/blue-2" and so on, so an
// unpack never writes over anything.
std::string UnpackFolderFor(const std::string& path);

// Unpacks the style file `path` into `folder` (made when missing; it must be
// empty). True with `manifest` set to the manifest written there; false
// with `error` naming the file and the reason.
bool UnpackStyleFile(const std::string& path, const std::string& folder, std::string& manifest,
                     std::string& error);

} // namespace app

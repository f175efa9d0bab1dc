#pragma once
// The temporary folder and uniquely named temporary files.

#include <string>
#include <string_view>

namespace platform {

// The user's temporary folder (TMPDIR, or the system's default when it is
// not set), without a trailing separator.
std::string TempPath();

// Creates a new, empty file in `folder` whose name is `prefix`, a unique
// part and ".tmp". The file is created exclusively, so an existing file is
// never taken over; `mode` gives its permission bits (before the umask).
// Returns the new file's path, or an empty text with `reason` (when given)
// set to the system's reason.
std::string CreateTempFile(const std::string& folder, std::string_view prefix,
                           std::string* reason = nullptr, unsigned mode = 0600);

// Removes the file `path`; true when it is gone afterwards.
bool RemoveFile(const std::string& path);

// The file that `path` names: a symbolic link is followed, so that replacing
// the result replaces the file itself and not the link. `path` unchanged when
// it is no link or the link cannot be followed.
std::string ResolveLink(const std::string& path);

// Renames the complete file `from` over `to` in one step, so that `to` is
// either the old file or the new one, never a part. When `to` exists, `from`
// takes over its permission bits first. False with `reason` set on failure;
// `from` is left in place then.
bool ReplaceFile(const std::string& from, const std::string& to, std::string* reason = nullptr);

} // namespace platform

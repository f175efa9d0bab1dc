#pragma once
// The product's rules for the files it reads and writes, given to the
// platform's file units at each open:
//
// - ReadableFileRule: the inputs read (component files, pictures, style
//   files) are regular files and pipes, or links to them; process
//   substitution ("<(cat file)") hands a pipe over as a path. A folder, a
//   device or a socket is refused before it is opened, so that /dev/zero
//   cannot fill the disk and a device that acts on opening is never opened.
// - OutputFileRule: an output (a style file, a picture, a manifest, an
//   extracted element) replaces a regular file or takes a free name in one
//   step on commit; a character or block device, a FIFO, a socket or any
//   other kind is written in place (`-o /dev/stdout`, a pipe to another
//   program); a folder is refused.

#include "platform/FileKind.h"
#include "platform/FileReader.h"
#include "platform/OutputFile.h"

#include <string>

namespace stylefile {

// Why a file of kind `kind` is not read; empty for a regular file or a pipe.
std::string ReadableFileRule(platform::FileKind kind);

// What an output does with a file of kind `kind` standing at its path.
platform::OutputDecision OutputFileRule(platform::FileKind kind);

} // namespace stylefile

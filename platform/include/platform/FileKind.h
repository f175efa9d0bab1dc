#pragma once
// The kinds of file a path can name, as each system tells them apart (stat's
// mode on POSIX, GetFileType and the attributes on Windows). The file units
// tell the kind; what is done with each kind is their caller's rule
// (FileReader::Open, OutputFile::Open).

namespace platform {

enum class FileKind {
    None,            // nothing stands at the path (a free name)
    Regular,         // a regular file (on Windows a file on a disk)
    Pipe,            // a FIFO or a pipe
    Folder,          // a folder (directory)
    CharacterDevice, // a terminal, /dev/zero, the NUL device, a console
    BlockDevice,     // a disk
    Socket,          // a Unix domain socket
    Other,           // anything else the system has
};

} // namespace platform

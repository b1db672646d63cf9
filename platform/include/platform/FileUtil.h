// Small file helpers shared by everything that reads and saves files.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the whole content to a temporary file beside the target
// ("<target>.tmpXXXXXX", locked while it is written), flushes it and
// renames it over the target, so that a failed write never leaves a
// truncated file behind. The new file gets exactly mode (whatever the
// umask), so a save also tightens a file that was wider. Leftover temporary
// files of the target from a write that was killed are removed first. A
// target that could not be read and still waits to be kept aside (see
// UserFiles.h) is moved aside before it is replaced, or the write fails.
// False on failure, with the errno in *error.
bool WriteFileAtomically(const std::string &path, std::string_view content, unsigned mode = 0644, int *error = nullptr);

// Reads a whole file; false when it cannot be read completely.
bool ReadWholeFile(const std::string &path, std::string &content);

enum class FileRead {
    Read,       // the whole file is in content
    Missing,    // no file of that name (content empty)
    Unreadable, // it is there but could not be read whole: no permission,
                // a folder or device in its place, a read error part way
                // (content holds what was read before it)
};
// Reads a whole regular file and tells a missing file from one that is
// there but cannot be read. *error: the errno of a failure.
FileRead ReadFileChecked(const std::string &path, std::string &content, int *error = nullptr);

// Skips a UTF-8 byte-order mark at the start of a file's content.
std::string_view WithoutByteOrderMark(std::string_view content);

} // namespace platform

// Small file helpers shared by everything that saves files.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Writes the whole content to a temporary file beside the target, flushes it
// and renames it over the target, so that a failed write never leaves a
// truncated file behind. mode applies to a newly created file. False on failure.
bool WriteFileAtomically(const std::string &path, std::string_view content, unsigned mode = 0644);

// Reads a whole file; false when it cannot be opened.
bool ReadWholeFile(const std::string &path, std::string &content);

} // namespace platform

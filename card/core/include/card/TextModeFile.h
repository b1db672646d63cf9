// An output file written the way a Windows text-mode stream writes: every
// line feed is stored as carriage return and line feed, and each write is
// flushed. Opening empties the file; other processes may still read it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace carddash {

class CTextModeFile {
public:
    CTextModeFile() = default;
    ~CTextModeFile() { Close(); }
    CTextModeFile(const CTextModeFile &) = delete;
    CTextModeFile &operator=(const CTextModeFile &) = delete;

    // Creates or empties the file; false when it cannot be opened (writes
    // are then lost without a message).
    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    // Writes the text with CR LF line ends and flushes.
    void Write(std::string_view text);

private:
    std::FILE *m_file = nullptr;
};

} // namespace carddash

// The message templates of "SMSTemplates.txt" in the user data folder:
// texts one after another, each between "<!Item>" and "</!Item>" and
// followed by a line break, written whole in text mode. The list model of
// the template dialog: it writes the file on Add and Replace (the dialog's
// Save); Remove changes only the list until the next write.
#pragma once

#include "platform/UserFiles.h"

#include <string>
#include <string_view>
#include <vector>

namespace carddash {

constexpr const char *kTemplateStartTag = "<!Item>";
constexpr const char *kTemplateEndTag = "</!Item>";

// The file's bytes for the templates (CR LF line ends, as text mode writes).
std::string FormatTemplates(const std::vector<std::string> &templates);
// The texts between each start tag and the next end tag after it, read in
// text mode (CR LF reads as LF, a byte-order mark is skipped); a start tag
// without an end tag adds nothing. *complete: nothing else was found (else
// the file is damaged and kept aside before it is replaced).
std::vector<std::string> ParseTemplates(std::string_view bytes, bool *complete = nullptr);

// The file is the user's but not private (as it has always been).
constexpr unsigned kTemplatesFileMode = 0644;

class CSMSTemplates {
public:
    // The file in the folder (the user data folder).
    explicit CSMSTemplates(const std::string &folder);
    const std::string &FilePath() const { return m_path; }

    // Reads the file, creating it empty when missing; an unreadable file
    // is kept aside (the user is told) and gives an empty list (false).
    bool Load();
    // Writes the whole list (atomically); false when it cannot be written
    // (the user is told; it is written again when the program ends).
    bool Save();

    const std::vector<std::string> &Templates() const { return m_templates; }
    // Appends a text and writes the file; an empty text is refused (text 458).
    bool Add(const std::string &text);
    // Replaces the text at a position and writes the file; an empty text is
    // refused (text 458).
    bool Replace(size_t position, const std::string &text);
    // Removes the text at a position; the file keeps it until the next write.
    void Remove(size_t position);

private:
    std::string m_path;
    std::vector<std::string> m_templates;
    bool m_unsaved = false;
    platform::CSaveAtExit m_saveAtExit{[this] {
        if (m_unsaved) Save();
    }};
};

} // namespace carddash

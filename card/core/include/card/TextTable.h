// The localised text table: every text the dashboard and the quick-connect
// program show, by number, from "resource.txt" in "../Localize/resource/"
// beside the program. Lines of the file are "number;;;text"; "\n" in a text
// stands for a line break. Also the message boxes built on it and the
// export of the built-in texts as a translation template.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace carddash {

class CTextTable {
public:
    // Longest line read; the rest of a longer line is ignored.
    static constexpr size_t kMaxLineLength = 1023;

    // Replaces the table with the texts of a file's content.
    void LoadFromText(std::string_view content);
    // Replaces the table with the file's texts; an unreadable file leaves
    // the table empty and gives false.
    bool LoadFile(const std::string &path);
    // Replaces the table with the program's built-in texts.
    void LoadBuiltInTexts();

    // The text, or "<number>: Message not defined".
    std::string GetText(int number) const;
    bool Has(int number) const { return m_texts.count(number) != 0; }
    const std::map<int, std::string> &Texts() const { return m_texts; }

private:
    std::map<int, std::string> m_texts;
};

enum class TextLanguage { Chinese, English };
// The language the user reads: the user's default UI language of
// platform/Locale.h (CARDDASH_LANG ("zh" or "en") when set, otherwise
// Chinese for a Chinese locale (LC_ALL, LC_MESSAGES or LANG starting with
// "zh") and English for any other), the one setting that the texts, the
// message-box buttons, the tray, the pictures and the dates all follow.
TextLanguage UserTextLanguage();

// A file of the reader's language beside the program: for an English
// reader the one in "../Localize/en/" when it is there, otherwise the one
// in "../Localize/resource/" (the texts, the user guide "help.html").
std::string LocalizedFilePath(const std::string &fileName);
// The file the process-wide table is loaded from: LocalizedFilePath of
// "resource.txt".
std::string TextFilePath();
// The process-wide table, loaded from TextFilePath() on first use and only
// read afterwards (tests reload it before other threads exist); a missing,
// unreadable or textless file gives the built-in texts.
CTextTable &TextTable();

std::string GetText(int number);
// A message box with the text of the number (or the text given) and the
// application title (text 561) as caption; the type carries the Windows
// icon and button flags. Returns the button pressed.
int ShowMessage(int number, unsigned type);
int ShowMessageText(const std::string &text, unsigned type);

// Writes the built-in texts to "string_table.txt" in the program folder in
// the format of "resource.txt". False when the file cannot be written.
bool ExportBuiltInTexts();

} // namespace carddash

// The installer's texts, fonts, time formats and language, loaded from its
// text and settings file (CSectionFile) and looked up by name. Look-ups of
// anything missing fall back: a text to its key, a font to the default font,
// a time format to "%Y-%m-%d,%H:%M:%S".
#pragma once

#include "localize/SectionFile.h"

#include <ProgressPane.h>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>

namespace localize {

// One text of a text table, with four numbers a "{a,b,c,d}" prefix may give.
struct TTextEntry {
    std::u16string text;
    std::array<int32_t, 4> numbers{0, 0, 0, 0};
};

// Builds an entry from a value: "\n" (backslash, n) becomes a line break
// (CR LF); a leading "{...}" whose "}" stands at position 7 or later is read
// as the four numbers and dropped from the text.
TTextEntry ParseTextEntry(std::u16string_view value);

// A "Font" value: the face before the first comma and the size after it (both
// trimmed); without a comma the whole value is the size and the face is empty.
// The size is a decimal number, 0 when it is not one.
struct TFontValue {
    std::u16string face;
    int32_t pointSize = 0;
};
TFontValue ParseFontValue(std::u16string_view value);

// The "ID" of section "Language": hexadecimal, a "0" put in front when the
// length is odd; 0 when unreadable.
uint16_t ParseLanguageId(std::u16string_view value);

// Leading decimal number of a text (optional sign), 0 when there is none.
int32_t ParseDecimal(std::u16string_view text);

inline constexpr char16_t kDefaultTimeFormat[] = u"%Y-%m-%d,%H:%M:%S";
// The font the text object starts with and hands out for unknown names: the
// system's sans font at 9 points.
PaneFont DefaultPaneFont();

class ILocalizer {
public:
    virtual uint16_t GetLanguageId() const = 0;
    virtual int32_t GetCodePage() const = 0;
    // The text of a key in table "text-" + section ("text" for an empty
    // section); the key itself when the table or key is missing.
    virtual std::u16string GetText(std::u16string_view key, std::u16string_view section) const = 0;
    virtual std::u16string GetTimeFormat(std::u16string_view name) const = 0;
    // A font handle that stays valid while the text object lives; null for a
    // font of the file that could not be described.
    virtual HPANEFONT GetFont(std::u16string_view name) const = 0;

protected:
    ~ILocalizer() = default;
};

class CLocalizer : public ILocalizer {
public:
    CLocalizer();

    // Forgets what was loaded before and loads the file (an unreadable file
    // leaves every look-up falling back).
    void Load(const std::string &path);
    void LoadFrom(const CSectionFile &file);

    uint16_t GetLanguageId() const override { return m_languageId; }
    int32_t GetCodePage() const override { return m_codePage; }
    std::u16string GetText(std::u16string_view key, std::u16string_view section) const override;
    std::u16string GetTimeFormat(std::u16string_view name) const override;
    HPANEFONT GetFont(std::u16string_view name) const override;

private:
    using TextTable = std::map<std::u16string, TTextEntry>;
    std::list<std::pair<std::u16string, TextTable>> m_textTables; // in file order
    std::map<std::u16string, std::unique_ptr<PaneFont>> m_fonts;  // null: could not be created
    PaneFont m_defaultFont;
    Keys m_timeFormats;
    uint16_t m_languageId = 0;
    int32_t m_codePage;
};

} // namespace localize

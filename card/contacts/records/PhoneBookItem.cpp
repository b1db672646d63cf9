// The text form of the phonebook records in "Phonebook.txt".
//
// A contact is seven lines: "Name:", "Mobile:", "Home:", "Office:",
// "Remark:" and "Email:", each followed by its field, and an empty line. A
// remark of several lines continues on the lines before "Email:"; its line
// breaks read back exactly (a CR LF was written as CR CR LF, see
// TextLines.h).
//
// A remark line that itself begins with "Email:" used to end the remark
// there, so that the rest of the contact and the contacts after it were
// read out of step. Such a line is kept in the remark when a later
// "Email:" line follows before the contact ends (an empty line and then a
// "Name:" line or the end of the file). Files written before read exactly
// as they always did, since their email line is the one followed by the
// contact's end. The look-ahead remembers its last answer, so that a file
// of any content is read in time linear in its size.
#include "card/contacts/PhoneBookItem.h"

#include <string_view>

namespace carddash::contacts {
namespace {

constexpr std::string_view kName = "Name:";
constexpr std::string_view kMobile = "Mobile:";
constexpr std::string_view kHome = "Home:";
constexpr std::string_view kOffice = "Office:";
constexpr std::string_view kRemark = "Remark:";
constexpr std::string_view kEmail = "Email:";

void WriteField(std::string &out, std::string_view key, const std::string &value)
{
    out.append(key);
    AppendTextMode(out, value);
    out.append("\r\n");
}

bool Contains(std::string_view line, std::string_view key)
{
    return line.find(key) != std::string_view::npos;
}

bool StartsWith(std::string_view line, std::string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

std::string WithoutTrailingCRs(std::string text)
{
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// A line that contains the key gives its field: the key's length cut from
// the front of the line (wherever the key stands), leading blanks and
// trailing carriage returns removed. A line without it is damage.
void ReadField(CTextLineReader &in, const std::string &line, std::string_view key, std::string &field)
{
    if (!Contains(line, key)) {
        in.NoteDamage();
        return;
    }
    field = WithoutTrailingCRs(TrimLeft(std::string_view(line).substr(key.size())));
}

// The text-mode line that starts at pos; *next: where the following starts.
std::string_view LineAt(std::string_view content, size_t pos, size_t &next)
{
    size_t end = content.find('\n', pos);
    if (end == std::string_view::npos) {
        next = content.size();
        return content.substr(pos);
    }
    next = end + 1;
    if (end > pos && content[end - 1] == '\r') --end;
    return content.substr(pos, end - pos);
}

// An empty line at pos whose next non-empty line starts a contact (holds
// "Name:"), or after which the text ends: a contact ends there. When it is
// not one, *resume is where to look on (a non-empty line, or pos itself).
bool EndsContactAt(std::string_view content, size_t pos, size_t &resume)
{
    resume = pos;
    if (pos >= content.size()) return true;
    size_t next = 0;
    if (!LineAt(content, pos, next).empty()) return false;
    while (next < content.size()) {
        size_t after = 0;
        const std::string_view line = LineAt(content, next, after);
        if (!line.empty()) {
            resume = next;
            return Contains(line, kName);
        }
        next = after;
    }
    return true;
}

// The first place at or after pos where a contact ends, or where an
// "Email:" line stands that a contact's end follows.
size_t NextStop(CTextLineReader &in, size_t pos)
{
    CTextLineReader::ForwardSearch &memo = in.Lookahead();
    if (memo.Covers(pos)) return memo.answer;
    const std::string_view content = in.Content();
    size_t at = pos;
    while (at < content.size()) {
        size_t next = 0, resume = 0;
        const std::string_view line = LineAt(content, at, next);
        if (line.empty()) {
            if (EndsContactAt(content, at, resume)) break;
            at = resume > at ? resume : next;
            continue;
        }
        if (StartsWith(line, kEmail) && EndsContactAt(content, next, resume)) break;
        at = next;
    }
    memo = {pos, at};
    return at;
}

// Whether the "Email:" line before pos is the contact's email line rather
// than a remark line: the contact ends after it, or it ends before any
// later "Email:" line that a contact's end follows.
bool IsEmailLine(CTextLineReader &in, size_t pos)
{
    const std::string_view content = in.Content();
    size_t resume = 0;
    if (EndsContactAt(content, pos, resume)) return true;
    const size_t stop = NextStop(in, pos);
    size_t next = 0;
    return stop >= content.size() || !StartsWith(LineAt(content, stop, next), kEmail);
}

} // namespace

void TPhoneBookItem::Write(std::string &out) const
{
    WriteField(out, kName, name);
    WriteField(out, kMobile, mobile);
}

bool TPhoneBookItem::Read(CTextLineReader &in)
{
    // A contact starts at its name line, or at a line without the key that
    // the contact's mobile line follows; other lines are damage.
    std::string line;
    for (;;) {
        if (!in.ReadTextLine(line)) return false;
        if (line.empty()) continue;
        if (Contains(line, kName)) break;
        CTextLineReader peek = in;
        std::string next;
        if (peek.ReadTextLine(next) && Contains(next, kMobile)) break;
        in.NoteDamage();
    }
    ReadField(in, line, kName, name);
    if (in.ReadTextLine(line))
        ReadField(in, line, kMobile, mobile);
    else
        in.NoteDamage();
    return true;
}

TPhoneBookItemEx::TPhoneBookItemEx(const TPhoneBookItem &item) : TPhoneBookItem(item.name, item.mobile)
{
    if (const TPhoneBookItemEx *contact = AsContact(&item)) *this = *contact;
}

bool TPhoneBookItemEx::operator==(const TPhoneBookItemEx &other) const
{
    return name == other.name && mobile == other.mobile && home == other.home && office == other.office &&
           email == other.email && remark == other.remark;
}

void TPhoneBookItemEx::Write(std::string &out) const
{
    TPhoneBookItem::Write(out);
    WriteField(out, kHome, home);
    WriteField(out, kOffice, office);
    WriteField(out, kRemark, remark);
    WriteField(out, kEmail, email);
    out.append("\r\n");
}

bool TPhoneBookItemEx::Read(CTextLineReader &in)
{
    if (!TPhoneBookItem::Read(in)) return false;
    std::string line;
    const auto next = [&] {
        if (in.ReadTextLine(line)) return true;
        in.NoteDamage(); // the text ends inside the contact
        return false;
    };
    if (!next()) return true;
    ReadField(in, line, kHome, home);
    if (!next()) return true;
    ReadField(in, line, kOffice, office);
    if (!next()) return true;
    if (Contains(line, kRemark)) {
        // The remark keeps its line breaks: only blanks are trimmed.
        const std::string_view value = std::string_view(line).substr(kRemark.size());
        remark = std::string(value.substr(std::min(value.find_first_not_of(" \t"), value.size())));
    } else {
        in.NoteDamage();
    }
    while (next()) {
        if (StartsWith(line, kEmail) && IsEmailLine(in, in.Position())) {
            email = WithoutTrailingCRs(TrimLeft(std::string_view(line).substr(kEmail.size())));
            // The empty line that ends the contact.
            CTextLineReader peek = in;
            if (peek.ReadTextLine(line) && line.empty()) in.Seek(peek.Position());
            return true;
        }
        remark += '\n';
        remark += line;
    }
    return true;
}

} // namespace carddash::contacts

// The text form of the phonebook records in "Phonebook.txt".
//
// A contact is seven lines: "Name:", "Mobile:", "Home:", "Office:",
// "Remark:" and "Email:", each followed by its field, and an empty line. A
// remark of several lines continues on the lines before "Email:".
//
// A remark line that itself begins with "Email:" used to end the remark
// there, so that the rest of the contact and the contacts after it were
// read out of step. Such a line is now kept in the remark when a later
// "Email:" line follows before the contact ends (an empty line and then a
// "Name:" line or the end of the file). Files written before read exactly
// as they always did, since their email line is the one followed by the
// contact's end.
#include "carddash/contacts/PhoneBookItem.h"

#include <string_view>

namespace carddash::contacts {
namespace {

constexpr std::string_view kName = "Name:";
constexpr std::string_view kMobile = "Mobile:";
constexpr std::string_view kHome = "Home:";
constexpr std::string_view kOffice = "Office:";
constexpr std::string_view kRemark = "Remark:";
constexpr std::string_view kEmail = "Email:";

// How far the reader looks ahead for the end of a contact.
constexpr int kLookaheadLines = 1024;

void WriteField(std::string &out, std::string_view key, const std::string &value)
{
    out.append(key);
    AppendTextMode(out, value);
    out.append("\r\n");
}

// A line that contains the key gives its field: the key's length cut from
// the front of the line (wherever the key stands), leading blanks removed.
void ReadField(const std::string &line, std::string_view key, std::string &field)
{
    if (line.find(key) == std::string::npos) return;
    field = TrimLeft(std::string_view(line).substr(key.size()));
}

bool StartsWith(const std::string &line, std::string_view prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

// Reads ahead without moving the caller's reader, within a line budget.
class Lookahead {
public:
    explicit Lookahead(CTextLineReader reader) : m_reader(reader) {}
    bool Next(std::string &line)
    {
        if (m_budget <= 0) return false;
        --m_budget;
        return m_reader.ReadLine(line, kPhonebookLineMax);
    }
    // After an empty line: the next non-empty line starts a contact, or the
    // text ends.
    bool NextContactFollows()
    {
        std::string line;
        while (Next(line))
            if (!line.empty()) return line.find(kName) != std::string::npos;
        return true;
    }
    // The contact ends here: the text ends, or an empty line and then the
    // next contact follow.
    bool ContactEnds()
    {
        std::string line;
        if (!Next(line)) return true;
        return line.empty() && NextContactFollows();
    }
    CTextLineReader Position() const { return m_reader; }

private:
    CTextLineReader m_reader;
    int m_budget = kLookaheadLines;
};

// Whether the "Email:" line just read is the contact's email line, rather
// than a remark line: no later "Email:" line followed by the contact's end
// comes before the contact ends.
bool IsEmailLine(const CTextLineReader &afterLine)
{
    if (Lookahead(afterLine).ContactEnds()) return true;
    Lookahead ahead(afterLine);
    std::string line;
    while (ahead.Next(line)) {
        if (line.empty()) {
            if (ahead.NextContactFollows()) return true;
            continue;
        }
        if (StartsWith(line, kEmail) && Lookahead(ahead.Position()).ContactEnds()) return false;
    }
    return true;
}

} // namespace

void TPhoneBookItem::Write(std::string &out) const
{
    WriteField(out, kName, name);
    WriteField(out, kMobile, mobile);
}

bool TPhoneBookItem::Read(CTextLineReader &in)
{
    std::string line;
    do {
        if (!in.ReadLine(line, kPhonebookLineMax)) return false;
    } while (line.empty());
    ReadField(line, kName, name);
    if (in.ReadLine(line, kPhonebookLineMax)) ReadField(line, kMobile, mobile);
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
    if (!in.ReadLine(line, kPhonebookLineMax)) return true;
    ReadField(line, kHome, home);
    if (!in.ReadLine(line, kPhonebookLineMax)) return true;
    ReadField(line, kOffice, office);
    if (!in.ReadLine(line, kPhonebookLineMax)) return true;
    ReadField(line, kRemark, remark);
    while (in.ReadLine(line, kPhonebookLineMax)) {
        if (StartsWith(line, kEmail) && IsEmailLine(in)) {
            email = TrimLeft(std::string_view(line).substr(kEmail.size()));
            // The empty line that ends the contact.
            in.ReadLine(line, kPhonebookLineMax);
            return true;
        }
        remark.append("\r\n");
        remark.append(line);
    }
    return true;
}

} // namespace carddash::contacts

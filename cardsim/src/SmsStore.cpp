// Message texts and names, and the bookkeeping of the message storages.
#include "SmsLogic.h"

#include "platform/CodePage.h"

#include <array>

namespace cardsim {
namespace {

// Converts message texts between UTF-8 and the stored forms, which are raw bytes or big-endian
// UCS-2 byte pairs. Maps statuses to their AT texts and control names through kStatuses, and keeps
// the storage bookkeeping. HoldingStorage sends "MO" to the "MT" map on family-1 cards, and
// IndexLimit, Use and StoreSms build on it. StoreSms checks the count from Use before searching
// the range from IndexLimit for a free index.
struct StatusName {
    SmsStatus status;
    const char *text;
    const char *name;
};

// Each status has its AT text and its control-command name. The three lookups below scan this
// table and give "?" or false for anything not in it.
constexpr std::array<StatusName, 4> kStatuses = {{
    {SmsStatus::RecUnread, "REC UNREAD", "unread"},
    {SmsStatus::RecRead, "REC READ", "read"},
    {SmsStatus::StoUnsent, "STO UNSENT", "unsent"},
    {SmsStatus::StoSent, "STO SENT", "sent"},
}};

bool IsAscii(const std::string &text)
{
    // The cast keeps the test correct where char is signed; any byte of 0x80 or above marks the
    // text as non-ASCII.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

std::string AnsiToUtf8(const std::string &bytes)
{
    // Octet texts are read in the platform's ANSI code page, not as UTF-8.
    return platform::Utf16ToUtf8(platform::AnsiToWide(bytes));
}

} // namespace

const char *SmsStatusText(SmsStatus status)
{
    for (const auto &entry : kStatuses)
        if (entry.status == status) return entry.text;
    return "?";
}

const char *SmsStatusName(SmsStatus status)
{
    for (const auto &entry : kStatuses)
        if (entry.status == status) return entry.name;
    return "?";
}

bool ParseSmsStatusName(const std::string &name, SmsStatus &status)
{
    for (const auto &entry : kStatuses)
        if (name == entry.name) {
            status = entry.status;
            return true;
        }
    return false;
}

const char *SmsSendEncodingName(SmsSendEncoding encoding)
{
    switch (encoding) {
    case SmsSendEncoding::Ucs2:
        return "ucs2";
    case SmsSendEncoding::Ascii:
        return "7bit";
    case SmsSendEncoding::Octet:
        return "8bit";
    }
    return "?";
}

std::string Utf8ToUcs2(const std::string &utf8)
{
    std::string bytes;
    // Each UTF-16 unit becomes two bytes, high byte first. For example "é" (U+00E9) gives 0x00
    // 0xE9, and a character outside the BMP gives two units, which is four bytes.
    for (char16_t unit : platform::Utf8ToUtf16(utf8)) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

std::string Ucs2ToUtf8(const std::string &ucs2)
{
    std::u16string units;
    // Bytes are taken in pairs; an odd trailing byte is dropped.
    for (size_t i = 0; i + 1 < ucs2.size(); i += 2)
        units +=
            static_cast<char16_t>(static_cast<unsigned char>(ucs2[i]) << 8 | static_cast<unsigned char>(ucs2[i + 1]));
    return platform::Utf16ToUtf8(units);
}

SmsMessage SmsMessage::FromUtf8(std::string number, const std::string &utf8)
{
    SmsMessage message;
    message.number = std::move(number);
    // Pure ASCII stays as 8-bit bytes; a single byte of 0x80 or more switches the whole text to
    // UCS-2. Status, time and priority keep their defaults.
    message.encoding = IsAscii(utf8) ? SmsEncoding::Octet : SmsEncoding::Ucs2;
    message.text = message.encoding == SmsEncoding::Octet ? utf8 : Utf8ToUcs2(utf8);
    return message;
}

std::string SmsMessage::TextUtf8() const
{
    return encoding == SmsEncoding::Ucs2 ? Ucs2ToUtf8(text) : AnsiToUtf8(text);
}

std::string SentSms::TextUtf8() const
{
    return encoding == SmsSendEncoding::Ucs2 ? Ucs2ToUtf8(text) : AnsiToUtf8(text);
}

bool IsSmsStorageName(const std::string &name)
{
    return name == "MT" || name == "MO" || name == "VM";
}

SmsStorage &HoldingStorage(SmsState &sms, const std::string &name, bool family1)
{
    // operator[] creates an empty storage for a name not yet in the map.
    return sms.storages[family1 && name == "MO" ? std::string("MT") : name];
}

const SmsStorage &HoldingStorage(const SmsState &sms, const std::string &name, bool family1)
{
    // A name not in the map reads as this default-constructed storage instead of creating one.
    static const SmsStorage kNone;
    auto it = sms.storages.find(family1 && name == "MO" ? std::string("MT") : name);
    return it == sms.storages.end() ? kNone : it->second;
}

int IndexLimit(const SmsState &sms, const std::string &name, bool family1)
{
    // Passing false reads each storage's own capacity. Example: on a family-1 card with "MT"
    // capacity 20 and "MO" capacity 10, "MT" gets a limit of 30 and "MO" a limit of 10.
    int limit = HoldingStorage(sms, name, false).capacity;
    if (family1 && name == "MT") limit += HoldingStorage(sms, "MO", false).capacity;
    return limit;
}

StorageUse Use(const SmsState &sms, const std::string &name, bool family1)
{
    StorageUse use;
    // total is the named storage's own capacity, while used is counted in the holding storage.
    use.total = HoldingStorage(sms, name, false).capacity;
    const SmsStorage &holding = HoldingStorage(sms, name, family1);
    if (!family1 || (name != "MT" && name != "MO")) {
        use.used = static_cast<int>(holding.messages.size());
        return use;
    }
    // The shared space of a family-1 card: received messages count for "MT",
    // stored and sent ones for "MO".
    for (const auto &[index, message] : holding.messages)
        if (IsReceived(message.status) == (name == "MT")) ++use.used;
    return use;
}

bool StoreSms(SmsState &sms, const std::string &name, bool family1, SmsMessage message, int &index)
{
    StorageUse use = Use(sms, name, family1);
    // A storage counts as full by its own used count, even when the shared index space still has
    // gaps.
    if (use.used >= use.total) return false;
    const std::string holdingName = family1 && name == "MO" ? "MT" : name;
    SmsStorage &holding = HoldingStorage(sms, name, family1);
    // Storing to "MO" on a family-1 card searches the whole "MT" range, 0..29 in the example
    // above. The lowest free index wins, and index is written only on success.
    const int limit = IndexLimit(sms, holdingName, family1);
    for (int i = 0; i < limit; ++i)
        if (!holding.messages.count(i)) {
            holding.messages.emplace(i, std::move(message));
            index = i;
            return true;
        }
    return false;
}

int NumberType(const std::string &number)
{
    return !number.empty() && number[0] == '+' ? 145 : 129;
}

} // namespace cardsim

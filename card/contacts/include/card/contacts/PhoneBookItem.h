// The phonebook records: a name and a mobile number; the PC contact with
// four more fields; the card entry with its index in the card storage.
// Texts are bytes in the ANSI code page. Write and Read give the text form
// of a record in "Phonebook.txt" (see PhonebookFile.h).
#pragma once

#include "card/contacts/TextLines.h"

#include <cstdint>
#include <memory>
#include <string>

namespace carddash::contacts {

class TPhoneBookItem {
public:
    TPhoneBookItem() = default;
    TPhoneBookItem(std::string name, std::string mobile) : name(std::move(name)), mobile(std::move(mobile)) {}
    virtual ~TPhoneBookItem() = default;

    // Appends the record's lines (CR LF line ends).
    virtual void Write(std::string &out) const;
    // Reads one record; false when the text has no record left.
    virtual bool Read(CTextLineReader &in);
    virtual std::unique_ptr<TPhoneBookItem> Clone() const { return std::make_unique<TPhoneBookItem>(*this); }

    TPhoneBookItem(const TPhoneBookItem &) = default;
    TPhoneBookItem &operator=(const TPhoneBookItem &) = default;

    std::string name;
    std::string mobile;
};

// A PC contact.
class TPhoneBookItemEx : public TPhoneBookItem {
public:
    TPhoneBookItemEx() = default;
    TPhoneBookItemEx(std::string name, std::string mobile, std::string home = {}, std::string office = {},
                     std::string email = {}, std::string remark = {})
        : TPhoneBookItem(std::move(name), std::move(mobile)), home(std::move(home)), office(std::move(office)),
          email(std::move(email)), remark(std::move(remark))
    {
    }
    // Any record as a PC contact: a plain record gets empty extra fields.
    explicit TPhoneBookItemEx(const TPhoneBookItem &item);
    TPhoneBookItemEx(const TPhoneBookItemEx &) = default;
    TPhoneBookItemEx &operator=(const TPhoneBookItemEx &) = default;

    void Write(std::string &out) const override;
    bool Read(CTextLineReader &in) override;
    std::unique_ptr<TPhoneBookItem> Clone() const override { return std::make_unique<TPhoneBookItemEx>(*this); }

    bool operator==(const TPhoneBookItemEx &other) const;

    std::string home;
    std::string office;
    std::string email;
    std::string remark;
};

// A card entry.
class TPhoneBookItemEmbed : public TPhoneBookItem {
public:
    TPhoneBookItemEmbed() = default;
    TPhoneBookItemEmbed(std::string name, std::string mobile, int32_t cardIndex)
        : TPhoneBookItem(std::move(name), std::move(mobile)), cardIndex(cardIndex)
    {
    }
    TPhoneBookItemEmbed(const TPhoneBookItemEmbed &) = default;
    TPhoneBookItemEmbed &operator=(const TPhoneBookItemEmbed &) = default;
    std::unique_ptr<TPhoneBookItem> Clone() const override { return std::make_unique<TPhoneBookItemEmbed>(*this); }

    int32_t cardIndex = 0;
};

// The PC contact behind a record, or null for a card entry.
inline const TPhoneBookItemEx *AsContact(const TPhoneBookItem *item)
{
    return dynamic_cast<const TPhoneBookItemEx *>(item);
}

} // namespace carddash::contacts

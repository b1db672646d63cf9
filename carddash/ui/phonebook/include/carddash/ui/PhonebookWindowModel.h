// What the phonebook window (template 168), its contact detail dialog
// (169), its choice dialogs (236, 237) and the search window (290) decide,
// without widgets: the locations and their stores, the buttons a location
// and a selection allow, the column sort flags, the (name, number) pairs
// handed back to the main window, and the name box's typing limit.
#pragma once

#include "card/UserPrompts.h"
#include "card/contacts/PhoneBookItem.h"
#include "card/contacts/PhonebookWorkflows.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace carddash::ui {

using contacts::PhonebookLocation;

// ---- The phonebook window (template 168, 354 x 213 units).
constexpr int kIddPhoneBook = 168;
constexpr int kIdcPbLocation = 1047; // PC, R-UIM (when present), data card
constexpr int kIdcPbCardList = 1164; // normal or emergency numbers of the data card
constexpr int kIdcPbContacts = 1061; // the contact list
constexpr int kIdcPbCall = 1054;
constexpr int kIdcPbMessage = 1055;
constexpr int kIdcPbNew = 1056;
constexpr int kIdcPbEdit = 1057;
constexpr int kIdcPbDelete = 1058;
constexpr int kIdcPbClear = 1059;
constexpr int kIdcPbFind = 1060;
constexpr int kIdcPbCopy = 1132;
constexpr int kIdcPbCopyAll = 1133;

// ---- The contact detail dialog (template 169, 188 x 163 units).
constexpr int kIddPhoneBookDetail = 169;
constexpr int kIdcDetailName = 1037;
constexpr int kIdcDetailMobile = 1062;
constexpr int kIdcDetailHome = 1063;
constexpr int kIdcDetailOffice = 1064;
constexpr int kIdcDetailEmail = 1065;
constexpr int kIdcDetailRemark = 1066;
constexpr int kIdcDetailNameLabel = 1185; // labels 1185 to 1190 in the order of the boxes

// ---- The destination dialog (template 236) and the number choice (237).
constexpr int kIddPhoneBookSelect = 236;
constexpr int kIdcSelectPC = 1134; // 1134 PC, 1135 R-UIM, 1136 data card
constexpr int kIddPhoneBookDialSelect = 237;
constexpr int kIdcDialMobile = 1137; // 1137 mobile, 1138 home, 1139 office

// ---- The search window (template 290, 243 x 189 units).
constexpr int kIddSearchPB = 290;
constexpr int kIdcSearchNameLabel = 1185;
constexpr int kIdcSearchNumberLabel = 1191;
constexpr int kIdcSearchName = 1037;
constexpr int kIdcSearchNumber = 1062;
constexpr int kIdcSearchList = 1228;
constexpr int kIdcSearchFind = 1000;
constexpr int kIdcSearchDelete = 1001;
constexpr int kIdcSearchCall = 1002;
constexpr int kIdcSearchMessage = 1003;

// ---- Texts.
constexpr int kTextPbName = 141;
constexpr int kTextPbMobile = 142;
constexpr int kTextPbHome = 143;
constexpr int kTextPbOffice = 144;
constexpr int kTextPbEmail = 145;
constexpr int kTextPbPhoneNumber = 170;
constexpr int kTextPbCaption = 199;
constexpr int kTextPbClose = 203;
constexpr int kTextPbNoNumber = 276;
constexpr int kTextPbNormalNumbers = 280;
constexpr int kTextPbEmergencyNumbers = 281;
constexpr int kTextPbOK = 294;
constexpr int kTextPbCancel = 295;
constexpr int kTextPbMessage = 301;
constexpr int kTextPbCall = 303;
constexpr int kTextPbNew = 328;
constexpr int kTextPbEdit = 329;
constexpr int kTextPbDelete = 330;
constexpr int kTextPbClear = 331;
constexpr int kTextPbCopy = 332;
constexpr int kTextPbCopyAll = 333;
constexpr int kTextPbChooseBook = 334;
constexpr int kTextPbRemark = 335;
constexpr int kTextPbChooseNumber = 336;
constexpr int kTextPbNoName = 378;
constexpr int kTextPbFind = 441;

// What a phonebook or search window hands back with OK.
constexpr int kPbActionMessage = 0;
constexpr int kPbActionCall = 1;
constexpr int kPbActionNone = 2;

// The buttons of the phonebook window.
struct PhonebookButtons {
    bool call = false, message = false, newContact = false, edit = false;
    bool del = false, clear = false, copy = false, copyAll = false;
    bool operator==(const PhonebookButtons &) const = default;
};

class CPhonebookWindowModel {
public:
    explicit CPhonebookWindowModel(bool hasRuim) : m_hasRuim(hasRuim) {}

    bool HasRuim() const { return m_hasRuim; }
    // The texts of the location combo (1047) and of the data card's list
    // combo (1164), in their order.
    std::vector<int> LocationTexts() const;
    static std::vector<int> CardListTexts();
    // The location the two combos' entries choose.
    PhonebookLocation LocationOf(int locationEntry, int cardListEntry) const;
    // Whether the data card's list combo is shown for a location.
    static bool ShowsCardList(PhonebookLocation location)
    {
        return location == PhonebookLocation::Device || location == PhonebookLocation::Emergency;
    }

    // The buttons for a location holding count of capacity records with
    // selected rows, online (without Relayer) or not.
    static PhonebookButtons Buttons(PhonebookLocation location, int count, int capacity, int selected, bool onlineLock);

    // A click on a list column flips its process-wide sort flag. True when
    // the store is to be sorted (the name column only), with the flag as
    // the ascending argument.
    static bool ColumnClick(int column, bool &ascending);
    static bool SortFlag(int column);
    // All flags back to false (a new process; tests).
    static void ResetSortFlags();

    // Call: the contact's non-empty numbers, mobile, home, office (home and
    // office of PC contacts only).
    static std::vector<std::string> CallNumbers(const contacts::TPhoneBookItem &record);
    // Message: the mobile number, else (PC contact) the home number, else
    // the office number.
    static std::string MessageNumber(const contacts::TPhoneBookItem &record);

private:
    bool m_hasRuim;
};

// What the main window does with the selection of a phonebook or search
// window that ended with OK.
struct PhonebookHandBack {
    enum Kind { Nothing, Dial, Write } kind = Nothing;
    std::vector<Recipient> recipients; // Dial: the one pair to dial
};
// Call dials the first pair, Message writes to every pair with an empty
// text; nothing for an empty selection, and nothing while online through
// the modem port without Relayer (the card is out of reach).
PhonebookHandBack DecideHandBack(int action, const std::vector<Recipient> &selection, bool onlineLock);

// ---- The contact detail dialog.

// Byte limits of the boxes when the dialog is confirmed (name, mobile,
// home, office) and while typing (email, remark).
constexpr int kDetailNameMax = 12;
constexpr int kDetailNumberMax = 32;
constexpr int kDetailRuimMobileMax = 20;
constexpr int kDetailEmailMax = 256;
constexpr int kDetailRemarkMax = 512;

// The name box's limit while typing, in bytes of the ANSI code page, for
// the text it holds: 12 for a text without double-byte characters; with
// one, 50 below 6 characters and from 6 characters on the bytes of the
// first 6, so that nothing more can be typed.
int NameLimitWhileTyping(const std::string &name);

// Checks the confirmed fields: the first box over its limit (name 12
// bytes, each number 32; its control and limit), an empty name (text 378),
// no number at all (text 276).
struct DetailCheck {
    int overLimitControl = 0; // 0: none
    int limit = 0;
    int text = 0; // 0: none
    bool Ok() const { return overLimitControl == 0 && text == 0; }
};
DetailCheck CheckDetail(const ContactDetail &detail);

// ---- The choice dialogs.

// Options of the destination dialog (PC, R-UIM, data card): enabled,
// shown, and the one checked at the start (-1: none).
struct DestinationOptions {
    std::array<bool, 3> enabled{};
    std::array<bool, 3> shown{};
    int checked = -1;
};
DestinationOptions DestinationChoices(int currentKind, bool hasRuim);

// Options of the number choice (mobile, home, office).
struct NumberOptions {
    std::array<bool, 3> enabled{};
    int checked = -1;
};
NumberOptions NumberChoices(const std::string &mobile, const std::string &home, const std::string &office);

// ---- The search window's buttons: Delete with a selection, Call with
// exactly one row, Message with a selection.
struct SearchButtons {
    bool del = false, call = false, message = false;
    bool operator==(const SearchButtons &) const = default;
};
SearchButtons SearchButtonStates(int selected);

} // namespace carddash::ui

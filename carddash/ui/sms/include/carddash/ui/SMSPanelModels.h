// What the message panels decide, without any window: the rows of a message
// list with the names of their numbers, the read panel's views, counter and
// buttons, the text shown for one message, the write panel's counter, the
// recipients list and the numbers the select dialog offers, and the
// template dialog's choices. The panels (SMSPanels.h) only show these.
#pragma once

#include "card/DashEvents.h"

#include "card/SMSRecord.h"
#include "card/SMSStore.h"
#include "card/SMSTemplates.h"
#include "card/SMSWorkflows.h"
#include "carddash/ui/MainCtrl.h"
#include "carddash/ui/SkinNames.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace carddash::contacts {
class CPhonebookSet;
}

namespace carddash::ui {

// ---- Controls and messages of the message panels.
constexpr int kIddLeftPanelWriteSMS = 161;
constexpr int kIddLeftPanelReadSMS = 162;
constexpr int kIddSelectSender = 170;
constexpr int kIddAddSender = 233;
constexpr int kIddSelectTemplates = 380;

// Read panels.
constexpr int kIdcSMSBoxList = 1074;      // inbox / outbox
constexpr int kIdcSMSLocationList = 1075; // PC / data card / voice mail
constexpr int kIdcSMSCounter = 1076;
constexpr int kIdcInboxList = 1077;
constexpr int kIdcVoiceMailList = 1078;
constexpr int kIdcOutboxList = 1081;
constexpr int kIdcDeleteSMS = 1072;
constexpr int kIdcDeleteAllSMS = 1073;
constexpr int kIdcCopySMS = 1128;
constexpr int kIdcCopyAllSMS = 1131;
constexpr int kIdcReadCaption = 1090;
constexpr int kIdcReadText = 1091;
constexpr int kIdcCallSender = 1156;
constexpr int kIdcReplySMS = 1157;
constexpr int kIdcForwardSMS = 1158;
constexpr int kIdcSaveNumber = 1159;

// Write panels.
constexpr int kIdcWriteText = 1037;
constexpr int kIdcWriteTextLabel = 1088;
constexpr int kIdcWriteCounter = 1089;
constexpr int kIdcTemplates = 1237;
constexpr int kIdcRecipientList = 1079;
constexpr int kIdcRecipientLabel = 1086;
constexpr int kIdcPriorityList = 1085;
constexpr int kIdcPriorityLabel = 1087;
constexpr int kIdcValidityList = 1092;
constexpr int kIdcValidityLabel = 1093;
constexpr int kIdcNewRecipient = 1115;
constexpr int kIdcEditRecipient = 1083;
constexpr int kIdcDeleteRecipient = 1116;
constexpr int kIdcClearRecipients = 1080;
constexpr int kIdcSelectRecipients = 1082;
constexpr int kIdcSendSMS = 1084;

// The select dialog (template 170) and the add dialog (template 233).
constexpr int kIdcChosenList = 1096;
constexpr int kIdcAvailableList = 1097;
constexpr int kIdcChosenLabel = 1098;
constexpr int kIdcAvailableLabel = 1099;
constexpr int kIdcAddChosen = 1114;
constexpr int kIdcRemoveChosen = 1094;
constexpr int kIdcClearChosen = 1095;
constexpr int kIdcSenderNumber = 1062;
constexpr int kIdcSenderNumberLabel = 1186;

// The template dialog (template 380).
constexpr int kIdcTemplateList = 1236;
constexpr int kIdcTemplateEdit = 1037;
constexpr int kIdcTemplateNew = 1009;
constexpr int kIdcTemplateSave = 1002;
constexpr int kIdcTemplateDelete = 1001;

// A panel's message lists post kMsgSMSRows... to it (wParam: the list).

// ---- Texts.
constexpr int kTextSMSName = 141;          // "姓名"
constexpr int kTextSMSMobile = 142;        // "手机号码"
constexpr int kTextSMSDate = 160;          // "日期"
constexpr int kTextSelectFirst = 164;      // "请先选择记录!"
constexpr int kTextSMSNumber = 170;        // "电话号码"
constexpr int kTextInbox = 173;            // "收件箱"
constexpr int kTextOutbox = 174;           // "发件箱"
constexpr int kTextLocationPCBox = 175;    // "电脑"
constexpr int kTextSMSContent = 176;       // "内容"
constexpr int kTextSender = 179;           // "发送者"
constexpr int kTextRecipient = 180;        // "接收者"
constexpr int kTextOneDay = 188;           // "一天"
constexpr int kTextOneWeek = 189;          // "一周"
constexpr int kTextTwoDays = 190;          // "两天"
constexpr int kTextOneMonth = 191;         // "一月"
constexpr int kTextEditRecipient = 192;    // "编辑接收者"
constexpr int kTextAddRecipient = 193;     // "增加接收者"
constexpr int kTextPhonebookList = 199;    // "通讯录"
constexpr int kTextSend = 217;             // "发送"
constexpr int kTextLocationCardBox = 221;  // "上网卡"
constexpr int kTextSave = 302;             // "保存"
constexpr int kTextCall = 303;             // "呼叫"
constexpr int kTextReply = 304;            // "回复"
constexpr int kTextForward = 305;          // "转发"
constexpr int kTextSaveNumber = 306;       // "存号"
constexpr int kTextNew = 328;              // "新建"
constexpr int kTextEdit = 329;             // "修改"
constexpr int kTextDeleteButton = 330;     // "删除"
constexpr int kTextClearButton = 331;      // "清空"
constexpr int kTextCopy = 332;             // "复制"
constexpr int kTextCopyAll = 333;          // "全部复制"
constexpr int kTextValidity = 341;         // "保存期"
constexpr int kTextChoose = 342;           // "选择"
constexpr int kTextChooseRecipients = 343; // "选择收件人"
constexpr int kTextChoosePhrase = 551;     // "选择短语"
constexpr int kTextTemplatesButton = 552;  // "短信模版"
constexpr int kTextVoiceMailBox = 559;     // "Voice mail"
constexpr int kTextUserInformation = 201;  // "用户信息": the title of notices

// Column widths of the lists, in pixels.
constexpr int kSMSColumnWidths[] = {70, 80, 80, 70, 55};
constexpr int kSMSColumnCount = 5;

// The name of a number as the lists show it (text 119 when no contact
// matches), and whether a contact has it.
using NameOfNumber = std::function<std::string(const std::string &number)>;
using HasName = std::function<bool(const std::string &number)>;

// ---- One message list: copies of a box's records in box order, each with
// the name of its number.
struct SMSRow {
    TSMSRecord record;
    std::string name;
};

class CSMSRows {
public:
    explicit CSMSRows(NameOfNumber names) : m_names(std::move(names)) {}

    // Rows of these records, in this order.
    void Assign(const std::vector<TSMSRecord> &records);
    void Insert(int index, const TSMSRecord &record);
    void Update(int index, const TSMSRecord &record);
    void Remove(int index);
    // Looks every number's name up again (the phonebooks changed).
    void RefreshNames();

    int Count() const { return static_cast<int>(m_rows.size()); }
    const SMSRow &At(int row) const { return m_rows[static_cast<size_t>(row)]; }
    int Unread() const;

    // The text of a column: name, number, priority, date, text.
    static std::string Cell(const SMSRow &row, int column);
    // The row's icon: the state when it is read (0) or unread (1), else none.
    static std::optional<int> Icon(const SMSRow &row);

private:
    std::string NameOf(const std::string &number);

    NameOfNumber m_names;
    std::vector<SMSRow> m_rows;
};

// ---- The read panel's views.
enum class SMSFolder { Inbox = 0, Outbox = 1 };
enum class SMSLocation { PC = 0, Card = 1, VoiceMail = 2 };

struct SMSView {
    SMSFolder folder = SMSFolder::Inbox;
    SMSLocation location = SMSLocation::Card;
    bool operator==(const SMSView &) const = default;
};

// The box a view shows (the outbox has no voice mail: its card box).
SMSBoxId BoxOfView(const SMSView &view);
// The locations the location list offers for a folder, in list order.
std::vector<SMSLocation> LocationsOf(SMSFolder folder);
// The text of a location (175, 221, 559).
int LocationText(SMSLocation location);
// Which of the three message lists shows the view: inbox, voice mail, outbox.
int ListOfView(const SMSView &view);
// The view after the folder list changed: the location stays when the
// folder offers it, else the card.
SMSView ChangeFolder(const SMSView &view, SMSFolder folder);

// The counter: "%d/%d/%d", unread records, records, capacity; "%d/%d"
// without a capacity (0).
std::string SMSCounterText(int unread, int count, int capacity);
// The capacity the counter of a box shows: a card box's only once the card
// has told the capacity of its storage (the message or voice-mail capacity
// is above 0), else none (0).
int CounterCapacity(SMSBoxId box, int boxCapacity, int messageCapacity, int voiceMailCapacity);

// The read panel's buttons for a view and its list.
struct ReadPanelButtons {
    bool deleteSelected = false;
    bool deleteAll = false;
    bool copy = false;
    bool copyAll = false;
};
ReadPanelButtons ReadButtons(const SMSView &view, int rows, int selected);

// What the left read panel shows for one message (or none).
struct ReadDetail {
    std::string caption; // role: name (or number), line break, date: time
    std::string text;
    bool call = false, reply = false, forward = false, saveNumber = false;
};
ReadDetail DescribeMessage(const std::optional<SMSRow> &row, const SMSView &view, const HasName &hasName);

// ---- The write panel.

// The counter of the editor: characters (a double-byte character counts
// one) against the limit of the text's class, red above it.
struct TextCounter {
    int count = 0;
    int limit = 0;
    bool over = false;
    std::string text; // "%d/%d"
};
TextCounter CountMessageText(const std::string &text);

// Whether a chosen template and the text it is put into need a space
// between these two characters (UTF-16 units): words stay apart, but
// neither white space nor two wide (Chinese, Japanese, Korean) characters
// get one.
bool SpaceBetween(char16_t before, char16_t after);

// The rows of the recipients list and what its buttons may do.
class CRecipientRows {
public:
    const std::vector<TNamedNumber> &Rows() const { return m_rows; }
    int Count() const { return static_cast<int>(m_rows.size()); }

    // New: a typed number as the first row (an empty number adds nothing).
    bool AddFront(const std::string &number, const std::string &name);
    // Edit: the row takes the number and its name.
    bool Replace(int row, const std::string &number, const std::string &name);
    // Delete: the given rows (any order).
    void Remove(std::vector<int> rows);
    void Clear() { m_rows.clear(); }
    void Assign(std::vector<TNamedNumber> rows) { m_rows = std::move(rows); }
    // The numbers in list order, for sending.
    std::vector<std::string> Numbers() const;

    static bool CanEdit(int selected) { return selected == 1; }
    static bool CanDelete(int selected) { return selected > 0; }
    bool CanClear() const { return !m_rows.empty(); }
    bool CanSend() const { return !m_rows.empty(); }

private:
    std::vector<TNamedNumber> m_rows;
};

// The word after a send that went whole and that no box told of: the
// notice's title (text 201), message (text 660) and detail (the one
// recipient's name or number, text 661, or how many there were, text 662).
struct SentNotice {
    std::string title, message, detail;
    bool operator==(const SentNotice &) const = default;
};
std::optional<SentNotice> SentNoticeOf(const SendReport &report, const std::vector<TNamedNumber> &recipients);
// Whether the editor empties after the send: everything went.
bool ClearsTextAfter(const SendReport &report);

// The recipients the main window's write operation hands over: empty names
// filled from the phonebooks.
std::vector<TNamedNumber> FillNames(std::vector<TNamedNumber> recipients, const NameOfNumber &names);

// The numbers the select dialog offers beside the current recipients:
// every number of the phonebook stores (PC, data card, emergency numbers,
// R-UIM, as loaded; a contact's mobile, and for a PC contact its home and
// office numbers), with the contact's name, that is neither a current
// recipient nor offered already.
std::vector<TNamedNumber> AvailableNumbers(const std::vector<TNamedNumber> &current, contacts::CPhonebookSet &set);

// The select dialog's two lists: the chosen recipients and the numbers
// offered; a number is never in both.
class CSelectSenderModel {
public:
    CSelectSenderModel(std::vector<TNamedNumber> chosen, std::vector<TNamedNumber> available)
        : m_chosen(std::move(chosen)), m_available(std::move(available))
    {
    }
    const std::vector<TNamedNumber> &Chosen() const { return m_chosen; }
    const std::vector<TNamedNumber> &Available() const { return m_available; }
    // Add: the given available rows move to the top of the chosen list, in
    // their order.
    void Add(std::vector<int> availableRows);
    // Remove: the given chosen rows go back to the available list.
    void Remove(std::vector<int> chosenRows);
    // Clear: every chosen row goes back.
    void Clear();

private:
    std::vector<TNamedNumber> m_chosen;
    std::vector<TNamedNumber> m_available;
};

// ---- The template dialog: the template store, the selected row and the
// new mode.
class CTemplateChoice {
public:
    explicit CTemplateChoice(CSMSTemplates &templates) : m_templates(templates) {}

    enum class SaveResult { Saved, Empty, NothingSelected };

    const std::vector<std::string> &Templates() const { return m_templates.Templates(); }
    void Select(int row);
    int Selected() const { return m_selected; }
    bool CanSaveOrDelete() const { return m_selected >= 0 && !m_newMode; }
    void New();
    bool NewMode() const { return m_newMode; }
    // Save of the edit's text: a new template in new mode (selected after),
    // else the selected one replaced. An empty text is refused (text 458).
    SaveResult Save(const std::string &text);
    // Delete of the selected template (the file is written at the next Save).
    bool Delete();
    // OK: the selected template, or empty.
    std::string Result() const;

private:
    CSMSTemplates &m_templates;
    int m_selected = -1;
    bool m_newMode = false;
};

} // namespace carddash::ui

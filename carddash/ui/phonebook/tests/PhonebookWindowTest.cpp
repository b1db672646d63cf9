// The phonebook windows on the offscreen platform with the shipped texts
// and the real progress dialog, over stores whose card storages answer
// from a fake card: the phonebook window's locations, buttons, column
// sort, Call and Message hand-back, the workers' list changes; the detail
// dialog's modes and typing limits; the choice dialogs; the search
// window's search, delete and hand-back. Screenshots of each into
// ui-shots/.
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "carddash/ui/DlgPhoneBook.h"
#include "carddash/ui/DlgSearchPB.h"
#include "carddash/ui/PhoneBookDialogs.h"
#include "carddash/ui/ProgressDialog.h"
#include "carddash/ui/QtText.h"
#include "card_testing/ScriptedPrompts.h"
#include "carddash_ui_testing/UiTest.h"
#include "contacts_testing/FakePhonebookAPI.h"
#include "contacts_testing/TestSession.h"
#include "platform_testing/TempEnvironment.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;
using carddash::contacts::TPhoneBookItemEx;
using carddash_ui_testing::Language;

namespace {

// Keys into the fake card's storages map. SetUp and the tests place entries under these keys, and
// the window then shows them under its R-UIM, emergency and data card locations.
constexpr int kCodeRuim = 0, kCodeEmergency = 2, kCodeDevice = 4;

// Types the text into the widget one character at a time, as key presses
// carrying each character (any script).
void Type(QWidget *widget, const QString &text)
{
    // Each character goes in as its own key event with Qt::Key_unknown and the character as its
    // text. The widget's input filtering and typing limits therefore run once per character, as
    // they would for a user, which setText would skip.
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        // The matching release follows every press, so each character arrives as a complete
        // keystroke.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// Every test of this fixture runs once per Language value given at the end of the file. The
// parameter chooses LANG, the shipped texts and the screenshot suffix.
class PhonebookWindows : public ::testing::TestWithParam<Language> {
protected:
    // The order here matters. The application object exists before any widget, the texts are
    // loaded before any window reads them, and the process-wide sort flags are reset because a
    // name column click in one test would otherwise change the order the next window opens with.
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set("LANG", GetParam() == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        carddash_ui_testing::LoadShippedTexts(GetParam());
        CPhonebookWindowModel::ResetSortFlags();
        // The stores' card storages answer from the fake card. Without an R-UIM, the location
        // combo holds two entries.
        session.api = &card;
        session.ruim = false;
        // Each card entry's third field repeats its map key. The data card starts with rows at 1
        // and 3, and the emergency list holds two nameless numbers.
        card.storages[kCodeDevice].last = 12;
        // Names go into the stores as ANSI code page bytes. The list decodes them, so checks
        // compare against the UTF-8 literal.
        card.storages[kCodeDevice].entries[1] = {Ansi("赵六"), "13800000006", 1};
        card.storages[kCodeDevice].entries[3] = {"Bob", "13800000007", 3};
        card.storages[kCodeEmergency].last = 10;
        card.storages[kCodeEmergency].entries[1] = {"", "110", 1};
        card.storages[kCodeEmergency].entries[2] = {"", "120", 2};
        card.storages[kCodeRuim].last = 10;
        // Three PC contacts cover the hand-back cases. Wang has mobile and home numbers. The
        // second contact has only a home number, plus an email and a two-line remark. Alice has
        // mobile and office numbers, so calling her needs a choice.
        set.PC().Add(TPhoneBookItemEx("Wang", "13900000001", "01088880001"));
        set.PC().Add(TPhoneBookItemEx(Ansi("李四"), "", "01066660002", "", "li@example.com", "Line 1\r\nLine 2"));
        set.PC().Add(TPhoneBookItemEx("Alice", "13900000003", "", "02155550003"));
    }
    // Empties the text table so shipped texts loaded for this run do not stay behind for code that
    // runs later in the process.
    void TearDown() override { TextTable().LoadFromText(""); }

    static std::string Ansi(const char *utf8) { return ToAnsi(QString::fromUtf8(utf8)); }
    // The language suffix keeps the Chinese and English runs from overwriting each other's
    // screenshots.
    QString Shot(const char *name) const
    {
        return QString::fromLatin1(name) + (GetParam() == Language::Chinese ? "-zh" : "-en");
    }
    // Reads the model's display text row by row, so checks see what the list shows. For example,
    // the remark's CRLF appears as a space.
    static QStringList Column(QTableView &list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            texts << list.model()->index(row, column).data().toString();
        return texts;
    }
    // Clears the selection first, so afterwards exactly the given rows are selected. The rows are
    // added in the order given, which lets a check show that hand-backs follow row order, not
    // click order.
    static void Select(QTableView &list, std::initializer_list<int> rows)
    {
        list.clearSelection();
        for (int row : rows)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Which of the window's buttons are enabled, in the order of PhonebookButtons.
    static PhonebookButtons Buttons(CDlgPhoneBook &window)
    {
        auto on = [&](int id) { return window.GetDlgItem(id)->isEnabled(); };
        // The order of the braces follows the field order of PhonebookButtons, so the result
        // compares directly with the model's expected flags.
        return {on(kIdcPbCall),   on(kIdcPbMessage), on(kIdcPbNew),  on(kIdcPbEdit),
                on(kIdcPbDelete), on(kIdcPbClear),   on(kIdcPbCopy), on(kIdcPbCopyAll)};
    }
    // The scripted prompts answer every dialog the window would open, so nothing blocks. Create
    // builds the window without running it modally, and the tests read Ended, Action and Selection
    // afterwards.
    std::unique_ptr<CDlgPhoneBook> OpenWindow(bool onlineLock)
    {
        auto window = std::make_unique<CDlgPhoneBook>(
            onlineLock, set, PhonebookWindowPrompts{message, confirm, progress, detail, destination, numbers},
            CWindowHandle());
        window->Create();
        return window;
    }

    platform_testing::TempEnvironment env;
    contacts_testing::FakePhonebookAPI card;
    contacts_testing::TestSession session;
    CQtProgressRunner progress;
    // Members are built in declaration order. The set takes the session and the progress runner,
    // so both are declared above it.
    contacts::CPhonebookSet set{session, &progress};
    card_testing::ScriptedMessagePrompt message;
    card_testing::ScriptedDeleteConfirmation confirm;
    card_testing::ScriptedContactDetailDialog detail;
    card_testing::ScriptedDestinationDialog destination;
    card_testing::ScriptedNumberChoiceDialog numbers;
};

TEST_P(PhonebookWindows, LocationsAndButtonStates)
{
    auto window = OpenWindow(false);
    CPBListCtrl &list = *window->List();
    // The PC, sorted by name, with every field.
    EXPECT_EQ(Column(list, 0), (QStringList{"Alice", "Wang", QString::fromUtf8("李四")}));
    EXPECT_EQ(Column(list, 2), (QStringList{"", "01088880001", "01066660002"}));
    EXPECT_EQ(Column(list, 5)[2], "Line 1 Line 2");
    // The window is opened after session.ruim was set to false, so the R-UIM entry is left out.
    EXPECT_EQ(window->Item<QComboBox>(kIdcPbLocation)->count(), 2) << "PC and data card without an R-UIM";
    EXPECT_TRUE(window->GetDlgItem(kIdcPbCardList)->isHidden());
    EXPECT_TRUE(window->GetDlgItem(kIdcPbFind)->isVisible());
    // With no row selected, the flags match the model's "PC, nothing selected" case: New, Clear
    // and Copy all only.
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{false, false, true, false, false, true, false, true}));
    Select(list, {1});
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{true, true, true, true, true, true, true, true}));
    // With two rows, Call and Edit turn off because they need exactly one row. Message, Delete and
    // Copy stay on.
    Select(list, {0, 2});
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{false, true, true, false, true, true, true, true}));
    carddash_ui_testing::SaveShot(*window, Shot("phonebook-pc"));

    // The data card: read from the card when first chosen, its list combo shown.
    window->ChooseLocation(1, 0);
    EXPECT_EQ(window->Location(), PhonebookLocation::Device);
    EXPECT_FALSE(window->GetDlgItem(kIdcPbCardList)->isHidden());
    EXPECT_EQ(Column(list, 0), (QStringList{"Bob", QString::fromUtf8("赵六")}));
    // Choosing the data card for the first time read it through the fake card, so its store now
    // counts as loaded.
    EXPECT_TRUE(set.Device().IsLoaded());
    Select(list, {0});
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{true, true, true, true, true, true, true, true}));
    carddash_ui_testing::SaveShot(*window, Shot("phonebook-card"));

    // The emergency numbers: only Call, with exactly one row.
    window->ChooseLocation(1, 1);
    EXPECT_EQ(window->Location(), PhonebookLocation::Emergency);
    EXPECT_EQ(Column(list, 1), (QStringList{"110", "120"}));
    Select(list, {0});
    // An emergency row allows Call alone. A second selected row turns even that off, leaving every
    // flag false.
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{true, false, false, false, false, false, false, false}));
    Select(list, {0, 1});
    EXPECT_EQ(Buttons(*window), PhonebookButtons{});
    carddash_ui_testing::SaveShot(*window, Shot("phonebook-emergency"));
}

TEST_P(PhonebookWindows, OnlineTheCardStaysUnreadAndOnlyThePcEdits)
{
    // The session is online and the window is opened with the online lock, as the main window does
    // when reaching the card through the modem port without Relayer.
    session.online = true;
    auto window = OpenWindow(true);
    CPBListCtrl &list = *window->List();
    Select(list, {0});
    // This matches the model's "PC online" case: the PC keeps New, Edit, Delete and Clear, but
    // Call, Message and the copies are off.
    EXPECT_EQ(Buttons(*window), (PhonebookButtons{false, false, true, true, true, true, false, false}));
    window->ChooseLocation(1, 0);
    // While online, the data card is never read, so its list stays empty and every button is off,
    // as for an unloaded store.
    EXPECT_EQ(card.reads, 0) << "nothing is read from the card while online";
    EXPECT_FALSE(set.Device().IsLoaded());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Buttons(*window), PhonebookButtons{});
    // The Delete key on the list asks nothing and deletes nothing online.
    window->ChooseLocation(0, 0);
    Select(list, {0});
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    // The only reaction to the Delete key is the online message. No confirmation is asked and all
    // three contacts remain.
    EXPECT_EQ(message.Texts(), std::vector<std::string>{GetText(contacts::kTextOnline)});
    EXPECT_EQ(confirm.Asked(), 0);
    EXPECT_EQ(set.PC().GetCount(), 3);
}

TEST_P(PhonebookWindows, NameColumnSortsBothWaysOtherColumnsDoNot)
{
    auto window = OpenWindow(false);
    CPBListCtrl &list = *window->List();
    QHeaderView *header = list.horizontalHeader();
    auto click = [&](int column) {
        // The click lands 5 pixels into the section at half the header's height, inside the given
        // column's header.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    const QStringList ascending = {"Alice", "Wang", QString::fromUtf8("李四")};
    // The name flag starts false and the first click flips it to true. Sorting ascending
    // reproduces the order the window opened with.
    click(0); // the order shown
    EXPECT_EQ(Column(list, 0), ascending);
    click(0);
    EXPECT_EQ(Column(list, 0), (QStringList{QString::fromUtf8("李四"), "Wang", "Alice"}));
    // The store's own order changes with the list, not only the view.
    EXPECT_EQ(set.PC().GetAt(0)->name, Ansi("李四")) << "the store itself is sorted";
    click(1); // the mobile column changes nothing
    EXPECT_EQ(Column(list, 0), (QStringList{QString::fromUtf8("李四"), "Wang", "Alice"}));
    // The flags outlive the window: a new one opens ascending, the next
    // name click keeps the flag's turn (ascending again).
    window.reset();
    window = OpenWindow(false);
    EXPECT_EQ(Column(*window->List(), 0), ascending);
    // The mobile column's flag flipped with that click and survived the window's destruction,
    // because the flags belong to the process, not to a window.
    EXPECT_TRUE(CPhonebookWindowModel::SortFlag(1));
}

TEST_P(PhonebookWindows, MessageAndCallHandPairsBack)
{
    // Message with three rows: three pairs in row order, home number for
    // the contact without a mobile.
    auto window = OpenWindow(false);
    // The rows are selected as 2, 0, 1. The pairs below still come out in row order, and the
    // contact without a mobile gives its home number.
    Select(*window->List(), {2, 0, 1});
    QTest::mouseClick(window->GetDlgItem(kIdcPbMessage), Qt::LeftButton);
    ASSERT_TRUE(window->Ended());
    EXPECT_EQ(window->Action(), kPbActionMessage);
    EXPECT_EQ(
        window->Selection(),
        (std::vector<Recipient>{{"Alice", "13900000003"}, {"Wang", "13900000001"}, {Ansi("李四"), "01066660002"}}));

    // Call on a contact with a home number only: dialled without asking.
    window = OpenWindow(false);
    Select(*window->List(), {2});
    QTest::mouseClick(window->GetDlgItem(kIdcPbCall), Qt::LeftButton);
    ASSERT_TRUE(window->Ended());
    EXPECT_EQ(window->Action(), kPbActionCall);
    EXPECT_EQ(window->Selection(), (std::vector<Recipient>{{Ansi("李四"), "01066660002"}}));
    // A contact with only one number is dialled directly, so the number choice dialog is never
    // offered.
    EXPECT_TRUE(numbers.offered.empty());

    // Mobile and office: the choice is asked; Cancel keeps the window open.
    window = OpenWindow(false);
    Select(*window->List(), {0});
    // An empty scripted answer acts as Cancel in the number choice, so the window stays open until
    // a number is chosen.
    numbers.Answer("");
    QTest::mouseClick(window->GetDlgItem(kIdcPbCall), Qt::LeftButton);
    EXPECT_FALSE(window->Ended());
    numbers.Answer("02155550003");
    QTest::mouseClick(window->GetDlgItem(kIdcPbCall), Qt::LeftButton);
    ASSERT_TRUE(window->Ended());
    // All three slots are offered in mobile, home, office order, with the missing home number as
    // an empty string.
    EXPECT_EQ(numbers.offered.back(), (std::vector<std::string>{"13900000003", "", "02155550003"}));
    EXPECT_EQ(window->Selection(), (std::vector<Recipient>{{"Alice", "02155550003"}}));
}

TEST_P(PhonebookWindows, WorkersChangeTheListThroughTheWindow)
{
    auto window = OpenWindow(false);
    CPBListCtrl &list = *window->List();
    // New on the data card: the worker adds the row from its thread.
    window->ChooseLocation(1, 0);
    ContactDetail added;
    added.name = "Carol";
    added.mobile = "13700000008";
    // The scripted detail dialog returns this contact. The worker then appends it, so it lands as
    // the third row after the two existing card rows.
    detail.Answer(added);
    QTest::mouseClick(window->GetDlgItem(kIdcPbNew), Qt::LeftButton);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(Column(list, 0)[2], "Carol");
    // The detail dialog opened in data card mode, without the PC-only fields.
    EXPECT_EQ(detail.opened.back().mode, kPhonebookKindCard);
    EXPECT_FALSE(detail.opened.back().full);
    // Delete two rows: confirmed, both rows go, the first row is selected again.
    Select(list, {0, 2});
    QTest::mouseClick(window->GetDlgItem(kIdcPbDelete), Qt::LeftButton);
    EXPECT_EQ(confirm.Asked(), 1);
    EXPECT_EQ(Column(list, 0), QStringList{QString::fromUtf8("赵六")});
    EXPECT_EQ(set.Device().GetCount(), 1);
    EXPECT_EQ(window->SelectedRows(), std::vector<int>{0});
    // Copy all to the PC (no R-UIM: no destination asked).
    QTest::mouseClick(window->GetDlgItem(kIdcPbCopyAll), Qt::LeftButton);
    EXPECT_TRUE(destination.asked.empty());
    int index = -1;
    EXPECT_TRUE(set.PC().Find(contacts::TPhoneBookItem(Ansi("赵六"), "13800000006"), &index, true));
}

TEST_P(PhonebookWindows, WithAnRuimTheDetailOpensInItsModeAndCopyAsksTheDestination)
{
    // With an R-UIM the combo has three entries, and entry 1 becomes the R-UIM instead of the data
    // card.
    session.ruim = true;
    card.storages[kCodeRuim].entries[2] = {"Dora", "13600000002", 2};
    auto window = OpenWindow(false);
    auto *locations = window->Item<QComboBox>(kIdcPbLocation);
    ASSERT_EQ(locations->count(), 3);
    EXPECT_EQ(locations->itemText(1), Text(contacts::kTextLocationRuim));
    window->ChooseLocation(1, 0);
    EXPECT_EQ(window->Location(), PhonebookLocation::Ruim);
    // The card list combo is shown only for the data card and its emergency numbers, so it stays
    // hidden for the R-UIM.
    EXPECT_TRUE(window->GetDlgItem(kIdcPbCardList)->isHidden());
    EXPECT_EQ(Column(*window->List(), 0), QStringList{"Dora"});
    // A double-click on the one selected row edits it in R-UIM mode.
    Select(*window->List(), {0});
    // A nullopt answer cancels the detail dialog, so nothing changes. The dialog's opening
    // parameters are still recorded.
    detail.Answer(std::nullopt);
    emit window->List()->doubleClicked(window->List()->model()->index(0, 0));
    ASSERT_EQ(detail.opened.size(), 1u);
    EXPECT_EQ(detail.opened[0].mode, kPhonebookKindRUIM);
    EXPECT_FALSE(detail.opened[0].full);
    EXPECT_EQ(detail.opened[0].name, "Dora");
    // Copy asks where to, without offering the R-UIM itself; Cancel copies nothing.
    QTest::mouseClick(window->GetDlgItem(kIdcPbCopy), Qt::LeftButton);
    ASSERT_EQ(destination.asked.size(), 1u);
    // The destination dialog receives the current kind, which it disables, and whether an R-UIM
    // exists.
    EXPECT_EQ(destination.asked[0], (std::pair<int, bool>{kPhonebookKindRUIM, true}));
    // No destination was scripted, so the copy is abandoned and the PC keeps its three contacts.
    EXPECT_EQ(set.PC().GetCount(), 3);
}

TEST_P(PhonebookWindows, DetailDialogModesAndTypingLimits)
{
    // Refusals on confirming are shown through the scripted message prompt, so their texts can be
    // read back.
    CPhoneBookDetail full(message);
    full.detail.caption = GetText(contacts::kTextNewContactCaption);
    full.Create();
    for (int id = kIdcDetailName; id <= kIdcDetailName; ++id)
        EXPECT_TRUE(full.GetDlgItem(id)->isVisible());
    for (int id : {kIdcDetailHome, kIdcDetailOffice, kIdcDetailEmail, kIdcDetailRemark})
        EXPECT_TRUE(full.GetDlgItem(id)->isVisible()) << id;

    // A double-byte name stops after six characters, a Latin one after 12.
    auto *name = full.Item<QLineEdit>(kIdcDetailName);
    // With double-byte characters, the limit becomes the byte count of the first six characters
    // once six are typed, so the seventh and eighth are refused.
    Type(name, QString::fromUtf8("王小明李四五六七"));
    EXPECT_EQ(name->text(), QString::fromUtf8("王小明李四五"));
    name->clear();
    // A name without double-byte characters stops at 12 bytes, which here is 12 characters.
    Type(name, QStringLiteral("Maximilianus Augustus"));
    EXPECT_EQ(name->text(), QStringLiteral("Maximilianus"));
    name->clear();
    // Mixed text follows the same rule: after six characters, the limit is their bytes, so the
    // seventh is refused.
    Type(name, QString::fromUtf8("王a小b明c李"));
    EXPECT_EQ(name->text(), QString::fromUtf8("王a小b明c"));
    // Numbers take digits, '*' and '#' only.
    auto *home = full.Item<QLineEdit>(kIdcDetailHome);
    Type(home, QStringLiteral("01x0-*#5"));
    EXPECT_EQ(home->text(), QStringLiteral("010*#5"));
    Type(full.Item<QPlainTextEdit>(kIdcDetailRemark), QStringLiteral("first"));
    carddash_ui_testing::SaveShot(full, Shot("phonebook-detail"));

    // Confirming: the name is required, then some number.
    name->clear();
    home->clear();
    // The checks run in order: an empty name is reported first, and with a name present the
    // missing number is reported next.
    QTest::mouseClick(full.GetDlgItem(IDC_OK), Qt::LeftButton);
    EXPECT_FALSE(full.Ended());
    name->setText(QStringLiteral("Li"));
    QTest::mouseClick(full.GetDlgItem(IDC_OK), Qt::LeftButton);
    EXPECT_FALSE(full.Ended());
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextPbNoName), GetText(kTextPbNoNumber)}));
    // A name set longer than the dialog keeps is refused on confirming.
    name->setText(QStringLiteral("Maximilianus A"));
    Type(full.Item<QLineEdit>(kIdcDetailOffice), QStringLiteral("021"));
    QTest::mouseClick(full.GetDlgItem(IDC_OK), Qt::LeftButton);
    EXPECT_FALSE(full.Ended());
    EXPECT_NE(message.Texts().back().find("12"), std::string::npos);
    name->setText(QStringLiteral("Li"));
    // The remark stops at 512 bytes while typing.
    auto *remark = full.Item<QPlainTextEdit>(kIdcDetailRemark);
    // 510 bytes are set directly, so only two of the three typed characters fit under the 512-byte
    // remark limit.
    remark->setPlainText(QString(510, QLatin1Char('r')));
    Type(remark, QStringLiteral("xyz"));
    EXPECT_EQ(ToAnsi(remark->toPlainText()).size(), 512u);
    remark->setPlainText(QStringLiteral("first"));
    QTest::mouseClick(full.GetDlgItem(IDC_OK), Qt::LeftButton);
    ASSERT_TRUE(full.Ended());
    EXPECT_EQ(full.detail.name, "Li");
    EXPECT_EQ(full.detail.office, "021");
    EXPECT_EQ(full.detail.remark, "first");

    // R-UIM mode: name and mobile only, a shorter dialog, 20 digits.
    CPhoneBookDetail ruim(message);
    ruim.detail.caption = GetText(contacts::kTextNewContactCaption);
    ruim.detail.mode = kPhonebookKindRUIM;
    ruim.detail.full = false;
    ruim.Create();
    // Label 1185 + 2 is the home box's label, since the labels follow the order of the boxes.
    for (int id : {kIdcDetailHome, kIdcDetailOffice, kIdcDetailEmail, kIdcDetailRemark, kIdcDetailNameLabel + 2})
        EXPECT_FALSE(ruim.GetDlgItem(id)->isVisible()) << id;
    EXPECT_LT(ruim.height(), full.height() - 100);
    const QRect mobileBox = ruim.GetDlgItem(kIdcDetailMobile)->geometry();
    // In the shortened dialog, OK moves up below the mobile box and stays inside the dialog's
    // height.
    EXPECT_GT(ruim.GetDlgItem(IDC_OK)->geometry().top(), mobileBox.bottom());
    EXPECT_LT(ruim.GetDlgItem(IDC_OK)->geometry().bottom(), ruim.height());
    auto *mobile = ruim.Item<QLineEdit>(kIdcDetailMobile);
    // In R-UIM mode the mobile box takes 20 digits, so 25 typed digits keep the first 20.
    Type(mobile, QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(mobile->text(), QStringLiteral("12345678901234567890"));
    Type(ruim.Item<QLineEdit>(kIdcDetailName), QString::fromUtf8("王小明"));
    carddash_ui_testing::SaveShot(ruim, Shot("phonebook-detail-ruim"));
    // The data card keeps 32.
    CPhoneBookDetail device(message);
    device.detail.mode = kPhonebookKindCard;
    device.detail.full = false;
    device.Create();
    // In data card mode the mobile box keeps the 32-digit number limit.
    Type(device.Item<QLineEdit>(kIdcDetailMobile), QString(40, QLatin1Char('9')));
    EXPECT_EQ(device.Item<QLineEdit>(kIdcDetailMobile)->text().size(), 32);
}

TEST_P(PhonebookWindows, ChoiceDialogsOfferAndAnswer)
{
    // The second argument says an R-UIM is present. With the PC as current kind, the PC option is
    // disabled and the R-UIM, the first remaining option, is checked.
    CDlgPhoneBookSelect select(nullptr, true);
    select.currentKind = kPhonebookKindPC;
    select.Create();
    EXPECT_FALSE(select.GetDlgItem(kIdcSelectPC)->isEnabled());
    EXPECT_TRUE(select.Item<QRadioButton>(kIdcSelectPC + 1)->isChecked());
    carddash_ui_testing::SaveShot(select, Shot("phonebook-select"));
    select.Item<QRadioButton>(kIdcSelectPC + 2)->setChecked(true);
    QTest::mouseClick(select.GetDlgItem(IDC_OK), Qt::LeftButton);
    ASSERT_TRUE(select.Ended());
    EXPECT_EQ(select.Chosen(), kPhonebookKindCard);

    // Without an R-UIM its option is hidden, and with no current kind set, the PC is checked
    // first.
    CDlgPhoneBookSelect noRuim(nullptr, false);
    noRuim.Create();
    EXPECT_TRUE(noRuim.GetDlgItem(kIdcSelectPC + 1)->isHidden());
    EXPECT_TRUE(noRuim.Item<QRadioButton>(kIdcSelectPC)->isChecked());

    // The empty home number disables its option. Each enabled option shows its label text followed
    // by the number, and Chosen returns the number itself.
    CDlgPhoneBookDialSelect dial("13900000003", "", "02155550003");
    dial.Create();
    EXPECT_FALSE(dial.GetDlgItem(kIdcDialMobile + 1)->isEnabled());
    EXPECT_TRUE(dial.Item<QRadioButton>(kIdcDialMobile)->isChecked());
    EXPECT_EQ(dial.GetDlgItemText(kIdcDialMobile + 2), GetText(kTextPbOffice) + ":02155550003");
    carddash_ui_testing::SaveShot(dial, Shot("phonebook-dial-select"));
    dial.Item<QRadioButton>(kIdcDialMobile + 2)->setChecked(true);
    QTest::mouseClick(dial.GetDlgItem(IDC_OK), Qt::LeftButton);
    ASSERT_TRUE(dial.Ended());
    EXPECT_EQ(dial.Chosen(), "02155550003");
}

TEST_P(PhonebookWindows, SearchFindsDeletesAndHandsBack)
{
    // A card entry whose name differs from the PC's Wang only in case and extra words, used to
    // show matching across stores.
    card.storages[kCodeDevice].entries[5] = {"wang li", "13800000005", 5};
    CDlgSearchPB search(false, set, message, confirm, progress);
    search.Create();
    CFindList &list = *search.List();
    auto find = [&](const char *name, const char *number) {
        search.SetDlgItemText(kIdcSearchName, name);
        search.SetDlgItemText(kIdcSearchNumber, number);
        QTest::mouseClick(search.GetDlgItem(kIdcSearchFind), Qt::LeftButton);
    };
    // By name: every number of the PC's Wang first, then the card's wang li.
    find("WANG", "");
    EXPECT_EQ(Column(list, 0), (QStringList{"Wang", "Wang", "wang li"}));
    EXPECT_EQ(Column(list, 1), (QStringList{"13900000001", "01088880001", "13800000005"}));
    EXPECT_EQ(Column(list, 2), (QStringList{Text(139), Text(139), Text(221)}));
    EXPECT_FALSE(search.GetDlgItem(kIdcSearchDelete)->isEnabled());
    // By number: one row per matching number.
    find("", "0000");
    EXPECT_EQ(Column(list, 1),
              (QStringList{"13900000001", "13900000003", "13800000006", "13800000007", "13800000005"}));
    // By both.
    find("a", "555");
    EXPECT_EQ(Column(list, 1), QStringList{"02155550003"});
    // Enter searches too.
    search.SetDlgItemText(kIdcSearchName, "wang");
    search.SetDlgItemText(kIdcSearchNumber, "");
    QTest::keyClick(search.GetDlgItem(kIdcSearchName), Qt::Key_Return);
    ASSERT_EQ(list.model()->rowCount(), 3);
    Select(list, {0});
    EXPECT_TRUE(search.GetDlgItem(kIdcSearchCall)->isEnabled());
    carddash_ui_testing::SaveShot(search, Shot("phonebook-search"));

    // Delete Wang's home number and the card entry (Delete key on the list).
    Select(list, {1, 2});
    EXPECT_FALSE(search.GetDlgItem(kIdcSearchCall)->isEnabled());
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(confirm.Asked(), 1);
    EXPECT_EQ(Column(list, 1), QStringList{"13900000001"});
    int index = -1;
    ASSERT_TRUE(set.PC().Find(contacts::TPhoneBookItem("Wang", "13900000001"), &index, true));
    // Deleting a PC row removes only that number. The contact stays, with an empty home number.
    EXPECT_EQ(set.PC().Contact(index)->home, "");
    EXPECT_EQ(card.storages[kCodeDevice].entries.count(5), 0u);

    // Message hands the selected rows back in row order.
    find("", "0000");
    // The selection is made as rows 3 then 1, but Selection returns the pairs in row order, so row
    // 1's number comes first.
    Select(list, {3, 1});
    QTest::mouseClick(search.GetDlgItem(kIdcSearchMessage), Qt::LeftButton);
    ASSERT_TRUE(search.Ended());
    EXPECT_EQ(search.Action(), kPbActionMessage);
    ASSERT_EQ(search.Selection().size(), 2u);
    EXPECT_EQ(search.Selection()[0].number, Column(list, 1)[1].toStdString());
    EXPECT_EQ(search.Selection()[1].number, Column(list, 1)[3].toStdString());
}

// The name generator gives each run a Chinese or English suffix, matching the screenshot suffix
// from Shot.
INSTANTIATE_TEST_SUITE_P(Languages, PhonebookWindows, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace

// The phonebook window as the running dashboard opens it, against the
// simulated card: the main window's phonebook button opens it, contacts
// are copied from the PC to the data card (one card entry per number) and
// back (an entry the PC already holds is noted once), Find leads to the
// search window, and Message (there and in the phonebook) addresses the
// main window's write panel.
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgPhoneBook.h"
#include "carddash/ui/DlgSearchPB.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinStore.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>

using namespace carddash;
using namespace carddash::ui;
using carddash::contacts::TPhoneBookItem;
using carddash::contacts::TPhoneBookItemEx;
using carddash_ui_testing::Language;

namespace {

using carddash_ui_testing::WhenModal;

class PhonebookOnCard : public carddash_ui_main_testing::DashboardOnCard {
protected:
    void SetUp() override
    {
        DashboardOnCard::SetUp();
        StartCard([](cardsim::Options &options) {
            options.state.phonebook.storages["ME"].last = 20;
            options.state.phonebook.storages["ME"].entries[7] =
                cardsim::PhonebookEntry::FromUtf8("13500000009", "Zhao");
        });
        if (HasFatalFailure()) return;
        OpenRunning();
    }
    std::vector<std::string> CardEntries()
    {
        std::vector<std::string> out;
        const cardsim::CardState state = card->Card().State();
        for (const auto &[index, entry] : state.phonebook.storages.at("ME").entries)
            out.push_back(std::to_string(index) + ":" + entry.number + ":" + entry.NameUtf8());
        return out;
    }
};

TEST_P(PhonebookOnCard, CopiesContactsBetweenThePcAndTheCardAndFindsThem)
{
    contacts::CPhonebookPC &pc = window->Session().set.PC();
    pc.Add(TPhoneBookItemEx("Wang", "13900000001", "01088880001", "02155550001"));
    pc.Add(TPhoneBookItemEx("Li", "13900000002"));
    ASSERT_TRUE(window->GetDlgItem(kIdcPhonebook)->isEnabled());

    // PC -> card: every number of the selected contacts becomes an entry.
    bool ran = false;
    WhenModal<CDlgPhoneBook>([&](CDlgPhoneBook &book) {
        ran = true;
        EXPECT_EQ(book.Location(), PhonebookLocation::PC);
        book.List()->selectAll();
        QTest::mouseClick(book.GetDlgItem(kIdcPbCopy), Qt::LeftButton);
        // The data card shows what the card now holds.
        book.ChooseLocation(1, 0);
        EXPECT_EQ(book.List()->Count(), 5);
        carddash_ui_testing::SaveShot(book, Shot("phonebook-card-copied"));
        // Card -> PC, every row: Zhao is new; Wang's three numbers and Li's
        // mobile are theirs already (noted once), so Wang stays one contact.
        QTest::mouseClick(book.GetDlgItem(kIdcPbCopyAll), Qt::LeftButton);
        QTest::mouseClick(book.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    });
    QTest::mouseClick(window->GetDlgItem(kIdcPhonebook), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(CardEntries(), (std::vector<std::string>{"1:13900000002:Li", "2:13900000001:Wang", "3:01088880001:Wang",
                                                       "4:02155550001:Wang", "7:13500000009:Zhao"}));
    int index = -1;
    EXPECT_TRUE(pc.Find(TPhoneBookItem("Zhao", "13500000009"), &index, true));
    EXPECT_FALSE(pc.Find(TPhoneBookItem("Wang", "01088880001"), &index, true));
    EXPECT_EQ(pc.GetCount(), 3);
    ASSERT_TRUE(pc.Find(TPhoneBookItem("Wang", "13900000001"), &index, true));
    EXPECT_EQ(*pc.Contact(index), TPhoneBookItemEx("Wang", "13900000001", "01088880001", "02155550001"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(contacts::kTextDuplicatesOnce)});

    // Find closes the phonebook and opens the search window; Message there
    // hands the found numbers to the main window's write panel.
    bool searched = false;
    WhenModal<CDlgPhoneBook>([&](CDlgPhoneBook &book) {
        WhenModal<CDlgSearchPB>([&](CDlgSearchPB &search) {
            searched = true;
            search.SetDlgItemText(kIdcSearchName, "zhao");
            QTest::mouseClick(search.GetDlgItem(kIdcSearchFind), Qt::LeftButton);
            EXPECT_EQ(search.Rows().rowCount(), 2) << "the PC contact and the card entry";
            carddash_ui_testing::SaveShot(search, Shot("phonebook-search-card"));
            search.List()->selectAll();
            QTest::mouseClick(search.GetDlgItem(kIdcSearchMessage), Qt::LeftButton);
        });
        QTest::mouseClick(book.GetDlgItem(kIdcPbFind), Qt::LeftButton);
    });
    QTest::mouseClick(window->GetDlgItem(kIdcPhonebook), Qt::LeftButton);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return searched && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(window->Controller().CurrentPanel(), kPanelWriteMessage);
    ASSERT_GE(window->RightWrite()->Recipients().Count(), 1);
    EXPECT_EQ(window->RightWrite()->Recipients().Rows()[0].number, "13500000009");

    // Message from the phonebook with two rows: the write panel addressed to both, in row order.
    WhenModal<CDlgPhoneBook>([&](CDlgPhoneBook &book) {
        book.List()->selectRow(0);
        book.List()->selectionModel()->select(book.List()->model()->index(1, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(book.GetDlgItem(kIdcPbMessage), Qt::LeftButton);
    });
    QTest::mouseClick(window->GetDlgItem(kIdcPhonebook), Qt::LeftButton);
    EXPECT_EQ(window->RightWrite()->Recipients().Rows(),
              (std::vector<TNamedNumber>{{"Li", "13900000002"}, {"Wang", "13900000001"}}));
}

INSTANTIATE_TEST_SUITE_P(Languages, PhonebookOnCard, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace

// Measures the read-message panel with a full PC inbox: 9999 messages whose
// numbers are matched to names in a full PC phonebook (9999 contacts; three
// messages in four come from a contact's mobile, home or office number, one
// in ten of those written with its last 10 digits only, which the
// 10-character comparison brings together; the rest from unknown numbers), on the offscreen platform
// unless QT_QPA_PLATFORM names another. In one run:
//  - without a window: loading "Phonebook.txt" and "SMSRecv.txt" (read,
//    parse, newest-first sort), and the names of all 9999 messages matched
//    into list rows (the number index built anew, then one lookup per
//    distinct number);
//  - the window: showing the PC inbox in the read panel (from another view:
//    the box observed, its records copied, the names matched, the list
//    filled and the panel painted), with the number index already built and
//    after a phonebook change (the index built anew as part of the showing).
// Usage: sms_panels_bench [rounds=20]
#include "card/CardMessages.h"
#include "card/SMSFile.h"
#include "card/SMSSession.h"
#include "card/SMSStore.h"
#include "card/contacts/PhonebookSession.h"
#include "card/contacts/PhonebookSet.h"
#include "carddash/ui/ProgressDialog.h"
#include "carddash/ui/SMSPanels.h"
#include "platform/FileUtil.h"

#include "BenchTiming.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace carddash;
using namespace carddash::contacts;
using namespace carddash::ui;

using bench::Measure;
using bench::Print;
using bench::Stats;

namespace {

constexpr int kContacts = 9999;
constexpr int kMessages = 9999;

class NoCardPhonebooks : public IPhonebookSession {
public:
    IPhonebookAPI *PhonebookAPI() override { return nullptr; }
    bool IsOnlineLocked() override { return false; }
    bool HasRuim() override { return false; }
    void Post(DashEvent) override {}
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void OnCardPhonebookLoaded(const std::string &, bool) override {}

private:
    std::recursive_mutex m_cardLock;
};

class NoCardMessages : public ISMSSession {
public:
    explicit NoCardMessages(CPhonebookSet &set) : m_set(set) {}
    ISMSAPI *SMSAPI() override { return nullptr; }
    bool IsOnlineLocked() override { return false; }
    std::string FirmwareVersion() override { return {}; }
    void Post(DashEvent) override {}
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void RunCardWork(std::function<void()> job) override { job(); }
    bool PauseCardWork(uint32_t) override { return true; }
    void SetStatusPolling(bool) override {}
    bool ConfirmSentMessages() override { return false; }
    std::string GetNameByNumber(const std::string &number) override { return m_set.GetNameByNumber(number); }
    bool CardPresent() override { return false; }

private:
    CPhonebookSet &m_set;
    std::recursive_mutex m_cardLock;
};

// Nothing is asked while the panel is measured.
class Silent : public IMessagePrompt, public IDeleteConfirmation {
public:
    int ShowMessageText(const std::string &, unsigned) override { return platform::IDOK; }
    bool ConfirmDelete() override { return false; }
};

std::string Digits(std::mt19937 &random, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('0' + random() % 10);
    return out;
}

std::string Name(std::mt19937 &random, int i)
{
    static const char *const family[] = {"\xCD\xF5", "\xC0\xEE", "\xD5\xC5", "\xC1\xF5", "\xB3\xC2"}; // GBK
    static const char *const given[] = {"Alex", "Bella", "Chen", "Dmitri", "Eva", "Farid", "Grace", "Hiro"};
    if (i % 4 == 0) return std::string(family[random() % 5]) + family[random() % 5] + std::to_string(i % 97);
    return std::string(given[random() % 8]) + " " + std::to_string(random() % 100000);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The data: 9999 contacts, 9999 messages.
    NoCardPhonebooks phonebookSession;
    CPhonebookSet set(phonebookSession);
    std::mt19937 random(11);
    std::vector<std::string> numbers;
    for (int i = 0; i < kContacts; ++i) {
        std::string mobile = "13" + Digits(random, 9);
        std::string home = i % 3 == 0 ? "010" + Digits(random, 8) : "";
        std::string office = i % 5 == 0 ? "021" + Digits(random, 8) : "";
        for (const std::string &n : {mobile, home, office})
            if (!n.empty()) numbers.push_back(n);
        set.PC().Add(TPhoneBookItemEx(Name(random, i), mobile, home, office));
    }
    std::vector<TSMSRecord> records;
    const int64_t now = std::time(nullptr);
    for (int i = 0; i < kMessages; ++i) {
        TSMSRecord r;
        if (i % 4 == 3) {
            r.number = "15" + Digits(random, 9); // nobody's
        } else {
            r.number = numbers[random() % numbers.size()];
            if (i % 10 == 0) r.number = r.number.substr(r.number.size() - 10);
        }
        r.time = now - i * 600;
        r.text = i % 2 ? std::string("Meeting moved to ") + std::to_string(i % 24) + ":00, see you there"
                       : std::string(40, '\0');
        if (i % 2 == 0)
            for (size_t k = 0; k < r.text.size(); k += 2) {
                r.text[k] = '\xD6';
                r.text[k + 1] = '\xD0';
            }
        r.state = i % 5 == 0 ? 1 : 0;
        records.push_back(r);
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "sms_panels_bench").string();
    std::filesystem::create_directories(folder);
    const std::string phonebookFile = folder + "/Phonebook.txt";
    const std::string inboxFile = folder + "/SMSRecv.txt";
    if (!set.PC().Save(phonebookFile) || !platform::WriteFileAtomically(inboxFile, FormatSMSFile(records))) {
        std::fprintf(stderr, "cannot write the files in %s\n", folder.c_str());
        return 1;
    }
    set.PC().SetAutoSaveFile({});

    std::printf("%d PC messages, %d PC contacts, %d rounds, platform %s\n", kMessages, kContacts, rounds,
                qPrintable(QApplication::platformName()));

    // Without a window: the same data loaded and matched.
    NoCardPhonebooks loadSession;
    CPhonebookSet loadedSet(loadSession);
    CSMSBox loadedInbox;
    Print("load Phonebook.txt and SMSRecv.txt (no window)", Measure(rounds, nullptr, [&] {
              loadedSet.PC().Load(phonebookFile);
              loadedInbox.LoadFromFile(inboxFile);
          }));
    loadedSet.PC().SetAutoSaveFile({});
    CSMSRows rows([&](const std::string &number) { return loadedSet.GetNameByNumber(number); });
    int named = 0;
    Print("match the names of 9999 messages into rows (no window)",
          Measure(
              rounds,
              [&] {
                  // A change of the phonebook: the number index is built anew.
                  loadedSet.PC().Add(TPhoneBookItemEx("Zed", "19900000000"));
                  loadedSet.PC().Delete(loadedSet.PC().GetCount() - 1);
              },
              [&] { rows.Assign(loadedInbox.Snapshot()); }));
    const std::string unknown = loadedSet.GetNameByNumber("0");
    for (int i = 0; i < rows.Count(); ++i)
        named += rows.At(i).name != unknown;
    std::printf("rows %d, with a contact's name %d\n", rows.Count(), named);

    // The window: the read panel showing the PC inbox.
    CSMSStore store;
    if (!store.PCInbox().LoadFromFile(inboxFile)) return 1;
    NoCardMessages messageSession(set);
    Silent silent;
    CQtProgressRunner progress;
    CCardMessages messages(messageSession, store, silent, progress);
    auto names = [&](const std::string &number) { return set.GetNameByNumber(number); };
    CDlgRightPanelReadSMS panel(nullptr, ReadPanelServices{messages, silent, names, {}}, nullptr);
    panel.resize(353, 294);
    panel.show();
    const SMSView pcInbox{SMSFolder::Inbox, SMSLocation::PC};
    const SMSView card{SMSFolder::Inbox, SMSLocation::Card};
    set.GetNameByNumber("0"); // the index built once
    Print("show the PC inbox: observe, copy, match, fill, paint", Measure(
                                                                      rounds, [&] { panel.SetView(card); },
                                                                      [&] {
                                                                          panel.SetView(pcInbox);
                                                                          panel.grab();
                                                                      }));
    Print("the same after a phonebook change (index built anew)", Measure(
                                                                      rounds,
                                                                      [&] {
                                                                          panel.SetView(card);
                                                                          set.PC().Add(TPhoneBookItemEx("Zed", "1"));
                                                                          set.PC().Delete(set.PC().GetCount() - 1);
                                                                      },
                                                                      [&] {
                                                                          panel.SetView(pcInbox);
                                                                          panel.grab();
                                                                      }));
    const std::string counter = panel.CounterText();
    const int shown = panel.CurrentList()->model()->rowCount();
    std::printf("counter %s, rows shown %d\n", counter.c_str(), shown);
    Print("paint only (no change)", Measure(rounds, nullptr, [&] { panel.grab(); }));
    std::filesystem::remove_all(folder);
    return shown == kMessages ? 0 : 1;
}

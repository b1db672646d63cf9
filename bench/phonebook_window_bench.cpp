// Measures the phonebook window with a full PC phonebook (9999 contacts,
// every third with a home number, every fifth with an office number, one
// name in four in Chinese), on the offscreen platform unless
// QT_QPA_PLATFORM names another:
//  - without a window: loading "Phonebook.txt" into the PC store (read and
//    parse), and sorting the store by name;
//  - the window: opening it (sort, fill the list, show and paint it), and a
//    click on the name column (sort the store the other way, refill the
//    list, paint it) until the painted picture is ready.
// Usage: phonebook_window_bench [rounds=20]
#include "card/contacts/PhonebookSession.h"
#include "card/contacts/PhonebookSet.h"
#include "carddash/ui/DlgPhoneBook.h"
#include "carddash/ui/PhoneBookDialogs.h"

#include "card/ProgressThread.h"

#include "BenchTiming.h"

#include <QApplication>
#include <QHeaderView>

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

class NoCardSession : public IPhonebookSession {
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

// Nothing is asked while the window is measured.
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

    NoCardSession session;
    CProgressRunner runner;
    CPhonebookSet set(session, &runner);
    std::mt19937 random(7);
    for (int i = 0; i < kContacts; ++i) {
        std::string mobile = "13" + Digits(random, 9);
        std::string home = i % 3 == 0 ? "010" + Digits(random, 8) : "";
        std::string office = i % 5 == 0 ? "021" + Digits(random, 8) : "";
        set.PC().Add(TPhoneBookItemEx(Name(random, i), mobile, home, office, i % 7 == 0 ? "a@example.com" : "",
                                      i % 11 == 0 ? "remark" : ""));
    }
    const std::string folder = (std::filesystem::temp_directory_path() / "phonebook_window_bench").string();
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/Phonebook.txt";
    if (!set.PC().Save(file)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return 1;
    }

    std::printf("%d PC contacts, %d rounds, platform %s\n", kContacts, rounds,
                qPrintable(QApplication::platformName()));
    // Without a window.
    CPhonebookPC loaded;
    Print("load Phonebook.txt into the store (no window)", Measure(rounds, nullptr, [&] { loaded.Load(file); }));
    loaded.SetAutoSaveFile({});
    bool ascending = true;
    Print("sort the store by name, flipping (no window)", Measure(rounds, nullptr, [&] {
              loaded.Sort(ascending);
              ascending = !ascending;
          }));
    set.PC().SetAutoSaveFile({});

    // The window.
    Silent silent;
    CPhonebookDialogs dialogs(silent);
    CProgressRunner progress;
    const PhonebookWindowPrompts prompts{silent, silent, progress, dialogs, dialogs, dialogs};
    std::unique_ptr<CDlgPhoneBook> window;
    Print("open the window: sort, fill, show, paint",
          Measure(
              rounds, [&] { window.reset(); },
              [&] {
                  window = std::make_unique<CDlgPhoneBook>(false, set, prompts, CWindowHandle());
                  window->Create();
                  window->grab();
              }));
    if (window->List()->Count() != kContacts) {
        std::fprintf(stderr, "the list shows %d rows\n", window->List()->Count());
        return 1;
    }
    QHeaderView *header = window->List()->horizontalHeader();
    Print("name column click: sort, refill, paint", Measure(rounds, nullptr, [&] {
              emit header->sectionClicked(0);
              window->grab();
          }));
    // The order really flips: the first row differs between two clicks.
    const QString first = window->List()->model()->index(0, 0).data().toString();
    emit header->sectionClicked(0);
    const QString after = window->List()->model()->index(0, 0).data().toString();
    std::printf("first row after two clicks: \"%s\" then \"%s\"\n", qPrintable(first), qPrintable(after));
    Print("paint only (no change)", Measure(rounds, nullptr, [&] { window->grab(); }));
    std::filesystem::remove_all(folder);
    return first == after ? 1 : 0;
}

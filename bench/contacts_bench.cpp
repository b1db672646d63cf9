// Measures the contacts subsystem at its capacity:
//  - the names of 9999 message numbers (GetNameByNumber, as the message
//    list shows them) against a PC phonebook of 9999 contacts (mobile,
//    home and office numbers) and full card stores (data card 1-100,
//    emergency numbers 1-10, R-UIM 1-250), with five match rules; the
//    numbers are equal to stored ones, prefixed (rules), tails, card
//    numbers and unknown ones. "cold" includes building the indexes (the
//    first lookup after a change), "warm" is the list again. A sample is
//    checked against a walk over every contact (the answers must agree),
//    and the walk's time for the whole list is extrapolated from it.
//  - saving (format and atomic write) and loading (read and parse)
//    "Phonebook.txt" with the 9999 contacts.
// Usage: contacts_bench [rounds=20]
#include "card/contacts/PhonebookSession.h"
#include "card/contacts/PhonebookSet.h"

#include "BenchTiming.h"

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

using namespace carddash::contacts;

using bench::Measure;
using bench::Print;
using bench::Stats;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContacts = 9999;
constexpr int kMessages = 9999;

class NoCardSession : public IPhonebookSession {
public:
    IPhonebookAPI *PhonebookAPI() override { return nullptr; }
    bool IsOnlineLocked() override { return false; }
    bool HasRuim() override { return true; }
    void Post(carddash::DashEvent) override {}
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void OnCardPhonebookLoaded(const std::string &, bool) override {}

private:
    std::recursive_mutex m_cardLock;
};

std::string Digits(std::mt19937 &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('0' + random() % 10);
    return text;
}

// The lookup as a walk over every contact, three times per store.
bool Walk(CPhonebookSet &set, const CPBMatchRules &rules, const std::string &number, std::string &name)
{
    if (number.empty()) return false;
    for (CPhonebook *store : set.Stores())
        for (int pass = 1; pass <= 3; ++pass)
            for (int i = 0; i < store->GetCount(); ++i) {
                const TPhoneBookItem *record = store->GetAt(i);
                const TPhoneBookItemEx *contact = AsContact(record);
                for (const std::string *value :
                     {&record->mobile, contact ? &contact->home : nullptr, contact ? &contact->office : nullptr}) {
                    if (!value) continue;
                    bool match = pass == 1   ? number == *value
                                 : pass == 2 ? rules.MatchByRules(number, *value)
                                             : IsTailMatch(number, *value);
                    if (match) {
                        name = record->name;
                        return true;
                    }
                }
            }
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::mt19937 random(9999);
    NoCardSession session;
    CPhonebookSet set(session);
    CPBMatchRules rules({"+86xxxxxxxxxxx", "0086xxxxxxxxxxx", "17951xxxxxxxxxxx", "12593xxxxxxxxxxx", "0xxxxxxxxxxx"});
    set.SetMatchRules(&rules);

    std::vector<std::string> mobiles;
    for (int i = 0; i < kContacts; ++i) {
        std::string mobile = "13" + Digits(random, 9);
        std::string home = i % 3 == 0 ? "010" + Digits(random, 8) : "";
        std::string office = i % 5 == 0 ? "0" + Digits(random, 2) + Digits(random, 8) : "";
        std::string name = "\xC1\xAA\xCF\xB5\xC8\xCB" + std::to_string(i); // "联系人" + number
        set.PC().Add(TPhoneBookItemEx(name, mobile, home, office, "c" + std::to_string(i) + "@example.com",
                                      i % 7 == 0 ? "first line\r\nsecond line" : ""));
        mobiles.push_back(mobile);
    }
    struct {
        CPhonebookEmbed *store;
        int last;
    } cards[] = {{&set.Device(), 100}, {&set.Emergency(), 10}, {&set.Ruim(), 250}};
    std::vector<std::string> cardNumbers;
    for (auto card : cards) {
        card.store->BeginLoad(1, card.last);
        for (int i = 1; i <= card.last; ++i) {
            std::string number = "15" + Digits(random, 9);
            card.store->AppendLoaded("card" + std::to_string(i), number, i);
            cardNumbers.push_back(number);
        }
    }

    std::vector<std::string> numbers;
    for (int i = 0; i < kMessages; ++i) {
        const std::string &known = mobiles[random() % mobiles.size()];
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
            numbers.push_back(known);
            break; // equal
        case 4:
            numbers.push_back("+86" + known);
            break; // rule
        case 5:
            numbers.push_back("17951" + known);
            break; // rule
        case 6:
            numbers.push_back(known.substr(1));
            break; // 10-character tail
        case 7:
            numbers.push_back(cardNumbers[random() % cardNumbers.size()]);
            break; // card
        default:
            numbers.push_back("18" + Digits(random, 9));
            break; // unknown
        }
    }

    std::vector<std::string> names(numbers.size());
    size_t known = 0;
    auto lookupAll = [&] {
        known = 0;
        for (size_t i = 0; i < numbers.size(); ++i)
            known += set.FindNameByNumber(numbers[i], names[i]);
    };
    // Any change of a store rebuilds its index at the next lookup.
    auto touch = [&] { set.PC().Edit(*set.PC().GetAt(0), 0); };
    std::printf("contacts: PC %d, data card %d, emergency %d, R-UIM %d; %zu rules; %d numbers\n", set.PC().GetCount(),
                set.Device().GetCount(), set.Emergency().GetCount(), set.Ruim().GetCount(), rules.Rules().size(),
                kMessages);
    Print("GetNameByNumber x 9999, cold (indexes built)", Measure(rounds, touch, lookupAll));
    Print("GetNameByNumber x 9999, warm", Measure(rounds, nullptr, lookupAll));
    std::printf("  numbers with a name: %zu of %d\n", known, kMessages);

    // A sample against the walk.
    const int sample = 200;
    double walkMs = 0;
    int mismatches = 0;
    for (int i = 0; i < sample; ++i) {
        const std::string &number = numbers[(static_cast<size_t>(i) * 4999) % numbers.size()];
        std::string byIndex, byWalk;
        bool a = set.FindNameByNumber(number, byIndex);
        Clock::time_point start = Clock::now();
        bool b = Walk(set, rules, number, byWalk);
        walkMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (a != b || (a && byIndex != byWalk)) ++mismatches;
    }
    std::printf("  walk over every contact: %d of %d sampled answers differ; whole list by walking ~ %.0f ms\n",
                mismatches, sample, walkMs / sample * kMessages);

    std::string dir = (std::filesystem::temp_directory_path() / "contacts_benchXXXXXX").string();
    if (!mkdtemp(dir.data())) return 1;
    const std::string path = dir + "/Phonebook.txt";
    Print("save 9999 contacts (format + atomic write)", Measure(rounds, nullptr, [&] { set.PC().Save(path); }));
    CPhonebookPC loaded;
    Print("load 9999 contacts (read + parse)", Measure(rounds, nullptr, [&] { loaded.Load(path); }));
    std::printf("  file %ju bytes, %d contacts read back\n", static_cast<uintmax_t>(std::filesystem::file_size(path)),
                loaded.GetCount());
    std::filesystem::remove_all(dir);
    return mismatches == 0 && loaded.GetCount() == kContacts ? 0 : 1;
}

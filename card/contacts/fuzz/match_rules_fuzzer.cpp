// Fuzzes the "PBMatchRules.txt" reader and the name lookup behind it. The
// input is a rules file, a byte 0, then one number per line: the numbers
// become PC contacts (mobile, home and office in turn), and every number
// and each of its tails is looked up through the index and by walking
// every contact; both must name the same contact.
#include "card/contacts/MatchRules.h"
#include "card/contacts/NameIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace carddash::contacts;

namespace {

int Walk(CPhonebook &store, const CPBMatchRules &rules, const std::string &number)
{
    if (number.empty()) return -1;
    for (int pass = 1; pass <= 3; ++pass) {
        for (int i = 0; i < store.GetCount(); ++i) {
            const TPhoneBookItemEx *c = AsContact(store.GetAt(i));
            for (const std::string *value : {&c->mobile, &c->home, &c->office}) {
                bool match = pass == 1   ? number == *value
                             : pass == 2 ? !value->empty() && rules.MatchByRules(number, *value)
                                         : IsTailMatch(number, *value);
                if (match) return i;
            }
        }
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    size_t split = input.find('\0');
    std::string_view rulesText = input.substr(0, split);
    std::string_view numbersText = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    CPBMatchRules rules;
    rules.LoadFromText(rulesText);
    for (const std::string &rule : rules.Rules())
        if (rule.empty() || rule[0] == '#' || rule.find('X') != std::string::npos || rule.size() > kMatchRuleLineMax)
            __builtin_trap();

    std::vector<std::string> numbers;
    size_t start = 0;
    while (start <= numbersText.size() && numbers.size() < 60) {
        size_t end = numbersText.find('\n', start);
        if (end == std::string_view::npos) end = numbersText.size();
        numbers.emplace_back(numbersText.substr(start, std::min<size_t>(end - start, 40)));
        start = end + 1;
    }
    CPhonebookPC store;
    for (size_t i = 0; i < numbers.size(); i += 3)
        store.Add(TPhoneBookItemEx("c" + std::to_string(i), numbers[i], i + 1 < numbers.size() ? numbers[i + 1] : "",
                                   i + 2 < numbers.size() ? numbers[i + 2] : ""));
    CNameIndex index;
    CPhonebook *const stores[] = {&store};
    index.Build(stores, rules);
    for (const std::string &number : numbers)
        for (size_t cut = 0; cut <= number.size(); ++cut) {
            std::string probe = number.substr(cut);
            int found = 0, position = -1;
            if (!index.Find(probe, found, position)) position = -1;
            if (position != Walk(store, rules, probe)) __builtin_trap();
        }
    return 0;
}

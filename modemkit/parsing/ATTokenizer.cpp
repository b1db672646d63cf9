#include "ATTokenizer.h"

namespace modemkit {
namespace {

void AddTrimmed(std::vector<std::string> &fields, const char *begin, const char *end)
{
    while (end > begin && end[-1] == ' ') --end;
    if (end > begin) fields.emplace_back(begin, end);
}

} // namespace

const std::string &CATTokenizer::Field(size_t index) const
{
    static const std::string empty;
    return index < m_fields.size() ? m_fields[index] : empty;
}

void CATTokenizer::Split(const char *text, size_t length)
{
    m_fields.clear();
    const char *p = text;
    const char *end = text + length;
    while (p < end && *p == ' ') ++p;
    if (p == end) return;

    const char *colon = p;
    while (colon < end && *colon != ':') ++colon;
    if (colon == end) return;
    AddTrimmed(m_fields, p, colon);

    p = colon + 1;
    for (;;) {
        while (p < end && *p == ' ') ++p;
        if (p >= end) return;
        const char *next;
        if (*p == '"' || *p == '(') {
            const char close = *p == '"' ? '"' : ')';
            const char *q = p + 1;
            while (q < end && *q != close) ++q;
            if (q == end) return; // unterminated: splitting ends
            // An empty quoted text is a value the card sent on purpose (a
            // withheld caller number, a message without a number): it keeps
            // its place so that the fields behind it stay where they belong.
            if (q > p + 1 || close == '"') m_fields.emplace_back(p + 1, q);
            next = q + 1;
        } else {
            const char *q = p;
            while (q < end && *q != ',') ++q;
            AddTrimmed(m_fields, p, q);
            next = q;
        }
        while (next < end && *next != ',') ++next;
        if (next >= end) return;
        p = next + 1;
    }
}

} // namespace modemkit

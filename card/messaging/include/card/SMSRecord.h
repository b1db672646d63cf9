// One short message as the dashboard keeps it, and the observer of a
// message box.
#pragma once

#include <cstdint>
#include <string>

namespace carddash {

struct TSMSRecord {
    std::string number;   // the other party (ANSI bytes)
    int64_t time = 0;     // seconds since 1970 (UTC); shown in local time
    std::string text;     // line breaks are CR LF
    int32_t state = 0;    // 0 read, 1 unread, 2 sent, 3 unsent
    int32_t priority = 0; // 0 normal, 1 interactive, 2 urgent, 3 emergency
    int32_t validity = 0; // 0 one day, 1 two days, 2 one week, 3 one month ("Days:")
    int32_t id = 0;       // card storage index; 0 for messages made on the PC
    // The box's own name for the record while it holds it (never saved):
    // what an action on a selected message keeps while rows move.
    uint64_t key = 0;
};

// The same message: number, time and text equal (state, priority,
// validity and ID do not count).
inline bool SameMessage(const TSMSRecord &a, const TSMSRecord &b)
{
    return a.number == b.number && a.time == b.time && a.text == b.text;
}

// Told about changes of a box, with the box lock held, on the thread that
// changed it: copy what is needed and defer window work by posting.
class ISMSObserver {
public:
    virtual void OnInserted(int index, const TSMSRecord &record) = 0;
    virtual void OnReset() = 0;
    virtual void OnUpdated(int index, const TSMSRecord &record) = 0;

protected:
    ~ISMSObserver() = default;
};

} // namespace carddash

// The dashboard's events: what the device session, the message, phonebook
// and call parts and the system watches tell the main window. Each event is
// a small struct with what it carries and the window message number it has
// always had (kNumber); one sink (IDashEventSink) takes them from any
// thread and the main window handles them, in order, on its own thread.
//
// Every numbered window message of the dashboard's windows is named once,
// in kWindowMessages below; a compile-time check keeps the numbers apart.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace carddash {

// The card's message storages ("MT", "VM", "MO").
enum class CardStorage { Inbox, VoiceMail, Outbox };
const char *CardStorageName(CardStorage storage);

namespace events {

// New messages to announce: one that arrived (its priority), a voice-mail
// notice, or the unread card messages found by a reload after a connection.
struct NewMessages {
    static constexpr uint32_t kNumber = 1038;
    enum class Kind { Message, VoiceMail, Reloaded };
    Kind kind = Kind::Message;
    int priority = 0;
    int unread = 0; // Reloaded: how many unread card messages there are
};
// The card's message storage is full.
struct StorageFull {
    static constexpr uint32_t kNumber = 1039;
};
// A message arrived at this index of this storage.
struct MessageArrived {
    static constexpr uint32_t kNumber = 1040;
    CardStorage storage = CardStorage::Inbox;
    int index = 0;
};
// A dial-up state (platform::kRas... states).
struct DialState {
    static constexpr uint32_t kNumber = 1041;
    uint32_t state = 0;
};
// The signal: level 0 to 5, or no service.
struct Signal {
    static constexpr uint32_t kNumber = 1042;
    int level = 0;
    bool noService = false;
};
// The clock's time (seconds since 1970).
struct Clock {
    static constexpr uint32_t kNumber = 1043;
    int64_t time = 0;
};
// The dial thread ended (not after a shutdown); errorStays: on a dial error
// with no connection up, whose text the connect panel keeps.
struct DialEnded {
    static constexpr uint32_t kNumber = 1044;
    bool errorStays = false;
};
struct Connected {
    static constexpr uint32_t kNumber = 1045;
};
// A voice message was received.
struct VoiceMessage {
    static constexpr uint32_t kNumber = 1048;
};
// Show the stored network name in the connect panel's title.
struct NetworkName {
    static constexpr uint32_t kNumber = 1050;
};
// The system goes to sleep.
struct Suspend {
    static constexpr uint32_t kNumber = 1051;
};
// Contacts changed: names shown for numbers may have changed.
struct NamesChanged {
    static constexpr uint32_t kNumber = 1053;
};
// A device went away (the window checks whether it was the card).
struct DeviceRemoved {
    static constexpr uint32_t kNumber = 1059;
};
// The network type from the system mode: 0, 1, 2 or another value.
struct NetworkType {
    static constexpr uint32_t kNumber = 1061;
    int type = 0;
};

// ---- Our own: results of card work done off the window thread.

// The card's own phonebooks and the emergency list were loaded.
struct CardPhonebooksLoaded {
    static constexpr uint32_t kNumber = 1401;
};
// The card work of the program's end is done (connection, call, power):
// the window may close.
struct CloseWorkDone {
    static constexpr uint32_t kNumber = 1402;
};

} // namespace events

using DashEvent = std::variant<events::NewMessages, events::StorageFull, events::MessageArrived, events::DialState,
                               events::Signal, events::Clock, events::DialEnded, events::Connected,
                               events::VoiceMessage, events::NetworkName, events::Suspend, events::NamesChanged,
                               events::DeviceRemoved, events::NetworkType, events::CardPhonebooksLoaded,
                               events::CloseWorkDone>;

// The window message number of an event.
uint32_t EventNumber(const DashEvent &event);

// Takes the events for the main window; Post may be called from any thread
// and never waits for the window.
class IDashEventSink {
public:
    virtual void Post(DashEvent event) = 0;

protected:
    ~IDashEventSink() = default;
};

// ---- Every numbered window message of the dashboard's windows, once.
struct WindowMessage {
    uint32_t number;
    std::string_view name;
};

// The numbers the windows post to themselves or to their panels (tray
// icons, the call manager's events queued for the window, requests of the
// panels, panel-private notices); the events above carry theirs in kNumber.
constexpr uint32_t kMsgTrayMain = 1046;            // the main tray icon's callback
constexpr uint32_t kMsgIncomingCall = 1047;        // call queue: an incoming call
constexpr uint32_t kMsgShowDialPadLeft = 1049;     // main window: show the dial pad
constexpr uint32_t kMsgNumberSearch = 1052;        // main window: open the number search window
constexpr uint32_t kMsgCallConnected = 1055;       // call queue: the call connected
constexpr uint32_t kMsgCallNotice = 1056;          // call queue: a notice of the network
constexpr uint32_t kMsgCallRing = 1058;            // call queue: the far end rings
constexpr uint32_t kMsgTrayConnected = 1060;       // the connected tray icon's callback (as the main one's)
constexpr uint32_t kMsgLeftPanelOperator = 1062;   // left connect panel: show the operator name
constexpr uint32_t kMsgConnectPhase = 1063;        // right connect panel: a new phase
constexpr uint32_t kMsgRecordsChanged = 1480;      // connection-record panel: reload
constexpr uint32_t kMsgSMSRowsInserted = 1225;     // a message list: rows added
constexpr uint32_t kMsgSMSRowsReset = 1226;        // a message list: read the box again
constexpr uint32_t kMsgSMSRowsUpdated = 1227;      // a message list: rows changed
constexpr uint32_t kMsgShowScreenText = 1257;      // dial pad: a text on the phone screen
constexpr uint32_t kMsgSetProgress = 1792;         // progress dialog: position and text
constexpr uint32_t kMsgCallTimeChanged = 2134;     // call records: the totals changed
constexpr uint32_t kMsgShowErrorText = 2304;       // main window: an error text of the session
constexpr uint32_t kMsgHangUpDisplay = 2305;       // main window: the hang-up state
constexpr uint32_t kMsgReconnectingDisplay = 2306; // main window: the reconnecting state
constexpr uint32_t kMsgDialErrorText = 2307;       // main window: a dial error text
constexpr uint32_t kMsgStatusPolling = 2308;       // main window: status polling on or off
constexpr uint32_t kMsgCallDialing = 2320;         // call queue: a call is being dialled
constexpr uint32_t kMsgCallEnded = 2321;           // call queue: the call ended
constexpr uint32_t kMsgCallForwarded = 2322;       // call queue: the call was forwarded
constexpr uint32_t kMsgListUpdateItem = 2576;      // phonebook window: a row changed
constexpr uint32_t kMsgListDeleteRow = 2577;       // phonebook window: a row went
constexpr uint32_t kMsgFindDeleteRow = 2578;       // search window: a row went
constexpr uint32_t kMsgPageModified = 3135;        // options sheet: a page changed
constexpr uint32_t kMsgDashEvents = 1400;          // main window: events are waiting

namespace detail {
template <class Variant> struct EventNumbers;
template <class... E> struct EventNumbers<std::variant<E...>> {
    static constexpr std::array<WindowMessage, sizeof...(E)> value{WindowMessage{E::kNumber, "event"}...};
};
} // namespace detail

constexpr std::array<WindowMessage, 30> kWindowMessages{{
    {kMsgTrayMain, "TrayMain"},
    {kMsgIncomingCall, "IncomingCall"},
    {kMsgShowDialPadLeft, "ShowDialPadLeft"},
    {kMsgNumberSearch, "NumberSearch"},
    {kMsgCallConnected, "CallConnected"},
    {kMsgCallNotice, "CallNotice"},
    {kMsgCallRing, "CallRing"},
    {kMsgTrayConnected, "TrayConnected"},
    {kMsgLeftPanelOperator, "LeftPanelOperator"},
    {kMsgConnectPhase, "ConnectPhase"},
    {kMsgRecordsChanged, "RecordsChanged"},
    {kMsgSMSRowsInserted, "SMSRowsInserted"},
    {kMsgSMSRowsReset, "SMSRowsReset"},
    {kMsgSMSRowsUpdated, "SMSRowsUpdated"},
    {kMsgShowScreenText, "ShowScreenText"},
    {kMsgSetProgress, "SetProgress"},
    {kMsgCallTimeChanged, "CallTimeChanged"},
    {kMsgShowErrorText, "ShowErrorText"},
    {kMsgHangUpDisplay, "HangUpDisplay"},
    {kMsgReconnectingDisplay, "ReconnectingDisplay"},
    {kMsgDialErrorText, "DialErrorText"},
    {kMsgStatusPolling, "StatusPolling"},
    {kMsgCallDialing, "CallDialing"},
    {kMsgCallEnded, "CallEnded"},
    {kMsgCallForwarded, "CallForwarded"},
    {kMsgListUpdateItem, "ListUpdateItem"},
    {kMsgListDeleteRow, "ListDeleteRow"},
    {kMsgFindDeleteRow, "FindDeleteRow"},
    {kMsgPageModified, "PageModified"},
    {kMsgDashEvents, "DashEvents"},
}};

// True when no number appears twice among the events and the window messages.
constexpr bool WindowMessageNumbersAreDistinct()
{
    constexpr auto events = detail::EventNumbers<DashEvent>::value;
    std::array<uint32_t, events.size() + kWindowMessages.size()> all{};
    size_t n = 0;
    for (const auto &e : events) all[n++] = e.number;
    for (const auto &m : kWindowMessages) all[n++] = m.number;
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            if (all[i] == all[j]) return false;
    return true;
}
static_assert(WindowMessageNumbersAreDistinct(), "two window messages of the dashboard share a number");

} // namespace carddash

// DevService: the device service layer that the dashboard programs load at
// run time ("DevService.dll", or the alternative "Relayer.dll" with the same
// exports and interfaces). One root service wraps one card engine instance
// and hands out four sub-services: common device functions, short messages,
// phonebook and voice.
//
// Every interface below is an abstract class whose operations are all pure
// virtual and whose order is fixed: the program and the library agree on the
// slot of each operation, so never reorder, insert or remove one. The
// destructors are protected and not virtual (they occupy no slot): objects
// of the library are freed by the library, the program's handlers and
// observers by the program.
//
// Service result codes, written into the final "res" out-parameter of every
// service operation (a null res is allowed and ignored):
//   0 success, 1 failure, 2 no answer in time, 3 not supported here: the
//   operation, or the argument given (a number, code, name or message text
//   that the card cannot be sent because it would end or chain its command
//   line; nothing was sent).
// Action operations also return that code.
//
// Records are exchanged by pointer and hold standard strings, so the program
// and the library must be built with the same standard library. Texts are
// bytes in the ANSI code page.
#ifndef DEVSERVICE_H
#define DEVSERVICE_H

#include <cstdint>
#include <string>

// Result codes of the service operations.
constexpr int kDMResultOk = 0;
constexpr int kDMResultFailed = 1;
constexpr int kDMResultNoAnswer = 2;
constexpr int kDMResultNotSupported = 3; // also: an argument the card cannot be sent

// Card index marks of the records the program asks the library to make.
constexpr int32_t kNewSMSItemIndex = 0x3200; // 12800
constexpr int32_t kNewPBItemIndex = 0x333;   // 819

// Message box types (ISMSAPI::SelectStorage).
constexpr int kSMSBoxIncoming = 0;  // "MT"
constexpr int kSMSBoxOutgoing = 1;  // "MO"
constexpr int kSMSBoxVoiceMail = 4; // "VM"

// Phonebook storage types (IPhonebookAPI::SelectPB).
constexpr int kPBStorageRUIM = 0;      // "SM"
constexpr int kPBStorageEmergency = 2; // "EN"
constexpr int kPBStorageDevice = 4;    // "ME"

// A short message. State: 0 read, 1 unread, 2 sent, 3 unsent.
struct TSMSItem {
    int32_t year = 2000, month = 1, day = 1, hour = 12, minute = 1, second = 1;
    int32_t priority = 0;
    int32_t state = 3;
    std::string text;
    std::string number; // sender or recipient
    int32_t cardIndex = -1;
};

// A card phonebook entry.
struct TPBEntry {
    std::string name;
    std::string number;
    int32_t cardIndex = -1;
};

// The card's network time (IDMCommon::QueryCDMATime).
struct TCDMATime {
    int32_t year, month, day, hour, minute, second;
};

// A phonebook storage's range and text limits (IPhonebookAPI::GetPBCapacity).
struct TPBCapacity {
    int32_t lastIndex;
    int32_t firstIndex;
    int32_t maxNumberLength; // always 32
    int32_t maxNameLength;   // always 16
};

class IMessageBox;
class IPhonebook;

// ---- Program-side interfaces: implemented by the program, called by the
// library (events on the card engine's notification thread).

class IVoiceEventHandler {
public:
    virtual void OnCallOriginating(const std::string &number) = 0;        // 0
    virtual void OnCallIncoming(const std::string &number, int flag) = 0; // 1
    virtual void OnCallWaiting(const std::string &number) = 0;            // 2
    virtual void OnCallConnect(int value) = 0;                            // 3
    virtual void OnCallEnd() = 0;                                         // 4
    virtual void OnFlash() = 0;                                           // 5
    virtual void OnCallText(const std::string &text) = 0;                 // 6

protected:
    ~IVoiceEventHandler() = default;
};

class ISMSEventHandler {
public:
    virtual void OnSMSNew(int index) = 0; // 0
    virtual void OnSMSFull() = 0;         // 1

protected:
    ~ISMSEventHandler() = default;
};

class IMessageBoxObserver {
public:
    virtual void OnItemAdded(IMessageBox *box, int position) = 0;   // 0
    virtual void OnItemDeleted(IMessageBox *box, int position) = 0; // 1
    virtual void OnItemChanged(IMessageBox *box, int position) = 0; // 2

protected:
    ~IMessageBoxObserver() = default;
};

class IPhonebookObserver {
public:
    virtual void OnItemAdded(IPhonebook *phonebook, int position) = 0;   // 0
    virtual void OnItemDeleted(IPhonebook *phonebook, int position) = 0; // 1
    virtual void OnItemChanged(IPhonebook *phonebook, int position) = 0; // 2

protected:
    ~IPhonebookObserver() = default;
};

// Load-progress sinks: told about every card index a load visits, with the
// record read there, the box or phonebook capacity and the index's position.
class ISMSLoadProgress {
public:
    virtual void OnLoadProgress(const TSMSItem *item, int capacity, int index) = 0; // 0

protected:
    ~ISMSLoadProgress() = default;
};

class IPBLoadProgress {
public:
    virtual void OnLoadProgress(const TPBEntry *entry, int capacity, int index) = 0; // 0

protected:
    ~IPBLoadProgress() = default;
};

// ---- Library-side interfaces.

class IDMCommon {
public:
    virtual bool IsRUIMPresent(int *res) = 0;                                                  // 0
    virtual bool IsRUIMSupported(int *res) = 0;                                                // 1
    virtual bool IsRUIMLocked(int *res) = 0;                                                   // 2
    virtual int InputPin(const std::string &pin, int *res) = 0;                                // 3
    virtual int QueryPinCount(int *res) = 0;                                                   // 4
    virtual int QueryPukCount(int *res) = 0;                                                   // 5
    virtual int UnlockPuk(const std::string &puk, const std::string &newPin, int *res) = 0;    // 6
    virtual int ModifyPin(const std::string &oldPin, const std::string &newPin, int *res) = 0; // 7
    virtual int EnablePin(const std::string &pin, int enable, int *res) = 0;                   // 8
    virtual bool Reserved9(int *res) = 0;                                                      // 9
    virtual TCDMATime QueryCDMATime(int *res) = 0;                                             // 10
    virtual int QuerySignalLevel(int *res) = 0;                                                // 11: 0..5
    virtual int QuerySystemMode(int *res) = 0;                                                 // 12
    // The text stays valid until the next QueryVersion of any thread.
    virtual const char *QueryVersion(int *res) = 0;   // 13
    virtual bool Reserved14(int *res) = 0;            // 14
    virtual void Reserved15(int value, int *res) = 0; // 15
    virtual int QueryBaud(int *res) = 0;              // 16
    virtual int SetBaud(int baud, int *res) = 0;      // 17
    // which 1: incoming calls barred; any other value: outgoing calls barred.
    virtual bool IsCallLocked(int which, int *res) = 0;          // 18
    virtual int SetCallLock(int which, bool lock, int *res) = 0; // 19
    virtual void PowerOff(bool flag, int *res) = 0;              // 20
    // Bits 8-15 of the value (its second byte) are 2 when call audio runs through the PC.
    virtual void QueryAudioPath(int32_t *value, int *res) = 0; // 21
    // 0 HSD only, 1 1X only, 2 hybrid. A library that cannot tell leaves res as preset.
    virtual int QueryNetworkMode(int *res) = 0;                    // 22
    virtual void SetNetworkMode(int mode, int *res) = 0;           // 23
    virtual void Reserved24(int32_t *value, int *res) = 0;         // 24
    virtual uint16_t Reserved25(int value) = 0;                    // 25
    virtual int Reserved26(int code, void *buffer, int value) = 0; // 26
    virtual void SetEventHandler(void *handler) = 0;               // 27

protected:
    ~IDMCommon() = default;
};

class ISMSAPI {
public:
    virtual int SelectStorage(int type, int *res) = 0;                        // 0
    virtual int GetStorageInfo(int *total, int *used, int *res) = 0;          // 1
    virtual int ReadSMS(int index, TSMSItem *item, int unused, int *res) = 0; // 2
    virtual int DeleteSMS(int index, int *res) = 0;                           // 3
    virtual int WriteSMS(TSMSItem *item, int *res) = 0;                       // 4
    // Validity index 0..4: 1, 2, 7 or 30 days, or the network's default.
    virtual int SendSMS(TSMSItem *item, int validity, int *res) = 0; // 5
    virtual void AddEventHandler(ISMSEventHandler *handler) = 0;     // 6
    virtual void RemoveEventHandler(ISMSEventHandler *handler) = 0;  // 7
    virtual TSMSItem *NewSMSItem() = 0;                              // 8
    virtual void FreeSMSItem(TSMSItem *item) = 0;                    // 9

protected:
    ~ISMSAPI() = default;
};

// A cached message box. Records from GetItem belong to the box.
class IMessageBoxBase {
public:
    virtual void AddObserver(IMessageBoxObserver *observer) = 0;    // 0
    virtual void RemoveObserver(IMessageBoxObserver *observer) = 0; // 1
    virtual int GetCapacity() = 0;                                  // 2
    virtual int GetCount() = 0;                                     // 3
    virtual TSMSItem *GetItem(int position) = 0;                    // 4
    virtual bool Delete(int position) = 0;                          // 5
    virtual bool Add(TSMSItem *item, bool *exists) = 0;             // 6
    virtual bool SetState(int position, int state) = 0;             // 7
    virtual int GetUnreadCount() = 0;                               // 8
    virtual void Lock() = 0;                                        // 9
    virtual void Unlock() = 0;                                      // 10

protected:
    ~IMessageBoxBase() = default;
};

// A message box of the card.
class IMessageBox : public IMessageBoxBase {
public:
    virtual int Load(ISMSLoadProgress *progress, int *res) = 0;  // 11
    virtual bool IsLoaded() = 0;                                 // 12
    virtual void SetEventHandler(ISMSEventHandler *handler) = 0; // 13

protected:
    ~IMessageBox() = default;
};

class ISMS {
public:
    virtual int SendSMS(TSMSItem *item, int validity, int *res) = 0;        // 0
    virtual IMessageBox *GetInbox() = 0;                                    // 1
    virtual IMessageBox *GetOutbox() = 0;                                   // 2
    virtual ISMSAPI *GetSMSAPI() = 0;                                       // 3
    virtual IMessageBox *GetVoiceMailBox() = 0;                             // 4
    virtual int LoadInbox(ISMSLoadProgress *progress, int *res) = 0;        // 5
    virtual int LoadVoiceMailBox(ISMSLoadProgress *progress, int *res) = 0; // 6
    virtual int LoadOutbox(ISMSLoadProgress *progress, int *res) = 0;       // 7
    virtual void OnSMSNew(int index) = 0;                                   // 8
    virtual void OnSMSFull() = 0;                                           // 9

protected:
    ~ISMS() = default;
};

class IPhonebookAPI {
public:
    virtual int EnablePhonebook(bool enable, int *res) = 0;           // 0
    virtual int SelectPB(int type, int *res) = 0;                     // 1
    virtual int GetPBCapacity(TPBCapacity *capacity, int *res) = 0;   // 2
    virtual int ReadPBItem(int index, TPBEntry *entry, int *res) = 0; // 3
    // Names up to 16 bytes, numbers up to 32 bytes; longer ones are refused.
    virtual int WritePBItem(int index, const TPBEntry *entry, int *res) = 0; // 4
    virtual TPBEntry *NewPBItem() = 0;                                       // 5
    virtual void FreePBItem(TPBEntry *entry) = 0;                            // 6

protected:
    ~IPhonebookAPI() = default;
};

// A cached phonebook of the card. Entries from GetItem belong to it.
class IPhonebook {
public:
    virtual void AddObserver(IPhonebookObserver *observer) = 0;    // 0
    virtual void RemoveObserver(IPhonebookObserver *observer) = 0; // 1
    virtual int GetCapacity() = 0;                                 // 2
    virtual int GetCount() = 0;                                    // 3
    virtual TPBEntry *GetItem(int position) = 0;                   // 4
    virtual bool Delete(int position) = 0;                         // 5
    virtual bool Modify(int position, const TPBEntry *entry) = 0;  // 6
    virtual bool Add(const TPBEntry *entry, bool *exists) = 0;     // 7
    virtual int Load(IPBLoadProgress *progress, int *res) = 0;     // 8
    virtual bool IsLoaded() = 0;                                   // 9
    virtual int Find(const TPBEntry *entry) = 0;                   // 10
    virtual void ToggleSort() = 0;                                 // 11
    virtual void Reserved12(int first, int second) = 0;            // 12

protected:
    ~IPhonebook() = default;
};

class IPhonebookService {
public:
    virtual IPhonebook *GetMEPhonebook() = 0;     // 0
    virtual IPhonebook *GetRUIMPhonebook() = 0;   // 1
    virtual IPhonebook *GetENPhonebook() = 0;     // 2
    virtual IPhonebookAPI *GetPhonebookAPI() = 0; // 3

protected:
    ~IPhonebookService() = default;
};

class IVoiceService {
public:
    virtual int Call(const std::string &number, int *res) = 0;              // 0
    virtual int AcceptCall(int *res) = 0;                                   // 1
    virtual int HangupCall(int *res) = 0;                                   // 2
    virtual int SendFlash(const std::string &digits, int *res) = 0;         // 3
    virtual int PlainFlash4(int *res) = 0;                                  // 4
    virtual int PlainFlash5(int *res) = 0;                                  // 5
    virtual int PlainFlash6(int *res) = 0;                                  // 6
    virtual int PlainFlash7(int *res) = 0;                                  // 7
    virtual int SendDTMF(char digit, int *res) = 0;                         // 8
    virtual int PlayTone(int frequency, unsigned durationMs, int *res) = 0; // 9
    virtual int Reserved10(int *res) = 0;                                   // 10
    virtual int SetSpeakerVolume(uint8_t level, int *res) = 0;              // 11
    virtual int SetMicVolume(uint8_t level, int *res) = 0;                  // 12
    virtual int SetMute(int value, int *res) = 0;                           // 13
    virtual bool Reserved14(int *res) = 0;                                  // 14
    virtual void SetEventHandler(IVoiceEventHandler *handler) = 0;          // 15

protected:
    ~IVoiceService() = default;
};

// The root service: one card engine instance and its four sub-services,
// valid until ReleaseDMService.
class IDMService {
public:
    virtual IDMCommon *GetCommonService() = 0;            // 0
    virtual IVoiceService *GetVoiceService() = 0;         // 1
    virtual ISMS *GetSMSService() = 0;                    // 2
    virtual IPhonebookService *GetPhonebookService() = 0; // 3
    virtual void EnableLog(bool enable) = 0;              // 4

protected:
    ~IDMService() = default;
};

// The two exports, resolved by name at run time (C linkage):
//   CreateDMService: the root service on the card at port (a port name such
//   as "ttyUSB1" or a device path) and baud, or null when the card cannot be
//   reached there.
//   ReleaseDMService: frees a root service; null is ignored.
#if defined(__GNUC__)
#define DEVSERVICE_API __attribute__((visibility("default")))
#else
#define DEVSERVICE_API
#endif

extern "C" {
DEVSERVICE_API IDMService *CreateDMService(const std::string &port, int baud);
DEVSERVICE_API void ReleaseDMService(IDMService *service);
}

using CreateDMServiceFunction = IDMService *(*)(const std::string &port, int baud);
using ReleaseDMServiceFunction = void (*)(IDMService *service);
constexpr const char *kCreateDMServiceExport = "CreateDMService";
constexpr const char *kReleaseDMServiceExport = "ReleaseDMService";

#endif // DEVSERVICE_H

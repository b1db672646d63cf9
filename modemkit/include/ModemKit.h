/* ModemKit: the AT-command engine of the Velmar CDMA 1x / EV-DO data card,
 * behind a flat C interface. Every operation returns an int result code
 * (below). Texts are bytes in the ANSI code page (936 by default). */
#ifndef MODEMKIT_H
#define MODEMKIT_H

#include <stdint.h>

/* Result codes */
#define MODULE_OK 1               /* success */
#define MODULE_NO_ANSWER 2        /* no answer in time, or not sent (the module is stopped or being destroyed) */
#define MODULE_CARD_ERROR 3       /* the card answered ERROR */
#define MODULE_BAD_HANDLE 4       /* the handle is null, foreign or destroyed */
#define MODULE_START_FAILED 5     /* the port could not be opened or the threads not started */
#define MODULE_BAUD_FAILED 6      /* the PC side of the port refused the baud rate */
#define MODULE_NULL_ARGUMENT 7    /* a required pointer argument is null */
/* An argument that cannot be sent: it would end the command line, chain
 * another command to it or leave its field (a line break, ';', a quote in a
 * quoted field, a comma in a code, a message text holding the terminator of
 * a card that reads texts without a length, ...). Nothing is sent. */
#define MODULE_BAD_ARGUMENT 8
/* The card answered "+CME ERROR: n" or "+CMS ERROR: n": the result is
 * MODULE_EXTENDED_ERROR_BASE + n (the base alone when n is missing). */
#define MODULE_EXTENDED_ERROR_BASE 500

#if defined(__GNUC__)
#define MODEMKIT_API __attribute__((visibility("default")))
#else
#define MODEMKIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void *MODULE_HANDLE;

typedef struct TModuleTime {
    int year, month, day, hour, minute, second;
} TModuleTime;

typedef struct TModuleSMSItem {
    char text[180];
    char number[40];
    int priority;
    int state;
    int year, month, day, hour, minute, second;
} TModuleSMSItem; /* 252 bytes */

typedef struct TModulePBItem {
    char name[17];
    char number[33];
} TModulePBItem; /* 50 bytes */

typedef struct TModuleSMSListener {
    uintptr_t userData;
    void (*onNewMessage)(MODULE_HANDLE module, int index, uintptr_t userData);
    void (*onStorageFull)(MODULE_HANDLE module, uintptr_t userData);
} TModuleSMSListener;

/* New-message indications with the storage the card names in them
 * ("MT" the inbox, "VM" voice mail, "SM", ...), exactly as it sent the name. */
typedef struct TModuleSMSStorageListener {
    uintptr_t userData;
    void (*onNewMessage)(MODULE_HANDLE module, const char *storage, int index, uintptr_t userData);
} TModuleSMSStorageListener;

typedef struct TModuleCallListener {
    uintptr_t userData;
    void (*onOriginating)(const char *text, uintptr_t userData);
    void (*onConnected)(int value, uintptr_t userData);
    void (*onIncoming)(const char *number, uintptr_t userData);
    void (*onRing)(uintptr_t userData);
    void (*onEnded)(int value, uintptr_t userData);
    void (*onText)(const char *text, uintptr_t userData);
    void (*onFlash)(uintptr_t userData);
    void (*onWaiting)(const char *number, uintptr_t userData);
} TModuleCallListener;

/* Frame */
MODEMKIT_API MODULE_HANDLE Module_Create(void);
/* Refuses the handle from then on (MODULE_BAD_HANDLE), ends the calls that
 * other threads are making on it at once with MODULE_NO_ANSWER (nothing
 * more is sent to the card), drops the events not yet delivered and waits
 * for the callback in progress, so that no callback runs once it has
 * returned. It may be called from a callback, whose own call then goes on
 * to its end. The memory goes when the last call on the instance has left. */
MODEMKIT_API int Module_Destroy(MODULE_HANDLE h);
MODEMKIT_API int Module_Start(MODULE_HANDLE h, const char *port, int baud);
MODEMKIT_API int Module_Stop(MODULE_HANDLE h);
MODEMKIT_API int Module_ChangeCOMBaud(MODULE_HANDLE h, int baud);

/* Device queries */
MODEMKIT_API int Module_QuerySignal(MODULE_HANDLE h, int *signal);
MODEMKIT_API int Module_QueryBaud(MODULE_HANDLE h, int *baud);
MODEMKIT_API int Module_SetBaud(MODULE_HANDLE h, int baud);
MODEMKIT_API int Module_QueryCDMATime(MODULE_HANDLE h, TModuleTime *time);
MODEMKIT_API int Module_QueryVersion(MODULE_HANDLE h, char *buffer, int size);
MODEMKIT_API int Module_IsRUIMSupported(MODULE_HANDLE h, int *supported);
MODEMKIT_API int Module_RUIMPresent(MODULE_HANDLE h, int *present);
MODEMKIT_API int Module_IsRUIMLocked(MODULE_HANDLE h, int *locked);
MODEMKIT_API int Module_PoweroffRegedit(MODULE_HANDLE h, int unused);

/* Unsolicited events: callbacks run on the module's notification thread,
 * one at a time, in arrival order. The records stay owned by the caller and
 * must stay valid while configured. */
MODEMKIT_API int Module_ConfigSMSListener(MODULE_HANDLE h, TModuleSMSListener *listener);
MODEMKIT_API int Module_ConfigCallListener(MODULE_HANDLE h, TModuleCallListener *listener);
/* A second record for new messages, called for every new-message indication
 * after the TModuleSMSListener record (both may be configured). The storage
 * text is valid only during the call. Null switches it off. Result 1, or 4
 * for a bad handle. */
MODEMKIT_API int Module_ConfigSMSStorageListener(MODULE_HANDLE h, TModuleSMSStorageListener *listener);

/* Text arguments are checked before anything is sent (MODULE_BAD_ARGUMENT):
 * numbers (recipients, dialled numbers, phonebook numbers, flash digits)
 * hold only digits, '*', '#', '+', A to D, the pauses P, W, T and ',', and
 * space, '-', '(', ')', '.'; DTMF digits only digits, '*', '#' and A to D;
 * PINs, PUKs and passwords only printable ASCII without space, ',', ';' and
 * '"'; storage names only up to 16 letters and digits; phonebook names no
 * control characters (and not the byte 0x80 first). A message text may hold
 * any byte (line breaks included) on the cards that are sent its length; on
 * the family-1 cards, which read it up to its terminator, it may not hold
 * 0x1A or 0x1B (nor the code units 0x001A, 0x001B in UCS-2 form).
 * Message texts read from the card keep every byte as sent (line breaks
 * included); nothing inside a text is ever taken for a line of the card. */

/* Short messages */
MODEMKIT_API int Module_ReadSMS(MODULE_HANDLE h, const char *storage, int index, TModuleSMSItem *item);
MODEMKIT_API int Module_SendSMS(MODULE_HANDLE h, const char *text, const char *number, int priority, int validity);
MODEMKIT_API int Module_DeleteSMS(MODULE_HANDLE h, const char *storage, int index);
MODEMKIT_API int Module_GetSMSStorageInfo(MODULE_HANDLE h, const char *storage, int info[2]);

/* Phonebook */
MODEMKIT_API int Module_SelectPB(MODULE_HANDLE h, const char *storage);
MODEMKIT_API int Module_GetPBCapacity(MODULE_HANDLE h, int *first, int *last);
MODEMKIT_API int Module_ReadPBItem(MODULE_HANDLE h, int index, TModulePBItem *item);
MODEMKIT_API int Module_ModifyPBItem(MODULE_HANDLE h, const TModulePBItem *item, int index);
MODEMKIT_API int Module_EnablePhonebook(MODULE_HANDLE h, int enable);

/* PIN, PUK and call barring */
MODEMKIT_API int Module_InputPin(MODULE_HANDLE h, const char *pin);
MODEMKIT_API int Module_UnlockPuk(MODULE_HANDLE h, const char *puk, const char *newPin);
MODEMKIT_API int Module_EnablePin(MODULE_HANDLE h, const char *pin, int enable);
MODEMKIT_API int Module_ModifyPin(MODULE_HANDLE h, const char *oldPin, const char *newPin);
MODEMKIT_API int Module_QueryPinCount(MODULE_HANDLE h, int *count);
MODEMKIT_API int Module_QueryPukCount(MODULE_HANDLE h, int *count);
MODEMKIT_API int Module_IsAILocked(MODULE_HANDLE h, int *locked);
MODEMKIT_API int Module_IsAOLocked(MODULE_HANDLE h, int *locked);
MODEMKIT_API int Module_SetAILock(MODULE_HANDLE h, int lock);
MODEMKIT_API int Module_SetAOLock(MODULE_HANDLE h, int lock);
/* The facility password of the "AI" and "AO" locks ("7391" unless set). */
MODEMKIT_API int Module_SetLockPassword(MODULE_HANDLE h, const char *password);

/* Voice calls */
MODEMKIT_API int Module_Call(MODULE_HANDLE h, const char *number);
MODEMKIT_API int Module_AcceptCall(MODULE_HANDLE h);
MODEMKIT_API int Module_HangupCall(MODULE_HANDLE h);
MODEMKIT_API int Module_SendFlash(MODULE_HANDLE h, const char *digits);
MODEMKIT_API int Module_SendDTMF(MODULE_HANDLE h, const char *digits);
MODEMKIT_API int Module_PlayTone(MODULE_HANDLE h, int frequency, int level, int duration);
MODEMKIT_API int Module_QuerySpeakerVolume(MODULE_HANDLE h, int *level);
MODEMKIT_API int Module_SetSpeakerVolume(MODULE_HANDLE h, int level);
MODEMKIT_API int Module_QueryMicVolume(MODULE_HANDLE h, int *level);
MODEMKIT_API int Module_SetMicVolume(MODULE_HANDLE h, int level);
MODEMKIT_API int Module_SetMute(MODULE_HANDLE h, int value);

/* Any command line: sends command (one line, without the final carriage
 * return, which the engine adds) and waits up to timeoutMs for the card's
 * final result: MODULE_OK, MODULE_CARD_ERROR, MODULE_EXTENDED_ERROR_BASE + n,
 * or MODULE_NO_ANSWER after the time-out. Commands go to the card one at a
 * time with those of every other operation.
 *
 * When answerPrefix is not null, the first answer line whose prefix (the
 * text before its colon, such as "+ZAUDIO" in "+ZAUDIO: 2") equals it is
 * copied to answer, from the prefix to the end of the line, zero-terminated
 * and cut to answerSize - 1 bytes; answer is "" when no such line came (or
 * the result is not MODULE_OK). While the command waits, such lines go to it
 * and not to the listener records, so do not wait for the prefix of an
 * unsolicited event ("+CMTI", "RING", "+CLIP", ...). answer may be null when
 * answerPrefix is.
 *
 * MODULE_NULL_ARGUMENT: command is null, or answerPrefix is given without
 * answer. MODULE_BAD_ARGUMENT, and nothing is sent: the command is not one
 * line (empty, longer than 255 bytes, or holding a control character such
 * as a carriage return or line feed), answerPrefix is empty or a final result
 * ("OK", "ERROR", "+CME ERROR", "+CMS ERROR"), answerSize is below 1 while
 * answer is used, or timeoutMs is below 1.
 * Not for commands that expect more than their line (the text after
 * AT+CMGS, say): the card would take the next command as that text.
 *
 * Example: Module_ExecuteCommand(h, "AT+ZNETMODE?", "+ZNETMODE", line,
 * sizeof line, 1000) gives MODULE_OK with line "+ZNETMODE: 2". */
MODEMKIT_API int Module_ExecuteCommand(MODULE_HANDLE h, const char *command, const char *answerPrefix, char *answer,
                                       int answerSize, int timeoutMs);

/* Log file */
MODEMKIT_API void EnableLog(int enable);
MODEMKIT_API void SetLogFileName(const char *path);
MODEMKIT_API void LogString(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* MODEMKIT_H */

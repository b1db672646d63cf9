/* ModemKit: the AT-command engine of the Velmar CDMA 1x / EV-DO data card,
 * behind a flat C interface. Every operation returns an int result code:
 *   1 success, 2 no answer in time (or not sent), 3 the card answered ERROR,
 *   500 + n extended error n, 4 bad handle, 5 start failure,
 *   6 baud change failure, 7 a required pointer is null.
 * Texts are bytes in the ANSI code page (936 by default). */
#ifndef MODEMKIT_H
#define MODEMKIT_H

#include <stdint.h>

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

/* Log file */
MODEMKIT_API void EnableLog(int enable);
MODEMKIT_API void SetLogFileName(const char *path);
MODEMKIT_API void LogString(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* MODEMKIT_H */

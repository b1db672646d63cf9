// Message boxes with the Windows type flags and button results. The window
// layer installs a host that shows real boxes; until then (and in console
// programs) the console host prints the box and answers its default button.
// Texts are bytes in the ANSI code page.
#pragma once

#include <string>

namespace platform {

// Buttons (low 4 bits of the type).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

class IMessageBoxHost {
public:
    virtual ~IMessageBoxHost() = default;
    // Shows a modal box (owned by the application's main window when there
    // is one) and returns the button pressed. Called from any thread.
    virtual int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) = 0;
};

// The button a box of this type answers when nobody can press one.
int DefaultButton(unsigned type);

// Prints "[caption] text" to the standard error and answers the default button.
class ConsoleMessageBoxHost : public IMessageBoxHost {
public:
    int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override;
};

// The host in force: the console host unless another was installed.
IMessageBoxHost &CurrentMessageBoxHost();
// Installs a host (null restores the console host). The caller keeps ownership.
void SetMessageBoxHost(IMessageBoxHost *host);

} // namespace platform

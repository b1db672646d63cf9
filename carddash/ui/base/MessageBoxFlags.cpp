// The layout of a message box from its Windows type flags.
#include "carddash/ui/MessageBoxFlags.h"

#include "platform/Locale.h"
#include "platform/MessageBox.h"

#include <algorithm>

namespace carddash::ui {

using namespace platform;

MessageBoxLayout DescribeMessageBox(unsigned type)
{
    MessageBoxLayout layout;
    // Bits 0xF0 pick the icon. Any other value leaves the layout's default icon.
    switch (type & 0xF0) {
    case MB_ICONERROR:
        layout.icon = MessageIcon::Error;
        break;
    case MB_ICONQUESTION:
        layout.icon = MessageIcon::Question;
        break;
    case MB_ICONWARNING:
        layout.icon = MessageIcon::Warning;
        break;
    case MB_ICONINFORMATION:
        layout.icon = MessageIcon::Information;
        break;
    default:
        break;
    }
    // The low four bits pick the buttons. Zero or an unknown value gives OK alone.
    switch (type & 0xF) {
    case MB_OKCANCEL:
        layout.buttons = {IDOK, IDCANCEL};
        break;
    case MB_ABORTRETRYIGNORE:
        layout.buttons = {IDABORT, IDRETRY, IDIGNORE};
        break;
    case MB_YESNOCANCEL:
        layout.buttons = {IDYES, IDNO, IDCANCEL};
        break;
    case MB_YESNO:
        layout.buttons = {IDYES, IDNO};
        break;
    case MB_RETRYCANCEL:
        layout.buttons = {IDRETRY, IDCANCEL};
        break;
    default:
        layout.buttons = {IDOK};
        break;
    }
    // The default button comes from the type's flags through platform::DefaultButton.
    layout.defaultButton = DefaultButton(type);
    // Escape (and the close box) answers Cancel when there is one; a box
    // with OK alone answers OK; Yes/No and Abort/Retry/Ignore cannot be
    // escaped.
    auto has = [&](int id) {
        return std::find(layout.buttons.begin(), layout.buttons.end(), id) != layout.buttons.end();
    };
    // For example, MB_YESNOCANCEL escapes with Cancel and MB_OK with OK, while MB_YESNO leaves
    // escapeButton at its default.
    if (has(IDCANCEL))
        layout.escapeButton = IDCANCEL;
    else if (layout.buttons.size() == 1)
        layout.escapeButton = IDOK;
    return layout;
}

std::string StandardButtonText(int result, int language)
{
    // Only Simplified Chinese gets translated texts. Every other language gets English. The "&"
    // marks the mnemonic letter, which OK and Cancel do not have.
    bool chinese = language == kLangChineseSimplified;
    switch (result) {
    case IDOK:
        return chinese ? "确定" : "OK";
    case IDCANCEL:
        return chinese ? "取消" : "Cancel";
    case IDABORT:
        return chinese ? "中止(&A)" : "&Abort";
    case IDRETRY:
        return chinese ? "重试(&R)" : "&Retry";
    case IDIGNORE:
        return chinese ? "忽略(&I)" : "&Ignore";
    case IDYES:
        return chinese ? "是(&Y)" : "&Yes";
    case IDNO:
        return chinese ? "否(&N)" : "&No";
    // A result that is no standard button gets an empty text.
    default:
        return {};
    }
}

} // namespace carddash::ui

// What a message box of each Windows type shows and answers.
#include "carddash/ui/MessageBoxFlags.h"

#include "platform/Locale.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace carddash::ui;
using namespace platform;

// Each Windows type should describe its buttons in order, its default button, its Escape answer
// and its icon. The default is the first button unless MB_DEFBUTTON2 or MB_DEFBUTTON3 picks
// another. Escape answers IDCANCEL when the box has that button, and IDOK for an OK-only box.
TEST(MessageBoxFlagsTest, ButtonsDefaultAndEscapeOfEachType)
{
    struct Case {
        unsigned type;
        std::vector<int> buttons;
        // The button that Enter answers, as given by the MB_DEFBUTTON flag or else the first
        // button.
        int defaultButton;
        // 0 means Escape answers nothing, as for the Yes/No and Abort/Retry/Ignore boxes, which
        // have no Cancel button.
        int escapeButton;
        MessageIcon icon;
    } cases[] = {
        {MB_OK, {IDOK}, IDOK, IDOK, MessageIcon::None},
        {MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, IDOK, MessageIcon::Information},
        {MB_OKCANCEL | MB_ICONWARNING, {IDOK, IDCANCEL}, IDOK, IDCANCEL, MessageIcon::Warning},
        {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL, MessageIcon::None},
        {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, 0, MessageIcon::Question},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0, MessageIcon::Question},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL, MessageIcon::None},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0, MessageIcon::Error},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL, MessageIcon::None},
    };
    for (const Case &c : cases) {
        MessageBoxLayout layout = DescribeMessageBox(c.type);
        // Each failure prints the type in hex, so that its flags can be read.
        EXPECT_EQ(layout.buttons, c.buttons) << std::hex << c.type;
        EXPECT_EQ(layout.defaultButton, c.defaultButton) << std::hex << c.type;
        EXPECT_EQ(layout.escapeButton, c.escapeButton) << std::hex << c.type;
        EXPECT_EQ(layout.icon, c.icon) << std::hex << c.type;
    }
}

// Button texts follow the language id passed in. The English Yes carries its "&" mnemonic, while
// OK and Cancel have none.
TEST(MessageBoxFlagsTest, ButtonTextsFollowTheUserLanguage)
{
    EXPECT_EQ(StandardButtonText(IDOK, kLangChineseSimplified), "确定");
    EXPECT_EQ(StandardButtonText(IDNO, kLangChineseSimplified), "否(&N)");
    EXPECT_EQ(StandardButtonText(IDOK, kLangEnglishUS), "OK");
    EXPECT_EQ(StandardButtonText(IDYES, kLangEnglishUS), "&Yes");
    EXPECT_EQ(StandardButtonText(IDCANCEL, kLangEnglishUS), "Cancel");
}

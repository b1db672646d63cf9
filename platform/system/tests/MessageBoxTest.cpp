// The message-box host: default buttons and installing a host.
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(MessageBox, DefaultButtonOfEachType)
{
    struct Case {
        unsigned type;
        int button;
    } cases[] = {
        {MB_OK | MB_ICONWARNING, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {0xF, IDOK},
    };
    // MB_DEFBUTTON2 and MB_DEFBUTTON3 choose the second or third button of the set. The type 0xF,
    // none of the listed sets, gives IDOK.
    for (const Case &c : cases) EXPECT_EQ(DefaultButton(c.type), c.button) << c.type;
}

TEST(MessageBox, InstalledHostReceivesTheBoxes)
{
    struct Recorder : IMessageBoxHost {
        int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override
        {
            seen = caption + "|" + text + "|" + std::to_string(type);
            return IDNO;
        }
        std::string seen;
    } recorder;
    SetMessageBoxHost(&recorder);
    EXPECT_EQ(CurrentMessageBoxHost().ShowMessageBox("t", "c", MB_YESNO), IDNO);
    // The host gets text and caption in that order, and MB_YESNO is 4.
    EXPECT_EQ(recorder.seen, "c|t|4");
    SetMessageBoxHost(nullptr);
    // With the host removed, a fallback answers MB_YESNO with IDYES, its default button.
    EXPECT_EQ(CurrentMessageBoxHost().ShowMessageBox("console", "box", MB_YESNO), IDYES);
}

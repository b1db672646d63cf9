// The lock-code question: the caption, the three answers against a real
// lock-code file, and the wiping of typed codes.
#include "card/LockCodePrompt.h"
#include "card/LockCodeStore.h"
#include "card/SecretText.h"
#include "card/TextTable.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <optional>

using namespace carddash;
using card_pin_testing::ScriptedPasswordDialog;

namespace {

class LockCodePromptTest : public ::testing::Test {
protected:
    // Loads the English table so the default caption can be compared as plain text.
    void SetUp() override { ASSERT_TRUE(TextTable().LoadFile(CARDDASH_LOCALIZE_DIR "/en/resource.txt")); }
    void TearDown() override { TextTable().LoadFromText(""); }
    platform_testing::TempEnvironment env;
};

TEST_F(LockCodePromptTest, TheCaptionIsTheCallersOrText327)
{
    // An empty caption falls back to the text behind kTextEnterPassword; any other is returned as
    // given.
    EXPECT_EQ(PasswordCaption(""), "Please enter the password");
    EXPECT_EQ(PasswordCaption("Lock code"), "Lock code");
}

TEST_F(LockCodePromptTest, OnlyTheStoredCodeExactlyIsAccepted)
{
    // A store on a fresh temporary path holding the code 12aB; each case gets a new dialog with a
    // single scripted answer.
    CLockCodeStore store(env.root + "/CardShim.dll");
    ASSERT_TRUE(store.SetCode("12aB", 1));
    struct Case {
        std::optional<std::string> typed; // nothing: Cancel
        LockCodeAnswer answer;
    } cases[] = {
        {"12aB", LockCodeAnswer::Accepted},        {"12ab", LockCodeAnswer::Rejected},
        {"12aB ", LockCodeAnswer::Rejected},       {"", LockCodeAnswer::Rejected},
        {std::nullopt, LockCodeAnswer::Cancelled},
    };
    // Matching is exact: a case change, a trailing space and an empty entry all count as wrong,
    // and only a cancel gives Cancelled. Called without a caption, the dialog receives an empty
    // one.
    for (const Case &c : cases) {
        ScriptedPasswordDialog dialog;
        if (c.typed)
            dialog.AnswerOk(*c.typed);
        else
            dialog.AnswerCancel();
        EXPECT_EQ(AskLockCode(dialog, store), c.answer) << c.typed.value_or("(cancel)");
        EXPECT_EQ(dialog.captions, std::vector<std::string>{""});
    }
}

TEST_F(LockCodePromptTest, WithoutAStoredCodeOnlyAnEmptyEntryMatches)
{
    // Nothing was ever written at this path, so the store holds no code; an empty entry then
    // matches and any other entry does not.
    CLockCodeStore store(env.root + "/missing/CardShim.dll");
    ScriptedPasswordDialog dialog;
    dialog.AnswerOk("");
    dialog.AnswerOk("1234");
    EXPECT_EQ(AskLockCode(dialog, store, "caption"), LockCodeAnswer::Accepted);
    EXPECT_EQ(AskLockCode(dialog, store, "caption"), LockCodeAnswer::Rejected);
    EXPECT_EQ(dialog.captions, (std::vector<std::string>{"caption", "caption"}));
}

TEST(SecretTextTest, WipingOverwritesTheWholeBuffer)
{
    std::string code = "98765432109876543210"; // long enough to live on the heap
    const char *bytes = code.data();
    const size_t capacity = code.capacity();
    // The wipe keeps the buffer in place, so every byte up to the old capacity can be read back
    // and must be zero.
    WipeText(code);
    EXPECT_TRUE(code.empty());
    EXPECT_EQ(code.data(), bytes);
    for (size_t i = 0; i < capacity; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    // A copy taken before the CSecretText goes out of scope keeps its text; only the secret's own
    // buffer is wiped.
    std::string seen;
    {
        CSecretText secret("1234");
        seen = secret.Text();
    }
    EXPECT_EQ(seen, "1234");
}

} // namespace

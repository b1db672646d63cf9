// The dial pad's rules: the keyboard table, the cancel key's long press and
// the star key's halves, the phone screen's lines, the record view's text
// and buttons, the number line and the volume scale.
#include "carddash/ui/DialPadRules.h"
#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;

namespace {

TEST(DialPadRules, KeyboardTableNeedsItsShiftState)
{
    struct Case {
        int key;
        bool shift;
        char expected;
    };
    const Case cases[] = {
        {'0', false, '0'},
        {'9', false, '9'},
        {'8', true, '*'},
        {'3', true, '#'},
        {'8', false, '8'},
        {'3', false, '3'},
        {'5', true, 0},
        {VK_NUMPAD0, false, '0'},
        {VK_NUMPAD0 + 7, false, '7'},
        {VK_NUMPAD0 + 7, true, 0},
        {VK_MULTIPLY, false, '*'},
        {VK_ADD, false, '+'},
        {VK_OEM_PLUS, true, '+'},
        {VK_OEM_PLUS, false, 0},
        {VK_BACK, false, 'C'},
        {VK_DELETE, false, 'C'},
        {VK_BACK, true, 0},
        {VK_ESCAPE, false, 'H'},
        {0x0D, false, 0} /* Enter */,
        {'A', false, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyboardKey(c.key, c.shift), c.expected) << c.key << " shift " << c.shift;
}

TEST(DialPadRules, CancelKeyHeldThreeSecondsClearsAndTheStarKeysLeftEdgeGivesStar)
{
    EXPECT_EQ(CancelKeyFor(10000, 10000), 'C');
    EXPECT_EQ(CancelKeyFor(10000, 12999), 'C');
    EXPECT_EQ(CancelKeyFor(10000, 13000), 'A');
    EXPECT_EQ(CancelKeyFor(10000, 60000), 'A');
    // Typing a number: the left edge gives '*', the rest '+'. In a call the
    // key sends a tone, and there is no '+' tone: it is '*' wherever it is
    // released.
    struct Case {
        int releaseX;
        bool inCall;
        char expected;
    };
    for (const Case &c : {Case{0, false, '*'}, Case{23, false, '*'}, Case{24, false, '+'}, Case{60, false, '+'},
                          Case{0, true, '*'}, Case{24, true, '*'}, Case{60, true, '*'}})
        EXPECT_EQ(StarKeyFor(StarFlagFor(c.releaseX), c.inCall), c.expected) << c.releaseX << " in call " << c.inCall;
}

TEST(DialPadRules, ScreenLinesBreakAtTheWidthWithoutSplittingADoubleByteCharacter)
{
    // A line fits while it has at most five bytes.
    auto fits = [](const std::string &line) { return line.size() <= 5; };
    EXPECT_EQ(WrapScreenText("1234567890ab", fits), (std::vector<std::string>{"12345", "67890", "ab"}));
    EXPECT_EQ(WrapScreenText("12\r\n34\n\n5", fits), (std::vector<std::string>{"12", "34", "", "5"}));
    // "a" then three GBK characters (two bytes each): a character that would
    // pass the fifth byte starts the next line whole.
    const std::string zhong = "\xD6\xD0", wen = "\xCE\xC4", zi = "\xD7\xD6";
    EXPECT_EQ(WrapScreenText("a" + zhong + wen + zi, fits), (std::vector<std::string>{"a" + zhong + wen, zi}));
    EXPECT_EQ(WrapScreenText("ab" + zhong + wen, fits), (std::vector<std::string>{"ab" + zhong, wen}));
    // Nothing fits: every character still gets a line of its own.
    EXPECT_EQ(WrapScreenText("x" + zhong, [](const std::string &) { return false; }),
              (std::vector<std::string>{"x", zhong}));
    EXPECT_TRUE(WrapScreenText("", fits).empty());
}

class DialPadTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("TZ", "UTC");
        env.Set("LANG", "en_US.UTF-8");
        tzset();
        ASSERT_TRUE(TextTable().LoadFile(CARDDASH_UI_LOCALIZE_DIR "/en/resource.txt"));
    }
    void TearDown() override
    {
        TextTable().LoadFromText("");
        env.Unset("TZ");
        tzset();
    }
    platform_testing::TempEnvironment env;
};

TEST_F(DialPadTexts, RecordViewShowsALongNumberOverTwoLines)
{
    voice::TCallRecord record{voice::kCallOutgoing, "123456789012345678901234567890", "", 1210064703, 3725};
    const std::string text = RecordDetailText(record, "Dialled calls");
    const std::string indent(7, ' ');
    // The indented number line has 37 characters: broken after the 34th.
    EXPECT_EQ(text, "Dialled calls\r\n" + indent + "123456789012345678901234567\r\n890\r\n" + indent +
                        FormatDateTime(1210064703, kDateTimeFull) + "\r\n" + indent + "01:02:05\r\n");
    // A short number and a name: each on its own line.
    record.number = "10086";
    record.name = "Li Lei";
    EXPECT_EQ(RecordDetailText(record, "Last call"), "Last call\r\n" + indent + "Li Lei\r\n" + indent + "10086\r\n" +
                                                         indent + FormatDateTime(1210064703, kDateTimeFull) + "\r\n" +
                                                         indent + "01:02:05\r\n");
    EXPECT_EQ(RecordButtonStates("10086", ""), (RecordButtons{true, true, true}));
    EXPECT_EQ(RecordButtonStates("10086", "Li Lei"), (RecordButtons{true, true, false}));
    EXPECT_EQ(RecordButtonStates("", ""), (RecordButtons{false, false, false}));
}

TEST_F(DialPadTexts, NumberLineShowsTheNameAboveTheNumber)
{
    voice::TCallRecord call{voice::kCallOutgoing, "10086", "", 0, 0};
    EXPECT_EQ(NumberLine(call, ""), "10086");
    EXPECT_EQ(NumberLine(call, "Service"), "Service\r\n10086");
    call.name = "Given";
    EXPECT_EQ(NumberLine(call, "Service"), "Given\r\n10086") << "the name given when dialling wins";
    call.number.clear();
    EXPECT_EQ(NumberLine(call, ""), GetText(kTextUnknownName));
}

TEST(DialPadRules, VolumeLevelsScaleToTheSoundLibrarysRange)
{
    EXPECT_EQ(ScaleVolume(4, 0, 65535), 65535);
    EXPECT_EQ(ScaleVolume(2, 0, 65535), 32767);
    EXPECT_EQ(ScaleVolume(0, 0, 65535), 0);
    EXPECT_EQ(ScaleVolume(9, 0, 100), 100) << "clamped to 4";
    EXPECT_EQ(ScaleVolume(-1, 0, 100), 0);
}

} // namespace

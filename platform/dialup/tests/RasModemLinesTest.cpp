// The pure parts of the dial-up layer: the modem's result codes and the
// RAS errors they mean, the commands the direct back end sends, the
// error texts, and the choice of the back end.
#include "RasModemLines.h"

#include "platform/FileUtil.h"
#include "platform/Ras.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace platform::ras;
using platform_testing::TempEnvironment;

// Each case classifies one modem line and then maps that result to the RAS error it means after a
// dial, with no extended report. Matching ignores case and surrounding spaces ("connect 115200", "
// OK "). Both spellings of the missing dial tone match, and "+CME ERROR: 3" counts as a plain
// ERROR. An echo or any other line is None, which a dial counts as no answer; OK after a dial is
// an unrecognized response.
TEST(RasModemLines, ResultCodesAndTheirErrors)
{
    struct Case {
        const char *line;
        ModemResult result;
        uint32_t error;
    } cases[] = {
        {"CONNECT", ModemResult::Connect, kRasOk},
        {"CONNECT 3100000", ModemResult::Connect, kRasOk},
        {"connect 115200", ModemResult::Connect, kRasOk},
        {"NO CARRIER", ModemResult::NoCarrier, kRasErrorNoCarrier},
        {"NO DIALTONE", ModemResult::NoDialtone, kRasErrorNoDialtone},
        {"NO DIAL TONE", ModemResult::NoDialtone, kRasErrorNoDialtone},
        {"BUSY", ModemResult::Busy, kRasErrorLineBusy},
        {"NO ANSWER", ModemResult::NoAnswer, kRasErrorNoAnswer},
        {"ERROR", ModemResult::Error, kRasErrorFromDevice},
        {"+CME ERROR: 3", ModemResult::Error, kRasErrorFromDevice},
        {" OK ", ModemResult::Ok, kRasErrorUnrecognizedResponse},
        {"ATD#777", ModemResult::None, kRasErrorNoAnswer}, // echo: no result in time
        {"+CEER: No carrier", ModemResult::None, kRasErrorNoAnswer},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ClassifyModemLine(c.line), c.result) << c.line;
        EXPECT_EQ(DialResultError(c.result, ""), c.error) << c.line;
    }
    // NO CARRIER with the card's report of an authentication failure.
    EXPECT_EQ(DialResultError(ModemResult::NoCarrier, "+CEER: PPP authentication failure\n"),
              kRasErrorAuthenticationFailure);
    // Only a report naming a PPP authentication failure turns NO CARRIER into the authentication
    // error; other text beside it, such as "ERROR", leaves the carrier error.
    EXPECT_EQ(DialResultError(ModemResult::NoCarrier, "ERROR"), kRasErrorNoCarrier);

    // ConnectRate takes the number after CONNECT. When there is no number, or the word after
    // CONNECT is not numeric, it falls back to the given default, here 9600.
    EXPECT_EQ(ConnectRate("CONNECT 3100000", 9600), 3100000u);
    EXPECT_EQ(ConnectRate("CONNECT", 9600), 9600u);
    EXPECT_EQ(ConnectRate("CONNECT fast", 9600), 9600u);
}

TEST(RasModemLines, CommandsKeepToTheirCharacters)
{
    EXPECT_EQ(DialCommand("#777"), "ATD#777");
    // Dialling characters are filtered: "t 0,123-456" becomes "ATDT0,123456", with the t raised to
    // T, the comma kept and the space and dash dropped. Likewise "#777\rAT+CPIN=1234" keeps only
    // the digits, #, T, + and P, so the carriage return that would end the command is gone.
    EXPECT_EQ(DialCommand("t 0,123-456"), "ATDT0,123456");
    // A number cannot smuggle in a second command.
    EXPECT_EQ(DialCommand("#777\rAT+CPIN=1234"), "ATD#777T+P1234");
    // A number with no dialable character yields an empty command, not a bare ATD.
    EXPECT_EQ(DialCommand("abc"), "");
    // User and password are quoted. Inside the quotes a double quote, a backslash and a carriage
    // return become a backslash and two hex digits (\22, \5C, \0D), while @ and the comma stay as
    // they are, so neither text can close the string or end the line.
    EXPECT_EQ(AuthCommand("card@net", "p\"w,\\x\r"), "AT+ZPPPAUTH=\"card@net\",\"p\\22w,\\5Cx\\0D\"");
}

TEST(RasModemLines, LinesAndCarrierLossAcrossReads)
{
    // The reader buffers pushed bytes and hands out only complete lines. A CR ends a line, and the
    // LF that follows it in the next push does not yield an empty one.
    ModemLineReader reader;
    std::string line;
    reader.Push("\r\nOK\r", 5);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "OK");
    EXPECT_FALSE(reader.Next(line));
    // A partial line stays buffered across pushes, so "CONN" plus "ECT 115200\r\n" gives the
    // single line "CONNECT 115200".
    reader.Push("\nCONN", 5);
    EXPECT_FALSE(reader.Next(line));
    reader.Push("ECT 115200\r\n", 12);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, "CONNECT 115200");

    // The scanner finds "NO CARRIER" in raw data-phase bytes, even after binary bytes and split
    // across pushes; Push reports true only on the push that completes it.
    CarrierLossScanner scanner;
    EXPECT_FALSE(scanner.Push("\x7E\x01\r\nNO CAR", 10));
    EXPECT_TRUE(scanner.Push("RIER\r\n", 6));
    CarrierLossScanner other;
    EXPECT_FALSE(other.Push("NO CARRIE", 9));
    // A near match such as "NO CARRIES" reports nothing.
    EXPECT_FALSE(other.Push("S", 1));
}

TEST(RasErrors, StandardNumbersHaveTexts)
{
    for (uint32_t error : {600u, 629u, 633u, 676u, 678u, 679u, 680u, 691u})
        EXPECT_FALSE(RasErrorText(error).empty()) << error;
    // The text of 691 is checked word for word; 0 and an unknown number both give an empty text.
    EXPECT_EQ(RasErrorText(691), "Access was denied because the user name and/or password was invalid.");
    EXPECT_EQ(RasErrorText(0), "");
    EXPECT_EQ(RasErrorText(12345), "");
}

TEST(RasBackendChoice, VariableThenSettingThenWhatTheMachineHas)
{
    TempEnvironment env;
    RasBackend backend;
    // Parsing ignores case ("PPPD" is accepted) and refuses any name it does not know, such as
    // "slip".
    EXPECT_TRUE(ParseRasBackend("PPPD", backend));
    EXPECT_EQ(backend, RasBackend::Pppd);
    EXPECT_TRUE(ParseRasBackend("direct", backend));
    EXPECT_EQ(backend, RasBackend::Direct);
    EXPECT_FALSE(ParseRasBackend("slip", backend));
    EXPECT_STREQ(RasBackendName(RasBackend::Automatic), "auto");

    // The variable overrides the configured choice only when it parses; an unparsable value leaves
    // the configured one standing.
    env.Unset(kRasBackendVariable);
    EXPECT_EQ(ResolveRasBackend(RasBackend::Pppd), RasBackend::Pppd);
    EXPECT_EQ(ResolveRasBackend(RasBackend::Direct), RasBackend::Direct);
    env.Set(kRasBackendVariable, "direct");
    EXPECT_EQ(ResolveRasBackend(RasBackend::Pppd), RasBackend::Direct);
    env.Set(kRasBackendVariable, "nonsense"); // ignored
    EXPECT_EQ(ResolveRasBackend(RasBackend::Pppd), RasBackend::Pppd);

    // Automatic: pppd only with both /dev/ppp and a pppd program.
    const std::string devPpp = env.root + "/ppp", pppd = env.root + "/pppd";
    // PppdAvailable is true only once both files exist.
    EXPECT_FALSE(PppdAvailable(devPpp, pppd));
    ASSERT_TRUE(WriteFileAtomically(devPpp, "", 0600));
    EXPECT_FALSE(PppdAvailable(devPpp, pppd));
    ASSERT_TRUE(WriteFileAtomically(pppd, "#!/bin/sh\n", 0755));
    EXPECT_TRUE(PppdAvailable(devPpp, pppd));
    // Automatic: direct only for the simulated card of a device table; a
    // real card always dials through pppd.
    env.Set(kRasBackendVariable, "auto");
    env.Unset("CARDDASH_DEVICE_TABLE");
    EXPECT_EQ(ResolveRasBackend(RasBackend::Pppd), RasBackend::Pppd);
    env.Set("CARDDASH_DEVICE_TABLE", env.root + "/devices.txt");
    // The device table file is never created here: the variable naming a path is enough to turn
    // the automatic choice to direct.
    EXPECT_EQ(ResolveRasBackend(RasBackend::Pppd), RasBackend::Direct);
}

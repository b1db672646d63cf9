// Masking secrets in log texts: the commands that carry them as the engine
// sends them and as lines of a log, and texts that carry none.
#include "platform/SecretMask.h"

#include <gtest/gtest.h>

using platform::MaskSecrets;

TEST(SecretMaskTest, TheSecretArgumentsOfEachCommandAreMasked)
{
    struct Case {
        const char *text, *masked;
    } cases[] = {
        {"AT+CPIN=1234\r", "AT+CPIN=****\r"},
        {"AT+CPIN=12345678,4321\r ", "AT+CPIN=****,****\r "},
        {"AT+CLCK=\"SC\",1,1234\r ", "AT+CLCK=\"SC\",1,****\r "},
        {"AT+CLCK=\"AO\",0,7391\r", "AT+CLCK=\"AO\",0,****\r"},
        {"AT+CLCK=\"AI\",2\r", "AT+CLCK=\"AI\",2\r"},
        {"AT+CPWD=\"SC\",1234,5678\r ", "AT+CPWD=\"SC\",****,****\r "},
        {"AT+ZPPPAUTH=\"card@net\",\"p\\22w,x\"", "AT+ZPPPAUTH=\"card@net\",\"****\""},
        {"AT+ZPPPAUTH=\"card\",\"\"", "AT+ZPPPAUTH=\"card\",\"\""},
        {"at+cpin=1234", "at+cpin=****"},
        // Inside a log line, with text around, and two commands in one text.
        {"\nSEND(13Bytes):AT+CPIN=9173\r\n", "\nSEND(13Bytes):AT+CPIN=****\r\n"},
        {"AT+CPIN=1\rAT+CPWD=\"SC\",2,3\r", "AT+CPIN=****\rAT+CPWD=\"SC\",****,****\r"},
        // No secrets.
        {"AT+CPIN?\r", "AT+CPIN?\r"},
        {"+CPIN: SIM PIN", "+CPIN: SIM PIN"},
        {"AT+CPINC?\r", "AT+CPINC?\r"},
        {"AT+CMGS=\"13800138000\"\r", "AT+CMGS=\"13800138000\"\r"},
        {"", ""},
        {"AT+CPIN=", "AT+CPIN="},
        // Text after a closing quote is part of the secret field.
        {"AT+CPIN=\"12\"34\r", "AT+CPIN=\"****\"****\r"},
        {"AT+CLCK=\"SC\",1,\"12\"34,x\r", "AT+CLCK=\"SC\",1,\"****\"****,****\r"},
        {"AT+CPWD=\"SC\"x,1234,5678\r", "AT+CPWD=\"SC\"x,****,****\r"},
        // Chained after another command, a vendor's form, PIN2, spaces before '='.
        {"AT+CSQ;+CPIN=1234\r", "AT+CSQ;+CPIN=****\r"},
        {"AT^CPIN=1234,5678\r", "AT^CPIN=****,****\r"},
        {"AT+CPIN2=4321\r", "AT+CPIN2=****\r"},
        {"AT+CPIN =1234\r", "AT+CPIN =****\r"},
        {"AT+CLCK = \"AI\",1,7391", "AT+CLCK = \"AI\",1,****"},
        // Answers and queries carry no secret.
        {"+CPIN: READY", "+CPIN: READY"},
        {"AT+CPINC?;+CLCK=\"AI\",2", "AT+CPINC?;+CLCK=\"AI\",2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
}

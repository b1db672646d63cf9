// Feeds bytes to a parser table with a fresh command of every device kind
// attached, then a final answer: the table must end up routing normally
// again, whatever the bytes left it in (the corpus and random-byte tests).
#pragma once

#include "ATParserTable.h"
#include "DeviceCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace modemkit_test {

inline void FeedAndCheck(const std::string &bytes, const std::string &name)
{
    using namespace modemkit;
    CATParserTable table;
    auto signal = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    auto version = CRef<CATCmdQueryVersion>::Adopt(new CATCmdQueryVersion);
    auto clock = CRef<CATCmdQueryClock>::Adopt(new CATCmdQueryClock);
    version->AttachParsers(table);
    clock->AttachParsers(table);
    signal->AttachParsers(table);
    for (char c : bytes) {
        table.PutChar(c);
        ASSERT_LT(table.LineBuffer().Length(), CATLineBuffer::kSize) << name;
    }
    auto probe = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    probe->AttachParsers(table);
    // Whatever state the bytes left, two line ends and a clean answer complete the probe.
    for (char c : std::string("\r\n\r\n+CSQ: 17,99\r\n\r\nOK\r\n")) table.PutChar(c);
    EXPECT_TRUE(probe->IsComplete(0)) << name;
    EXPECT_EQ(probe->signal, 17) << name;
}

} // namespace modemkit_test

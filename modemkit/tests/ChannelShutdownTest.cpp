// The channel's shutdown (a module being destroyed): every command on the
// wire or in the queue is completed with 2 at once, later ones are refused,
// and nothing more is written to the card.
#include "ATParserTable.h"
#include "COMChannel.h"
#include "DeviceCommands.h"
#include "cardsim_testing/SimCardFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace modemkit;

namespace {

// This command carries the given text as its command line, with its carriage return included. The
// test therefore decides exactly which bytes go to the card.
class CATCmdRaw : public CATCmdBase {
public:
    explicit CATCmdRaw(const std::string &text) { SetCommand(text); }
};

// The table is declared before the channel because the channel is built with a reference to it.
// Members are destroyed in reverse order, so the channel goes first.
class ChannelShutdown : public SimCardTest {
protected:
    CATParserTable table;
    CCOMChannel channel{table};
};

} // namespace

TEST_F(ChannelShutdown, CompletesTheCommandOnTheWireAndTheQueuedOnesAndRefusesNewOnes)
{
    // The card answers nothing. The first command stays on the wire with no final result, and the
    // other two wait behind it in the queue.
    card->SetFault(cardsim::Fault::Silent);
    ASSERT_TRUE(channel.Open(port, 115200));
    ASSERT_TRUE(channel.Start());
    std::vector<CRef<CATCmdBase>> commands;
    for (const char *text : {"AT+FIRST\r", "AT+SECOND\r", "AT+THIRD\r"}) {
        commands.push_back(CRef<CATCmdBase>::Adopt(new CATCmdRaw(text)));
        channel.Submit(commands.back().Get());
    }
    // This waits until the card has one command, so that the queue length checked next is settled.
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 1, 5000));
    ASSERT_EQ(channel.QueueLength(), 2u) << "one command on the wire, two behind it";

    channel.Shutdown();
    for (auto &command : commands) {
        EXPECT_TRUE(command->IsComplete(0)) << command->Text();
        EXPECT_EQ(command->Result(), MODULE_NO_ANSWER) << command->Text();
    }
    EXPECT_EQ(channel.QueueLength(), 0u);

    // A command submitted after Shutdown is completed at once with MODULE_NO_ANSWER and is never
    // queued.
    auto late = CRef<CATCmdBase>::Adopt(new CATCmdQuerySignal);
    channel.Submit(late.Get());
    EXPECT_TRUE(late->IsComplete(0));
    EXPECT_EQ(late->Result(), MODULE_NO_ANSWER);
    EXPECT_FALSE(channel.Start()) << "a shut-down channel stays down";
    EXPECT_EQ(channel.QueueLength(), 0u);
    // Received holds the lines the card got without their carriage return, so "AT+FIRST\r" shows
    // as "AT+FIRST".
    EXPECT_EQ(Received(), std::vector<std::string>{"AT+FIRST"}) << "nothing else reached the card";
}

// The card answers normally here. Shutdown must leave the result of an already completed command
// unchanged and must not replace it with MODULE_NO_ANSWER.
TEST_F(ChannelShutdown, LeavesAnAnsweredCommandItsResult)
{
    ASSERT_TRUE(channel.Open(port, 115200));
    ASSERT_TRUE(channel.Start());
    auto answered = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    ASSERT_EQ(RunCommand(channel, *answered, 5000), MODULE_OK);
    channel.Shutdown();
    EXPECT_EQ(answered->Result(), MODULE_OK) << "the last command taken keeps the card's answer";
}

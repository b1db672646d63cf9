// A started card in a temporary folder, with a device table, and helpers to
// open raw clients on its ports.
#pragma once

#include "RawClient.h"
#include "cardsim/SimCard.h"
#include "cardsim_testing/StartedCard.h"

#include <gtest/gtest.h>

#include <memory>

namespace cardsim::test {

class CardTest : public ::testing::Test {
protected:
    Options BaseOptions() const
    {
        Options options;
        options.runDir = m_dir / "run";
        options.deviceTablePath = m_dir / "devices.txt";
        options.state.networkTime = "07/05/14,10:20:30";
        return options;
    }

    void SetUp() override { StartCard(BaseOptions()); }

    void StartCard(const Options &options)
    {
        m_card.reset();
        m_card = std::make_unique<cardsim_testing::StartedCard>([&](Options &o) { o = options; }, m_dir.Path().string());
        ASSERT_STARTED(*m_card);
    }

    std::unique_ptr<RawClient> Open(Port port) const
    {
        auto client = std::make_unique<RawClient>(m_card->PortPath(port));
        EXPECT_TRUE(client->IsOpen()) << m_card->PortPath(port);
        return client;
    }

    // Proves that nothing was written on the port after the last command
    // line: waits until the card has read count lines, then sends a marker,
    // which the card writes after anything it would have answered.
    std::string BytesBeforeMarker(RawClient &client, Port port, size_t count)
    {
        EXPECT_TRUE(Card().WaitReceived(port, count, 3000));
        EXPECT_TRUE(Card().SendRaw(port, "\r\n#MARK#\r\n"));
        std::string got = client.ReadUntil("#MARK#\r\n");
        EXPECT_NE(got.find("#MARK#"), std::string::npos);
        return got.substr(0, got.find("\r\n#MARK#"));
    }

    SimCard &Card() { return m_card->Card(); }
    const TempDir &Dir() const { return m_dir; }

private:
    TempDir m_dir;
    std::unique_ptr<cardsim_testing::StartedCard> m_card;
};

} // namespace cardsim::test

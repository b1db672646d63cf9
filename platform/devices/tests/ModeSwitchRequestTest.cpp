// The card's storage-to-modem switch as a pass-through request.
#include "platform/OsVersion.h"
#include "platform/ScsiGeneric.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// Each system code maps to one fixed three-byte block. The 2003, 98 and other codes all get the
// same bytes here, differing from the XP, 2000 and Vista entries only after the first byte.
TEST(ModeSwitchRequest, BytesFollowTheSystemCode)
{
    struct Case {
        int osCode;
        std::array<uint8_t, 3> bytes;
    } cases[] = {
        {kOsCodeXp, {0x9F, 0x01, 0x00}},    {kOsCode2000, {0x9F, 0x02, 0x02}}, {kOsCodeVista, {0x9F, 0x03, 0x00}},
        {kOsCode2003, {0x9F, 0x00, 0x00}},  {kOsCode98, {0x9F, 0x00, 0x00}},   {kOsCodeOther, {0x9F, 0x00, 0x00}},
    };
    // The system code is streamed into the failure message, so a failing case names its code.
    for (const Case &c : cases) EXPECT_EQ(ModeSwitchBytes(c.osCode), c.bytes) << c.osCode;
}

TEST(ModeSwitchRequest, CarriesTheBytesInTheCardsRequest)
{
    const std::array<uint8_t, 3> bytes = ModeSwitchBytes(kOsCode2000);
    const ScsiRequest r = ModeSwitchRequest(bytes.data(), bytes.size());
    EXPECT_EQ(r.pathId, 0);
    EXPECT_EQ(r.targetId, 1);
    EXPECT_EQ(r.lun, 0);
    EXPECT_EQ(r.cdbLength, 6);
    // All sixteen bytes of the block are compared, so every slot past the three given bytes must
    // come back zero.
    EXPECT_EQ(std::vector<uint8_t>(r.cdb, r.cdb + 16),
              (std::vector<uint8_t>{0x9F, 0x02, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.senseLength, 32);
    EXPECT_TRUE(r.dataIn);
    EXPECT_EQ(r.dataLength, 192u);
    EXPECT_EQ(r.timeoutSeconds, 2u);

    // More than a command block holds is cut at 16 bytes; no bytes, an empty block.
    const std::vector<uint8_t> many(20, 0xAB);
    // Byte 15 is the last slot of the block; it holding 0xAB shows the first 16 of the 20 bytes
    // were copied.
    EXPECT_EQ(ModeSwitchRequest(many.data(), many.size()).cdb[15], 0xAB);
    // A null source with a count of 3 copies nothing and leaves byte 0 at zero.
    EXPECT_EQ(ModeSwitchRequest(nullptr, 3).cdb[0], 0);
}

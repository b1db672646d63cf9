// The lock-code cipher: its DES against the standard's known answers, the
// lock-code bit numbering against independently derived answers, and the
// framing (key lengths, rounding to blocks, in-place use).
#include "card/LockCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace carddash;

namespace {

std::vector<uint8_t> Hex(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::string ToHex(const uint8_t *bytes, size_t size)
{
    std::string hex;
    char byte[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(byte, sizeof byte, "%02x", bytes[i]);
        hex += byte;
    }
    return hex;
}

const uint8_t kProgramKey[16] = {'Q', 'W', 'P', 'L', 'M', '-', 'R', 'T',
                                 '-', 'K', 'A', 'V', 'O', 'S', '.', 0};

} // namespace

// With the standard's bit numbering the engine is plain DES: the worked
// example of FIPS 46 and two classic known-answer vectors.
TEST(LockCipher, StandardOrderIsPlainDes)
{
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0e329232ea6d0d73", "8787878787878787", "0000000000000000"},
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> key = Hex(c.key);
        std::vector<uint8_t> block = Hex(c.plain);
        DesBlock(block.data(), key.data(), false, DesBitOrder::Standard);
        EXPECT_EQ(ToHex(block.data(), 8), c.cipher) << c.key;
        DesBlock(block.data(), key.data(), true, DesBitOrder::Standard);
        EXPECT_EQ(ToHex(block.data(), 8), c.plain) << c.key;
    }
}

// Expected bytes of the lock-code numbering, derived outside this code with
// a separate DES (integer based, checked against the vectors above) through
// this identity: numbering bits from the least significant end of each byte
// is standard DES on bit-reversed bytes, and writing each S-box output least
// significant bit first is standard DES whose S-box entries have their four
// bits reversed. So: reverse the bits of every key and input byte, run DES
// with the reversed S-boxes, reverse the bits of every output byte.
TEST(LockCipher, LockCodeOrderKnownAnswers)
{
    struct Case {
        const char *key, *plain, *cipher;
    } single[] = {
        {"133457799bbcdff1", "0123456789abcdef", "e2b15123a7ecc76b"},
        {"0000000000000000", "0000000000000000", "5cdc63e65bc03c64"},
    };
    for (const Case &c : single) {
        std::vector<uint8_t> key = Hex(c.key);
        std::vector<uint8_t> block = Hex(c.plain);
        DesBlock(block.data(), key.data(), false, DesBitOrder::LockCode);
        EXPECT_EQ(ToHex(block.data(), 8), c.cipher) << c.key;
    }
    // The lock-code file's blocks (code, "000", lock type) with the program's key.
    struct Block {
        const char *plain, *cipher;
    } blocks[] = {
        {"12340001", "d0ade8c03c38b07e"},
        {"98760002", "a9c440a85565205f"},
        {"00000000", "7393a435a8d6784b"},
    };
    for (const Block &b : blocks) {
        uint8_t out[8];
        ASSERT_TRUE(Cipher(out, reinterpret_cast<const uint8_t *>(b.plain), 8, kProgramKey, 16, false));
        EXPECT_EQ(ToHex(out, 8), b.cipher) << b.plain;
        uint8_t back[8];
        ASSERT_TRUE(Cipher(back, out, 8, kProgramKey, 16, true));
        EXPECT_EQ(std::string(reinterpret_cast<char *>(back), 8), b.plain);
    }
}

TEST(LockCipher, DiffersFromStandardTripleDes)
{
    // Standard two-key EDE of "12340001" with the program's key, as
    // "openssl enc -des-ede-ecb" gives it.
    uint8_t standard[8];
    std::memcpy(standard, "12340001", 8);
    DesBlock(standard, kProgramKey, false, DesBitOrder::Standard);
    DesBlock(standard, kProgramKey + 8, true, DesBitOrder::Standard);
    DesBlock(standard, kProgramKey, false, DesBitOrder::Standard);
    EXPECT_EQ(ToHex(standard, 8), "46553fd0a6bfc5e1");
    uint8_t ours[8];
    ASSERT_TRUE(Cipher(ours, reinterpret_cast<const uint8_t *>("12340001"), 8, kProgramKey, 16, false));
    EXPECT_NE(ToHex(ours, 8), ToHex(standard, 8));
}

TEST(LockCipher, KeyLengthChoosesSingleOrTripleDes)
{
    const uint8_t plain[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Eight bytes or fewer: single DES with the key padded with zeros.
    uint8_t shortKey[8] = {'a', 'b', 'c', 'd', 'e', 0, 0, 0};
    uint8_t expected[8];
    std::memcpy(expected, plain, 8);
    DesBlock(expected, shortKey, false, DesBitOrder::LockCode);
    uint8_t out[8];
    ASSERT_TRUE(Cipher(out, plain, 8, reinterpret_cast<const uint8_t *>("abcdeXYZ"), 5, false));
    EXPECT_EQ(ToHex(out, 8), ToHex(expected, 8));
    // Two equal keys make encrypt-decrypt-encrypt a single encryption.
    uint8_t doubled[16];
    std::memcpy(doubled, shortKey, 8);
    std::memcpy(doubled + 8, shortKey, 8);
    ASSERT_TRUE(Cipher(out, plain, 8, doubled, 16, false));
    EXPECT_EQ(ToHex(out, 8), ToHex(expected, 8));
    // Only 16 key bytes count.
    uint8_t longKey[20];
    std::memcpy(longKey, kProgramKey, 16);
    std::memset(longKey + 16, 0x55, 4);
    uint8_t a[8], b[8];
    ASSERT_TRUE(Cipher(a, plain, 8, longKey, 20, false));
    ASSERT_TRUE(Cipher(b, plain, 8, kProgramKey, 16, false));
    EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
}

TEST(LockCipher, RoundTripsWholeBlocksInPlace)
{
    for (size_t length : {1u, 7u, 8u, 9u, 16u, 23u}) {
        for (size_t keyLength : {1u, 8u, 9u, 16u}) {
            std::vector<uint8_t> data(32, 0xEE);
            for (size_t i = 0; i < length; ++i) data[i] = static_cast<uint8_t>(i * 37 + 1);
            std::vector<uint8_t> original(data.begin(), data.begin() + static_cast<long>(length));
            ASSERT_TRUE(Cipher(data.data(), data.data(), length, kProgramKey, keyLength, false));
            const size_t rounded = (length + 7) / 8 * 8;
            EXPECT_EQ(data[rounded], 0xEE) << "nothing past the last block is touched";
            ASSERT_TRUE(Cipher(data.data(), data.data(), rounded, kProgramKey, keyLength, true));
            for (size_t i = 0; i < rounded; ++i)
                EXPECT_EQ(data[i], i < length ? original[i] : 0)
                    << length << "/" << keyLength << " byte " << i;
        }
    }
}

TEST(LockCipher, RefusesMissingArguments)
{
    uint8_t buffer[8] = {};
    EXPECT_FALSE(Cipher(nullptr, buffer, 8, kProgramKey, 16, false));
    EXPECT_FALSE(Cipher(buffer, nullptr, 8, kProgramKey, 16, false));
    EXPECT_FALSE(Cipher(buffer, buffer, 8, nullptr, 16, false));
    EXPECT_FALSE(Cipher(buffer, buffer, 0, kProgramKey, 16, false));
}

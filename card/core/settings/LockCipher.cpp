// DES written over explicit bit strings, so that the bit numbering of the
// lock-code cipher can be followed table by table.
#include "card/LockCipher.h"

#include <cstring>

namespace carddash {
namespace {

// The tables of the published DES standard; entries are bit numbers from 1.
const uint8_t kInitialPermutation[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                                         62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                                         57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                                         61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
// Inverse of the initial permutation: position 58 takes bit 1, just as position 1 of
// kInitialPermutation takes bit 58.
const uint8_t kFinalPermutation[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                                       38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                                       36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                                       34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
// Widens 32 bits to 48: each group of four is flanked by its neighbours' edge bits, with 32 before
// 1 and 1 after 32 wrapping around.
const uint8_t kExpansion[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                                12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                                22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
const uint8_t kPermutationP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                   2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Selects 56 of the 64 key bits; bits 8, 16, ..., 64 are absent, so in LockCode order the top bit
// of each key byte has no effect.
const uint8_t kPermutedChoice1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                                      10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                                      63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                                      14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// Picks each round's 48-bit subkey from the 56 rotated bits.
const uint8_t kPermutedChoice2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                                      26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                                      51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, so each half has made one full turn after round 16.
const uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
// Each box holds four rows of 16 four-bit values, read at row * 16 + column.
const uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4, 9,  7,  2, 13, 12, 0,  5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9, 11, 5,  0, 14, 7,  11, 10, 4,  13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0,  8,  13, 3, 12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4, 9,
     1, 10, 14, 3,  5,  12, 2,  15, 8, 6,  1,  4, 11, 13, 12, 3,  7,  14, 10, 15, 6, 8,
     0, 5,  9,  2,  6,  11, 13, 8,  1, 4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2, 8,  4, 6, 15, 11, 1,  10, 9,  3, 14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4, 12, 5, 6, 11, 0,  14, 9,  2,  7, 11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3, 5,  8, 2, 1,  14, 7,  4,  10, 8, 13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Bit k (from 1) of a byte string as a 0/1 value, and back.
uint8_t GetBit(const uint8_t *bytes, int k, DesBitOrder order)
{
    int index = k - 1;
    // LockCode order numbers bits from the lowest bit of each byte, and the other order from the
    // highest: bit 10 is byte 1 with shift 1 in LockCode order and shift 6 otherwise.
    int shift = order == DesBitOrder::LockCode ? index % 8 : 7 - index % 8;
    return (bytes[index / 8] >> shift) & 1;
}

void SetBit(uint8_t *bytes, int k, uint8_t bit, DesBitOrder order)
{
    int index = k - 1;
    int shift = order == DesBitOrder::LockCode ? index % 8 : 7 - index % 8;
    // The old bit is cleared before the new one is ORed in; bit must be 0 or 1.
    bytes[index / 8] = static_cast<uint8_t>((bytes[index / 8] & ~(1 << shift)) | (bit << shift));
}

// out[i] = in[table[i] - 1] over arrays of single bits.
void Permute(uint8_t *out, const uint8_t *in, const uint8_t *table, int count)
{
    // Entries count from 1; out and in must be distinct arrays, since in is still being read while
    // out fills.
    for (int i = 0; i < count; ++i) out[i] = in[table[i] - 1];
}

void KeySchedule(const uint8_t key[8], DesBitOrder order, uint8_t subkeys[16][48])
{
    uint8_t keyBits[64];
    // Unpacked to one bit per byte in the chosen order, so the tables can index bits directly.
    for (int k = 1; k <= 64; ++k) keyBits[k - 1] = GetBit(key, k, order);
    uint8_t cd[56];
    Permute(cd, keyBits, kPermutedChoice1, 56);
    for (int round = 0; round < 16; ++round) {
        // One or two rotations per round, from kShifts, with each half's first bit moving to its
        // end; memmove is used because source and destination overlap.
        for (int s = 0; s < kShifts[round]; ++s) {
            // Rotate each 28-bit half left by one.
            uint8_t c0 = cd[0];
            uint8_t d0 = cd[28];
            std::memmove(cd, cd + 1, 27);
            std::memmove(cd + 28, cd + 29, 27);
            cd[27] = c0;
            cd[55] = d0;
        }
        Permute(subkeys[round], cd, kPermutedChoice2, 48);
    }
}

void Feistel(const uint8_t right[32], const uint8_t subkey[48], DesBitOrder order, uint8_t out[32])
{
    uint8_t expanded[48];
    Permute(expanded, right, kExpansion, 48);
    for (int i = 0; i < 48; ++i) expanded[i] ^= subkey[i];
    uint8_t substituted[32];
    for (int box = 0; box < 8; ++box) {
        const uint8_t *six = expanded + 6 * box;
        // The row comes from the outer two bits and the column from the middle four: bits
        // 1,0,1,1,0,1 give row 3 and column 6, entry 54 of the box.
        int row = six[0] * 2 + six[5];
        int column = six[1] * 8 + six[2] * 4 + six[3] * 2 + six[4];
        int value = kSBoxes[box][row * 16 + column];
        for (int j = 0; j < 4; ++j) {
            // LockCode order emits the value's lowest bit first: value 5 gives 1,0,1,0, and the
            // other order gives 0,1,0,1.
            int shift = order == DesBitOrder::LockCode ? j : 3 - j;
            substituted[4 * box + j] = static_cast<uint8_t>((value >> shift) & 1);
        }
    }
    Permute(out, substituted, kPermutationP, 32);
}

} // namespace

// Works in place on one 8-byte block; the same bit order must be used in both directions, and
// decryption only reverses the subkey order.
void DesBlock(uint8_t block[8], const uint8_t key[8], bool decrypt, DesBitOrder order)
{
    uint8_t subkeys[16][48];
    KeySchedule(key, order, subkeys);
    uint8_t bits[64];
    for (int k = 1; k <= 64; ++k) bits[k - 1] = GetBit(block, k, order);
    uint8_t lr[64];
    Permute(lr, bits, kInitialPermutation, 64);
    uint8_t *left = lr;
    uint8_t *right = lr + 32;
    for (int round = 0; round < 16; ++round) {
        uint8_t f[32];
        Feistel(right, subkeys[decrypt ? 15 - round : round], order, f);
        // Each round sets L to the old R and R to the old L XOR f(R); next holds the new R until L
        // has been read.
        for (int i = 0; i < 32; ++i) {
            uint8_t next = left[i] ^ f[i];
            left[i] = right[i];
            right[i] = next;
        }
    }
    // The output of the last round goes in swapped (R16 L16).
    uint8_t preoutput[64];
    std::memcpy(preoutput, right, 32);
    std::memcpy(preoutput + 32, left, 32);
    Permute(bits, preoutput, kFinalPermutation, 64);
    for (int k = 1; k <= 64; ++k) SetBit(block, k, bits[k - 1], order);
}

// Output needs room for length rounded up to a multiple of 8, and it may be the input itself,
// since the copy is a memmove. Example: length 5 writes 8 bytes, the last 3 of them zero.
bool Cipher(uint8_t *output, const uint8_t *input, size_t length, const uint8_t *key, size_t keyLength,
            bool decrypt)
{
    // Null pointers or a zero length return false with nothing written.
    if (!output || !input || !key || length == 0) return false;
    const size_t rounded = (length + 7) / 8 * 8;
    std::memmove(output, input, length);
    std::memset(output + length, 0, rounded - length);

    uint8_t keys[16] = {};
    // Keys shorter than 16 bytes are padded with zeros; longer ones use only their first 16.
    std::memcpy(keys, key, keyLength < 16 ? keyLength : 16);
    const uint8_t *key1 = keys;
    const uint8_t *key2 = keys + 8;
    const DesBitOrder order = DesBitOrder::LockCode;
    // Each block is ciphered on its own, with nothing carried between blocks.
    for (size_t offset = 0; offset < rounded; offset += 8) {
        uint8_t *block = output + offset;
        // A key of up to 8 bytes gives one pass. A longer key gives three passes with key1, key2,
        // key1, the middle pass in the opposite direction; decryption inverts all three flags and
        // keeps the keys in the same order.
        if (keyLength <= 8) {
            DesBlock(block, key1, decrypt, order);
        } else {
            DesBlock(block, key1, decrypt, order);
            DesBlock(block, key2, !decrypt, order);
            DesBlock(block, key1, decrypt, order);
        }
    }
    return true;
}

} // namespace carddash

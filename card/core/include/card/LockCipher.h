// The cipher of the lock-code file: two-key triple DES (encrypt with key 1,
// decrypt with key 2, encrypt with key 1) in electronic-codebook mode over
// whole 8-byte blocks, single DES when the key is 8 bytes or shorter. Its
// DES numbers the bits of blocks and keys from the least significant bit of
// each byte and writes each S-box output least significant bit first, so
// its output is not that of standard DES; the lock-code files of the suite
// depend on exactly this form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace carddash {

// Ciphers length bytes of input into output (they may be the same buffer).
// The length is rounded up to a multiple of 8: output must hold the rounded
// length, and the bytes added to fill the last block are zero. At most 16
// key bytes are used (key 1 = bytes 0..7, key 2 = bytes 8..15, missing
// bytes zero). False when a pointer is null or the length is 0.
bool Cipher(uint8_t *output, const uint8_t *input, size_t length, const uint8_t *key, size_t keyLength,
            bool decrypt);

// One DES block in place, for the cipher above and its tests. Standard
// order is the bit numbering of the published standard (most significant
// bit first, S-box outputs most significant bit first).
enum class DesBitOrder { Standard, LockCode };
void DesBlock(uint8_t block[8], const uint8_t key[8], bool decrypt, DesBitOrder order);

} // namespace carddash

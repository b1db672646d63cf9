/*
 * Keeps a 4-character lock code and a lock type in one 8-byte file block, enciphered with a key
 * from the machine registry or a default key. The single instance reads the file when first used.
 * SetCode updates memory and rewrites the file, while ReadFile takes only what a well-formed block
 * holds. A block holds the code, the filler "000" and the type as one digit character.
 */
#include "carddash/LockCodeStore.h"

#include "carddash/CoreNames.h"
#include "carddash/LockCipher.h"
#include "carddash/SettingsPaths.h"
#include "platform/FileLock.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <cstring>

namespace carddash {
namespace {

constexpr size_t kBlockSize = 8;
constexpr size_t kCodeLength = 4;

// Ciphers one 8-byte block with the key text and its terminating zero.
bool CipherBlock(uint8_t block[kBlockSize], bool decrypt)
{
    std::string key = CLockCodeStore::CipherKey();
    return Cipher(block, block, kBlockSize, reinterpret_cast<const uint8_t *>(key.c_str()), key.size() + 1,
                  decrypt);
}

} // namespace

CLockCodeStore &CLockCodeStore::Instance()
{
    // Built, and the file read, on the first call.
    static CLockCodeStore store;
    return store;
}

CLockCodeStore::CLockCodeStore() : CLockCodeStore(LockCodeFilePath()) {}

CLockCodeStore::CLockCodeStore(std::string filePath) : m_filePath(std::move(filePath))
{
    ReadFile();
}

std::string CLockCodeStore::CipherKey()
{
    platform::RegistryKey key;
    std::string text;
    // The registry text is cut at its first embedded zero; a missing key, a failed query or an
    // empty value falls back to the default.
    if (key.Open(platform::RegHive::LocalMachine, kConfigKey) && key.QueryString(kValueLockCodeKey, text) &&
        !text.empty())
        return text.substr(0, text.find('\0'));
    return kDefaultLockCodeKey;
}

void CLockCodeStore::ReadFile()
{
    std::string content;
    // An unreadable file leaves the code and type as they were.
    if (!platform::ReadWholeFile(m_filePath, content)) return;
    if (content.empty()) {
        m_code.clear();
        m_lockType = 0;
        return;
    }
    // Only a file of exactly one block is ours; any other size leaves no code.
    if (content.size() != kBlockSize) return;
    uint8_t block[kBlockSize];
    std::memcpy(block, content.data(), kBlockSize);
    CipherBlock(block, true);
    const char *plain = reinterpret_cast<const char *>(block);
    // strnlen stops at 4, so the filler and type bytes never join the code; a zero inside the code
    // shortens it.
    m_code.assign(plain, strnlen(plain, kCodeLength));
    // Byte 7 holds '0' plus the type, so a block ending in '3' gives type 3.
    m_lockType = block[7] - '0';
}

bool CLockCodeStore::SetCode(const std::string &code, int lockType)
{
    std::string content;
    if (code.size() == kCodeLength) {
        m_code = code;
        m_lockType = lockType;
        uint8_t block[kBlockSize];
        std::memcpy(block, code.data(), kCodeLength);
        std::memcpy(block + kCodeLength, "000", 3);
        block[7] = static_cast<uint8_t>('0' + lockType);
        CipherBlock(block, false);
        content.assign(reinterpret_cast<const char *>(block), kBlockSize);
    } else if (code.empty()) {
        m_code.clear();
        m_lockType = 0;
    } else {
        // Any length but 4 or 0 is refused before memory or the file changes.
        return false;
    }
    platform::Paths::EnsureFolder(platform::FolderOf(m_filePath));
    // An empty code writes an empty file, which ReadFile reads back as no code and type 0.
    return platform::WriteFileAtomically(m_filePath, content, 0600);
}

} // namespace carddash

/*
 * Keeps the four-character lock code and its lock type in a file of one 8-byte block, ciphered
 * with a key text from the registry or a built-in key when none is set. The constructor reads the
 * file once. SetCode updates the values in memory and then writes them; content that could not be
 * written stays pending in m_unsavedContent for a later WriteFile. Instance gives one store, built
 * on first use, for the path LockCodeFilePath chooses.
 */
#include "card/LockCodeStore.h"

#include "card/CoreNames.h"
#include "card/LockCipher.h"
#include "card/SettingsPaths.h"
#include "platform/FileLock.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"
#include "platform/Registry.h"
#include "platform/UserFiles.h"

#include <cstring>

namespace carddash {
namespace {

constexpr size_t kBlockSize = 8;
constexpr size_t kCodeLength = 4;

// Ciphers one 8-byte block with the key text and its terminating zero.
bool CipherBlock(uint8_t block[kBlockSize], bool decrypt)
{
    // The key text plus its zero byte decides the cipher form: up to 7 characters give one DES
    // pass, and longer texts give the three-pass form.
    std::string key = CLockCodeStore::CipherKey();
    return Cipher(block, block, kBlockSize, reinterpret_cast<const uint8_t *>(key.c_str()), key.size() + 1,
                  decrypt);
}

} // namespace

CLockCodeStore &CLockCodeStore::Instance()
{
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
    if (key.Open(platform::RegHive::LocalMachine, kConfigKey) && key.QueryString(kValueLockCodeKey, text) &&
        !text.empty())
        return text.substr(0, text.find('\0'));
    return kDefaultLockCodeKey;
}

bool ParseLockCodeFile(std::string_view content, std::string &code, int &lockType)
{
    if (content.empty()) {
        code.clear();
        lockType = 0;
        return true;
    }
    // Only a file of exactly one block is ours.
    if (content.size() != kBlockSize) return false;
    uint8_t block[kBlockSize];
    std::memcpy(block, content.data(), kBlockSize);
    CipherBlock(block, true);
    const char *plain = reinterpret_cast<const char *>(block);
    // Example: SetCode("1234", 2) stores "1234", then "000", then '2'. Decrypted, the code is the
    // first four bytes up to any zero, and the type is '2' - '0' = 2.
    code.assign(plain, strnlen(plain, kCodeLength));
    lockType = block[7] - '0';
    return true;
}

void CLockCodeStore::ReadFile()
{
    // A file that cannot be read, or is not one block, leaves no code; it
    // is kept aside (and the user told) before a new code replaces it.
    std::string content;
    if (platform::LoadUserFile(m_filePath, content) != platform::FileRead::Read) return;
    if (!ParseLockCodeFile(content, m_code, m_lockType)) platform::KeepDamagedFile(m_filePath, content);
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
        return false;
    }
    // A cleared code writes an empty file, which ParseLockCodeFile reads back as no code and type
    // 0.
    m_unsavedContent = content;
    return WriteFile();
}

bool CLockCodeStore::WriteFile()
{
    if (!m_unsavedContent) return true;
    platform::Paths::EnsureFolder(platform::FolderOf(m_filePath));
    if (!platform::SaveUserFile(m_filePath, *m_unsavedContent)) return false;
    m_unsavedContent.reset();
    return true;
}

} // namespace carddash

// CLockCodeStore: the dashboard's lock code and lock type, shared by the
// main window, the lock-code dialogs and the quick-connect program through
// the ciphered lock-code file "CardShim.dll" (8 bytes: the cipher text of
// the four code characters, "000" and '0' + the lock type).
#pragma once

#include "platform/UserFiles.h"

#include <optional>
#include <string>
#include <string_view>

namespace carddash {

// The content of the lock-code file: empty (no code, lock type 0) or one
// block, deciphered into the code and lock type; false for any other size
// (the values are left as they were).
bool ParseLockCodeFile(std::string_view content, std::string &code, int &lockType);

class CLockCodeStore {
public:
    // The process-wide store, read from its file on first use.
    static CLockCodeStore &Instance();

    // Reads the lock-code file at its usual place, or at the given path.
    CLockCodeStore();
    explicit CLockCodeStore(std::string filePath);

    // 0 none, 1 locked (emergency calls only), 2 voice locked.
    int GetLockType() const { return m_lockType; }
    const std::string &GetCode() const { return m_code; }
    // Exact, case-sensitive comparison with the stored code.
    bool CheckCode(const std::string &code) const { return code == m_code; }
    // A four-character code is stored with its lock type and written to the
    // file (owner-only); an empty code clears the lock and empties the file;
    // any other length changes nothing. False when the file could not be
    // written (the user is told; it is written again when the program ends)
    // or the code has another length.
    bool SetCode(const std::string &code, int lockType);

    const std::string &FilePath() const { return m_filePath; }

    // The cipher key: the configuration key's "LockCodeKey" value when it
    // is set, else the built-in default; used with its terminating zero.
    static std::string CipherKey();

private:
    void ReadFile();
    // Writes the content of the last SetCode when it is not on disk yet.
    bool WriteFile();

    std::string m_filePath;
    std::string m_code;
    int m_lockType = 0;
    std::optional<std::string> m_unsavedContent;
    platform::CSaveAtExit m_saveAtExit{[this] { WriteFile(); }};
};

} // namespace carddash

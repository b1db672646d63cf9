// The lock-code question asked by the dashboard's lock flows and by the
// quick-connect program at its start: the password dialog (CDlgPassword in
// the programs, a script in tests) and the check of its answer against the
// lock-code store.
#pragma once

#include <string>

namespace carddash {

class CLockCodeStore;

class IPasswordDialog {
public:
    virtual ~IPasswordDialog() = default;
    // Shows the password dialog with the caption (PasswordCaption of it).
    // True when it ended with OK; password then holds the text entered.
    virtual bool AskPassword(const std::string &caption, std::string &password) = 0;
};

// The dialog's caption: the caller's text, or text 327 ("please enter the
// password") when the caller gives none.
std::string PasswordCaption(const std::string &given);

enum class LockCodeAnswer {
    Accepted,  // OK with the stored code
    Cancelled, // the dialog was cancelled
    Rejected,  // OK with another text
};

// Asks for the lock code and checks it with the store (exact, case-sensitive
// comparison). The typed text is wiped before returning. No message is
// shown: the callers decide what a wrong code means.
LockCodeAnswer AskLockCode(IPasswordDialog &dialog, const CLockCodeStore &store, const std::string &caption = {});

} // namespace carddash

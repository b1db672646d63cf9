// The lock-code question.
#include "card/LockCodePrompt.h"

#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/SecretText.h"
#include "card/TextTable.h"

namespace carddash {

std::string PasswordCaption(const std::string &given)
{
    return given.empty() ? GetText(kTextEnterPassword) : given;
}

// The typed code lives in a CSecretText, so it is wiped on every return, cancel included; the
// caption reaches the dialog unchanged, without going through PasswordCaption.
LockCodeAnswer AskLockCode(IPasswordDialog &dialog, const CLockCodeStore &store, const std::string &caption)
{
    CSecretText typed;
    if (!dialog.AskPassword(caption, typed.Text())) return LockCodeAnswer::Cancelled;
    return store.CheckCode(typed.Text()) ? LockCodeAnswer::Accepted : LockCodeAnswer::Rejected;
}

} // namespace carddash

// The message box of the text table and the deletion confirmation with its
// "do not ask again" setting.
#include "card/UserPrompts.h"

#include "card/CoreNames.h"
#include "card/TextTable.h"
#include "platform/Registry.h"

namespace carddash {

int IMessagePrompt::ShowMessage(int textNumber, unsigned type)
{
    return ShowMessageText(GetText(textNumber), type);
}

int CTextTablePrompt::ShowMessageText(const std::string &text, unsigned type)
{
    return carddash::ShowMessageText(text, type);
}

bool CDeleteConfirmation::ConfirmDelete()
{
    platform::RegistryKey key;
    uint32_t noConfirm = 0;
    if (key.Open(platform::RegHive::LocalMachine, kConfigKey) && key.QueryDword(kValueNoDeleteConfirm, noConfirm) &&
        noConfirm != 0)
        return true;
    bool dontAskAgain = false;
    if (!m_dialog.Ask(dontAskAgain)) return false;
    if (dontAskAgain) {
        platform::RegistryKey writable;
        if (writable.Create(platform::RegHive::LocalMachine, kConfigKey)) writable.SetDword(kValueNoDeleteConfirm, 1);
    }
    return true;
}

} // namespace carddash

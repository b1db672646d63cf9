// The customisation stand-in: the installer's text and settings file is
// "Setup.ini" in the installer's localised folder beside the program folder
// ($VELMARIT_SETUP_TEXTS overrides it).
#include "customize/Customize.h"

#include "platform/CodePage.h"
#include "platform/Paths.h"

#include <cstdlib>

namespace {

class FolderCustomization : public ICustomization {
public:
    void GetSettingsFilePath(std::u16string &path) override
    {
        const char *given = std::getenv("VELMARIT_SETUP_TEXTS");
        const std::string file = given && *given
                                     ? std::string(given)
                                     : platform::Paths::Resolve(platform::Paths::ProgramFolder(),
                                                                "../Localize/installer/Setup.ini");
        path = platform::Utf8ToUtf16(file);
    }
};

} // namespace

CCustmizationMgr &CCustmizationMgr::Instance()
{
    static CCustmizationMgr manager;
    return manager;
}

ICustomization *CCustmizationMgr::GetCustomization()
{
    static FolderCustomization customization;
    return &customization;
}

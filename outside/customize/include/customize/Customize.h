// Customize: names the installer's text and settings file.
#pragma once

#include <string>

class ICustomization {
public:
    // Fills path with the text and settings file of the installer.
    virtual void GetSettingsFilePath(std::u16string &path) = 0;

protected:
    virtual ~ICustomization() = default;
};

class CCustmizationMgr {
public:
    static CCustmizationMgr &Instance();
    ICustomization *GetCustomization();

private:
    CCustmizationMgr() = default;
};

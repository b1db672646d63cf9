// CDlgAbout: the about box (template 100): the program's icon and name, its
// version, the card's firmware version when known, and OK.
#pragma once

#include "carddash/ui/WindowBase.h"
#include "platform/SuiteVersion.h"

#include <string>

namespace carddash::ui {

constexpr int kIddAbout = 100;
constexpr int kIdcAboutIcon = 1201;
constexpr int kIdcAboutTitle = 1202;
constexpr int kIdcAboutText = 1203;
constexpr const char *kProgramVersion = platform::kSuiteVersion;

// The box's text: the program's version, then the firmware line when the
// firmware version is known.
std::string AboutText(const std::string &firmware);

class CDlgAbout : public CDialogBase {
public:
    CDlgAbout(QWidget *parent, std::string firmware);

protected:
    void OnInitDialog() override;

private:
    std::string m_firmware;
};

} // namespace carddash::ui

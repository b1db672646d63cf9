// IMainCtrl: the main window as its panels and dialogs see it. A panel that
// wants a call placed or a message written hands the request back to the
// main window, which switches to the dial pad or the write panel.
#pragma once

#include <string>
#include <vector>

namespace carddash::ui {

// One recipient or one picked number: a name (may be empty) and a number.
struct TNamedNumber {
    std::string name;
    std::string number;
    bool operator==(const TNamedNumber &) const = default;
};

class IMainCtrl {
public:
    // Switches to the dial pad and dials, unless a data connection holds the
    // card (then the user is told to disconnect first). False when no call
    // was started.
    virtual bool Dial(const std::string &number, const std::string &name) = 0;
    // Switches to the write panel with these recipients and this text.
    virtual void WriteMessage(const std::vector<TNamedNumber> &recipients, const std::string &text) = 0;

protected:
    ~IMainCtrl() = default;
};

} // namespace carddash::ui

// Typed secrets (PINs, PUKs, lock codes) held in texts: overwritten before
// the memory is given back, so that a code lives no longer than the flow
// that needs it.
#pragma once

#include <string>

namespace carddash {

// Overwrites the text's bytes and empties it.
void WipeText(std::string &text);

// A text that is wiped when it goes out of scope.
class CSecretText {
public:
    CSecretText() = default;
    explicit CSecretText(std::string text) : m_text(std::move(text)) {}
    CSecretText(const CSecretText &) = delete;
    CSecretText &operator=(const CSecretText &) = delete;
    ~CSecretText() { WipeText(m_text); }

    std::string &Text() { return m_text; }
    const std::string &Text() const { return m_text; }
    void Wipe() { WipeText(m_text); }

private:
    std::string m_text;
};

} // namespace carddash

// Wiping typed secrets.
#include "card/SecretText.h"

#include <cstring>

namespace carddash {

void WipeText(std::string &text)
{
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile char *bytes = text.data();
    for (size_t i = 0; i < text.capacity(); ++i)
        bytes[i] = 0;
    text.clear();
}

} // namespace carddash

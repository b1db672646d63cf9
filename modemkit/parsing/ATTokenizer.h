// CATTokenizer: splits one answer line into fields. Field 0 is the prefix
// before the colon; then comma-separated values, with double quotes and
// parentheses grouping text that may contain commas. Empty fields are not
// counted, except an empty quoted text (""), which is a field of its own;
// a line without a colon has no fields at all.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace modemkit {

class CATTokenizer {
public:
    void Split(const char *text, size_t length);
    size_t Count() const { return m_fields.size(); }
    // A field index beyond the list yields an empty text.
    const std::string &Field(size_t index) const;

private:
    std::vector<std::string> m_fields;
};

} // namespace modemkit

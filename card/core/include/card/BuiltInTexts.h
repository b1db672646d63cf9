// The dashboard's built-in texts: its own string table in the built-in
// language (Simplified Chinese, with some English). They are the source of
// the translation template, say what each text number means, and stand in
// for the text file only when it cannot be read.
#pragma once

#include <cstddef>
#include <string>

namespace carddash {

struct TBuiltInText {
    int number;
    const char *text; // UTF-8 in the source; converted to the ANSI code page when used
};

// The table in ascending number order.
const TBuiltInText *BuiltInTextTable(size_t &count);
// The built-in text of a number in the ANSI code page; empty when there is none.
std::string BuiltInText(int number);

} // namespace carddash

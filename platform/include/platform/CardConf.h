// /etc/velmarit/card.conf: the administrator's choices for the card's
// dial-up (the package's conffile). The installer's set-up writes it and
// generates the pppd set-up from it; the programs read from it the name of
// the entry they dial, so that both always mean the same peer file.
//
//   ENTRY=<name>     the dial-up entry: /etc/ppp/peers/<name>
//   NUMBER=<dial>    the number dialled when a program gives none
//   DNS1=, DNS2=     name servers of dials that choose none
#pragma once

#include <map>
#include <string>

namespace platform::cardconf {

// Under the root of $VELMARIT_ROOT ("/" when unset).
constexpr const char *kFile = "etc/velmarit/card.conf";
constexpr const char *kEntryKey = "ENTRY";
constexpr const char *kDefaultEntryName = "High Speed Data";

// Reads its lines: KEY=VALUE (white space around both trimmed, a value in
// double quotes without them), '#' comments and blank lines; a later key
// wins. False with "line N is not KEY=VALUE: ..." at the first other line.
bool ParseLines(const std::string &text, std::map<std::string, std::string> &values, std::string &error);

// True when the name can be a file name in /etc/ppp/peers: 1 to 64 letters,
// digits, spaces, '-', '_' and '.', not starting with '.' and without "..".
bool IsUsableEntryName(const std::string &name);

// The entry card.conf names; the default when the file cannot be read, its
// lines are not all KEY=VALUE, or ENTRY is missing or unusable.
std::string EntryName();

} // namespace platform::cardconf

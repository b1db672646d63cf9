// The message files of the PC boxes, "SMSRecv.txt" and "SMSSend.txt", as
// pure functions: records to the file's bytes and back. The file is text
// written the Windows text-mode way (every line ends CR LF on disk, a CR LF
// inside a message text becomes CR CR LF):
//
//   <count>
//   Number:<number>
//   Time:<yyyy-mm-dd hh:mm:ss, local time>
//   Text:<text, continued on the next lines when it holds line breaks>
//   State:<n>
//   Priority:<n>
//   Days:<validity>
//   ID:<n>
//   <empty line>
//   ... one block per record
//
// Every text reads back exactly as it was written: its CR LF, lone LF and
// lone CR line breaks, its leading blanks, and lines that look like the
// "State:" line (those are written with one more space in front).
#pragma once

#include "card/SMSRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace carddash {

std::string FormatSMSFile(const std::vector<TSMSRecord> &records);

struct SMSFileContent {
    std::vector<TSMSRecord> records; // in file order; the last may be partly read
    // The file was read whole: a count line that matches the records, every
    // field in its place, nothing else. Otherwise the file is damaged and
    // what the records do not hold must be kept aside before it is replaced.
    bool complete = false;
};

// Reads every record there is, whatever the count line says (a byte-order
// mark before it is skipped); lines between records that start none are
// skipped, and a record that the file ends in keeps its fields read so
// far. Never fails: damaged input gives the records that could be read.
SMSFileContent ParseSMSFile(std::string_view bytes);

// The time as the file writes it ("%Y-%m-%d %H:%M:%S" in local time).
std::string SMSFileTime(int64_t time);

} // namespace carddash

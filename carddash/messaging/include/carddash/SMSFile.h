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
#pragma once

#include "carddash/SMSRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace carddash {

std::string FormatSMSFile(const std::vector<TSMSRecord> &records);

struct SMSFileContent {
    std::vector<TSMSRecord> records; // in file order; the last may be partly read
    bool complete = false;           // every record the count announced was read
};

// Reads as many records as the count line announces, stopping at the first
// that cannot be read (its fields read so far are kept; a record of which
// nothing was found is dropped). Never fails: damaged input gives fewer records.
SMSFileContent ParseSMSFile(std::string_view bytes);

// The time as the file writes it ("%Y-%m-%d %H:%M:%S" in local time).
std::string SMSFileTime(int64_t time);

} // namespace carddash

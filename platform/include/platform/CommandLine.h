// What every program answers before anything else starts (no window system,
// no card, no lock): "--help" and "--version" alone on its command line,
// on standard output, ending with 0.
#pragma once

namespace platform {

enum class InfoRequest { None, Help, Version };

// Help for "--help" or "-h", Version for "--version" or "-V", when that is
// the one argument; None otherwise.
InfoRequest InfoRequestOf(int argc, char **argv);

// Answers a request on standard output: the usage text for Help, the
// program's name and the suite's version for Version. False for None
// (nothing printed).
bool AnswerInfoRequest(InfoRequest request, const char *program, const char *usage);

} // namespace platform

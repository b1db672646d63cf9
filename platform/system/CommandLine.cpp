// --help and --version of every program.
#include "platform/CommandLine.h"

#include "platform/SuiteVersion.h"

#include <cstdio>
#include <cstring>

namespace platform {

InfoRequest InfoRequestOf(int argc, char **argv)
{
    // Only a lone argument counts: a program given --help and another argument gets None.
    if (argc != 2) return InfoRequest::None;
    // Long and short forms are compared exactly and case-sensitively.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return InfoRequest::Help;
    if (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-V") == 0) return InfoRequest::Version;
    return InfoRequest::None;
}

bool AnswerInfoRequest(InfoRequest request, const char *program, const char *usage)
{
    // For None nothing is printed and false is returned; otherwise the usage, or the program name
    // with the suite version, goes to stdout and is flushed.
    if (request == InfoRequest::Help)
        std::fputs(usage, stdout);
    else if (request == InfoRequest::Version)
        std::printf("%s %s\n", program, kSuiteVersion);
    else
        return false;
    std::fflush(stdout);
    return true;
}

} // namespace platform

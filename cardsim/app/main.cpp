// cardsim: runs the simulated card in the foreground. It prints the port
// paths and "ready", then serves the control protocol on standard input and,
// with --control, on a Unix socket, until "quit", SIGINT or SIGTERM (or the
// end of standard input when there is no socket).
#include "ControlServer.h"

#include "cardsim/SimCard.h"
#include "platform/DeviceTable.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>
#include <vector>

namespace {

void Usage(FILE *out)
{
    std::fputs("usage: cardsim --dir DIR [--control SOCKET] [--device-table PATH]\n"
               "               [--version TEXT] [--signal N] [--ber N] [--time yy/MM/dd,hh:mm:ss|now]\n"
               "               [--model PID] [--ruim STATE] [--baud N] [--fault MODE] [--seed N]\n"
               "               [--idle-junk MS] [--kind usb|usb-if2|pcmcia] [--face cdrom|modem]\n"
               "               [--set 'CONTROL LINE']...\n"
               "Prints \"modem PATH\", \"if1 PATH\" (when the card kind has it), \"if2 PATH\" and \"ready\", then reads control\n"
               "lines (see cardsim/README.md). The device table defaults to $CARDDASH_DEVICE_TABLE.\n",
               out);
}

struct Arguments {
    cardsim::Options options;
    std::string controlSocket;
    std::vector<std::string> controlLines; // applied before the card starts
};

// Every option but --help takes a value, and a last option without one fails. An unparsable --kind
// or --face value falls through the chain to the final else and fails. --version, --time, --model,
// --ruim, --baud and --fault become control lines such as "baud 9600".
bool ParseArguments(int argc, char **argv, Arguments &args)
{
    args.options.deviceTablePath = platform::DeviceTablePath();
    std::string signal, ber;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            Usage(stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) return false;
        std::string value = argv[++i];
        if (name == "--dir")
            args.options.runDir = value;
        else if (name == "--control")
            args.controlSocket = value;
        else if (name == "--device-table")
            args.options.deviceTablePath = value;
        else if (name == "--seed")
            args.options.seed = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        else if (name == "--idle-junk")
            args.options.idleJunkMs = std::atoi(value.c_str());
        else if (name == "--signal")
            signal = value;
        else if (name == "--ber")
            ber = value;
        else if (name == "--kind" && cardsim::ParseCardKind(value, args.options.kind))
            continue;
        else if (name == "--face" && cardsim::ParseCardFace(value, args.options.face))
            continue;
        else if (name == "--set")
            args.controlLines.push_back(value);
        else if (name == "--version" || name == "--time" || name == "--model" || name == "--ruim" ||
                 name == "--baud" || name == "--fault")
            args.controlLines.push_back(name.substr(2) + " " + value);
        else
            return false;
    }
    // --signal and --ber join into one control line placed first. A missing signal takes the value
    // already in options.state and a missing ber takes 99, so "--signal 15" gives "signal 15 99".
    if (!signal.empty() || !ber.empty())
        args.controlLines.insert(args.controlLines.begin(),
                                 "signal " +
                                     (signal.empty() ? std::to_string(args.options.state.signal) : signal) +
                                     " " + (ber.empty() ? std::string("99") : ber));
    // --dir is the only required option.
    return !args.options.runDir.empty();
}

} // namespace

int main(int argc, char **argv)
{
    Arguments args;
    // Exit code 2 means bad arguments or a rejected control line; 1 means a system or start
    // failure.
    if (!ParseArguments(argc, argv, args)) {
        Usage(stderr);
        return 2;
    }

    // Signals arrive through a signalfd; blocking them first makes every
    // thread started later inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask must be in place before signalfd is created. Otherwise default handling would end
    // the process on SIGINT or SIGTERM instead of making the fd readable.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Writes to a standard output whose reader has gone then fail with EPIPE instead of killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0) {
        std::perror("cardsim: signalfd");
        return 1;
    }

    cardsim::SimCard card(args.options);
    // Control lines run in order before Start, so the card starts already configured. Any answer
    // not starting with "OK" aborts with the line and its answer.
    for (const std::string &line : args.controlLines) {
        std::string answer = card.Control(line);
        if (answer.rfind("OK", 0) != 0) {
            std::fprintf(stderr, "cardsim: %s: %s\n", line.c_str(), answer.c_str());
            return 2;
        }
    }

    cardsim::ControlServer server(card);
    std::string error;
    // The socket is opened before the card starts, so a busy or unusable path fails without
    // starting it.
    if (!args.controlSocket.empty() && !server.Listen(args.controlSocket, error)) {
        std::fprintf(stderr, "cardsim: %s\n", error.c_str());
        return 1;
    }
    if (!card.Start()) {
        std::fprintf(stderr, "cardsim: %s\n", card.LastError().c_str());
        return 1;
    }
    // Only ports the card has are printed, modem first, then "ready". The flush lets a reader on a
    // pipe see them before the loop waits.
    for (cardsim::Port port : {cardsim::Port::Modem, cardsim::Port::Interface1, cardsim::Port::Interface2})
        if (card.HasPort(port)) std::printf("%s %s\n", cardsim::PortName(port), card.PortPath(port).c_str());
    std::printf("ready\n");
    std::fflush(stdout);

    // The end of standard input ends the run only when there is no socket to serve.
    server.Run(signalFd, args.controlSocket.empty());
    // Stop runs whichever way Run returned.
    card.Stop();
    close(signalFd);
    return 0;
}

// `marvolt-simulator`: the classifieds site and SMS gateway stand-in on loopback.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "net/open_files.h"
#include "simulator/simulator.h"

namespace {

constexpr char kUsage[] =
    "Usage: marvolt-simulator [OPTIONS]\n"
    "\n"
    "Serves the classifieds site and the SMS gateway on 127.0.0.1 for Marvolt Scanner.\n"
    "\n"
    "  --port N                 port to listen on (default 8080; 0 picks a free one)\n"
    "  --seed N                 fixes the catalogue and the publication sequence (default 1)\n"
    "  --rate R                 new listings per minute (default 3; 0: none)\n"
    "  --backlog N              listings online at start, from the last 30 hours (default 40)\n"
    "  --sms-user NAME          the gateway account's user (default demo)\n"
    "  --sms-password TEXT      the gateway account's password (default demo)\n"
    "  --sms-balance N          messages the account may send (default 100)\n"
    "  --fault KIND:FAULT:WHEN  a fault on demand; may be given more than once\n"
    "                           KIND: search, detail, picture, gateway or all\n"
    "                           FAULT: drop, delay, 500, 503, bad-utf8, price-dot (detail),\n"
    "                                  no-picture (picture), trickle\n"
    "                           WHEN: p=P (probability 0..1) or next=N (the next N requests)\n"
    "  --fault-delay SECONDS    how long the delay fault holds an answer (default 11)\n"
    "  --trickle-bytes N        piece size of a trickling body (default 64)\n"
    "  --trickle-interval-ms N  pause between the pieces (default 250)\n"
    "  --quiet                  no line per request on standard error\n"
    "  --help                   this text\n"
    "\n"
    "GET /stats counts the requests served so far, by kind (a scanner's pass makes one search\n"
    "request), and how the worker threads kept up; the same figures are printed on exit.\n";

// Thrown for a bad command line. main prints its text followed by the usage and exits with status
// 2, while other exceptions give status 1.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Parses a base-10 whole number and checks it against least and most inclusive. For example,
// --port 70000 fails with "--port needs a whole number from 0 to 65535".
long Number(std::string_view option, const std::string& text, long least, long most) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The empty check is needed because strtol consumes nothing from "" and leaves end on the
    // terminator, so "" would otherwise pass as 0. Trailing text as in "12x" stops end short of
    // the terminator. An out-of-range strtol result saturates and then fails the bounds.
    if (text.empty() || *end != '\0' || value < least || value > most) {
        throw UsageError(std::string(option) + " needs a whole number from " +
                         std::to_string(least) + " to " + std::to_string(most));
    }
    return value;
}

double Decimal(std::string_view option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Written as !(value >= 0) so that NaN, which strtod accepts from "nan" and which compares
    // false with everything, is rejected along with negatives. "inf" fails the upper bound
    // instead.
    if (text.empty() || *end != '\0' || !(value >= 0) || value > 6000) {
        throw UsageError(std::string(option) + " needs a number from 0 to 6000");
    }
    return value;
}

struct Settings {
    marvolt::sim::SimulatorOptions options;
    std::vector<marvolt::sim::FaultOption> faults;
    bool help = false;
    bool quiet = false;
};

// Walks argv once. --help, -h and --quiet stand alone, every other option consumes the following
// word, and the first problem throws UsageError. A repeated option overwrites its earlier value,
// except --fault, which accumulates.
Settings Parse(int argc, char** argv) {
    Settings settings;
    auto& options = settings.options;
    // Only the port default is set here. The other fields keep the values SimulatorOptions starts
    // with.
    options.port = 8080;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            settings.help = true;
            continue;
        }
        if (option == "--quiet") {
            settings.quiet = true;
            continue;
        }
        // Reached for an option with nothing after it. A last word starting with "--" is reported
        // as lacking its value, and anything else as unknown.
        if (i + 1 >= argc) {
            throw UsageError(option.starts_with("--") ? std::string(option) + " needs a value"
                                                      : "unknown argument " + std::string(option));
        }
        // The value is taken before the option is recognised, so an unknown option in the middle
        // also consumes the word after it before failing.
        const std::string value = argv[++i];
        if (option == "--port") {
            options.port = static_cast<int>(Number(option, value, 0, 65535));
        } else if (option == "--seed") {
            options.seed = static_cast<std::uint32_t>(Number(option, value, 0, 4294967295L));
        } else if (option == "--rate") {
            options.ratePerMinute = Decimal(option, value);
        } else if (option == "--backlog") {
            options.backlog = static_cast<int>(Number(option, value, 0, 10000));
        } else if (option == "--sms-user") {
            options.sms.user = value;
        } else if (option == "--sms-password") {
            options.sms.password = value;
        } else if (option == "--sms-balance") {
            options.sms.balance = static_cast<int>(Number(option, value, 0, 1000000000));
        } else if (option == "--fault") {
            try {
                // ParseFaultOption reports a malformed KIND:FAULT:WHEN with std::invalid_argument.
                // Rethrowing it as UsageError gives it the usage text and exit status 2 like any
                // other bad option.
                settings.faults.push_back(marvolt::sim::ParseFaultOption(value));
            } catch (const std::invalid_argument& error) {
                throw UsageError(error.what());
            }
        } else if (option == "--fault-delay") {
            // Converts seconds to milliseconds, truncating: 1.5 gives 1500 ms, and 0.0004 gives 0.
            options.faultDelay =
                std::chrono::milliseconds(static_cast<long>(Decimal(option, value) * 1000));
        } else if (option == "--trickle-bytes") {
            // 1 << 20 caps a piece at 1048576 bytes, and 0 is refused.
            options.trickleBytes = static_cast<std::size_t>(Number(option, value, 1, 1 << 20));
        } else if (option == "--trickle-interval-ms") {
            options.trickleInterval = std::chrono::milliseconds(Number(option, value, 0, 600000));
        } else {
            throw UsageError("unknown option " + std::string(option));
        }
    }
    return settings;
}

// A fault naming a kind goes to that kind only. One without a kind (given as all) goes to every
// request kind for which FaultApplies accepts that fault.
void ApplyFaults(marvolt::sim::Simulator& simulator,
                 const std::vector<marvolt::sim::FaultOption>& faults) {
    using marvolt::sim::RequestKind;
    for (const auto& fault : faults) {
        for (auto kind : {RequestKind::Search, RequestKind::Detail, RequestKind::Picture,
                          RequestKind::Gateway}) {
            if ((fault.kind && *fault.kind == kind) ||
                (!fault.kind && marvolt::sim::FaultApplies(fault.fault, kind))) {
                simulator.SetFault(kind, fault.fault, fault.rule);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Settings settings;
    try {
        settings = Parse(argc, argv);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "marvolt-simulator: %s\n\n%s", error.what(), kUsage);
        return 2;
    }
    // Help is honoured only after the whole command line parses, so --help together with a bad
    // option still prints the error and exits with status 2.
    if (settings.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!settings.quiet) {
        // Installed only without --quiet. It writes each line to standard error with the program's
        // prefix.
        settings.options.log = [](const std::string& line) {
            std::fprintf(stderr, "[marvolt-simulator] %s\n", line.c_str());
        };
    }

    // Signals are taken by sigwait below, not by whichever server thread they would hit.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Blocked before the simulator creates any thread, because new threads inherit the calling
    // thread's mask. A thread that did not inherit the mask could receive the signal, and its
    // default action would end the process without Stop.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    marvolt::RaiseOpenFileLimit();
    try {
        marvolt::sim::Simulator simulator(settings.options);
        ApplyFaults(simulator, settings.faults);
        // Faults are installed before Start, so they are already in place for the first request.
        simulator.Start();
        std::fprintf(stderr,
                     "marvolt-simulator: listening on %s (seed %u, %g new listings a minute, "
                     "SMS account %s with %d messages)\n",
                     simulator.BaseUrl().c_str(), settings.options.seed,
                     settings.options.ratePerMinute, settings.options.sms.user.c_str(),
                     settings.options.sms.balance);
        int signal = 0;
        // Blocks the main thread until SIGINT or SIGTERM is pending. Since both are blocked, their
        // default termination never happens and the shutdown below runs.
        sigwait(&signals, &signal);
        std::fprintf(stderr, "marvolt-simulator: %s received, stopping\n",
                     signal == SIGINT ? "SIGINT" : "SIGTERM");
        // Stop comes before Stats, so the printed figures are read once serving has been stopped.
        simulator.Stop();
        std::fprintf(stderr, "marvolt-simulator: served\n%s",
                     marvolt::sim::StatsText(simulator.Stats()).c_str());
    } catch (const std::exception& error) {
        // Any std::exception from constructing, configuring, starting or stopping the simulator
        // ends here with exit status 1, which sets these failures apart from usage errors.
        std::fprintf(stderr, "marvolt-simulator: %s\n", error.what());
        return 1;
    }
    return 0;
}

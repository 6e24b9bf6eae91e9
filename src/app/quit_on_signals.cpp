#include "quit_on_signals.h"

#include <QCoreApplication>
#include <array>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace tirno {
namespace {

constexpr std::array QuitSignals{SIGINT, SIGTERM, SIGHUP};
// [0] is written by the handler, [1] read by the event loop.
int signalSockets[2] = {-1, -1};

void noteSignal(int signal) {
    const auto byte = static_cast<char>(signal);
    [[maybe_unused]] const auto written = ::write(signalSockets[0], &byte, 1);
}

} // namespace

QuitOnSignals::QuitOnSignals() {
    // Without the pair no handler is installed, and the signals keep their effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalSockets) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitOnSignals::quit);
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : QuitSignals) {
        // A signal the panel was started to ignore (nohup's SIGHUP) stays ignored.
        struct sigaction previous {};
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signal, &action, nullptr);
    }
}

QuitOnSignals::~QuitOnSignals() {
    // The handlers go before the sockets, so that no signal writes to a descriptor already closed.
    // Ignored signals stay ignored.
    for (const int signal : QuitSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == noteSignal) {
            std::signal(signal, SIG_DFL);
        }
    }
    for (int& socket : signalSockets) {
        if (socket >= 0) {
            ::close(socket);
            socket = -1;
        }
    }
}

void QuitOnSignals::quit() {
    char byte = 0;
    if (::read(signalSockets[1], &byte, 1) == 1 && caught_ == 0) {
        caught_ = static_cast<unsigned char>(byte);
    }
    QCoreApplication::quit();
}

} // namespace tirno

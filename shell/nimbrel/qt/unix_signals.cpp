/*
 * Carries a termination signal into the event loop: the signal handler writes one byte to a socket
 * pair, and a notifier on the other end reads it and calls the callback.
 */
#include "unix_signals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace nimbrel {

namespace {

int signal_fds[2] = {-1, -1};

void on_signal(int /*number*/) {
    const char byte = 1;
    // write() is allowed inside a signal handler, unlike most library calls.
    [[maybe_unused]] const ssize_t ignored = ::write(signal_fds[0], &byte, 1);
}

}  // namespace

UnixSignals::UnixSignals(std::function<void()> on_terminate)
    : on_terminate_(std::move(on_terminate)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_fds) != 0) return;
    notifier_ = new QSocketNotifier(signal_fds[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(signal_fds[1], &byte, 1);
        if (on_terminate_) on_terminate_();
    });
    // Installed last, so the socket pair and its notifier are ready for the first signal.
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

UnixSignals::~UnixSignals() {
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
}

}  // namespace nimbrel

/*
 * Uses a Unix socket pair as a self-pipe. The signal handler writes one byte to one end. A socket
 * notifier on the other end wakes the interface thread, which drains the byte and emits
 * stop_requested.
 */
#include "app/gui/stop_signals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A signal handler may only write to a descriptor: the interface thread reads the other end.
int stop_pipe[2] = {-1, -1};

void on_stop_signal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stop_pipe[0], &byte, 1);
}
}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    // If the pair cannot be made, no handler is installed and the three signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, stop_pipe) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(stop_pipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(stop_pipe[1], &byte, 1);
        emit stop_requested();
    });
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    // Default actions come back before the descriptors close, so a late signal never writes to a
    // closed end.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    delete notifier_;
    ::close(stop_pipe[0]);
    ::close(stop_pipe[1]);
    stop_pipe[0] = stop_pipe[1] = -1;
}

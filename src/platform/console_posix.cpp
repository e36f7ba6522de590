// Standard output, standard error and interrupts, on POSIX.
#include "platform/console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {

int write(console stream, std::string_view text)
{
    const int fd = stream == console::out ? STDOUT_FILENO : STDERR_FILENO;
    while (!text.empty()) {
        ssize_t put = ::write(fd, text.data(), text.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

bool error_terminal_in_use()
{
    // A dumb terminal (an editor's shell buffer, say) shows carriage returns as bytes.
    const char* const term = std::getenv("TERM");
    return isatty(STDERR_FILENO) == 1 && term != nullptr && std::strcmp(term, "dumb") != 0;
}

std::size_t error_terminal_width()
{
    struct winsize size;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

// All that the handler needs, changed only while those signals are held off on the one
// thread that takes them, so that it never sees a half-written eraser.
struct {
    const std::string* eraser = nullptr;  // the live object's own
    bool installed[std::size(interrupt_signals)] = {};
    struct sigaction previous[std::size(interrupt_signals)] = {};
} interrupt;

sigset_t interrupt_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : interrupt_signals)
        sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: write() is one loop over write(2).
extern "C" void erase_and_end(int signal)
{
    if (interrupt.eraser)
        write(console::err, *interrupt.eraser);
    // SA_RESETHAND has put the default action back; the signal is held off until
    // it is let through here, and then it ends the process with its usual status.
    raise(signal);
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signal);
    pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

}  // namespace

erase_on_interrupt::erase_on_interrupt()
{
    interrupt.eraser = &standing_eraser;
    struct sigaction action = {};
    action.sa_handler = erase_and_end;
    action.sa_mask = interrupt_set();  // one handler at a time: the eraser goes once
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i) {
        sigaction(interrupt_signals[i], nullptr, &interrupt.previous[i]);
        // Ignored as by nohup, or in a shell's background job: so it stays.
        interrupt.installed[i] = interrupt.previous[i].sa_handler != SIG_IGN;
        if (interrupt.installed[i])
            sigaction(interrupt_signals[i], &action, nullptr);
    }
}

erase_on_interrupt::~erase_on_interrupt()
{
    for (std::size_t i = 0; i < std::size(interrupt_signals); ++i)
        if (interrupt.installed[i])
            sigaction(interrupt_signals[i], &interrupt.previous[i], nullptr);
    interrupt.eraser = nullptr;
}

int erase_on_interrupt::write(std::string_view text, std::string_view eraser)
{
    const sigset_t held = interrupt_set();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    const int error = platform::write(console::err, text);
    standing_eraser.assign(error == 0 ? eraser : std::string_view());
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return error;
}

void with_interrupts_held_off(const std::function<void()>& start_threads)
{
    const sigset_t held = interrupt_set();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    start_threads();  // each new thread starts with the mask of this one
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace platform

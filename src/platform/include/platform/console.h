// Standard output and standard error, and the interrupts that a run's display must survive.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class console { out, err };

// Writes every byte in text mode; returns 0 or the platform's error number.
int write(console stream, std::string_view text);

// True when standard error is a terminal on which a long read may show how far it has got.
bool error_terminal_in_use();

// The width of that terminal in columns now; 0 when it cannot be told.
std::size_t error_terminal_width();

// Writes on standard error's terminal what an interrupt must take back. While one of
// these exists, SIGINT, SIGTERM and SIGHUP (Ctrl-C and Ctrl-Break on Windows) first
// write the eraser that came with the last text, then end the process as the signal
// would have. A signal that the process ignores stays ignored. At most one exists at a
// time. POSIX: threads other than the writing one must hold those signals off.
class erase_on_interrupt {
public:
    erase_on_interrupt();
    ~erase_on_interrupt();
    erase_on_interrupt(const erase_on_interrupt&) = delete;
    erase_on_interrupt& operator=(const erase_on_interrupt&) = delete;

    // Writes every byte of text as write() does; an interrupt from now on writes a copy of
    // eraser, or nothing when it is empty or the text could not be written.
    int write(std::string_view text, std::string_view eraser);

private:
    std::string standing_eraser;  // what the handler writes
};

// Runs start_threads so that the threads it starts never take SIGINT, SIGTERM or SIGHUP,
// which are left to the thread that writes what an interrupt must take back.
void with_interrupts_held_off(const std::function<void()>& start_threads);

}  // namespace platform

// The loop that hands a text to a write call which may take only part of it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// What one write call did: how many units it took, or why it failed.
struct sent {
    std::size_t taken;
    int error;  // 0 on success
};

// Offers what is left of text to send until all of it is taken; returns 0 or the first
// error. A call that succeeds but takes nothing would be offered the same text forever,
// so that ends the write with stalled_error.
template <typename Unit, typename Send>
int send_all(std::basic_string_view<Unit> text, Send send, int stalled_error)
{
    while (!text.empty()) {
        const sent result = send(text);
        if (result.error)
            return result.error;
        if (result.taken == 0)
            return stalled_error;
        text.remove_prefix(result.taken);
    }
    return 0;
}

}  // namespace platform

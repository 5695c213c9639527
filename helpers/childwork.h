// Work on untrusted input done by a library we cannot bound (its time or its
// memory faults) runs in a child process of its own: the child writes its
// answer to a pipe and ends; the program waits for it only so long, and a
// child that takes longer or dies gives no answer instead of holding or
// bringing down the window.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// Runs `work` in a forked child, which writes its answer to the descriptor it
// is given. Returns true with the answer in `answer` when the child ended
// normally within `timeoutMs` after writing at most `maxBytes`; false (the
// child killed and reaped) otherwise. The child ends with _exit, so no
// handler of this process runs twice.
bool RunInChild(const std::function<void(int fd)>& work, size_t maxBytes, int timeoutMs,
                std::string& answer);

// Writes all of `size` bytes to `fd`, retrying short writes; false on error.
bool WriteWhole(int fd, const void* data, size_t size);

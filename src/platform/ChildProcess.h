#pragma once
// Running a helper program as a child process, without a shell: the program and its arguments
// are an argument vector, so nothing in them (a link from a server, say) is ever read as a
// command. The child inherits the environment; its standard input and error read and write
// /dev/null.
//
// RunChild() blocks its caller (a worker thread) until the child exits, the time limit passes,
// the output grows over its cap, or `cancel` turns true; in the last three cases the child is
// killed (SIGKILL) and reaped. SpawnDetached() starts a child and returns at once.
// Thread-safe (no shared state).

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace vx {

struct ChildResult {
    /// The child ran and exited by itself with this code; -1 otherwise.
    int exitCode = -1;
    /// Its standard output, at most the cap.
    std::string output;
    /// "" when the child exited by itself; otherwise why it did not run or was stopped.
    std::string error;
    bool Ok() const { return error.empty() && exitCode == 0; }
};

struct ChildLimits {
    double timeoutSeconds = 60.0;
    size_t maxOutputBytes = 16u << 20;
};

/// `argv[0]` is the program: a path, or a name looked up in PATH.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits,
                     const std::atomic<bool>* cancel = nullptr);

/// Starts `argv` and returns its process id, or -1 with `error` filled. The caller reaps it
/// (ReapIfExited).
pid_t SpawnDetached(const std::vector<std::string>& argv, std::string& error);

/// Reaps `pid` if it has exited; true once it is gone.
bool ReapIfExited(pid_t pid);

}  // namespace vx

/*
 * Starts helper programs with posix_spawnp and, in the blocking form, collects their standard
 * output through a pipe. RunChild and SpawnDetached share Spawn, which arranges the child's
 * descriptors and signals; they differ in where the output goes and in who reaps the process.
 * RunChild first reads to the end of the output and then waits for the exit, with one deadline
 * covering both phases. SpawnDetached leaves reaping to its caller, through ReapIfExited.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

extern char** environ;

namespace vx {

namespace {

// The pointers lead into the strings of argv, so argv must outlive the result and stay unchanged.
// The trailing null marks the end of the list for the spawn call.
std::vector<char*> ArgvPointers(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    out.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

/// Spawns with stdin and stderr on /dev/null and stdout on `outFd` (or /dev/null when -1).
pid_t Spawn(const std::vector<std::string>& argv, int outFd, int closeFd, std::string& error) {
    if (argv.empty() || argv[0].empty()) {
        error = "no program given";
        return -1;
    }
    // The child performs these actions in the order they are added: dup2 has to put the pipe on
    // descriptor 1 before outFd itself is closed.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    if (outFd >= 0) posix_spawn_file_actions_addclose(&actions, outFd);

    // The child starts with the default signal handling and mask, whatever the game has set.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // Without these flags the mask and the default set stored above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args = ArgvPointers(argv);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is built from rc, not errno.
    if (rc != 0) {
        error = "cannot start " + argv[0] + ": " + std::strerror(rc);
        return -1;
    }
    return pid;
}

std::string SecondsText(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& argv, const ChildLimits& limits,
                     const std::atomic<bool>* cancel) {
    ChildResult result;
    int fds[2];
    // Close-on-exec keeps a child started meanwhile by another thread from inheriting the write
    // end and holding the pipe open. The dup2 copy on descriptor 1 does not carry the flag, so it
    // survives into the program.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        result.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return result;
    }
    // The parent drops its write end right after the spawn, whether it worked or not; while that
    // end is open, read cannot report the end of the output.
    pid_t pid = Spawn(argv, fds[1], fds[0], result.error);
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return result;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(limits.timeoutSeconds));
    bool open = true;
    char buffer[16384];
    while (open) {
        if (cancel && cancel->load()) {
            result.error = "stopped";
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.error = argv[0] + " did not finish within " + SecondsText(limits.timeoutSeconds) + " s";
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        // Short waits let the loop look at cancel again: with 60000 ms left it waits at most 50,
        // with 20 ms left at most 20.
        int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
        if (ready < 0 && errno != EINTR) {
            result.error = std::string("cannot read the output of ") + argv[0] + ": " + std::strerror(errno);
            break;
        }
        if (ready <= 0) continue;
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            result.error = std::string("cannot read the output of ") + argv[0] + ": " + std::strerror(errno);
            break;
        }
        if (n == 0) {
            open = false;
            break;
        }
        // Output of exactly the cap is accepted. A chunk that would pass it is dropped whole, so
        // the stored output stays within the limit.
        if (result.output.size() + static_cast<size_t>(n) > limits.maxOutputBytes) {
            result.error = argv[0] + " wrote more than " + std::to_string(limits.maxOutputBytes) + " bytes";
            break;
        }
        result.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);

    int status = 0;
    // An error here means the loop stopped early and the child may still run. It is killed first,
    // so the blocking waitpid ends soon and leaves no zombie.
    if (!result.error.empty()) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    // The output ended; the child is exiting. Wait for it, still within the time limit.
    for (;;) {
        // waitpid has no timeout, so the exit is polled every 5 ms; a child can close its output
        // and still keep running.
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) {
            result.error = std::string("cannot wait for ") + argv[0] + ": " + std::strerror(errno);
            return result;
        }
        if (Clock::now() > deadline || (cancel && cancel->load())) {
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.error = argv[0] + " did not finish within " + SecondsText(limits.timeoutSeconds) + " s";
            return result;
        }
        ::usleep(5000);
    }
    if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // posix_spawnp reports a missing program through the child's exit code 127.
        if (result.exitCode == 127 && result.output.empty()) result.error = "cannot start " + argv[0];
    } else {
        result.error = argv[0] + " was ended by a signal";
    }
    return result;
}

pid_t SpawnDetached(const std::vector<std::string>& argv, std::string& error) {
    return Spawn(argv, -1, -1, error);
}

// ECHILD counts as gone because there is no such child left to wait for, for instance when it was
// reaped earlier. A result of 0 means it still runs.
bool ReapIfExited(pid_t pid) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    return done == pid || (done < 0 && errno == ECHILD);
}

}  // namespace vx

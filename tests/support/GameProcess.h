#pragma once
// Running the game binary as a child process in tests: its exit code and what it printed.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vx::test_support {

struct GameProcess {
    int exitCode = -1;  // -1: did not start, or did not exit normally
    std::string out, err;
};

inline std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/// Runs the game (VX_GAME_BINARY) with `args` and this process's environment, in which the
/// entries of `set` (NAME=VALUE) replace those of the same name and the names in `unset` are
/// taken out. Its output goes to files in `folder`. A run that has not ended after `timeout` is
/// killed and reports so in `err`.
inline GameProcess RunGameBinary(const std::filesystem::path& folder, std::vector<std::string> args,
                                 const std::vector<std::string>& set = {},
                                 const std::vector<std::string>& unset = {},
                                 std::chrono::seconds timeout = std::chrono::seconds(90)) {
    args.insert(args.begin(), VX_GAME_BINARY);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    auto named = [](const std::string& entry, const std::string& name) {
        return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 &&
               entry[name.size()] == '=';
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool drop = false;
        for (const std::string& s : set)
            drop = drop || named(entry, s.substr(0, s.find('=')));
        for (const std::string& u : unset)
            drop = drop || named(entry, u);
        if (!drop) env.push_back(entry);
    }
    env.insert(env.end(), set.begin(), set.end());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outFile = (folder / "stdout.txt").string(), errFile = (folder / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    GameProcess p;
    const int spawned = posix_spawn(&pid, VX_GAME_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return p;

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            p.err = "the game did not end within " + std::to_string(timeout.count()) + " s\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    p.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    p.out = ReadWholeFile(outFile);
    p.err += ReadWholeFile(errFile);
    return p;
}

}  // namespace vx::test_support

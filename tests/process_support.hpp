// Files, environment variables and child processes for the tests that drive the game binary.
// Every child gets a deadline: a hung game fails its test with a message, it never holds the suite.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ragbrawl {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the file, creating its folders.
inline void write_file(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// One word for sh, whatever the text holds.
inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Sets (or with nullopt unsets) a variable for the lifetime of the object, then restores it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::optional<std::string>& value) const {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// How long a child of a test may take before it counts as hung. The game's runs in the tests
// take a few seconds, under the sanitizers a few times that; a hang fails its test with this in
// the message long before ctest's limit for the whole test.
inline constexpr std::chrono::seconds kChildDeadline{60};

inline std::string shown_seconds(std::chrono::milliseconds d) {
    std::ostringstream s;
    s << static_cast<double>(d.count()) / 1000.0 << " s";
    return s.str();
}

// Polls `done` until it holds (true) or `deadline` passes (false): for conditions a test waits
// on, instead of a sleep that guesses how fast the machine is.
template <class Done>
bool wait_until(Done done, std::chrono::milliseconds deadline = kChildDeadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    auto pause = std::chrono::microseconds(200);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(20));
    }
}

// Waits for `pid` to end and returns its wait status. Past `deadline` it kills the child's
// process group (or the child alone, when it leads none), reaps it, fails the current test with
// a message naming `what` and the deadline, and returns nullopt.
inline std::optional<int> wait_for_exit(pid_t pid, const std::string& what,
                                        std::chrono::milliseconds deadline = kChildDeadline) {
    int status = 0;
    int lost = 0;  // errno of a failed wait
    const bool ended = wait_until(
        [&] {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r < 0 && errno != EINTR) lost = errno;
            return r == pid || lost != 0;
        },
        deadline);
    if (lost != 0) {
        ADD_FAILURE() << "cannot wait for " << what << ": " << std::strerror(lost);
        return std::nullopt;
    }
    if (ended) return status;
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ADD_FAILURE() << what << " did not finish within " << shown_seconds(deadline) << "; it was killed";
    return std::nullopt;
}

// The exit code of a wait status; -1 for a child killed by a signal (or by its deadline).
inline int exit_code(const std::optional<int>& status) {
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// Starts a program in a process group of its own (so a deadline takes down whatever it starts
// too), with its output in files (`err` may be `out`); returns its pid, or -1 when it cannot
// start.
inline pid_t spawn(const std::vector<std::string>& args, const std::filesystem::path& out,
                   const std::filesystem::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (err == out)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// A started child that a test owns: whatever happens to the test (a failed ASSERT returns
// early), it does not outlive it. Going out of scope kills its process group and reaps it.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }
    // True once it has ended by itself (its wait status is then in `status`); never blocks.
    bool ended(int& status) {
        if (pid_ <= 0) return true;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    // Waits for it to end, with the deadline of wait_for_exit.
    std::optional<int> wait(const std::string& what, std::chrono::milliseconds deadline = kChildDeadline) {
        const std::optional<int> status = wait_for_exit(pid_, what, deadline);
        pid_ = -1;
        return status;
    }
    // Kills its process group now and reaps it.
    void stop() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_;
};

struct RunResult {
    int code = -1;           // exit status; -1 when killed by a signal
    int signal = 0;          // the signal that ended it, if one did
    bool timed_out = false;  // killed at its deadline, or lost (the test has failed already)
    std::string out, err;
};

// Runs a shell command with its output in `out` and `err` (which may be the same file), and
// reads them back. A command still running at `deadline` is killed with all it started.
inline RunResult run_shell(const std::string& command, const std::filesystem::path& out,
                           const std::filesystem::path& err, std::chrono::milliseconds deadline = kChildDeadline) {
    RunResult r;
    const pid_t pid = spawn({"/bin/sh", "-c", command}, out, err);
    if (pid < 0) {
        ADD_FAILURE() << "cannot start /bin/sh for: " << command;
        return r;
    }
    const std::optional<int> status = wait_for_exit(pid, "the command `" + command + "`", deadline);
    r.timed_out = !status;
    if (status && WIFEXITED(*status)) {
        r.code = WEXITSTATUS(*status);
        // The shell reports a child killed by a signal as 128 + the signal.
        if (r.code > 128) {
            r.signal = r.code - 128;
            r.code = -1;
        }
    } else if (status && WIFSIGNALED(*status)) {
        r.signal = WTERMSIG(*status);
    }
    r.out = slurp(out);
    r.err = err == out ? std::string() : slurp(err);
    return r;
}

}  // namespace ragbrawl

#pragma once

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vq::test {

// One system call of a traced child, stopped at its entry or at its exit: what the test sees or
// changes then is what the call meets.
struct Syscall {
    pid_t pid = 0;
    bool exit = false;  // at its exit, else at its entry
    long nr = -1;       // SYS_openat, SYS_write, ...
    std::array<std::uint64_t, 6> args{};
    std::int64_t result = 0;  // at its exit

    // The string at argument i, read from the child.
    [[nodiscard]] std::string Text(int i) const {
        std::string text;
        for (std::uint64_t at = args[static_cast<std::size_t>(i)];; at += sizeof(long)) {
            errno = 0;
            const long word = ::ptrace(PTRACE_PEEKDATA, pid, at, nullptr);
            if (errno != 0) return text;
            const auto* bytes = reinterpret_cast<const char*>(&word);
            for (std::size_t k = 0; k < sizeof word; ++k) {
                if (bytes[k] == '\0') return text;
                text += bytes[k];
            }
        }
    }
    // What stat says of the child's open file fd.
    [[nodiscard]] struct stat OpenFile(std::int64_t fd) const {
        struct stat st {};
        const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
        ::stat(link.c_str(), &st);
        return st;
    }
};

// Runs act in a child process that this one traces, and hands watch each system call of the child,
// at its entry and at its exit, while the child waits. Whether act answered true; nullopt where the
// system lets no process trace another (the test then skips).
inline std::optional<bool> RunTraced(const std::function<bool()>& act,
                                     const std::function<void(const Syscall&)>& watch) {
    constexpr int kUntraced = 125;
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(kUntraced);
        ::raise(SIGSTOP);
        ::_exit(act() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    Syscall call;
    call.pid = pid;
    int signal = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0 || ::waitpid(pid, &status, 0) != pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status) == 0;
        if (WIFSIGNALED(status)) return false;
        // A signal for the child: it gets it when it goes on.
        signal = WSTOPSIG(status) == (SIGTRAP | 0x80) ? 0 : WSTOPSIG(status);
        if (signal != 0) continue;
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) <= 0) continue;
        if (info.op == PTRACE_SYSCALL_INFO_ENTRY) {
            call.exit = false;
            call.nr = static_cast<long>(info.entry.nr);
            for (std::size_t i = 0; i < call.args.size(); ++i) call.args[i] = info.entry.args[i];
        } else if (info.op == PTRACE_SYSCALL_INFO_EXIT) {
            call.exit = true;
            call.result = info.exit.rval;
        } else {
            continue;
        }
        watch(call);
    }
}

}  // namespace vq::test

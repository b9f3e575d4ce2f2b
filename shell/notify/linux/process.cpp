/*
 * Runs one program to its end and reports how it ended. run_process() spawns it with standard
 * input from a socket pair or /dev/null, writes the input, closes its own end, and then waits,
 * with or without a limit. The calling thread is blocked throughout, and the child is reaped
 * before a normal return.
 */
#include "process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

extern char** environ;

namespace velmora::notify::linux_desktop {

namespace {

std::string os_error(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A program ended by SIGKILL, signal 9, gives 137; one that exits with 3 gives 3.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

void write_all(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        // A stream socket, so a program that exits without reading cannot end us with SIGPIPE.
        const ssize_t step = ::send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (step < 0 && errno == EINTR) continue;
        if (step <= 0) return;  // the program stopped reading; its exit code tells the rest
        written += static_cast<size_t>(step);
    }
}

int wait_for(pid_t pid, std::optional<std::chrono::milliseconds> limit) {
    int status = 0;
    if (!limit) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return exit_code_of(status);
    }
    const auto deadline = std::chrono::steady_clock::now() + *limit;
    // waitpid has no timeout of its own, so the child is polled every 10 ms against a clock that
    // changes to the system time do not move.
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return exit_code_of(status);
        if (done < 0 && errno != EINTR) return 1;
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // A killed child stays a zombie until it is waited for. One that ends just before the
            // kill still counts as timed out.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return kTimedOutExitCode;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

ProcessOutcome run_process(const std::vector<std::string>& argv,
                           const std::optional<std::string>& input,
                           std::optional<std::chrono::milliseconds> limit) {
    int pipe_fds[2] = {-1, -1};
    if (input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipe_fds) != 0) {
        return os_error(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input) {
        // The duplicate on standard input loses close-on-exec and survives into the program. Our
        // end keeps the flag; inherited, it would hold the connection open and the program would
        // never see the end of its input.
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The list must end in a null pointer. The pointers refer to argv's own strings, and argv
    // needs at least the program's name.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With our copy of the child's end closed, writing fails once the program has gone, instead of
    // filling a buffer nobody reads.
    if (input) ::close(pipe_fds[0]);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (error != 0) {
        if (input) ::close(pipe_fds[1]);
        return os_error(error);
    }
    // Closing after the last byte is what tells the program that its input is complete.
    if (input) {
        write_all(pipe_fds[1], *input);
        ::close(pipe_fds[1]);
    }
    return wait_for(pid, limit);
}

}  // namespace velmora::notify::linux_desktop

/*
 * Runs the password command under /bin/sh with its standard output sent into a pipe, reads that
 * pipe up to a bound, then waits for the child and takes the first line of what it printed. TPipe
 * owns both pipe ends and closes each at most once, so an exception at any step still closes them.
 * The child is reaped on every path after a successful spawn, including when it printed too much.
 */
#include "cli/uclipasswordcommand.h"
#include "crypto/ulockleafcrypto.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
constexpr std::size_t MaxOutputBytes = 64 * 1024;

std::runtime_error CommandError(const std::string& command, const std::string& what) {
    return std::runtime_error("The password command \"" + command + "\" " + what);
}

class TPipe {
public:
    TPipe() {
        // O_CLOEXEC keeps the pipe ends out of the child; the dup2 file action still gives it the
        // write end as standard output, because a descriptor made by dup2 does not carry the flag.
        if (pipe2(FEnds.data(), O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("Cannot make a pipe: ") + std::strerror(errno));
    }
    ~TPipe() {
        CloseRead();
        CloseWrite();
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;

    [[nodiscard]] int Read() const { return FEnds[0]; }
    [[nodiscard]] int Write() const { return FEnds[1]; }
    void CloseRead() { Close(FEnds[0]); }
    void CloseWrite() { Close(FEnds[1]); }

private:
    // Setting fd to -1 makes a second close, as from the destructor after CloseRead, do nothing.
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    std::array<int, 2> FEnds{-1, -1};
};

// Reads into output until the end or until more than MaxOutputBytes came; true when the end was reached.
bool ReadBounded(int fd, TSecretString& output) {
    std::array<char, 4096> chunk{};
    bool complete = false;
    // The loop stops only once more than MaxOutputBytes are held, so exactly 65536 bytes still
    // allow one more read: a return of 0 then gives true, any further byte gives false.
    while (output.Size() <= MaxOutputBytes) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            complete = got == 0;
            break;
        }
        output.Append(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
    }
    SecureWipe(chunk.data(), chunk.size());
    return complete;
}

int WaitFor(pid_t child) {
    int status = 0;
    // A wait cut short by a signal is retried; any other failure returns -1, which the caller
    // reports as not waited for.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}
} // namespace

void ReadPasswordCommand(const std::string& command, TSecretString& password) {
    TPipe pipe;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe.Write(), STDOUT_FILENO);
    const char* const argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = 0;
    const int spawnError = posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawnError != 0)
        throw CommandError(command, std::string("could not be started: ") + std::strerror(spawnError));
    // Closing the parent's write end leaves the child as the only writer, so read returns 0 once
    // the child exits or closes its output.
    pipe.CloseWrite();

    TSecretString output;
    const bool complete = ReadBounded(pipe.Read(), output);
    pipe.CloseRead();
    if (!complete)
        ::kill(child, SIGTERM);
    const int status = WaitFor(child);
    if (!complete)
        throw CommandError(command, "printed more than " + std::to_string(MaxOutputBytes / 1024) +
                                        " KiB; a password is one line");
    if (status < 0)
        throw CommandError(command, "could not be waited for");
    if (WIFSIGNALED(status))
        throw CommandError(command, "was ended by signal " + std::to_string(WTERMSIG(status)));
    if (WEXITSTATUS(status) != 0)
        throw CommandError(command, "failed with exit status " + std::to_string(WEXITSTATUS(status)));
    // Only the first line counts, as with a password file; output that starts with a line break
    // gives an empty password and fails.
    const std::size_t end = output.View().find_first_of("\r\n");
    password.Assign(output.View().substr(0, end));
    if (password.Empty())
        throw CommandError(command, "printed no password on its first line");
}

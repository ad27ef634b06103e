/*
 * Reads one line from the controlling terminal with echo off, through the console devices on
 * Windows and /dev/tty elsewhere, so standard input and output stay free for data. Each branch
 * saves the terminal mode, clears echo while keeping line input, shows the prompt, reads one
 * character at a time up to the newline while dropping carriage returns, then restores the mode
 * and writes the line break that Enter did not echo.
 */
#include "cli/ucliterminal.h"

#include "crypto/ulockleafcrypto.h"

#ifdef _WIN32
#include <QString>
#include <windows.h>

#include <vector>

bool ReadHiddenTerminalLine(const std::string& prompt, TSecretString& line) {
    line.Wipe();
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
    if (in == INVALID_HANDLE_VALUE)
        return false;
    HANDLE out =
        CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) {
        if (out != INVALID_HANDLE_VALUE)
            CloseHandle(out);
        CloseHandle(in);
        return false;
    }
    const std::wstring wide = QString::fromStdString(prompt).toStdWString();
    DWORD done = 0;
    WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    // Line input stays on so the console hands over the text only after Enter, with backspace
    // editing applied.
    SetConsoleMode(in, (mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) | ENABLE_LINE_INPUT);
    std::vector<wchar_t> typed;
    typed.reserve(1024);
    wchar_t ch = 0;
    while (ReadConsoleW(in, &ch, 1, &done, nullptr) && done == 1 && ch != L'\n')
        if (ch != L'\r')
            typed.push_back(ch);
    SetConsoleMode(in, mode);
    WriteConsoleW(out, L"\r\n", 2, &done, nullptr);
    // The UTF-16 console text becomes UTF-8 here; the wide copies are wiped below.
    QString text = QString::fromWCharArray(typed.data(), static_cast<qsizetype>(typed.size()));
    line.Adopt(text.toStdString());
    SecureWipe(typed.data(), typed.size() * sizeof(wchar_t));
    SecureWipe(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    CloseHandle(out);
    CloseHandle(in);
    return true;
}

#else
#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A signal that arrives while echo is off must not leave the user's terminal without echo.
int ttyFd = -1;
termios savedTermios{};

// Runs as a signal handler: restores the saved mode, then lets the signal take its default effect,
// such as ending or stopping the process.
void RestoreEchoAndReraise(int signalNumber) {
    if (ttyFd >= 0)
        tcsetattr(ttyFd, TCSAFLUSH, &savedTermios);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

const int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}
} // namespace

bool ReadHiddenTerminalLine(const std::string& prompt, TSecretString& line) {
    line.Wipe();
    const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    termios current{};
    const bool isTerminal = tcgetattr(fd, &current) == 0;
    if (!isTerminal) {
        close(fd);
        return false;
    }
    // The saved mode and descriptor are set before the handlers are installed, so a signal
    // arriving at once still finds what to restore.
    savedTermios = current;
    ttyFd = fd;
    for (int s : guardedSignals)
        std::signal(s, RestoreEchoAndReraise);
    termios silent = current;
    silent.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHOE | ECHOK | ECHONL));
    silent.c_lflag |= ICANON;
    tcsetattr(fd, TCSAFLUSH, &silent);
    // Only now show the prompt: whatever is typed after it is never echoed.
    WriteAll(fd, prompt);

    char ch = 0;
    while (read(fd, &ch, 1) == 1 && ch != '\n')
        if (ch != '\r')
            line.Append(std::string_view(&ch, 1));
    // Clearing ch leaves no password byte in the local.
    ch = 0;

    // TCSAFLUSH also discards input typed but not yet read, so it does not reach the next read.
    tcsetattr(fd, TCSAFLUSH, &savedTermios);
    for (int s : guardedSignals)
        std::signal(s, SIG_DFL);
    ttyFd = -1;
    WriteAll(fd, "\n");
    close(fd);
    return true;
}
#endif

/*
 * Starts the built command-line program as a child process for the tests, either with piped
 * standard input or on a pseudo-terminal that it drives by typing lines after prompts. Both paths
 * share Prepare, which points the child's configuration folders into the test's work folder, and
 * Finish, which waits up to 30 seconds, kills a child that overruns and collects the exit code and
 * both outputs. The child always starts a new session, so it has a controlling terminal only when
 * RunCliOnTerminal gives it the pseudo-terminal.
 */
#include "cliprocess.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <stdexcept>

namespace {
const QString programPath = QStringLiteral(LOCKLEAF_CLI_PATH);
constexpr int timeoutMs = 30000;

void Prepare(QProcess& process, const QStringList& args, const QString& workDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The program must never touch the real user's settings.
    env.insert("XDG_CONFIG_HOME", workDir + "/config");
    env.insert("APPDATA", workDir + "/config");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    process.setProgram(programPath);
    process.setArguments(args);
}

TCliRun Finish(QProcess& process) {
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error("kv-lockleaf-cli did not finish in time");
    }
    TCliRun run;
    // A crash or kill reports -1, because exitCode means nothing unless the exit was normal.
    run.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QByteArray out = process.readAllStandardOutput();
    const QByteArray err = process.readAllStandardError();
    run.Out.assign(out.constData(), static_cast<std::size_t>(out.size()));
    run.Err.assign(err.constData(), static_cast<std::size_t>(err.size()));
    return run;
}

// The first poll waits waitMs and later ones only 50 ms, so the loop ends soon after the output
// pauses. An error, end of file or timeout returns whatever was collected, possibly an empty
// string.
std::string ReadAvailable(int fd, int waitMs) {
    std::string got;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN) != 0) {
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
        waitMs = 50;
    }
    return got;
}
} // namespace

TCliRun RunCliProcess(const QStringList& args, const QString& workDir, const QByteArray& input) {
    QProcess process;
    Prepare(process, args, workDir);
    process.setChildProcessModifier([] { setsid(); });
    process.start();
    if (!process.waitForStarted(timeoutMs))
        throw std::runtime_error("kv-lockleaf-cli did not start");
    // Closing the write channel after the buffered write gives the child end of file once it has
    // read all of the input.
    process.write(input);
    process.closeWriteChannel();
    return Finish(process);
}

TCliRun RunCliOnTerminal(const QStringList& args, const QString& workDir, const QStringList& terminalInput,
                         std::string& terminalShown) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    const std::string slaveName = ptsname(master);

    QProcess process;
    Prepare(process, args, workDir);
    // This runs in the child before exec: a new session, then the slave opened and made the
    // controlling terminal. The program can then prompt on a terminal while its standard streams
    // stay pipes.
    process.setChildProcessModifier([slaveName] {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);
        ioctl(slave, TIOCSCTTY, 0);
    });
    process.start();
    if (!process.waitForStarted(timeoutMs))
        throw std::runtime_error("kv-lockleaf-cli did not start");
    process.closeWriteChannel();

    terminalShown.clear();
    for (const QString& line : terminalInput) {
        // Wait for the prompt, so the line is typed after echo is off, as a person would.
        const QDeadlineTimer deadline(timeoutMs);
        std::string prompt;
        // A colon is taken as the end of a prompt. After 30 s without one, the line is typed
        // anyway.
        while (prompt.find(':') == std::string::npos && !deadline.hasExpired())
            prompt += ReadAvailable(master, 100);
        terminalShown += prompt;
        const QByteArray typed = line.toUtf8() + '\n';
        if (write(master, typed.constData(), static_cast<std::size_t>(typed.size())) != typed.size())
            throw std::runtime_error("cannot type on the pseudo-terminal");
    }
    TCliRun run = Finish(process);
    // Picks up whatever the program printed on the terminal after the last typed line.
    terminalShown += ReadAvailable(master, 100);
    close(master);
    return run;
}

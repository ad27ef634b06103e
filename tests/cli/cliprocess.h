// Runs the built kv-lockleaf-cli as a separate process, the way a user's shell or script does.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

struct TCliRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs the program with args in workDir, feeding input on standard input. The child runs in a session of its
// own, so it has no terminal and can never stop to ask for a password.
[[nodiscard]] TCliRun RunCliProcess(const QStringList& args, const QString& workDir, const QByteArray& input = {});

// The same with a pseudo-terminal as the child's terminal: each line of terminalInput is typed once the
// program has shown a prompt; everything the terminal showed ends up in terminalShown.
[[nodiscard]] TCliRun RunCliOnTerminal(const QStringList& args, const QString& workDir,
                                       const QStringList& terminalInput, std::string& terminalShown);

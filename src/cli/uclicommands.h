// The commands of kv-lockleaf-cli. Each one reports failure by exception; RunCli turns that into the
// message on standard error and the exit code.
#pragma once

#include <string>
#include <vector>

struct TCliOptions;

inline constexpr int CliExitDone = 0;
inline constexpr int CliExitFailed = 1;
inline constexpr int CliExitUsage = 2;

// args excludes the program name. Returns the exit code.
[[nodiscard]] int RunCli(const std::vector<std::string>& args);

void RunEncrypt(const TCliOptions& options);
void RunDecrypt(const TCliOptions& options);
void RunList(const TCliOptions& options);
void RunShow(const TCliOptions& options);
void RunSearch(const TCliOptions& options);
void RunExport(const TCliOptions& options);
void RunImport(const TCliOptions& options);
void RunChangePassword(const TCliOptions& options);
void RunMerge(const TCliOptions& options);
void RunResolve(const TCliOptions& options);
void RunGeneratePassword(const TCliOptions& options);
void RunGitSetup(const TCliOptions& options);
void RunAttach(const TCliOptions& options);
void RunListAttachments(const TCliOptions& options);
void RunExtract(const TCliOptions& options);
void RunDetach(const TCliOptions& options);

// The documents of the window benchmarks: one entry of 5 MiB of Markdown, and a tree of 100,000 short entries.
#pragma once

#include "model/udatamodel.h"

#include <QString>

#include <string>

inline constexpr std::size_t LargeEntryBytes = 5u << 20;
inline constexpr int ManyEntriesCount = 100000;
inline constexpr const char* ManyEntriesQuery = "fox";
inline constexpr std::size_t LargeNotebookEntryBytes = 1050;

// About LargeEntryBytes of Markdown: headers, lists, emphasis, code, quotes and long paragraphs that wrap.
[[nodiscard]] std::string LargeEntryText();
// A small entry first and the large one second; the model's password is BenchPassword.
void FillLargeEntryDocument(TDataModel& model);
// ManyEntriesCount entries: sections of a hundred, every tenth entry with a child; the query in a third of them.
void FillManyEntriesDocument(TDataModel& model);
// FillManyEntriesDocument with every entry's text grown to LargeNotebookEntryBytes: about 100 MiB of notes.
void FillLargeNotebook(TDataModel& model);
// Saves the model to the benchmark folder under name (once per run) and returns the path.
[[nodiscard]] QString SavedDocument(const QString& name, void (*fill)(TDataModel&));

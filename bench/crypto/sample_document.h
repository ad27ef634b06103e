// The benchmark's sample document: 5,000 entries of Markdown-like text, about 20 MiB as a file, in which the
// three-letter query occurs in many entries.
#pragma once

#include "model/udatamodel.h"

#include <string>

inline constexpr int SampleEntryCount = 5000;
inline constexpr const char* SampleQuery = "fox";
inline constexpr const char* SamplePassword = "benchmark password";

// Replaces the model's tree with the sample entries and sets its password.
void FillSampleDocument(TDataModel& model);
// Replaces the model's tree with count small entries (a title and a line of text each, about 250 bytes of file
// per entry) in sections of a thousand, and sets its password.
void FillSmallEntriesDocument(TDataModel& model, int count);
// Every title and text of the tree below root, concatenated in tree order.
[[nodiscard]] std::string SampleDocumentText(const TEntryTreeNode& root);

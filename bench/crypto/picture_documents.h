// Two notebooks of the same file size for the attachment benchmarks: one whose bytes are mostly pictures kept as
// attachments, and one of text only, its yardstick.
#pragma once

#include "model/udatamodel.h"

#include <cstddef>

inline constexpr int kPictureCount = 50;

// About fileMiB as a file: kPictureCount pictures (incompressible bytes behind a PNG header, as real pictures
// are) in as many entries with a short text each, and a tenth of the file in text entries.
void FillPictureDocument(TDataModel& model, std::size_t fileMiB);
// About fileMiB as a file, all of it in the texts of 5,000 entries.
void FillTextDocument(TDataModel& model, std::size_t fileMiB);

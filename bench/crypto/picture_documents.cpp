/*
 * Builds two notebooks of about the same file size. FillPictureDocument puts a tenth of the file
 * into 5,000 text entries and the rest into kPictureCount picture attachments, while
 * FillTextDocument puts all of it into text. Both clear the tree and set the sample password
 * first, then turn the target file size into content bytes by dividing by the growth factors
 * below.
 */
#include "picture_documents.h"

#include "model/uattachment.h"
#include "sample_document.h"

#include <cstdint>
#include <string>

namespace {
// The file is the Base64 of the document (4/3) whose attachments are Base64 again (4/3).
constexpr double kFilePerTextByte = 4.0 / 3.0;
constexpr double kFilePerPictureByte = 16.0 / 9.0;
constexpr int kTextEntries = 5000;

// Picks each word with a linear congruential step on seed, so equal seeds give equal text, and
// roughly one separator in twelve is a line break. The loop stops at or just past bytes, and the
// 16 spare bytes of reserve cover that overshoot.
std::string TextOf(std::size_t bytes, std::uint32_t seed) {
    static constexpr const char* kWords[] = {"notebook", "garden", "Übersicht", "river",  "lantern", "quiet",
                                             "Straße",   "orange", "compile",   "window", "letters", "harbour"};
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        seed = seed * 1103515245u + 12345u;
        text += kWords[(seed >> 16) % std::size(kWords)];
        text += (seed >> 8) % 12 == 0 ? "\r\n" : " ";
    }
    return text;
}

// An 8-byte header, then xorshift64 state appended 8 bytes per round; the final resize cuts the
// last round down to exactly bytes.
std::string Picture(std::size_t bytes, std::uint64_t seed) {
    std::string picture = "\x89PNG\r\n\x1a\n";
    picture.reserve(bytes);
    while (picture.size() < bytes) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        picture.append(reinterpret_cast<const char*>(&seed), sizeof seed);
    }
    picture.resize(bytes);
    return picture;
}

void AddTextEntries(TDataModel& model, std::size_t textBytes) {
    const std::size_t perEntry = textBytes / kTextEntries;
    for (int i = 0; i < kTextEntries; ++i)
        model.AddNode(model.RootNode(), "Entry " + std::to_string(i))->Content =
            TextOf(perEntry, static_cast<std::uint32_t>(i));
}
} // namespace

void FillPictureDocument(TDataModel& model, std::size_t fileMiB) {
    model.ClearTree();
    model.SetPassword(SamplePassword);
    // For 200 MiB this gives 209,715,200 bytes: text of 15,728,640 bytes (3,145 per entry after
    // the integer division) and 50 pictures of 2,123,366 bytes each.
    const double file = static_cast<double>(fileMiB << 20);
    AddTextEntries(model, static_cast<std::size_t>(file / 10 / kFilePerTextByte));
    const auto pictureBytes = static_cast<std::size_t>(file * 0.9 / kFilePerPictureByte / kPictureCount);
    for (int i = 0; i < kPictureCount; ++i) {
        TEntryTreeNode* entry = model.AddNode(model.RootNode(), "Scan " + std::to_string(i));
        entry->Content = "![scan](attachment:scan.png)\n";
        entry->Attachments.push_back(
            MakeAttachment("scan.png", TSecretString(Picture(pictureBytes, 0x9E3779B97F4A7C15u + i))));
    }
}

void FillTextDocument(TDataModel& model, std::size_t fileMiB) {
    model.ClearTree();
    model.SetPassword(SamplePassword);
    AddTextEntries(model, static_cast<std::size_t>(static_cast<double>(fileMiB << 20) / kFilePerTextByte));
}

// Attachments handed to other programs: Open in the window gives the desktop's default program a copy of the
// attachment as a file, as a viewer cannot read inside the notebook. The copies lie in one private folder of the
// window, "kv-lockleaf-PID-RANDOM" in the user's runtime folder ($XDG_RUNTIME_DIR, a memory file system on most
// systems), readable by the user only, and are overwritten and removed with the folder when the window closes or
// locks. No widgets: the window decides when.
#pragma once

#include <string>
#include <string_view>

class TOpenedAttachments {
public:
    TOpenedAttachments() = default;
    // Close(): nothing is left behind.
    ~TOpenedAttachments();
    TOpenedAttachments(const TOpenedAttachments&) = delete;
    TOpenedAttachments& operator=(const TOpenedAttachments&) = delete;

    // Writes bytes as a file called name (an attachment name, IsAttachmentName) into the private folder, which is
    // made (mode 0700) on the first write, and returns the file's path. The file is new and readable by its owner
    // only (0600); a name taken in the folder already (the same attachment opened before, or anything else lying
    // there) gets a fresh numbered subfolder, so that a program still showing the earlier copy keeps it. Nothing
    // is written through a symbolic link. Raises ESystemFailure (core/usystemfailure.h) when there is no runtime
    // folder or the folder or file cannot be made; no partial file is left then.
    [[nodiscard]] std::string Write(std::string_view name, std::string_view bytes);

    // The private folder, or empty while none was made (or since Close).
    [[nodiscard]] const std::string& Folder() const { return FFolder; }

    // Every regular file in the folder (the copies, and whatever the programs that opened them left there)
    // overwritten with zeros, then the folder removed with everything in it. Symbolic links are removed, never
    // followed, and a file with other hard links is only unlinked: nothing outside the folder is touched. The next
    // Write makes a new folder.
    void Close() noexcept;

private:
    void MakeFolder();

    std::string FFolder;
    int FFolderFd = -1;
    unsigned FSubfolders = 0;
};

// A flush of a whole file system waits for every program's pending writes to it, not only ours. Started on a
// thread of its own while the caller reads and decrypts (work for the processor, not the disk), write-back of
// what is pending then leaves the flush at the end mostly the caller's own files to write.
#pragma once

#include <atomic>
#include <string>
#include <thread>

class TEarlyWriteBack {
public:
    // Starts writing back the file system that holds folder. Nothing happens if the folder cannot be opened:
    // this is a head start only, and the flush at the end reports its own failures.
    explicit TEarlyWriteBack(const std::string& folder);
    // Waits for the write-back under way, if any.
    ~TEarlyWriteBack();
    TEarlyWriteBack(const TEarlyWriteBack&) = delete;
    TEarlyWriteBack& operator=(const TEarlyWriteBack&) = delete;

private:
    void Run(int folder);

    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// The error of a file the system would not read or write, with the reason the system gave.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// what() is the whole English message ("Cannot read file "x": Permission denied"); Reason() is the system's own
// words for it ("Permission denied"), or ours where the system had none to give.
class ESystemFailure : public std::runtime_error {
public:
    ESystemFailure(const std::string& message, std::string reason)
        : std::runtime_error(message), FReason(std::move(reason)) {}

    [[nodiscard]] const std::string& Reason() const noexcept { return FReason; }

private:
    std::string FReason;
};

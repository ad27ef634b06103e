// Collects the window benchmarks and prints them as a table: every operation is measured as "<operation>/ours"
// and "<operation>/yardstick", both as wall-clock times (the windows do their work in the event loop), and the
// ratio is ours / yardstick. With repetitions the medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TWindowTable : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void PrintTable(const std::string& title) const;

private:
    std::vector<std::string> FOrder;
    std::map<std::string, std::map<std::string, double>> FMilliseconds;
};

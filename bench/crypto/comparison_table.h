// Collects the benchmark results and prints them as a comparison table: every operation is measured as
// "<operation>/ours" and "<operation>/yardstick"; the ratio is ours / yardstick, of times for operations that
// report only a time and of throughputs for operations that report bytes per second. Times are CPU times, except
// for benchmarks registered with UseRealTime (those that include file input and output). With repetitions the
// medians are compared.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TComparisonReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Markdown table of every operation that has both sides; `title` heads it.
    void PrintTable(const std::string& title) const;

private:
    struct TMeasure {
        double Milliseconds = 0;
        double BytesPerSecond = 0;
    };
    std::vector<std::string> FOrder;
    std::map<std::string, std::map<std::string, TMeasure>> FResults;
};

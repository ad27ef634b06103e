/*
 * Collects one wall-clock time in milliseconds for each operation and side while the console
 * reporter still prints its usual output, then prints them as a Markdown table. ReportRuns must
 * have seen all the runs before PrintTable is called, because the table reads only what was
 * collected. Rows follow the order in which operations were first reported.
 */
#include "window_table.h"

#include <algorithm>
#include <cstdio>

void TWindowTable::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Keeps plain iteration runs and the median aggregate only. Failed runs and every other
        // aggregate are skipped.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
            continue;
        // With repetitions, each single run would overwrite the operation's time, so only the
        // median stands for them.
        if (!median && run.repetitions > 1)
            continue;
        const std::string name = run.run_name.function_name;
        // "open/ours" splits into operation "open" and side "ours". A name without a slash is
        // skipped.
        const auto slash = name.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string operation = name.substr(0, slash);
        if (std::find(FOrder.begin(), FOrder.end(), operation) == FOrder.end())
            FOrder.push_back(operation);
        // Converts from the run's own unit: 250 microseconds gives 250 × 1e3 / 1e6 = 0.25 ms.
        FMilliseconds[operation][name.substr(slash + 1)] = run.GetAdjustedRealTime() *
                                                           benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                                           benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
}

void TWindowTable::PrintTable(const std::string& title) const {
    std::printf("\n%s\n\n", title.c_str());
    std::printf("| operation | ours | yardstick | ratio (ours / yardstick) |\n");
    std::printf("|---|---|---|---|\n");
    for (const std::string& operation : FOrder) {
        const auto& sides = FMilliseconds.at(operation);
        const auto ours = sides.find("ours");
        const auto yardstick = sides.find("yardstick");
        // An operation that lacks either side prints no row, so the ratio never has a missing
        // denominator.
        if (ours == sides.end() || yardstick == sides.end())
            continue;
        std::printf("| %s | %.2f ms | %.2f ms | %.2f (time) |\n", operation.c_str(), ours->second, yardstick->second,
                    ours->second / yardstick->second);
    }
    std::fflush(stdout);
}

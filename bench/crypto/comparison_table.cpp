/*
 * Collects each benchmark's result by operation and side while the console output still prints as
 * usual, then prints one row per operation that has both sides. Names split at their first slash
 * into operation and side, so PrintTable has to run after the benchmarks have reported.
 * Throughputs are compared when both sides set bytes per second; otherwise times in milliseconds
 * are compared.
 */
#include "comparison_table.h"

#include <algorithm>
#include <cstdio>

void TComparisonReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // With --benchmark_repetitions the median stands for the operation; single runs count otherwise.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median)) {
            continue;
        }
        std::string name = run.benchmark_name();
        if (median) {
            // Strips the suffix so a median keys like a single run: "DeriveKey/ours_median"
            // becomes "DeriveKey/ours".
            name.resize(name.size() - std::string("_median").size());
        } else if (run.repetitions > 1) {
            // The separate repetitions are dropped when a median will stand for them.
            continue;
        }
        const auto slash = name.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        const std::string operation = name.substr(0, slash);
        // The text up to the next slash, or to the end when there is none:
        // "PicturesOpen/ours/iterations:3/real_time" gives "ours", and "DeriveKey/ours" gives
        // "ours".
        const std::string side = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
        if (std::find(FOrder.begin(), FOrder.end(), operation) == FOrder.end()) {
            FOrder.push_back(operation);
        }
        TMeasure measure;
        // The ten characters of "/real_time" pick wall time for benchmarks registered with
        // UseRealTime and CPU time for all others.
        const bool realTime = name.size() >= 10 && name.compare(name.size() - 10, 10, "/real_time") == 0;
        const double time = realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        // Converts from the run's own unit: 1500 in microseconds times 1e3 over 1e6 gives 1.5 ms.
        measure.Milliseconds = time * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                               benchmark::GetTimeUnitMultiplier(run.time_unit);
        const auto bytes = run.counters.find("bytes_per_second");
        if (bytes != run.counters.end()) {
            measure.BytesPerSecond = bytes->second.value;
        }
        FResults[operation][side] = measure;
    }
}

void TComparisonReporter::PrintTable(const std::string& title) const {
    std::printf("\n%s\n\n", title.c_str());
    std::printf("| operation | ours | yardstick | ratio (ours / yardstick) |\n");
    std::printf("|---|---|---|---|\n");
    for (const std::string& operation : FOrder) {
        // at cannot throw here, since every name in FOrder was also stored in FResults in the same
        // pass of ReportRuns.
        const auto& sides = FResults.at(operation);
        const auto ours = sides.find("ours");
        const auto yardstick = sides.find("yardstick");
        if (ours == sides.end() || yardstick == sides.end()) {
            continue;
        }
        const TMeasure& a = ours->second;
        const TMeasure& b = yardstick->second;
        // A throughput ratio above 1 means ours is faster, while a time ratio below 1 does; for
        // example, 800 over 1000 MB/s prints 0.80.
        if (a.BytesPerSecond > 0 && b.BytesPerSecond > 0) {
            std::printf("| %s | %.0f MB/s | %.0f MB/s | %.2f (throughput) |\n", operation.c_str(),
                        a.BytesPerSecond / 1e6, b.BytesPerSecond / 1e6, a.BytesPerSecond / b.BytesPerSecond);
        } else {
            std::printf("| %s | %.2f ms | %.2f ms | %.2f (time) |\n", operation.c_str(), a.Milliseconds, b.Milliseconds,
                        a.Milliseconds / b.Milliseconds);
        }
    }
    std::fflush(stdout);
}

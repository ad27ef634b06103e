// lockleaf_window_bench: the windows on the offscreen platform against in-process yardsticks, ending with the
// comparison table.
#include "bench_context.h"
#include "window_table.h"

#include "core/uheaparenas.h"
#include "core/uhugepageheap.h"

int main(int argc, char** argv) {
    // The windows measured on the heap the program itself gives them.
    RestartWithHugePageHeap(argv, true);
    UseOneHeapArena();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    EnsureWindowBench();
    TWindowTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    table.PrintTable("Windows on the offscreen platform; times are wall-clock");
    benchmark::Shutdown();
    return 0;
}

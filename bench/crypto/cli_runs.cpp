// lockleaf_cli_runs: the command-line program as users run it, one whole process per run, on the benchmark's
// sample document (20 MiB, 5,000 entries) beside a one-entry document.
//   lockleaf_cli_runs CLI [ROUNDS]
// CLI is the kv-lockleaf-cli to run. Each round runs every command once, alternating, so that a busy machine
// slows all of them alike; the table shows medians.
//
// Open: "ls" of the sample against lockleaf_open_floor, the leanest process that lists it (OpenSSL, pugixml in
// place, our key derivation), in the same rounds: time and minor page faults. Also against a floor made of parts: the
// one-entry "ls" (process start, key derivation) plus the sample's open inside a warm process without its key
// derivation (file read, Base64, GCM, XML, model) plus the first touch of one file-sized buffer (the memory a fresh
// process must fault in at least once). Peak memory: the maximum resident set of "ls" (open) and "passwd" (open and
// save) against the file size. Markdown export: "export --format markdown" against "export --format json" of the same
// document. Merge: git's merge driver ("merge --base BASE -o OURS --no-backup OURS THEIRS") on two versions of the
// sample, each with one entry changed, against the "ls" of its three inputs; its peak against the file size.
#include "sample_document.h"

#include "crypto/ulockleafcrypto.h"
#include "tools/umodeltexts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

struct TRun {
    double WallMs = 0;
    double CpuMs = 0;
    double PeakMiB = 0;
    double MinorFaults = 0;
};

double Milliseconds(TClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Milliseconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_usec) / 1000;
}

// One whole process, its output thrown away.
TRun RunProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = TClock::now();
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = TClock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("failed: " + args.at(0) + " " + args.at(1));
    return {Milliseconds(end - start), Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime),
            static_cast<double>(usage.ru_maxrss) / 1024, static_cast<double>(usage.ru_minflt)};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct TSeries {
    std::vector<double> Wall, Cpu, Peak, Faults;
    void Add(const TRun& run) {
        Wall.push_back(run.WallMs);
        Cpu.push_back(run.CpuMs);
        Peak.push_back(run.PeakMiB);
        Faults.push_back(run.MinorFaults);
    }
};

struct TTimes {
    double WallMs = 0;
    double CpuMs = 0;
};

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
}

template <typename Step> TTimes MedianMs(int times, Step step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < times; ++i) {
        const auto start = TClock::now();
        const double cpuStart = ProcessCpuMs();
        step();
        cpu.push_back(ProcessCpuMs() - cpuStart);
        wall.push_back(Milliseconds(TClock::now() - start));
    }
    return {Median(wall), Median(cpu)};
}

// In a child process, so that this one stays small: a child's peak resident set starts at its parent's size.
void MakeDocuments(const std::string& big, const std::string& small, const std::string& ours,
                   const std::string& theirs) {
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        TDataModel model{CatalogueModelTexts()};
        FillSampleDocument(model);
        model.SaveToFile(big);
        TEntryTreeNode* first = model.RootNode()->Children.front().get();
        TEntryTreeNode* last = model.RootNode()->Children.back().get();
        const std::string firstText = first->Content;
        model.SetNodeContent(first, firstText + "\nchanged in ours\n");
        model.SaveToFile(ours);
        model.SetNodeContent(first, firstText);
        model.SetNodeContent(last, last->Content + "\nchanged in theirs\n");
        model.SaveToFile(theirs);
        TDataModel one{CatalogueModelTexts()};
        one.SetPassword(SamplePassword);
        one.AddNode(one.RootNode(), "note");
        one.SaveToFile(small);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("cannot write the sample documents");
}

// The first write to every page of a fresh mapping the size of the file: what a fresh process pays at least
// once for the memory a document needs.
TTimes FreshBufferTouch(std::size_t size) {
    return MedianMs(9, [size] {
        void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        std::memset(memory, 1, size);
        munmap(memory, size);
    });
}

void Row(const char* operation, double ours, const char* yardstickName, double yardstick, const char* target) {
    std::printf("| %s | %.1f | %s | %.1f | %.2f | %s |\n", operation, ours, yardstickName, yardstick, ours / yardstick,
                target);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: lockleaf_cli_runs CLI [ROUNDS]\n");
        return 2;
    }
    const std::string cli = fs::absolute(argv[1]).string();
    const std::string floorProgram =
        (fs::read_symlink("/proc/self/exe").parent_path() / "lockleaf_open_floor").string();
    const int rounds = argc == 3 ? std::stoi(argv[2]) : 21;
    const fs::path folder = fs::temp_directory_path() / ("lockleaf_cli_runs." + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string big = (folder / "sample.lockleaf").string();
    const std::string small = (folder / "one.lockleaf").string();
    const std::string resaved = (folder / "resaved.lockleaf").string();
    const std::string passwordFile = (folder / "password").string();
    std::ofstream(passwordFile) << SamplePassword << "\n";
    const std::string ours = (folder / "ours.lockleaf").string();
    const std::string theirs = (folder / "theirs.lockleaf").string();
    const std::string merged = (folder / "merged.lockleaf").string();
    MakeDocuments(big, small, ours, theirs);
    const double fileMiB = static_cast<double>(fs::file_size(big)) / (1 << 20);

    std::map<std::string, TSeries> series;
    const std::string markdownOut = (folder / "markdown").string();
    const std::string jsonOut = (folder / "export.json").string();
    for (int round = 0; round < rounds; ++round) {
        series["ls sample"].Add(RunProcess({cli, "ls", big, "--password-file", passwordFile}));
        series["ls one"].Add(RunProcess({cli, "ls", small, "--password-file", passwordFile}));
        series["floor program"].Add(RunProcess({floorProgram, big, passwordFile}));
        fs::copy_file(big, resaved, fs::copy_options::overwrite_existing);
        series["passwd sample"].Add(
            RunProcess({cli, "passwd", resaved, "--password-file", passwordFile, "--new-password-file", passwordFile}));
        series["export json"].Add(
            RunProcess({cli, "export", big, "--password-file", passwordFile, "--format", "json", "-o", jsonOut}));
        fs::remove(jsonOut);
        series["export markdown"].Add(RunProcess(
            {cli, "export", big, "--password-file", passwordFile, "--format", "markdown", "-o", markdownOut}));
        fs::remove_all(markdownOut);
        fs::copy_file(ours, merged, fs::copy_options::overwrite_existing);
        series["merge driver"].Add(RunProcess({cli, "merge", "--base", big, "-o", merged, "--no-backup",
                                               "--fail-on-conflict", "--password-file", passwordFile, merged, theirs}));
        // The same two exports while another program writes 100 MiB to the same file system, unflushed: an
        // export that flushed the whole file system would wait for those writes too.
        for (const bool markdown : {false, true}) {
            std::thread busy([&folder] {
                std::ofstream other(folder / "busy.bin", std::ios::binary | std::ios::trunc);
                const std::string block(1 << 20, 'x');
                for (int i = 0; i < 100; ++i)
                    other.write(block.data(), static_cast<std::streamsize>(block.size()));
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            series[markdown ? "export markdown, busy disk" : "export json, busy disk"].Add(
                RunProcess({cli, "export", big, "--password-file", passwordFile, "--format",
                            markdown ? "markdown" : "json", "-o", markdown ? markdownOut : jsonOut}));
            busy.join();
            fs::remove_all(markdownOut);
            fs::remove(jsonOut);
            fs::remove(folder / "busy.bin");
        }
    }

    // The in-process parts of the floor, measured here after the runs (a child's peak would include them).
    TDataModel warm{CatalogueModelTexts()};
    warm.SetPassword(SamplePassword);
    warm.LoadFromFile(big);
    const TTimes warmOpen = MedianMs(9, [&] { warm.LoadFromFile(big); });
    const TTimes derive = MedianMs(9, [] { (void)DeriveKey(SamplePassword, TBytes(16, 7)); });
    const TTimes touch = FreshBufferTouch(static_cast<std::size_t>(fs::file_size(big)));
    fs::remove_all(folder);

    const double floorWall = Median(series["ls one"].Wall) + warmOpen.WallMs - derive.WallMs + touch.WallMs;
    const double floorCpu = Median(series["ls one"].Cpu) + warmOpen.CpuMs - derive.CpuMs + touch.CpuMs;
    std::printf("file %.1f MiB, %d rounds; in a warm process: open %.1f ms (CPU %.1f), key derivation %.1f ms "
                "(CPU %.1f); first touch of a file-sized buffer %.1f ms (CPU %.1f)\n\n",
                fileMiB, rounds, warmOpen.WallMs, warmOpen.CpuMs, derive.WallMs, derive.CpuMs, touch.WallMs,
                touch.CpuMs);
    std::printf("| run | wall ms (median) | CPU ms (median) | peak MiB | minor page faults |\n|---|---|---|---|---|\n");
    for (auto& [name, s] : series)
        std::printf("| %s | %.1f | %.1f | %.1f | %.0f |\n", name.c_str(), Median(s.Wall), Median(s.Cpu), Median(s.Peak),
                    Median(s.Faults));
    std::printf("\n| operation | ours | yardstick | yardstick value | ratio | target |\n|---|---|---|---|---|---|\n");
    Row("open, fresh process, wall (ms)", Median(series["ls sample"].Wall),
        "floor: one-entry ls + warm open - key + touch", floorWall, "<= 1.2");
    Row("open, fresh process, CPU (ms)", Median(series["ls sample"].Cpu), "floor, CPU times", floorCpu, "<= 1.2");
    Row("open, fresh process, wall (ms)", Median(series["ls sample"].Wall), "floor program",
        Median(series["floor program"].Wall), "<= 1.1");
    Row("open, fresh process, CPU (ms)", Median(series["ls sample"].Cpu), "floor program",
        Median(series["floor program"].Cpu), "<= 1.1");
    Row("open, fresh process, minor page faults", Median(series["ls sample"].Faults), "floor program",
        Median(series["floor program"].Faults), "<= 1.2");
    Row("open, fresh process, wall (ms)", Median(series["ls sample"].Wall), "one-entry ls",
        Median(series["ls one"].Wall), "");
    Row("peak memory, open (MiB)", Median(series["ls sample"].Peak), "file size", fileMiB, "<= 2");
    Row("peak memory, open and save (MiB)", Median(series["passwd sample"].Peak), "file size", fileMiB, "<= 2.5");
    Row("Markdown export (ms)", Median(series["export markdown"].Wall), "JSON export",
        Median(series["export json"].Wall), "<= 3");
    Row("Markdown export, another program writing 100 MiB (ms)", Median(series["export markdown, busy disk"].Wall),
        "JSON export, the same", Median(series["export json, busy disk"].Wall), "<= 1.5");
    Row("merge driver, two 20 MiB versions and their base (ms)", Median(series["merge driver"].Wall),
        "ls of its three inputs", 3 * Median(series["ls sample"].Wall), "<= 1.2");
    Row("peak memory, merge driver (MiB)", Median(series["merge driver"].Peak), "file size", fileMiB, "<= 3");
    return 0;
}

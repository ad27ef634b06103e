// lockleaf_open_peak: the peak memory of opening the benchmark's sample document.
//   lockleaf_open_peak --make FILE   writes the sample document (about 20 MiB, 5,000 entries) to FILE
//   lockleaf_open_peak --make-pictures FILE   writes a notebook of about 200 MiB, most of it in 50 pictures
//   lockleaf_open_peak --make-small-entries COUNT FILE   writes COUNT small entries (a million: about 240 MiB)
//   lockleaf_open_peak FILE          opens it once and prints the file size, the peak resident set and their ratio
// Run the second form under /usr/bin/time -v for an outside measurement of the same number.
#include "model/udocumentxml.h"
#include "picture_documents.h"
#include "sample_document.h"
#include "tools/umodeltexts.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make") == 0) {
        TDataModel model{CatalogueModelTexts()};
        FillSampleDocument(model);
        model.SaveToFile(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--make-pictures") == 0) {
        TDataModel model{CatalogueModelTexts()};
        FillPictureDocument(model, 200);
        model.SaveToFile(argv[2]);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--make-small-entries") == 0) {
        TDataModel model{CatalogueModelTexts()};
        FillSmallEntriesDocument(model, std::atoi(argv[2]));
        model.SaveToFile(argv[3]);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: lockleaf_open_peak [--make | --make-pictures | --make-small-entries COUNT] FILE\n");
        return 2;
    }
    // One document per run, as the command line reads it.
    SetPlaintextMemory(TPlaintextMemory::GiveBack);
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword(SamplePassword);
    model.LoadFromFile(argv[1]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double fileMiB = static_cast<double>(std::filesystem::file_size(argv[1])) / (1 << 20);
    const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024;
    std::printf("file %.1f MiB, %d top-level entries, peak resident set %.1f MiB, ratio %.2f\n", fileMiB,
                model.RootNode()->ChildCount(), peakMiB, peakMiB / fileMiB);
    return 0;
}

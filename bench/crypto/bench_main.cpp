// lockleaf_bench: the engine and the document layer against their yardsticks, ending with the comparison table.
// The engine path comes from LOCKLEAF_CRYPTO_PATH as in the program (the best one this CPU has when unset).
#include "comparison_table.h"
#include "crypto/crypto_dispatch.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    TComparisonReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* mask = std::getenv("OPENSSL_ia32cap");
    reporter.PrintTable(std::string("Engine path: ") + CryptoPathName(ActiveCryptoPath()) +
                        "; OPENSSL_ia32cap=" + (mask != nullptr ? mask : "(unset)"));
    benchmark::Shutdown();
    return 0;
}

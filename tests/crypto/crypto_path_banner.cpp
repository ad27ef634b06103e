// Linked into the tests that run once per engine path: says which path this run uses and skips the run when
// the path asked for in LOCKLEAF_CRYPTO_PATH needs instructions this processor lacks.
#include "crypto/crypto_dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

class TCryptoPathBanner : public ::testing::Environment {
public:
    void SetUp() override {
        const char* requested = std::getenv("LOCKLEAF_CRYPTO_PATH");
        const std::optional<TCryptoPath> path = requested != nullptr ? ParseCryptoPath(requested) : std::nullopt;
        if (requested != nullptr && !path) {
            FAIL() << "LOCKLEAF_CRYPTO_PATH names no known path: " << requested;
        }
        if (path && !CryptoPathAvailable(*path)) {
            std::printf("[ path     ] %s: not available on this CPU, skipped\n", requested);
            GTEST_SKIP();
        }
        std::printf("[ path     ] ran on the %s path%s\n", CryptoPathName(ActiveCryptoPath()),
                    requested == nullptr ? " (the best this CPU offers)" : "");
    }
};

const ::testing::Environment* const Banner = ::testing::AddGlobalTestEnvironment(new TCryptoPathBanner);

} // namespace

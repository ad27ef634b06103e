// The Base64 encoder against OpenSSL's EVP_EncodeBlock, once with the kernels of every crypto path this processor
// can run: every short length (all tail shapes and kernel block counts), large buffers, and the text split into
// armour lines.
#include "crypto/base64_kernels.h"
#include "crypto/crypto_dispatch.h"
#include "crypto/crypto_internal.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct TEncoderPath {
    const char* Name;
    const TBase64Kernels& Kernels;
};

std::vector<TEncoderPath> AvailablePaths() {
    std::vector<TEncoderPath> paths;
    for (const TCryptoPath path : {TCryptoPath::Reference, TCryptoPath::Portable, TCryptoPath::ShaNi,
                                   TCryptoPath::AesNi, TCryptoPath::ShaNiAesNi}) {
        if (CryptoPathAvailable(path)) {
            paths.push_back({CryptoPathName(path), Base64KernelsFor(path)});
        }
    }
    return paths;
}

std::string Encode(const TEncoderPath& path, const TBytes& bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    EXPECT_EQ(path.Kernels.EncodeInto(bytes.data(), bytes.size(), text.data()), text.size()) << path.Name;
    return text;
}

// The reference and portable paths keep to standard C++: no instruction set beyond the baseline.
TEST(AccelBase64, ReferenceAndPortablePathsUseThePlainEncoder) {
    for (const TCryptoPath path : {TCryptoPath::Reference, TCryptoPath::Portable}) {
        EXPECT_EQ(Base64KernelsFor(path).EncodeInto, &Base64_EncodeInto_Plain) << CryptoPathName(path);
        EXPECT_EQ(Base64KernelsFor(path).EncodeLinesInto, &Base64_EncodeLinesInto_Plain) << CryptoPathName(path);
        EXPECT_EQ(Base64KernelsFor(path).DecodeRuns, nullptr) << CryptoPathName(path);
    }
}

TBytes RandomBytes(std::mt19937& rng, std::size_t count) {
    TBytes bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(rng());
    }
    return bytes;
}

std::string OpenSslBase64(const TBytes& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// OpenSSL's one-line text cut into lines of width characters, each ended by a line break.
std::string OpenSslBase64Lines(const TBytes& bytes, std::size_t width) {
    const std::string text = OpenSslBase64(bytes);
    std::string lines;
    for (std::size_t pos = 0; pos < text.size(); pos += width) {
        lines += text.substr(pos, width);
        lines += '\n';
    }
    return lines;
}

TEST(AccelBase64, EveryShortLengthMatchesOpenSsl) {
    std::mt19937 rng(7);
    for (const TEncoderPath& path : AvailablePaths()) {
        for (std::size_t length = 0; length <= 300; ++length) {
            // Exactly sized, so that a read past the end would leave the buffer.
            const TBytes bytes = RandomBytes(rng, length);
            EXPECT_EQ(Encode(path, bytes), OpenSslBase64(bytes)) << path.Name << ", " << length << " bytes";
        }
    }
}

TEST(AccelBase64, LargeBuffersMatchOpenSsl) {
    std::mt19937 rng(11);
    for (const TEncoderPath& path : AvailablePaths()) {
        for (const std::size_t length : {std::size_t{65536}, std::size_t{1000001}, std::size_t{3 << 20} + 2}) {
            const TBytes bytes = RandomBytes(rng, length);
            EXPECT_EQ(Encode(path, bytes), OpenSslBase64(bytes)) << path.Name << ", " << length << " bytes";
        }
    }
}

// Every sextet value in every position of a group, which random data might miss at the range edges.
TEST(AccelBase64, EveryByteValueMatchesOpenSsl) {
    TBytes bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.push_back(static_cast<std::uint8_t>(value));
        }
        bytes.push_back(0);
    }
    for (const TEncoderPath& path : AvailablePaths()) {
        EXPECT_EQ(Encode(path, bytes), OpenSslBase64(bytes)) << path.Name;
    }
}

TEST(AccelBase64, LinesMatchOpenSslSplitUp) {
    std::mt19937 rng(13);
    const std::string prefix = "-----BEGIN-----\n";
    for (const TEncoderPath& path : AvailablePaths()) {
        for (const std::size_t width : {std::size_t{4}, std::size_t{20}, std::size_t{24}, std::size_t{64},
                                        std::size_t{ARMOR_LINE_WIDTH}, std::size_t{76}, std::size_t{100}}) {
            for (const std::size_t length : {std::size_t{1}, std::size_t{56}, std::size_t{57}, std::size_t{58},
                                             std::size_t{171}, std::size_t{1000}, std::size_t{200003}}) {
                const TBytes bytes = RandomBytes(rng, length);
                std::string lines = prefix;
                Base64EncodeLinesWith(path.Kernels.EncodeLinesInto, bytes, width, lines);
                EXPECT_EQ(lines, prefix + OpenSslBase64Lines(bytes, width))
                    << path.Name << ", width " << width << ", " << length << " bytes";
            }
        }
    }
}

// The decoding kernel of every path that has one takes whole runs of sixteen characters and gives the bytes
// OpenSSL encoded, stopping at the first character outside the alphabet.
TEST(AccelBase64, DecodingKernelsGiveTheBytesBack) {
    std::mt19937 rng(11);
    for (const TEncoderPath& path : AvailablePaths()) {
        if (path.Kernels.DecodeRuns == nullptr)
            continue;
        for (const std::size_t length :
             {std::size_t{0}, std::size_t{11}, std::size_t{12}, std::size_t{13}, std::size_t{120}, std::size_t{4095}}) {
            const TBytes bytes = RandomBytes(rng, length);
            const std::string text = OpenSslBase64(bytes) + "\n" + OpenSslBase64(bytes);
            std::vector<std::uint8_t> out(text.size() + 16);
            std::size_t position = 0;
            std::uint8_t* next = out.data();
            path.Kernels.DecodeRuns(text, position, next);
            const auto decoded = static_cast<std::size_t>(next - out.data());
            // Whole groups of sixteen characters up to the line break or the padding.
            const std::size_t clean = OpenSslBase64(bytes).find('=');
            const std::size_t alphabet = clean == std::string::npos ? length / 3 * 4 : clean;
            EXPECT_EQ(position, alphabet / 16 * 16) << path.Name << ", " << length;
            EXPECT_EQ(decoded, position / 4 * 3) << path.Name << ", " << length;
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(decoded), bytes.begin()))
                << path.Name << ", " << length;
        }
    }
}

} // namespace

// Whole-document open and save, and Search, against the sum of their yardsticks: OpenSSL's key derivation,
// OpenSSL's GCM and a pugixml parse or serialise of the same XML; one pass of std::boyer_moore_horspool_searcher
// over the same UTF-8 bytes for Search.
#include "sample_document.h"

#include "crypto/ulockleafcrypto.h"
#include "model/udatamodel.h"
#include "model/udocumentxml.h"
#include "model/usearch.h"
#include "tools/umodeltexts.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <pugixml.hpp>

#include <filesystem>
#include <functional>
#include <sstream>

namespace {

// One sample document, its file and its XML, made on first use and shared by the benchmarks below.
struct TDocumentFixture {
    // The sample document; its password serves both sides of every open and save.
    TDataModel Model{CatalogueModelTexts()};
    std::string FileName;
    // The model's XML, the text that the yardsticks decrypt, parse, serialise and encrypt.
    TSecretString Xml;
    TAES256Key Key{};
    // A fixed 16-byte salt and a 12-byte GCM nonce, used by the yardsticks and by the one
    // encryption in the constructor.
    TBytes Salt = TBytes(16, 0x11);
    TBytes Iv = TBytes(12, 0x22);
    TBytes Ciphertext;
    TAESBlock Tag{};

    // Saves the file before any benchmark runs, then encrypts the XML once with a key from the
    // fixture's own salt, so DocumentOpenYardstick times only derivation, decryption and parsing,
    // never the encryption.
    TDocumentFixture() {
        FillSampleDocument(Model);
        FileName = (std::filesystem::temp_directory_path() / "lockleaf_bench_document.lockleaf").string();
        Model.SaveToFile(FileName);
        Xml = BuildDocumentXml(*Model.RootNode());
        Key = DeriveKey(Model.Password().Text(), Salt);
        AES256GCM_Encrypt(Key, Iv, TByteSpan(reinterpret_cast<const std::uint8_t*>(Xml.View().data()), Xml.Size()),
                          Ciphertext, Tag);
    }
    ~TDocumentFixture() { std::filesystem::remove(FileName); }
};

TDocumentFixture& Fixture() {
    static TDocumentFixture fixture;
    return fixture;
}

// PBKDF2-HMAC-SHA256 with the same KDF_ITERATIONS as DeriveKey and a 32-byte output, so both sides
// pay the same number of rounds.
void OpenSslDeriveKey(const std::string& password, const TBytes& salt, unsigned char out[32]) {
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                      static_cast<int>(KDF_ITERATIONS), EVP_sha256(), 32, out);
}

// One GCM pass in either direction, and out must hold size bytes. On decryption the expected tag
// goes in before EVP_CipherFinal_ex, which checks it; on encryption the tag can be read only after
// that call.
void OpenSslGcm(bool encrypt, const unsigned char key[32], const TBytes& iv, const std::uint8_t* in, std::size_t size,
                std::uint8_t* out, TAESBlock& tag) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int length = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, iv.data(), encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, out, &length, in, static_cast<int>(size));
    if (!encrypt) {
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, tag.data());
    }
    EVP_CipherFinal_ex(ctx, out + length, &length);
    if (encrypt) {
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    }
    EVP_CIPHER_CTX_free(ctx);
}

void DocumentOpenOurs(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    TDataModel model{CatalogueModelTexts()};
    model.SetPassword(f.Model.Password().Text());
    for (auto _ : state) {
        model.LoadFromFile(f.FileName);
    }
    state.SetLabel(std::to_string(std::filesystem::file_size(f.FileName) >> 20) + " MiB file, " +
                   std::to_string(SampleEntryCount) + " entries");
}

// Each iteration pays the three yardsticks in the order opening needs them: key derivation, GCM
// decryption into a buffer sized once outside the loop, then a pugixml parse.
void DocumentOpenYardstick(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    std::string plaintext(f.Xml.Size(), '\0');
    unsigned char key[32];
    for (auto _ : state) {
        OpenSslDeriveKey(f.Model.Password().Text(), f.Salt, key);
        // Copied on each iteration because OpenSslGcm takes the tag by non-const reference.
        TAESBlock tag = f.Tag;
        OpenSslGcm(false, key, f.Iv, f.Ciphertext.data(), f.Ciphertext.size(),
                   reinterpret_cast<std::uint8_t*>(plaintext.data()), tag);
        // A fresh document on each iteration, so every parse starts from empty.
        pugi::xml_document document;
        benchmark::DoNotOptimize(document.load_buffer(plaintext.data(), plaintext.size()));
    }
}

// Each iteration rewrites the fixture's own file with the whole model.
void DocumentSaveOurs(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    for (auto _ : state) {
        f.Model.SaveToFile(f.FileName);
    }
}

// The XML is parsed once, outside the loop; each iteration then serialises it, derives the key and
// encrypts, the reverse of the open yardstick.
void DocumentSaveYardstick(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    pugi::xml_document document;
    document.load_buffer(f.Xml.View().data(), f.Xml.Size());
    TBytes ciphertext;
    unsigned char key[32];
    for (auto _ : state) {
        std::ostringstream xml;
        document.save(xml);
        const std::string bytes = xml.str();
        // GCM output is as long as its input, so the buffer takes the serialised size.
        ciphertext.resize(bytes.size());
        OpenSslDeriveKey(f.Model.Password().Text(), f.Salt, key);
        TAESBlock tag;
        OpenSslGcm(true, key, f.Iv, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                   ciphertext.data(), tag);
        benchmark::DoNotOptimize(tag);
    }
}

void SearchOurs(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = Search(f.Model.RootNode(), SampleQuery).size();
    }
    state.SetLabel(std::to_string(hits) + " entries found");
}

// Counts overlapping occurrences in the whole text, which is built once outside the loop.
void SearchYardstick(benchmark::State& state) {
    TDocumentFixture& f = Fixture();
    const std::string text = SampleDocumentText(*f.Model.RootNode());
    const std::string query = SampleQuery;
    const std::boyer_moore_horspool_searcher searcher(query.begin(), query.end());
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (auto it = text.begin();;) {
            it = std::search(it, text.end(), searcher);
            if (it == text.end()) {
                break;
            }
            ++hits;
            // Moving one byte past the start of the match, rather than past its end, is what lets
            // overlaps count: "aa" in "aaaa" gives 3.
            ++it;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel(std::to_string(hits) + " occurrences");
}

} // namespace

BENCHMARK(DocumentOpenOurs)->Name("DocumentOpen/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DocumentOpenYardstick)->Name("DocumentOpen/yardstick")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DocumentSaveOurs)->Name("DocumentSave/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DocumentSaveYardstick)->Name("DocumentSave/yardstick")->Unit(benchmark::kMillisecond)->UseRealTime();
// No UseRealTime here, so the table compares CPU times for Search.
BENCHMARK(SearchOurs)->Name("Search/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(SearchYardstick)->Name("Search/yardstick")->Unit(benchmark::kMillisecond);

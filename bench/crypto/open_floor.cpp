// lockleaf_open_floor DOC PASSWORD_FILE: the leanest fresh process that does what "kv-lockleaf-cli ls" does, the
// yardstick of its open. It reads the file in 64 KiB pieces, decodes the Base64 of each piece straight into one
// payload buffer, derives the key with our own PBKDF2 (the same cost on both sides), decrypts in place with
// OpenSSL, parses the XML in place with pugixml and prints the titles as an indented tree. No checks beyond what
// keeps it from crashing: it is a floor, not a reader.
#include "crypto/ulockleafcrypto.h"

#include <openssl/evp.h>
#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
constexpr std::size_t PieceBytes = 64 * 1024;

int Fail(const char* what) {
    std::fprintf(stderr, "lockleaf_open_floor: %s\n", what);
    return 1;
}

std::array<signed char, 256> DecodeTable() {
    std::array<signed char, 256> table{};
    table.fill(-1);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}

// Base64 text of the armour's body, in pieces: everything between "-----BEGIN-----" and the next "-----".
class TArmourDecoder {
public:
    explicit TArmourDecoder(std::vector<unsigned char>& out) : FOut(out) {}

    void Take(const char* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (FState == 0) {
                FMarker = c == '-' ? FMarker + 1 : 0;
                if (FMarker == 5 && ++FDashRuns == 4) // the dashes after "-----BEGIN": the body starts
                    FState = 1;
                else if (FMarker == 5)
                    FMarker = 0;
                continue;
            }
            if (FState == 2)
                return;
            if (c == '-' && FState == 1 && FSawData) {
                FState = 2;
                return;
            }
            const signed char v = Table[static_cast<unsigned char>(c)];
            if (v < 0)
                continue;
            FSawData = true;
            FBits = (FBits << 6) | static_cast<unsigned>(v);
            FCount += 6;
            if (FCount >= 8) {
                FCount -= 8;
                FOut.push_back(static_cast<unsigned char>(FBits >> FCount));
            }
        }
    }

private:
    static inline const std::array<signed char, 256> Table = DecodeTable();
    std::vector<unsigned char>& FOut;
    int FState = 0, FMarker = 0, FDashRuns = 0, FCount = 0;
    unsigned FBits = 0;
    bool FSawData = false;
};

void PrintTree(const pugi::xml_node& root, std::string& out) {
    struct TFrame {
        pugi::xml_node Next;
        std::size_t Depth;
    };
    std::vector<TFrame> stack{{root.child("entry"), 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (!top.Next) {
            stack.pop_back();
            continue;
        }
        const pugi::xml_node entry = top.Next;
        const std::size_t depth = top.Depth;
        top.Next = entry.next_sibling("entry");
        out.append(depth * 2, ' ');
        out += entry.child("title").child_value();
        out += '\n';
        stack.push_back({entry.child("entry"), depth + 1});
    }
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Fail("usage: lockleaf_open_floor DOC PASSWORD_FILE");
    std::string password;
    std::getline(std::ifstream(argv[2]), password);

    const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0)
        return Fail("cannot open the document");
    std::vector<unsigned char> payload;
    payload.reserve(static_cast<std::size_t>(status.st_size) / 4 * 3 + 3);
    TArmourDecoder decoder(payload);
    std::vector<char> piece(PieceBytes);
    for (ssize_t got; (got = ::read(fd, piece.data(), piece.size())) > 0;)
        decoder.Take(piece.data(), static_cast<std::size_t>(got));
    ::close(fd);
    if (payload.size() < 45 || payload[0] != 1)
        return Fail("not a notebook");

    const TAES256Key key = DeriveKey(password, TByteSpan(payload.data() + 1, 16));
    unsigned char* text = payload.data() + 29;
    const int textSize = static_cast<int>(payload.size() - 45);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    int written = 0;
    const bool decrypted =
        EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, key.data(), payload.data() + 17) == 1 &&
        EVP_DecryptUpdate(context, text, &written, text, textSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, 16, payload.data() + payload.size() - 16) == 1 &&
        EVP_DecryptFinal_ex(context, text + written, &written) == 1;
    EVP_CIPHER_CTX_free(context);
    if (!decrypted)
        return Fail("wrong password or damaged data");

    pugi::xml_document document;
    if (!document.load_buffer_inplace(text, static_cast<std::size_t>(textSize)))
        return Fail("damaged XML");
    std::string out;
    PrintTree(document.document_element().child("entries").child("entry"), out);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

// attach, attachments, extract and detach through the program, as a user runs them.
#include "clitestsupport.h"

#include "model/uattachment.h"

#include <QFileInfo>

namespace {

// Each test starts from a document holding Letters with a child Reply, saved by the model under
// CorrectPassword.
class TCliAttachmentTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        TDataModel model{CatalogueModelTexts()};
        model.ClearTree();
        TEntryTreeNode* letters = model.AddNode(nullptr, "Letters");
        model.AddNode(letters, "Reply");
        SaveWithWindowCode(model, "doc.lockleaf");
    }

    // Reads the attachments back through the model rather than the CLI, so what the CLI wrote is
    // checked independently. An unknown entry path gives an empty list.
    [[nodiscard]] std::vector<TAttachment> AttachmentsOf(const std::string& path) const {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(CorrectPassword);
        model.LoadFromFile(Path("doc.lockleaf"));
        const TEntryTreeNode* entry = model.FindEntryByPath(path);
        return entry != nullptr ? entry->Attachments : std::vector<TAttachment>();
    }
};

// Gives 10240 bytes. Because 7 is odd, each run of 256 values of c covers every byte value once,
// shifted by one per run: c=1 gives 7, c=256 gives 1.
std::string AllBytes() {
    std::string bytes;
    for (int c = 0; c < 256 * 40; ++c)
        bytes += static_cast<char>(c * 7 + c / 256);
    return bytes;
}

TEST_F(TCliAttachmentTest, AttachedFilesComeBackOutByteForByte) {
    // The files start with PNG and PDF signatures; the listing below expects image/png and
    // application/pdf for them.
    WriteFile("scan.png", "\x89PNG\r\n\x1a\n" + AllBytes());
    WriteFile("letter.pdf", "%PDF-1.7\n" + AllBytes());
    // scan.png is attached twice, and the second copy becomes scan (2).png rather than replacing
    // the first.
    const TCliRun attach = Run(
        {"attach", "doc.lockleaf", "Letters > Reply", "scan.png", "letter.pdf", "scan.png", "--password-file", "pw"});
    ASSERT_EQ(attach.ExitCode, 0) << attach.Err;
    EXPECT_TRUE(Exists("doc.old.lockleaf")) << "the write keeps the version before as a backup";

    const std::vector<TAttachment> attachments = AttachmentsOf("Letters > Reply");
    ASSERT_EQ(attachments.size(), 3u);
    EXPECT_EQ(attachments[2].Name, "scan (2).png");

    const TCliRun list = Run({"attachments", "doc.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    // Each line holds the entry path, name, size, MIME type and SHA-256 hex, separated by tabs and
    // in attach order.
    EXPECT_EQ(list.Out, "Letters > Reply\tscan.png\t" + std::to_string(attachments[0].Size()) + "\timage/png\t" +
                            Sha256Hex(attachments[0]) + "\nLetters > Reply\tletter.pdf\t" +
                            std::to_string(attachments[1].Size()) + "\tapplication/pdf\t" + Sha256Hex(attachments[1]) +
                            "\nLetters > Reply\tscan (2).png\t" + std::to_string(attachments[2].Size()) +
                            "\timage/png\t" + Sha256Hex(attachments[2]) + "\n");

    const TCliRun extract =
        Run({"extract", "doc.lockleaf", "Letters > Reply", "letter.pdf", "-o", "out.pdf", "--password-file", "pw"});
    ASSERT_EQ(extract.ExitCode, 0) << extract.Err;
    EXPECT_EQ(ReadFile("out.pdf"), ReadFile("letter.pdf"));
    EXPECT_EQ(QFileInfo(Dir() + "/out.pdf").permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    const TCliRun toOutput =
        Run({"extract", "doc.lockleaf", "Letters > Reply", "scan.png", "-o", "-", "--password-file", "pw"});
    EXPECT_EQ(toOutput.Out, ReadFile("scan.png"));

    const TCliRun detach = Run({"detach", "doc.lockleaf", "Letters > Reply", "scan.png", "--password-file", "pw"});
    ASSERT_EQ(detach.ExitCode, 0) << detach.Err;
    // Only the attachment named exactly scan.png is removed; letter.pdf and scan (2).png stay.
    EXPECT_EQ(AttachmentsOf("Letters > Reply").size(), 2u);
}

// One refused command: a label for failure messages, its arguments, and a piece of the expected
// error text.
struct TRefusal {
    const char* Name;
    QStringList Args;
    const char* Says;
};

TEST_F(TCliAttachmentTest, MistakesChangeNothing) {
    WriteFile("a.txt", "text");
    const TRefusal refusals[] = {
        {"NoEntry", {"attach", "doc.lockleaf", "Nowhere", "a.txt"}, "No entry \"Nowhere\""},
        {"NoFile", {"attach", "doc.lockleaf", "Letters", "a.txt", "missing.txt"}, "missing.txt"},
        {"NoAttachment", {"detach", "doc.lockleaf", "Letters", "a.txt"}, "has no attachment \"a.txt\""},
        {"ExtractOverDocument",
         {"extract", "doc.lockleaf", "Letters", "a.txt", "-o", "doc.lockleaf"},
         "is an encrypted document"},
    };
    // The document's bytes are taken before the refusals, and each refused command must leave them
    // unchanged.
    const std::string before = ReadFile("doc.lockleaf");
    for (const TRefusal& refusal : refusals) {
        const TCliRun run = Run(refusal.Args + QStringList{"--password-file", "pw"});
        EXPECT_EQ(run.ExitCode, 1) << refusal.Name;
        EXPECT_NE(run.Err.find(refusal.Says), std::string::npos) << refusal.Name << ": " << run.Err;
        EXPECT_EQ(ReadFile("doc.lockleaf"), before) << refusal.Name;
    }
    // Exit code 2 sets usage errors apart from the 1 of operations that fail.
    EXPECT_EQ(Run({"extract", "doc.lockleaf", "Letters", "a.txt", "--password-file", "pw"}).ExitCode, 2)
        << "extract without -o is a usage error";
}

} // namespace

// Failures of files and folders in words a reader understands: each common
// reason has a Portuguese wording and its own advice; others keep the system's text.
#include <shell/failuretext.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace {

using qelm::shell::adviceText;
using qelm::shell::fileFailureText;
using qelm::shell::reasonText;

// Each case holds a fragment of the expected reason and of the advice. They are matched by
// substring, so the tests do not pin down whole sentences.
struct ReasonCase {
    int number;
    const char* reason;
    const char* advice;
};

const ReasonCase kReasons[] = {
    {EEXIST, "já existe", "Remova ou renomeie"},      {ENOENT, "não existe", "Verifique se o caminho"},
    {ENOTDIR, "não uma pasta", "Remova ou renomeie"}, {EACCES, "permissão negada", "Verifique as permissões"},
    {EROFS, "somente leitura", "gravável"},           {ENOSPC, "disco está cheio", "Libere espaço"},
};

TEST(FailureTextTest, CommonReasonsArePortugueseWithTheirOwnAdvice) {
    for (const ReasonCase& c : kReasons) {
        // Built in the generic category; the check below compares it with the system category of
        // the same number.
        const std::error_code reason(c.number, std::generic_category());
        EXPECT_NE(reasonText(reason).find(c.reason), std::string::npos) << c.number << ": " << reasonText(reason);
        EXPECT_NE(adviceText(reason).find(c.advice), std::string::npos) << c.number << ": " << adviceText(reason);
        // The system category of the same number reads the same.
        EXPECT_EQ(reasonText(std::error_code(c.number, std::system_category())), reasonText(reason));
    }
}

TEST(FailureTextTest, SentenceNamesActionFileReasonAndAdvice) {
    const std::string text =
        fileFailureText("gravar o arquivo", "/tmp/tp.html", std::make_error_code(std::errc::permission_denied));
    // The exact sentence pins down the spaces, quotes, colon and full stops that fileFailureText
    // puts between its parts.
    EXPECT_EQ(text, "Não foi possível gravar o arquivo \"/tmp/tp.html\": permissão negada. Verifique as permissões "
                    "da pasta ou peça acesso ao responsável pelo computador.");
}

TEST(FailureTextTest, UnknownReasonKeepsTheSystemTextAndNoReasonKeepsNone) {
    // EXDEV has no entry in the wording table, so its reason falls back to the system's message
    // and its advice to the general one.
    const std::error_code unusual(EXDEV, std::generic_category());
    EXPECT_EQ(reasonText(unusual), unusual.message());
    EXPECT_NE(adviceText(unusual).find("contate o departamento responsável"), std::string::npos);
    // An empty error_code is no reason, so the sentence must not contain the system's text for
    // code 0. It goes straight from the quoted path to the general advice.
    const std::string noReason = fileFailureText("ler", "/cd/x", std::error_code());
    EXPECT_EQ(noReason.find("Success"), std::string::npos) << noReason;
    EXPECT_NE(noReason.find("\"/cd/x\". Tente de novo"), std::string::npos) << noReason;
}

TEST(FailureTextTest, FilesystemErrorGivesTheOperationInWords) {
    // path2 is empty, so path1 is named; "cannot create directories" gives "criar a pasta", and
    // file_exists gives the EEXIST wording.
    const std::filesystem::filesystem_error error("cannot create directories", "/dados/arvore",
                                                  std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(fileFailureText(error),
              "Não foi possível criar a pasta \"/dados/arvore\": já existe um arquivo ou "
              "pasta com esse nome. Remova ou renomeie o que está nesse lugar e tente de novo.");
}

} // namespace

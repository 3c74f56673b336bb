// What setup tells the user when it stops: Portuguese, naming the file, and
// saying what to do next.
#include <preloader/setupfailure.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using qelm::preloader::failureReport;
using qelm::preloader::unexpectedFailure;

// The whole text is compared exactly: what failed, a full stop, the detail in parentheses on its
// own line, then the fixed advice.
TEST(FailureReportTest, SaysWhatFailedItsDetailAndWhatToDo) {
    const std::string text = failureReport("o arquivo halvik.so não pôde ser copiado", "/cd/halvik.so");
    EXPECT_EQ(text, "Sr. usuário, a instalação não pôde ser concluída: o arquivo halvik.so não pôde ser copiado.\n"
                    "(/cd/halvik.so)\n"
                    "O programa não foi iniciado. Corrija o que está indicado acima e execute o setup de novo; se o "
                    "problema continuar, contate o departamento responsável.");
}

// Each wording is built from a real exception, so the test exercises the same type dispatch that
// setup uses.
TEST(FailureReportTest, UnforeseenFailuresAreWordedForTheUser) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    // The filesystem cases quote a path and give the cause in Portuguese; for a copy only the
    // source path appears, not the destination.
    const Case cases[] = {
        // The standard library's English is replaced by the file and the reason in words.
        {"folder over a file",
         unexpectedFailure(std::filesystem::filesystem_error("cannot create directories", "/raiz/system",
                                                             std::make_error_code(std::errc::file_exists))),
         "Não foi possível criar a pasta \"/raiz/system\": já existe um arquivo ou pasta com esse nome."},
        {"no permission",
         unexpectedFailure(std::filesystem::filesystem_error("cannot copy file", "/cd/dbqelmcd.swd", "/raiz/x",
                                                             std::make_error_code(std::errc::permission_denied))),
         "Não foi possível copiar o arquivo \"/cd/dbqelmcd.swd\": permissão negada."},
        {"any other failure", unexpectedFailure(std::runtime_error("bad thing")),
         "um erro inesperado ocorreu: bad thing"},
    };
    for (const Case& c : cases) {
        // rfind with position 0 tests only for a prefix, so any text after the expected wording
        // still passes.
        EXPECT_EQ(c.text.rfind(c.expected, 0), 0u) << c.name << ": " << c.text;
        // No case may carry the standard library's "filesystem error" wording into the user's
        // text.
        EXPECT_EQ(c.text.find("filesystem error"), std::string::npos) << c.name << ": " << c.text;
    }
}

} // namespace

// What the reader is shown when a handler fails: Portuguese, saying what to do,
// naming the file for a file failure, the system's text kept only as detail.
#include <viewerui/failuremessage.h>

#include <com/comerror.h>
#include <dao/daoerror.h>
#include <viewer/pagefile.h>
#include <viewer/viewererror.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using qelm::viewerui::readerMessage;

struct MessageCase {
    const char* name;
    std::string message;
    const char* start;  // how the message begins
    const char* advice; // what it tells the reader to do
};

TEST(FailureMessageTest, EachKindOfFailureIsWordedForTheReader) {
    const MessageCase cases[] = {
        {"file",
         readerMessage(std::filesystem::filesystem_error("cannot create directories", "/raiz/system",
                                                         std::make_error_code(std::errc::file_exists))),
         "Não foi possível criar a pasta \"/raiz/system\": já existe", "Remova ou renomeie"},
        {"catalogue", readerMessage(qelm::dao::DaoError(3024, "Could not find file 'dbqelmcd.swd'.")),
         "O catálogo não pôde ser lido (erro 3024: Could not find file 'dbqelmcd.swd'.)", "Execute o setup do CD"},
        {"support library", readerMessage(qelm::com::ComError(qelm::com::hr::E_FAIL, "class not registered")),
         "A biblioteca de apoio do catálogo não está instalada", "Execute o programa de instalação (setup) do CD"},
        {"the viewer's own", readerMessage(qelm::viewer::ViewerError("A pasta do sistema não foi encontrada.")),
         "A pasta do sistema não foi encontrada.", ""},
        {"anything else", readerMessage(std::runtime_error("bad_function_call")),
         "Ocorreu um erro inesperado (bad_function_call).", "Feche o programa e abra-o de novo"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(c.message.rfind(c.start, 0), 0u) << c.name << ": " << c.message;
        EXPECT_NE(c.message.find(c.advice), std::string::npos) << c.name << ": " << c.message;
        EXPECT_EQ(c.message.find("filesystem error"), std::string::npos) << c.name << ": " << c.message;
    }
}

// The component's jargon is kept for the details button, out of the message.
TEST(FailureMessageTest, SupportLibraryJargonIsOnlyTheDetail) {
    const qelm::com::ComError missing(qelm::com::hr::E_FAIL,
                                      "cannot create the support class halvik.clsdbole: HKEY_CLASSES_ROOT\\CLSID");
    EXPECT_EQ(readerMessage(missing).find("HKEY"), std::string::npos);
    EXPECT_EQ(readerMessage(missing).find("clsdbole"), std::string::npos);
    EXPECT_EQ(qelm::viewerui::readerDetail(missing), missing.what());
    EXPECT_EQ(qelm::viewerui::readerDetail(std::runtime_error("x")), "");
}

// A page that cannot be written, as the reader meets it: the page's path, the
// reason in words, and what to do.
TEST(FailureMessageTest, PageFileThatCannotBeWrittenNamesItInPortuguese) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path blocker = std::filesystem::path(dir.path().toStdString()) / "system";
    std::ofstream(blocker) << "a file where the system folder should be";
    const std::string page = (blocker / "tp.html").string();
    try {
        qelm::viewer::writePageFile(page, "<html></html>");
        FAIL() << "the page was written below a file";
    } catch (const std::exception& failure) {
        const std::string message = readerMessage(failure);
        EXPECT_EQ(message.rfind("Não foi possível gravar a página \"" + page + "\": ", 0), 0u) << message;
        EXPECT_NE(message.find("não uma pasta"), std::string::npos) << message;
    }
}

TEST(FailureMessageTest, RestartFailureNamesTheProgramAndTheWayBack) {
    const std::string message = qelm::viewerui::restartFailedMessage("/cd/qelmview", "cannot start /cd/qelmview");
    EXPECT_NE(message.find("\"/cd/qelmview\""), std::string::npos) << message;
    EXPECT_NE(message.find("Abra o catálogo de novo"), std::string::npos) << message;
}

} // namespace

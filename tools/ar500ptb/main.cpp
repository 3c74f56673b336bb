// ar500ptb: stands in for the PDF reader installer on the CD. "Installs" the
// reader by registering it where programs look for it: the App Paths key of
// its program with the value "Path" naming its folder, $QELM_ROOT/acrobat/Reader
// (created, with the printer's output folder beside it). Takes no arguments
// but --help and --version; exit 0 when registered, 1 with a message otherwise.

#include <cli/program.h>
#include <desktop/messagebox.h>
#include <registry/key.h>
#include <shell/folders.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace {

using namespace qelm;

constexpr const char* kTitle = "Instalação do Leitor de PDF";
constexpr const char* kHelp =
    "Uso: ar500ptb\n"
    "Instala o leitor de PDF do CD: registra a pasta do leitor, $QELM_ROOT/acrobat/Reader, onde os\n"
    "programas o procuram, e cria a pasta de saída da impressora de PDF ao lado.\n"
    "Não recebe argumentos.\n"
    "\n"
    "  ar500ptb --help    mostra esta ajuda\n"
    "  ar500ptb --version mostra a versão\n";
constexpr const char* kReaderKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";

int fail(const std::string& why) {
    desktop::messageBox("Não foi possível instalar o leitor de PDF: " + why, desktop::Buttons::Ok,
                        desktop::Icon::Critical, kTitle);
    return 1;
}

bool createFolder(const std::filesystem::path& folder, std::string& error) {
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    if (code || !std::filesystem::is_directory(folder)) {
        error = "não foi possível criar a pasta " + folder.string() + (code ? ": " + code.message() : "");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = cli::Program("ar500ptb", kHelp).answerStandardOption(argc, argv))
        return *answered;
    const std::filesystem::path root = shell::rootFolder();
    if (root.empty())
        return fail("não foi possível criar a pasta indicada por QELM_ROOT");
    const std::filesystem::path reader = root / "acrobat" / "Reader";
    std::string error;
    if (!createFolder(reader, error) || !createFolder(root / "acrobat" / "PDF Output", error))
        return fail(error);

    const registry::Key key = registry::Key::create(registry::HKEY_LOCAL_MACHINE, kReaderKey);
    if (!key.isOpen())
        return fail("não foi possível criar a chave do registro (código " + std::to_string(key.error()) + ")");
    if (const registry::LONG code = key.setText("Path", reader.string()); code != registry::ERROR_SUCCESS)
        return fail("não foi possível gravar no registro (código " + std::to_string(code) + ")");

    desktop::messageBox("O leitor de PDF foi instalado em " + reader.string() + ".", desktop::Buttons::Ok,
                        desktop::Icon::Information, kTitle);
    return 0;
}

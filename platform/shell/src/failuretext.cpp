/*
 * Turns an error code into a Portuguese reason and matching advice, and builds the single sentence
 * a reader sees when a file operation fails. Two tables drive it: one maps errno values to
 * wordings, the other maps the standard library's operation names to Portuguese verb phrases.
 * reasonText and adviceText both look up the same wording and each has its own fallback. The
 * filesystem_error overload picks the action, the path and the code out of the exception, then
 * joins them through the three-part overload.
 */
#include <shell/failuretext.h>

#include <cerrno>
#include <string_view>

namespace qelm::shell {

namespace {

// One errno value with its reason, a lowercase phrase placed after the colon, and its advice, a
// full sentence that comes after the reason's full stop.
struct Wording {
    int number;
    const char* reason;
    const char* advice;
};

// Used when a code has no wording, and when there is no reason at all.
constexpr const char* kGeneralAdvice = "Tente de novo; se o erro continuar, contate o departamento responsável.";

// The reasons a reader meets in practice; the rest keep the system's description.
constexpr Wording kWordings[] = {
    {EEXIST, "já existe um arquivo ou pasta com esse nome",
     "Remova ou renomeie o que está nesse lugar e tente de novo."},
    {ENOENT, "o arquivo ou a pasta não existe",
     "Verifique se o caminho está certo e se o CD ou o disco está acessível."},
    {ENOTDIR, "uma parte do caminho é um arquivo, não uma pasta",
     "Remova ou renomeie o arquivo que ocupa o lugar da pasta e tente de novo."},
    {EISDIR, "é uma pasta, não um arquivo", "Remova ou renomeie a pasta que ocupa o lugar do arquivo."},
    {EACCES, "permissão negada", "Verifique as permissões da pasta ou peça acesso ao responsável pelo computador."},
    {EPERM, "operação não permitida",
     "Verifique as permissões da pasta ou peça acesso ao responsável pelo computador."},
    {EROFS, "o disco é somente leitura", "Use uma pasta em um disco gravável."},
    {ENOSPC, "o disco está cheio", "Libere espaço no disco e tente de novo."},
    {EDQUOT, "a cota de disco do usuário acabou", "Libere espaço na sua pasta e tente de novo."},
    {ENAMETOOLONG, "o nome é longo demais", "Use uma pasta de nome mais curto."},
    {EBUSY, "o arquivo está em uso", "Feche os programas que o usam e tente de novo."},
    {ETXTBSY, "o arquivo está em uso", "Feche os programas que o usam e tente de novo."},
    {EMFILE, "há arquivos abertos demais", "Feche outros programas e tente de novo."},
    {EIO, "erro de leitura ou gravação no disco", "Verifique o disco ou o CD e tente de novo."},
    {ELOOP, "o caminho tem links simbólicos demais", "Verifique o caminho."},
};

const Wording* wordingOf(std::error_code reason) {
    // Only generic and system codes carry errno values, so a code from any other category is not
    // matched, even one whose number happens to equal an entry here.
    if (reason.category() != std::generic_category() && reason.category() != std::system_category())
        return nullptr;
    // The first entry with the same number wins; EBUSY and ETXTBSY share their words.
    for (const Wording& wording : kWordings)
        if (wording.number == reason.value())
            return &wording;
    return nullptr;
}

struct Operation {
    std::string_view library; // the operation as the standard library names it
    const char* action;
};

// Longest names first: "cannot create directories" before "cannot create directory".
constexpr Operation kOperations[] = {
    {"cannot create directories", "criar a pasta"},
    {"cannot create directory", "criar a pasta"},
    {"cannot copy file", "copiar o arquivo"},
    {"cannot copy", "copiar"},
    {"cannot remove all", "apagar a pasta"},
    {"cannot remove", "apagar"},
    {"cannot rename", "renomear"},
    {"cannot resize", "mudar o tamanho de"},
    {"cannot set permissions", "mudar as permissões de"},
    {"cannot set write time", "mudar a data de"},
    {"cannot get file time", "ler a data de"},
    {"cannot get file size", "ler o tamanho de"},
    {"directory iterator cannot open directory", "abrir a pasta"},
    {"cannot increment recursive directory iterator", "ler a pasta"},
    {"cannot increment directory iterator", "ler a pasta"},
    {"cannot create symlink", "criar o link"},
    {"cannot create hard link", "criar o link"},
    {"cannot read symlink", "ler o link"},
    {"cannot make canonical path", "encontrar"},
    {"cannot get current path", "ler a pasta atual"},
    {"cannot set current path", "entrar na pasta"},
};

// The operation is searched for anywhere in what(), not compared whole, since the text can hold
// more than the operation. The first entry found wins, so for a remove_all failure "cannot remove
// all" matches before "cannot remove" and gives "apagar a pasta".
std::string actionOf(std::string_view what) {
    for (const Operation& operation : kOperations)
        if (what.find(operation.library) != std::string_view::npos)
            return operation.action;
    // A generic verb for an operation the table does not name.
    return "usar";
}

} // namespace

std::string reasonText(std::error_code reason) {
    if (const Wording* wording = wordingOf(reason))
        return wording->reason;
    return reason.message();
}

std::string adviceText(std::error_code reason) {
    if (const Wording* wording = wordingOf(reason))
        return wording->advice;
    return kGeneralAdvice;
}

std::string fileFailureText(const std::string& action, const std::filesystem::path& path, std::error_code reason) {
    std::string text = "Não foi possível " + action;
    // With an empty path the quoted name is left out, giving "Não foi possível criar: …".
    if (!path.empty())
        text += " \"" + path.string() + "\"";
    // A code of 0 means no reason is known, so the sentence ends at the path with the general
    // advice instead of the system's text for success.
    if (!reason)
        return text + ". " + kGeneralAdvice;
    return text + ": " + reasonText(reason) + ". " + adviceText(reason);
}

std::string fileFailureText(const std::filesystem::filesystem_error& error) {
    // Some operations fill only the second path, so that one is named when the first is empty.
    const std::filesystem::path& path = error.path1().empty() ? error.path2() : error.path1();
    return fileFailureText(actionOf(error.what()), path, error.code());
}

} // namespace qelm::shell

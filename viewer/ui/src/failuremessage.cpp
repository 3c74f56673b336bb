/*
 * Turns an exception into a message for the reader, chosen by the exception's dynamic type.
 * File-system, catalogue, component and viewer errors each get their own wording. Any other
 * exception gets a generic message that embeds its text and adds the restart advice. readerDetail
 * keeps a component error's own text apart for whoever repairs it.
 */
#include <viewerui/failuremessage.h>

#include <com/comerror.h>
#include <dao/daoerror.h>
#include <shell/failuretext.h>
#include <viewer/viewererror.h>

#include <filesystem>

namespace qelm::viewerui {

namespace {

constexpr const char* kTryAgain =
    "Feche o programa e abra-o de novo; se o erro continuar, contate o departamento responsável.";

constexpr const char* kSupportMissing =
    "A biblioteca de apoio do catálogo não está instalada neste computador ou não pôde ser aberta, e sem ela o "
    "catálogo não funciona. Execute o programa de instalação (setup) do CD do catálogo e abra o catálogo de novo.";

} // namespace

std::string readerDetail(const std::exception& failure) {
    // Only component errors have a detail; every other failure gives an empty string.
    if (dynamic_cast<const com::ComError*>(&failure))
        return failure.what();
    return {};
}

std::string readerMessage(const std::exception& failure) {
    // The types are tried in this order and the first match decides the wording.
    if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure))
        return shell::fileFailureText(*file);
    if (const auto* catalogue = dynamic_cast<const dao::DaoError*>(&failure))
        return "O catálogo não pôde ser lido (erro " + std::to_string(catalogue->number()) + ": " + catalogue->what() +
               "). Execute o setup do CD de novo para reinstalar o catálogo; se o erro continuar, contate o "
               "departamento responsável.";
    // The component's own account (class names, registry keys) is for whoever mends it: see readerDetail.
    if (dynamic_cast<const com::ComError*>(&failure))
        return kSupportMissing;
    // The viewer's own failures are worded for the reader where they are raised.
    if (dynamic_cast<const viewer::ViewerError*>(&failure))
        return failure.what();
    // For any other exception, its what() text goes in parentheses ahead of kTryAgain.
    return std::string("Ocorreu um erro inesperado (") + failure.what() + "). " + kTryAgain;
}

std::string restartFailedMessage(const std::string& program, const std::string& detail) {
    // The detail is placed as given inside the parentheses after the quoted program name.
    return "O catálogo não pôde ser reiniciado: o programa \"" + program + "\" não pôde ser aberto (" + detail +
           "). Abra o catálogo de novo pelo menu ou pela pasta do CD.";
}

} // namespace qelm::viewerui

/*
 * Holds the Portuguese texts for four error numbers and a per-thread record of the failure being
 * reported. setPendingError stores a number and a description cut to fit its buffer;
 * pendingErrorDescription returns that text until clearPendingError runs, so a report sets the
 * record first and clears it once done.
 */
#include "errormessages.h"

#include <algorithm>
#include <cstring>

namespace qelm::halvik {

namespace {

// Trivially destructible, so the thread-local does not pin the library in memory.
struct PendingError {
    bool set;
    int number;
    // A fixed buffer rather than a std::string keeps the struct trivially destructible; its last
    // byte is kept for the terminator.
    char description[512];
};
thread_local PendingError t_pending;

const char* const kInUse = "O Banco de Dados está em uso por outro usuário. \n"
                           "\n"
                           "Se o sistema esta ligado a uma rede local, favor \n"
                           "avisar todos os usuário do sistema que finalizem \n"
                           "o mesmo para proceguir. Caso  isso  não  resolva, \n"
                           "finalize todos os aplicativos e Reinicie o Computador.\n"
                           "\n"
                           "Se depois de todas as precauções realizadas o Erro\n"
                           "permanecer, então contate o departamento responsável.";

} // namespace

std::optional<std::string> tableMessage(int number) {
    switch (number) {
    case 53:
        return "Arquivo informado não foi encontrado...";
    case 75:
        return kInUse;
    case 76:
        return "Diretório ou Pasta informada não foi encotrada...";
    case 3204:
        return "Banco de Dados já existe";
    // Numbers without a fixed text here give nothing, leaving the caller to choose a text.
    default:
        return std::nullopt;
    }
}

void setPendingError(int number, const std::string& description) {
    t_pending.set = true;
    t_pending.number = number;
    // A 600-byte description keeps its first 511 bytes plus the terminator; an empty one stores
    // just the terminator.
    std::size_t length = std::min(description.size(), sizeof t_pending.description - 1);
    std::memcpy(t_pending.description, description.data(), length);
    t_pending.description[length] = '\0';
}

void clearPendingError() {
    t_pending.set = false;
}

std::string pendingErrorDescription() {
    return t_pending.set ? std::string(t_pending.description) : std::string();
}

} // namespace qelm::halvik

// qelmcom PROGID METHOD [ARG...]: creates the class by ProgID through the
// component runtime and calls METHOD by name. Prints the result, then every
// argument as it stands after the call (those passed by reference may have
// changed), one a line.
//
// Exit codes: 0 the call returned, 1 bad arguments, 2 the object could not
// be created, 3 the call failed (unknown member, wrong arguments, or an
// error the method raised).

#include "argument.h"

#include <cli/program.h>
#include <cli/usageerror.h>
#include <com/automation.h>
#include <com/comerror.h>
#include <com/runtime.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using qelm::com::Variant;

constexpr const char* kHelp =
    "Uso: qelmcom PROGID MÉTODO [ARG...]\n"
    "Cria a classe PROGID pelo ambiente de componentes e chama o MÉTODO pelo nome.\n"
    "  ARG é texto, ou int:N, long:N, double:X, bool:true|false, null, missing\n"
    "Imprime o resultado e depois cada argumento como ficou após a chamada, um por linha: texto como\n"
    "está, números em decimal, True/False, Null, Empty como linha vazia, um objeto como Object, uma\n"
    "matriz como os seus elementos separados por TAB (em várias dimensões, o primeiro índice varia\n"
    "mais depressa).\n"
    "Saída: 0 a chamada voltou, 1 argumentos errados, 2 o objeto não pôde ser criado, 3 a chamada falhou.\n"
    "\n"
    "  qelmcom --help    mostra esta ajuda\n"
    "  qelmcom --version mostra a versão\n";

const qelm::cli::Program& program() {
    static const qelm::cli::Program instance("qelmcom", kHelp);
    return instance;
}

void printLine(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

int run(const std::string& progId, const std::string& name, std::vector<Variant>& arguments) {
    qelm::com::ComPtr<qelm::com::IDispatch> object;
    std::string error;
    qelm::com::HRESULT result = qelm::com::createInstance(progId, qelm::com::IID_IDispatch, object.putVoid(), &error);
    if (qelm::com::failed(result))
        return program().fail(2, "não foi possível criar " + progId + ": " + error + " [" +
                                     qelm::com::hresultHex(result) + "]");

    Variant value;
    result = qelm::com::invokeByName(object.get(), name, qelm::com::DISPATCH_METHOD | qelm::com::DISPATCH_PROPERTYGET,
                                     arguments, &value, &error);
    if (qelm::com::failed(result)) {
        if (error.empty())
            error = qelm::com::comErrorText(result);
        return program().fail(3, progId + "." + name + ": " + error + " [" + qelm::com::hresultHex(result) + "]");
    }
    printLine(qelm::tools::formatValue(value));
    for (const Variant& argument : arguments)
        printLine(qelm::tools::formatValue(argument));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = program().answerStandardOption(argc, argv))
        return *answered;
    if (argc < 3)
        return program().usageError(1, "faltam PROGID e MÉTODO");
    std::vector<Variant> arguments;
    try {
        for (int i = 3; i < argc; ++i)
            arguments.push_back(qelm::tools::parseArgument(argv[i]));
    } catch (const qelm::cli::UsageError& error) {
        return program().fail(1, error.what());
    }
    return run(argv[1], argv[2], arguments);
}

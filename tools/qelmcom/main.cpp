// qelmcom PROGID METHOD [ARG...]: creates the class by ProgID through the
// component runtime and calls METHOD by name. Prints the result, then every
// argument as it stands after the call (those passed by reference may have
// changed), one a line.
//
// Exit codes: 0 the call returned, 1 bad arguments, 2 the object could not
// be created, 3 the call failed (unknown member, wrong arguments, or an
// error the method raised).

#include "argument.h"

#include <com/automation.h>
#include <com/comerror.h>
#include <com/runtime.h>
#include <version/standardoptions.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using qelm::com::Variant;

constexpr const char* kUsage =
    "usage: qelmcom PROGID METHOD [ARG...]\n"
    "       qelmcom --help | --version\n"
    "  ARG is text, or int:N, long:N, double:X, bool:true|false, null, missing\n"
    "  Prints the result, then each argument after the call, one a line: text as it is,\n"
    "  numbers in decimal, True/False, Null, Empty as an empty line, an object as Object,\n"
    "  an array as its elements separated by TAB (several dimensions: the first index varies fastest).\n";

int fail(int exitCode, const std::string& text) {
    std::fprintf(stderr, "qelmcom: %s\n", text.c_str());
    return exitCode;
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
        return fail(2, "cannot create " + progId + ": " + error + " [" + qelm::com::hresultHex(result) + "]");

    Variant value;
    result = qelm::com::invokeByName(object.get(), name, qelm::com::DISPATCH_METHOD | qelm::com::DISPATCH_PROPERTYGET,
                                     arguments, &value, &error);
    if (qelm::com::failed(result)) {
        if (error.empty())
            error = qelm::com::comErrorText(result);
        return fail(3, progId + "." + name + ": " + error + " [" + qelm::com::hresultHex(result) + "]");
    }
    printLine(qelm::tools::formatValue(value));
    for (const Variant& argument : arguments)
        printLine(qelm::tools::formatValue(argument));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (const std::optional<int> answered = qelm::version::answerStandardOption(argc, argv, "qelmcom", kUsage))
        return *answered;
    if (argc < 3) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    std::vector<Variant> arguments;
    for (int i = 3; i < argc; ++i) {
        std::string error;
        std::optional<Variant> argument = qelm::tools::parseArgument(argv[i], &error);
        if (!argument)
            return fail(1, error);
        arguments.push_back(std::move(*argument));
    }
    return run(argv[1], argv[2], arguments);
}

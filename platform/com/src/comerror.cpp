/*
 * Turns HRESULTs into readable texts. comErrorText first searches the table of known results. When
 * errorNumberOf yields a nonzero error number, it then searches the runtime's numbered texts. As a
 * last resort it falls back to the hexadecimal form from hresultHex.
 */
#include <com/comerror.h>

#include <cstdio>

namespace qelm::com {

namespace {

struct ResultText {
    HRESULT result;
    const char* text;
};

// Searched linearly from the start on every call, so the first entry with a matching result
// supplies the text.
constexpr ResultText kResultTexts[] = {
    {hr::S_OK, "The operation completed successfully"},
    {hr::S_FALSE, "The operation completed with a false result"},
    {hr::E_UNEXPECTED, "Catastrophic failure"},
    {hr::E_NOTIMPL, "Not implemented"},
    {hr::E_NOINTERFACE, "No such interface supported"},
    {hr::E_POINTER, "Invalid pointer"},
    {hr::E_FAIL, "Unspecified error"},
    {hr::E_OUTOFMEMORY, "Out of memory"},
    {hr::E_INVALIDARG, "One or more arguments are invalid"},
    {hr::DISP_E_UNKNOWNNAME, "Unknown name"},
    {hr::DISP_E_MEMBERNOTFOUND, "Member not found"},
    {hr::DISP_E_PARAMNOTFOUND, "Parameter not found"},
    {hr::DISP_E_TYPEMISMATCH, "Type mismatch"},
    {hr::DISP_E_BADPARAMCOUNT, "Wrong number of arguments"},
    {hr::DISP_E_PARAMNOTOPTIONAL, "Parameter not optional"},
    {hr::DISP_E_OVERFLOW, "Overflow"},
    {hr::DISP_E_EXCEPTION, "Exception occurred"},
    {hr::CLASS_E_NOAGGREGATION, "Class does not support aggregation"},
    {hr::CLASS_E_CLASSNOTAVAILABLE, "The class factory cannot supply the requested class"},
    {hr::REGDB_E_READREGDB, "Could not read key from registry"},
    {hr::REGDB_E_CLASSNOTREG, "Class not registered"},
    {hr::CO_E_CLASSSTRING, "Invalid class string"},
    {hr::CO_E_DLLNOTFOUND, "Library for class not found"},
    {hr::CO_E_ERRORINDLL, "Error in the library"},
    {hr::SELFREG_E_CLASS, "Failed to register or unregister the class"},
    {hr::SELFREG_E_TYPELIB, "Failed to register or unregister the type library"},
};

// The runtime's texts of the error numbers the components raise.
struct NumberText {
    int number;
    const char* text;
};

// Consulted only for results that errorNumberOf maps to a nonzero number; the first entry with
// that number wins.
constexpr NumberText kNumberTexts[] = {
    {3, "Return without GoSub"},
    {5, "Invalid procedure call or argument"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {55, "File already open"},
    {58, "File already exists"},
    {61, "Disk full"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable or With block variable not set"},
    {94, "Invalid use of Null"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments or invalid property assignment"},
    {462, "The remote server machine does not exist or is unavailable"},
};

} // namespace

std::string hresultHex(HRESULT result) {
    // The cast prints the bit pattern as unsigned, so a negative failure code shows as zero-padded
    // hex digits rather than with a minus sign. "0x", eight digits and the terminator take 11 of
    // the 16 bytes.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(result));
    return buffer;
}

std::string comErrorText(HRESULT result) {
    for (const ResultText& entry : kResultTexts)
        if (entry.result == result)
            return entry.text;
    // A number missing from the table still gets a text naming it: number 1000 gives
    // "Application-defined or object-defined error 1000".
    if (int number = errorNumberOf(result)) {
        for (const NumberText& entry : kNumberTexts)
            if (entry.number == number)
                return entry.text;
        return "Application-defined or object-defined error " + std::to_string(number);
    }
    // Only reached for a result that is neither listed nor carries an error number.
    return "Error " + hresultHex(result);
}

} // namespace qelm::com

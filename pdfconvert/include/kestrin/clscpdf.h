#pragma once

// The PDF batch converter's class `clscpdf` as its clients see it: the
// identities it is registered under and its default interface `_clscpdf`,
// whose two methods stand in this slot order after the seven of IUnknown and
// IDispatch. Text is UTF-8; both parameters of ConvertToPDFFile are pointers
// to the caller's variables and are not changed. A failure comes back as the
// HRESULT of an automation error number (com::errorNumberResult): 429 an
// office application that cannot be started, or the number of whatever error
// ended the conversion.

#include <com/guid.h>
#include <com/unknown.h>

#include <string>

namespace qelm::kestrin {

using com::HRESULT;
using com::IDispatch;

inline constexpr com::Guid LIBID_kestrin = com::Guid::parse("{9DEEF95A-210F-4129-B661-8B2DF54D1584}").value();
inline constexpr const char* kTypeLibVersion = "1.0";
inline constexpr const char* kTypeLibDescription = "Modulo de Conversão de DOC, XLS e CDR para PDF";
inline constexpr com::Guid CLSID_clscpdf = com::Guid::parse("{E47D696C-BBB6-4063-BE7C-DECBC80C3A9B}").value();
inline constexpr const char* kProgId = "kestrin.clscpdf";

class _clscpdf : public IDispatch {
public:
    static constexpr com::Guid iid = com::Guid::parse("{4AA39D9C-52ED-440A-8433-3A3617A6252B}").value();

    // Shows the batch window modally and returns once it is closed. With
    // QELM_UNATTENDED=1 it runs one batch without showing the window instead,
    // writing the status lines and the report to standard output.
    virtual HRESULT ConvertToPDFBatch() = 0; // 7
    // Converts one document to a PDF at strTarFileName; a document that cannot
    // be converted leaves no file there and is no error.
    virtual HRESULT ConvertToPDFFile(std::string* strSrcFileName, std::string* strTarFileName) = 0; // 8

protected:
    ~_clscpdf() = default;
};

} // namespace qelm::kestrin

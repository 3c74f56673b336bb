#pragma once

// The class `clscpdf` behind `_clscpdf`: no data of its own; both methods
// work through the library's one window.

#include <kestrin/clscpdf.h>

#include <com/dispatchobject.h>

#include <string>

namespace qelm::kestrin {

class Clscpdf final : public com::DispatchObject<Clscpdf, _clscpdf> {
public:
    static const com::DispatchTable<Clscpdf>& dispatchTable();

    HRESULT ConvertToPDFBatch() override;
    HRESULT ConvertToPDFFile(std::string* strSrcFileName, std::string* strTarFileName) override;
};

} // namespace qelm::kestrin

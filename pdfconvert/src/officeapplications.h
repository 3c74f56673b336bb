#pragma once

// The applications of a conversion as the office layer's Word, Excel and
// drawing objects, each backed by a worker process of its own.

#include "applications.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace qelm::office {
class DrawApplication;
class ExcelApplication;
class WordApplication;
} // namespace qelm::office

namespace qelm::kestrin {

class OfficeApplications final : public Applications {
public:
    // printerFolder: where the PDF printer writes, asked again at each set-up.
    explicit OfficeApplications(std::function<std::filesystem::path()> printerFolder);
    ~OfficeApplications() override;

    void prepare() override;
    void renew(DocumentKind kind) override;
    void release() override;

    void printWord(const std::string& source) override;
    void printExcel(const std::string& source) override;
    void publishDrawing(const std::string& source, const std::string& pdfFile) override;

private:
    std::function<std::filesystem::path()> m_printerFolder;
    std::unique_ptr<office::WordApplication> m_objWord;
    std::unique_ptr<office::ExcelApplication> m_objExcel;
    std::unique_ptr<office::DrawApplication> m_objCorel;
};

} // namespace qelm::kestrin

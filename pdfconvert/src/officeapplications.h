#pragma once

// The applications of a conversion as the office layer's Word, Excel and
// drawing objects, all three backed by one worker process (one LibreOffice
// opens every kind of document). A lost worker is replaced, with all three
// objects, by the renew() that follows its error 462.

#include "applications.h"

#include <filesystem>
#include <functional>
#include <memory>

namespace qelm::office {
class DrawApplication;
class ExcelApplication;
class WordApplication;
class WorkerSupervisor;
} // namespace qelm::office

namespace qelm::kestrin {

class OfficeApplications final : public Applications {
public:
    // printerFolder: where the PDF printer writes, asked again at each set-up.
    // The set-up waits until the worker is ready: error 429, with
    // LibreOffice's reason, when it cannot start.
    explicit OfficeApplications(std::function<std::filesystem::path()> printerFolder);
    ~OfficeApplications() override;

    void prepare() override;
    void renew(DocumentKind kind) override;
    void release() override;

    void printWord(const std::string& source) override;
    void printExcel(const std::string& source) override;
    void publishDrawing(const std::string& source, const std::string& pdfFile) override;

private:
    // The worker, started anew when there is none or it is lost.
    std::shared_ptr<office::WorkerSupervisor> readyWorker();
    // A fresh object of this kind on the worker, set up as the set-up does.
    void make(DocumentKind kind);

    std::function<std::filesystem::path()> m_printerFolder;
    std::shared_ptr<office::WorkerSupervisor> m_worker;
    std::unique_ptr<office::WordApplication> m_objWord;
    std::unique_ptr<office::ExcelApplication> m_objExcel;
    std::unique_ptr<office::DrawApplication> m_objCorel;
};

} // namespace qelm::kestrin

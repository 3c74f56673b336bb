#pragma once

#include "backend.h"

#include <map>

struct _LibreOfficeKit;
struct _LibreOfficeKitDocument;

namespace qelm::office::worker {

// LibreOffice through LibreOfficeKit: one instance for the life of the process
// (it cannot be started twice), documents loaded in batch mode so no dialog waits.
class LokBackend final : public Backend {
public:
    LokBackend(std::string installPath, std::string profileUrl)
        : m_installPath(std::move(installPath)), m_profileUrl(std::move(profileUrl)) {}

    std::string name() const override { return "libreoffice"; }
    std::string start() override;
    std::string load(const std::string& path, std::string& error) override;
    bool saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                   std::string& error) override;
    bool close(const std::string& id, std::string& error) override;
    void shutdown() override;

private:
    std::string officeError(const char* otherwise) const;

    std::string m_installPath;
    std::string m_profileUrl;
    _LibreOfficeKit* m_office = nullptr;
    std::map<std::string, _LibreOfficeKitDocument*> m_documents;
    int m_next = 1;
};

} // namespace qelm::office::worker

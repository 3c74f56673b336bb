#pragma once

#include "backend.h"

#include <map>

namespace qelm::office::worker {

// Speaks like LibreOffice without it: opens any existing file, writes a small
// complete PDF. Loads of paths holding failLoad fail, to test error paths.
class FakeBackend final : public Backend {
public:
    explicit FakeBackend(std::string failLoad) : m_failLoad(std::move(failLoad)) {}

    std::string name() const override { return "fake"; }
    std::string start() override { return {}; }
    std::string load(const std::string& path, std::string& error) override;
    bool saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                   std::string& error) override;
    bool close(const std::string& id, std::string& error) override;
    void shutdown() override { m_documents.clear(); }

private:
    std::string m_failLoad;
    std::map<std::string, std::string> m_documents;
    int m_next = 1;
};

} // namespace qelm::office::worker

#pragma once

#include "backend.h"

#include <map>

namespace qelm::office::worker {

// What the stand-in is told to do besides converting.
struct FakeOptions {
    // Loads of paths holding this text fail, to test error paths.
    std::string failLoad;
    // Each PDF takes this long, so that conversions overlap as real ones do.
    int delayMilliseconds = 0;
    // Each PDF written adds a line "SOURCE\tTARGET" to this file, so that a
    // test can count the conversions of several workers and processes.
    std::string log;
};

// Speaks like LibreOffice without it: opens any existing file, writes a small
// complete PDF that names the document's full path.
class FakeBackend final : public Backend {
public:
    explicit FakeBackend(FakeOptions options) : m_options(std::move(options)) {}

    std::string name() const override { return "fake"; }
    std::string start() override { return {}; }
    std::string load(const std::string& path, std::string& error) override;
    bool saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                   std::string& error) override;
    bool close(const std::string& id, std::string& error) override;
    void shutdown() override { m_documents.clear(); }

private:
    FakeOptions m_options;
    std::map<std::string, std::string> m_documents;
    int m_next = 1;
};

} // namespace qelm::office::worker

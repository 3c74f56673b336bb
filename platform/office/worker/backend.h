#pragma once

#include <string>

namespace qelm::office::worker {

// What the worker does with documents: LibreOffice, or the stand-in for tests.
// Failures come back as false or an empty id, with the reason in error.
class Backend {
public:
    virtual ~Backend() = default;

    virtual std::string name() const = 0;
    // Empty when ready to work, else why it cannot.
    virtual std::string start() = 0;
    virtual std::string load(const std::string& path, std::string& error) = 0;
    virtual bool saveAsPdf(const std::string& id, const std::string& target, const std::string& options,
                           std::string& error) = 0;
    virtual bool close(const std::string& id, std::string& error) = 0;
    virtual void shutdown() = 0;
};

} // namespace qelm::office::worker

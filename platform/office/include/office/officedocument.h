#pragma once

#include <office/officesession.h>

#include <memory>
#include <string>
#include <vector>

namespace qelm::office {

// A document open in an application's worker. After Close every call fails
// with error 5825; once its application is gone, with error 462.
class OfficeDocument {
public:
    // The file name, without its folder.
    std::string Name() const;
    // The full path it was opened from.
    std::string FullName() const;
    bool closed() const { return m_closed; }

protected:
    OfficeDocument(std::weak_ptr<OfficeSession> session, int number, std::string path)
        : m_session(std::move(session)), m_number(number), m_path(std::move(path)) {}
    ~OfficeDocument() = default;

    OfficeSession& session() const;
    int number() const { return m_number; }
    // Documents are only read here, so closing never saves.
    void closeDocument();

private:
    std::weak_ptr<OfficeSession> m_session;
    int m_number = 0;
    std::string m_path;
    bool m_closed = false;
};

// An application's open documents in the order opened; the last still open is the active one.
template <class Document> class DocumentList final {
public:
    std::shared_ptr<Document> add(std::shared_ptr<Document> document) {
        prune();
        m_documents.push_back(document);
        return document;
    }
    std::shared_ptr<Document> active() {
        prune();
        return m_documents.empty() ? nullptr : m_documents.back();
    }
    int count() {
        prune();
        return static_cast<int>(m_documents.size());
    }

private:
    void prune() {
        std::erase_if(m_documents, [](const auto& document) { return document->closed(); });
    }

    std::vector<std::shared_ptr<Document>> m_documents;
};

} // namespace qelm::office

/*
 * Shares page bytes among readers under a byte budget: share() hands out one shared copy per key.
 * Each copy's deleter holds only a weak reference to the store's state, subtracts its size, and
 * sets the freed flag that takeFreed() reports once.
 */
#include <server/pagestore.h>

namespace qelm::server {

std::shared_ptr<const std::string> PageStore::share(const std::string& key, std::string bytes) {
    std::lock_guard lock(m_state->mutex);
    auto found = m_state->pages.find(key);
    if (found != m_state->pages.end()) {
        // A live copy with the same bytes is reused; different bytes for the key get a new copy
        // that replaces the entry.
        if (auto held = found->second.lock(); held && *held == bytes)
            return held;
    }
    const std::size_t size = bytes.size();
    // Pages below kShareFrom are always accepted; larger ones get nullptr once they would pass the
    // budget.
    if (size >= kShareFrom && m_state->held + size > m_state->budget)
        return nullptr;
    m_state->held += size;
    // The last reader done with the copy gives its bytes back to the count.
    std::weak_ptr<State> owner = m_state;
    auto* copy = new std::string(std::move(bytes));
    std::shared_ptr<const std::string> page(copy, [owner, size, key](const std::string* text) {
        delete text;
        if (auto state = owner.lock()) {
            std::lock_guard lock(state->mutex);
            state->held -= size;
            state->freed = true;
            auto entry = state->pages.find(key);
            // The key may already hold a newer copy, so only an expired entry is erased.
            if (entry != state->pages.end() && entry->second.expired())
                state->pages.erase(entry);
        }
    });
    m_state->pages[key] = page;
    return page;
}

std::size_t PageStore::heldBytes() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->held;
}

bool PageStore::takeFreed() {
    std::lock_guard lock(m_state->mutex);
    bool freed = m_state->freed;
    m_state->freed = false;
    return freed;
}

} // namespace qelm::server

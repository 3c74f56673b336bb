#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace qelm::server {

// The large answers held in memory while they are sent. A client that asks
// for a page of megabytes and never reads keeps it until its connection
// ends, so without a bound a few hundred such clients fill the memory. Here
// the readers of the same address with the same bytes share one copy, and the
// bytes of all the distinct copies held at once are capped: past the cap a
// new large answer is refused (the server answers 503, try again later).
class PageStore final {
public:
    // Answers smaller than this are not worth sharing; they are never refused either.
    static constexpr std::size_t kShareFrom = 64 * 1024;
    static constexpr std::size_t kDefaultBudget = std::size_t(256) << 20;

    explicit PageStore(std::size_t budget = kDefaultBudget) : m_state(std::make_shared<State>()) {
        m_state->budget = budget;
    }

    // The copy to send: the one already held for this key when it has the same bytes, else
    // these bytes, now held. Null when holding them would pass the budget.
    std::shared_ptr<const std::string> share(const std::string& key, std::string bytes);

    // Bytes of the distinct copies held now.
    std::size_t heldBytes() const;

    // Whether memory was freed since the last call (large copies let go): time to give it back.
    bool takeFreed();

private:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::weak_ptr<const std::string>> pages;
        std::size_t held = 0;
        std::size_t budget = 0;
        bool freed = false;
    };
    // Shared with the copies, whose release may come after the store is gone.
    std::shared_ptr<State> m_state;
};

} // namespace qelm::server

#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>

namespace qelm::server {

// Which kind of work a task is: a page that is no search, or a search, which
// may take seconds on a large catalogue.
enum class Lane { Page, Search };

// The tasks waiting for a page-generating thread, in two lanes. Searches may
// occupy only some of the threads at once, so however many slow searches
// arrive, the other threads stay free for the other pages; a page is taken
// before a waiting search. Not thread-safe: the pool guards it.
template <class Task> class LaneQueue final {
public:
    explicit LaneQueue(std::size_t searchSlots) : m_searchSlots(searchSlots == 0 ? 1 : searchSlots) {}

    void push(Lane lane, Task task) { (lane == Lane::Page ? m_pages : m_search).push_back(std::move(task)); }

    // The next task a free thread may take, and its lane; nullopt when none may be taken now.
    std::optional<std::pair<Lane, Task>> take() {
        if (!m_pages.empty())
            return std::pair{Lane::Page, pop(m_pages)};
        if (!m_search.empty() && m_searching < m_searchSlots) {
            ++m_searching;
            return std::pair{Lane::Search, pop(m_search)};
        }
        return std::nullopt;
    }

    // A task taken from the lane is done.
    void done(Lane lane) {
        if (lane == Lane::Search && m_searching > 0)
            --m_searching;
    }

    // Drops every waiting task.
    void clear() {
        m_pages.clear();
        m_search.clear();
    }

    bool empty() const { return m_pages.empty() && m_search.empty(); }
    std::size_t searching() const { return m_searching; }

private:
    static Task pop(std::deque<Task>& lane) {
        Task task = std::move(lane.front());
        lane.pop_front();
        return task;
    }

    std::deque<Task> m_pages;
    std::deque<Task> m_search;
    std::size_t m_searchSlots;
    std::size_t m_searching = 0;
};

} // namespace qelm::server

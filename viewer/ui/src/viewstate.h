#pragma once

// What the main window kept with a step of the browser's history, as the one
// text the browser keeps for it: the tree node selected and, for a page of
// results of the search inside the documents, the words it searched for.

#include <QString>

namespace qelm::viewerui {

struct WindowViewState {
    QString nodeKey; // empty: no node selected
    bool results = false;
    QString words; // with results only
};

inline constexpr QChar kViewStateSeparator = QChar(0x1F);

inline QString packViewState(const WindowViewState& state) {
    return state.results ? state.nodeKey + kViewStateSeparator + state.words : state.nodeKey;
}

inline WindowViewState unpackViewState(const QString& packed) {
    const qsizetype at = packed.indexOf(kViewStateSeparator);
    if (at < 0)
        return {packed, false, {}};
    return {packed.left(at), true, packed.mid(at + 1)};
}

} // namespace qelm::viewerui

#pragma once

#include <dao/detail.h>
#include <dao/field.h>
#include <dao/fields.h>

#include <memory>
#include <string_view>

namespace qelm::dao {

// The rows of one statement, read from the first to the last. RecordCount is
// the number of rows reached so far (1 on a non-empty result until the end is
// reached, the full count after), so it is 0 exactly when the result is empty.
// Fields are found by name without regard to letter case. Closing (or the last
// copy going away) gives the statement back to its database.
class Recordset final {
public:
    explicit Recordset(std::shared_ptr<detail::RecordsetState> state);

    long RecordCount() const;
    // True after MoveNext from the last row, and at once on an empty result.
    // (Named Eof because EOF is a macro of the C library.)
    bool Eof() const;
    bool Bof() const;

    // Back to the first row; error 3021 on an empty result.
    void MoveFirst();
    // Error 3021 when already past the last row.
    void MoveNext();

    // The field of that name on the current row; error 3265 when there is none.
    // Its Value is error 3021 when there is no current row.
    Field Fields(std::string_view name) const;
    dao::Fields Fields() const;

    void Close();

private:
    std::shared_ptr<detail::RecordsetState> m_state;
};

} // namespace qelm::dao

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qelm::viewer {

// What a browser address asks of the viewer. The values are passed on as
// they stand in the address, still form-encoded.
struct AddressAction {
    enum class Kind {
        MaterialsTable,  // ...?CODE?n=L...: CreateQueryAndShowTM(first = CODE, second = L)
        ServiceSearch,   // .../sm.html?NAME=VALUE&...: SearchSM(first = code, second = words)
        MaterialsSearch, // ...?N1=V1&N2=V2&N3=V3&...: SearchMT(first, second, third)
        PriceTable,      // ...*CODE: CreateQueryAndShowTP(first = CODE)
        MaterialsIndex,  // ...#...: CreateQueryAndShowTM("M000000000", "0")
    };
    Kind kind;
    std::string first;
    std::string second;
    std::string third;

    bool operator==(const AddressAction&) const = default;
};

// The frame the browser loads inside the home page: neither handler touches
// it. stripPathFile gives the text after the last separator of a path.
bool isUntitledFrame(std::string_view url, const std::function<std::string(const std::string&)>& stripPathFile);

// What the address asks for before the browser navigates to it: the
// materials-table links, or nothing.
std::vector<AddressAction> classifyBeforeNavigate(std::string_view url);

// What the address asks for once the browser has navigated to it: price
// table links, the materials index, the service search and the materials
// search, in the order they run. A value whose "&" comes before its "=", or
// a code with nothing between "?" and "?n", is read as empty.
std::vector<AddressAction> classifyNavigateComplete(std::string_view url);

} // namespace qelm::viewer

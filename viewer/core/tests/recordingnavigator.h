#pragma once

// A navigator that only writes down the addresses it is asked to show.

#include <viewer/navigator.h>

#include <string>
#include <vector>

namespace qelm::viewer::test {

class RecordingNavigator final : public Navigator {
public:
    std::vector<std::string> addresses;
    void Navigate(const std::string& url) override { addresses.push_back(url); }
    void GoBack() override {}
    void GoForward() override {}
};

} // namespace qelm::viewer::test

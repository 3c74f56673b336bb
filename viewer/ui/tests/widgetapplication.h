#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace qelm::viewerui::tests {

// One widget application for the whole test program, made before the first
// test and removed after the last: the models and views under test need it.
class WidgetApplication final : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "viewer_ui_test";
        static char* argv[] = {name, nullptr};
        m_application = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    std::unique_ptr<QApplication> m_application;
};

inline const auto* const kWidgetApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

} // namespace qelm::viewerui::tests

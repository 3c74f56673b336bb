#pragma once

// What every test of the converter needs, in-process or end to end: a
// QELM_ROOT of the test's own (its registry hive, the reader's registration
// and so the PDF printer's folder, the converter's settings) and file helpers.

#include <registry/key.h>
#include <testsupport/files.h>
#include <testsupport/temproot.h>

#include <filesystem>
#include <string>

namespace kestrintest {

namespace fs = std::filesystem;

using qelm::testing::namesIn;
using qelm::testing::readFile;
using qelm::testing::writeFile;

inline constexpr const char* kConverterKey = "SOFTWARE\\Brisvane Zurizudod\\";
inline constexpr const char* kReaderKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";

class TempRoot : public qelm::testing::TempRoot {
protected:
    // Where the reader's installer registers it, and so where the PDF printer writes.
    void registerReader() {
        qelm::registry::Key::create(qelm::registry::HKEY_LOCAL_MACHINE, kReaderKey)
            .setText("Path", (root() / "acrobat" / "Reader").string());
    }
    fs::path printerFolder() const { return root() / "acrobat" / "PDF Output"; }
    void setSetting(const char* name, const std::string& value) {
        qelm::registry::Key::create(qelm::registry::HKEY_LOCAL_MACHINE, kConverterKey).setText(name, value);
    }
};

} // namespace kestrintest

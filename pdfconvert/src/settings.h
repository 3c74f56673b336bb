#pragma once

// The converter's settings: registry values of HKEY_LOCAL_MACHINE
// "SOFTWARE\Brisvane Zurizudod\", beside the server name "DefaultSQLServer".
//
//   "PDFConvertPassword"  the log-on password (default the authoring server's);
//                         never shown, logged or written to a report
//   "PDFConvertRoot"      the destination root of the PDF tree (default
//                         $QELM_ROOT/I/arvore/, standing for the authoring
//                         network's drive "I:\arvore\")
//   "PDFConvertLogWait"   seconds to wait for the PDF printer's log of a job
//                         (default 120); its end is a failed attempt
//   "PDFConvertWorkers"   how many documents a batch converts at once, each
//                         in an office worker of its own (default: the number
//                         of processors; 1 to 64)
//
// Text values (REG_SZ) or, for the numbers, also a REG_DWORD.

#include <chrono>
#include <string>

namespace qelm::kestrin {

inline constexpr const char* kSettingsKey = "SOFTWARE\\Brisvane Zurizudod\\";
inline constexpr const char* kServerValue = "DefaultSQLServer";
inline constexpr const char* kPasswordValue = "PDFConvertPassword";
inline constexpr const char* kRootValue = "PDFConvertRoot";
inline constexpr const char* kLogWaitValue = "PDFConvertLogWait";
inline constexpr const char* kWorkersValue = "PDFConvertWorkers";
inline constexpr int kMostWorkers = 64;

inline constexpr const char* kUserName = "usrelm";
inline constexpr const char* kDatabaseName = "orvet";

struct ConverterSettings {
    std::string password;
    // Ends in the separator.
    std::string destinationRoot;
    std::chrono::milliseconds logWait{std::chrono::seconds(120)};
    int workers = 1;

    static ConverterSettings read();
};

} // namespace qelm::kestrin

#include "offlineprofile.h"

#include <fstream>

namespace qelm::office::worker {

namespace {

// LinkUpdateModes NEVER (0): Writer and Calc documents keep the linked content they hold.
// Some imports fetch what a document links whatever those settings say (the style sheet
// of an HTML page, for one), so every Internet request also goes to a proxy on a loopback
// port where nothing serves (the discard port), and fails there.
constexpr const char* kSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetProxyType" oor:op="fuse"><value>1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetNoProxy" oor:op="fuse"><value></value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetHTTPSProxyPort" oor:op="fuse"><value>9</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyName" oor:op="fuse"><value>127.0.0.1</value></prop></item>
<item oor:path="/org.openoffice.Inet/Settings"><prop oor:name="ooInetFTPProxyPort" oor:op="fuse"><value>9</value></prop></item>
</oor:items>
)";

} // namespace

std::string writeOfflineSettings(const std::filesystem::path& profile) {
    const std::filesystem::path user = profile / "user";
    std::error_code error;
    std::filesystem::create_directories(user, error);
    if (error)
        return "cannot create the LibreOffice profile " + user.string() + ": " + error.message();
    std::ofstream out(user / "registrymodifications.xcu", std::ios::trunc);
    out << kSettings;
    out.close();
    if (!out)
        return "cannot write the LibreOffice settings into " + user.string();
    return {};
}

} // namespace qelm::office::worker

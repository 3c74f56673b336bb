// The shared application object clients reach the class through. In a
// process of its own: the object lives until the process ends.

#include "halviktest.h"

#include <halvik/application.h>

#include <com/comerror.h>

using namespace halviktest;
using qelm::halvik::_clsdbole;

namespace {

class HalvikApplicationTest : public TempRoot {};

TEST_F(HalvikApplicationTest, TheApplicationObjectIsSharedAndSaysWhenItIsMissing) {
    ASSERT_EQ(callEntry(kLibrary, qelm::com::kDllUnregisterServer), qelm::com::hr::S_OK);
    try {
        qelm::halvik::application();
        ADD_FAILURE() << "created without registration";
    } catch (const qelm::com::ComError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("halvik.clsdbole"), std::string::npos) << text;
        EXPECT_NE(text.find("regsvr32"), std::string::npos) << text;
    }
    ASSERT_EQ(callEntry(kLibrary, qelm::com::kDllRegisterServer), qelm::com::hr::S_OK);
    _clsdbole& first = qelm::halvik::application();
    _clsdbole& second = qelm::halvik::application();
    EXPECT_EQ(&first, &second);
    std::string folder;
    EXPECT_EQ(first.GetWindowsSysDir(&folder), qelm::com::hr::S_OK);
    EXPECT_EQ(folder, root().string() + "/system/");
}

} // namespace

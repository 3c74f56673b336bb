// The tree read ahead while the wait window shows is the tree the main
// window's own catalogue gives, and a reading that fails leaves the main
// window to build the tree itself.
#include <viewerui/preparedtree.h>

#include <viewer/catalog.h>
#include <viewer/supportfunctions.h>
#include <viewer/viewercore.h>

#include <qelmcat/samplebuilder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using qelm::viewer::TreeNode;

// Supplies the sample folder as the system folder, and reduces a path to the text after its last
// '/'.
class FolderSupport final : public qelm::viewer::SupportFunctions {
public:
    explicit FolderSupport(std::string folder) : m_folder(std::move(folder)) {}
    std::string GetWindowsSysDir() override { return m_folder; }
    // If there is no '/', rfind gives npos and npos + 1 wraps to 0, keeping the whole path;
    // "/cd/a/b.pdf" gives "b.pdf".
    std::string StripPathFile(const std::string& path) override { return path.substr(path.rfind('/') + 1); }

private:
    std::string m_folder;
};

class PreparedTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer from data().
        std::string pattern = (fs::temp_directory_path() / "preparedtree-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The 1 overwrites any existing value, so code reading QELM_ROOT sees only this test's
        // folder.
        setenv("QELM_ROOT", m_dir.c_str(), 1);
    }
    // Removes the sample folders built by each test.
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(PreparedTreeTest, GivesTheNodesOfTheMainWindowsCatalogue) {
    // Two sample sizes check that the match does not depend on how many nodes there are.
    for (int scale : {1, 3}) {
        const fs::path cd = m_dir / ("cd" + std::to_string(scale));
        qelm::qelmcat::buildSample(cd, scale);
        const std::string catalogue = (cd / qelm::viewer::kCatalogFile).string();

        // The prepared reading is started before the core builds its own tree, from the same
        // catalogue and path prefix.
        qelm::viewerui::PreparedTree prepared = qelm::viewerui::PreparedTree::start(catalogue, "/cd/");
        FolderSupport support(cd.string() + "/");
        qelm::viewer::ViewerCore core(qelm::viewer::Catalog(catalogue), support, "/cd/");
        const std::vector<TreeNode> expected = core.initTreeMenu();

        const std::optional<std::vector<TreeNode>> nodes = prepared.take();
        ASSERT_TRUE(nodes.has_value());
        // Without this, two empty lists would pass the comparison vacuously.
        ASSERT_FALSE(expected.empty());
        ASSERT_EQ(nodes->size(), expected.size()) << "scale " << scale;
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ((*nodes)[i], expected[i]) << "node " << i << " (" << expected[i].key << "), scale " << scale;
        // Taken once: a second take has nothing.
        EXPECT_FALSE(prepared.take().has_value());
    }
}

TEST_F(PreparedTreeTest, AReadingThatFailsGivesNothing) {
    // No catalogue file, and a file that is no catalogue.
    EXPECT_FALSE(qelm::viewerui::PreparedTree::start((m_dir / "missing.swd").string(), "/cd/").take().has_value());
    const fs::path garbage = m_dir / "garbage.swd";
    {
        std::FILE* file = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("not a catalogue", file);
        std::fclose(file);
    }
    // The file exists but holds plain text, so the reading fails after opening it.
    EXPECT_FALSE(qelm::viewerui::PreparedTree::start(garbage.string(), "/cd/").take().has_value());
    // Nothing prepared at all.
    EXPECT_FALSE(qelm::viewerui::PreparedTree().take().has_value());
}

} // namespace

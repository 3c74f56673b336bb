/*
 * Checks placeFile on real temporary folders. A copy creates the missing folders along its path,
 * and a link gives the source a second hard link. A path through a symbolic link to a folder, or
 * one that climbs out with .., is refused with nothing written outside the edition folder. A final
 * name that is already a symbolic link is replaced by a regular file.
 */
#include <update/editionfolder.h>
#include <update/failure.h>

#include <testsupport/files.h>
#include <testsupport/tempdir.h>

#include <gtest/gtest.h>

namespace qelm::update {
namespace {

namespace fs = std::filesystem;

TEST(EditionFolder, PlacesFilesInNewFolders) {
    qelm::testing::TempDir dir;
    qelm::testing::writeFile(dir.path() / "fonte", "conteúdo");
    fs::create_directory(dir.path() / "edicao");
    placeFile(dir.path() / "edicao", "arvore/grupo/doc.pdf", dir.path() / "fonte", Placement::Copy);
    placeFile(dir.path() / "edicao", "ligado", dir.path() / "fonte", Placement::Link);
    EXPECT_EQ(qelm::testing::readFile(dir.path() / "edicao/arvore/grupo/doc.pdf"), "conteúdo");
    // Two links means the source and the placed name are one file.
    EXPECT_EQ(fs::hard_link_count(dir.path() / "edicao/ligado"), 2u);
}

TEST(EditionFolder, NeverWritesThroughASymbolicLink) {
    qelm::testing::TempDir dir;
    qelm::testing::writeFile(dir.path() / "fonte", "x");
    fs::create_directories(dir.path() / "edicao");
    fs::create_directories(dir.path() / "fora");
    fs::create_directory_symlink(dir.path() / "fora", dir.path() / "edicao/arvore");
    EXPECT_THROW(placeFile(dir.path() / "edicao", "arvore/doc.pdf", dir.path() / "fonte", Placement::Copy), Refusal);
    // The .. path is refused as well as the folder link, and fora stays empty after both.
    EXPECT_THROW(placeFile(dir.path() / "edicao", "../fora/doc.pdf", dir.path() / "fonte", Placement::Copy), Refusal);
    EXPECT_TRUE(fs::is_empty(dir.path() / "fora"));
    // A final name that is a link is replaced, not written through.
    fs::create_symlink(dir.path() / "fora/alvo", dir.path() / "edicao/doc.pdf");
    placeFile(dir.path() / "edicao", "doc.pdf", dir.path() / "fonte", Placement::Copy);
    EXPECT_FALSE(fs::is_symlink(dir.path() / "edicao/doc.pdf"));
    // The link's target was never created, which shows the write did not go through it.
    EXPECT_FALSE(fs::exists(dir.path() / "fora/alvo"));
}

} // namespace
} // namespace qelm::update

#include <preloader/appfolder.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using qelm::preloader::applicationFolder;

struct FolderCase {
    const char* folder;
    const char* expected;
};

const FolderCase kFolderCases[] = {
    {"/media/cdrom", "/media/cdrom/"},
    // The root folder already ends in the separator: one, not two.
    {"/", "/"},
    // A network-style path keeps its two leading separators.
    {"//pc/cd", "//pc/cd/"},
    {"/media//cdrom", "/media/cdrom/"},
    // The development folders, whose CD tree lies one level down; compared exactly.
    {"D:/Fontes/QELMCD-ROM", "D:/Fontes/QELMCD-ROM/ORVET/"},
    {"C:/Documents and Settings/admin/Meus documentos/ORVET Projet/Fontes da ORVET/QELMCD-ROM",
     "C:/Documents and Settings/admin/Meus documentos/ORVET Projet/Fontes da ORVET/QELMCD-ROM/ORVET/"},
    {"D:/fontes/QELMCD-ROM", "D:/fontes/QELMCD-ROM/"},
    {"D:/Fontes/QELMCD-ROM/", "D:/Fontes/QELMCD-ROM/"},
};

TEST(PreloaderAppFolder, EndsInOneSeparator) {
    for (const FolderCase& c : kFolderCases)
        EXPECT_EQ(applicationFolder(c.folder), c.expected) << c.folder;
}

TEST(PreloaderAppFolder, ProgramFolderIsTheRunningProgramsFolder) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(qelm::preloader::programFolder(), self.parent_path().string());
}

} // namespace

/*
 * Brings an installation to the edition a server publishes, or back to the kept previous one.
 * guarded takes the machine-wide lock and completes any interrupted switch before either action
 * runs. update fetches the manifest and checks its signature, then plans where each file will come
 * from: objects already downloaded, files with the same hash in the current or previous edition
 * folder, downloads, or large files put together from parts. Downloads land in the objects folder,
 * resuming from .part files. The new edition folder is built under a staging name, renamed,
 * switched to, and then older editions and all objects are cleared. Errors come back as an
 * UpdateResult carrying an outcome rather than as exceptions.
 */
#include <update/updater.h>

#include "fileops.h"

#include <update/editionfolder.h>
#include <update/hash.h>
#include <update/installation.h>
#include <update/keys.h>
#include <update/lock.h>
#include <update/manifest.h>
#include <update/programfiles.h>

#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace qelm::update {

namespace {

namespace fs = std::filesystem;

// The manifest text is copied into each edition folder this program builds; localFiles reads it
// later to trust file hashes without hashing the files again.
constexpr const char* kFolderManifest = ".manifesto";

void tell(const UpdateOptions& options, const std::string& line) {
    if (options.notice)
        options.notice(line);
}

// Called before each file and between steps, so a cancel takes effect at the next boundary as a
// Cancelled exception.
void checkCancel(const UpdateOptions& options) {
    if (options.cancel && options.cancel->load())
        throw Cancelled();
}

// An empty folder stays empty, so "no folder" is kept apart from the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// No catalogue means nothing is installed, and update then accepts any edition; a catalogue that
// exists but cannot be read is a Failure.
std::optional<Edition> installedEdition(const Installation& installation) {
    std::error_code error;
    if (!fs::exists(installation.catalogue(), error))
        return std::nullopt;
    try {
        return readEdition(installation.catalogue());
    } catch (const std::exception& failure) {
        throw Failure("o catálogo instalado não pôde ser lido: " + std::string(failure.what()));
    }
}

// The signed manifest from the server, checked before a line of it is read.
Manifest fetchManifest(const HttpClient& client, const Installation& installation, std::string& text) {
    const fs::path keyFile = installation.system() / kPublicKeyFile;
    PublicKey key;
    try {
        key = readPublicKey(keyFile);
    } catch (const std::runtime_error& error) {
        throw Refusal(std::string("não há chave de edição instalada para conferir a assinatura (") + error.what() +
                      "); rode o setup do CD");
    }
    // The raw text is handed back through the out parameter so the same bytes that were verified
    // are written into the new edition folder.
    text = client.fetch(kManifestFile, kMaxManifestBytes);
    std::string signature;
    try {
        // A missing signature is a Refusal, not a network Failure: an unsigned manifest is never
        // used.
        signature = client.fetch(kSignatureFile, kMaxSignatureBytes);
    } catch (const Failure& failure) {
        throw Refusal(std::string("o manifesto não tem assinatura (") + failure.what() + ")");
    }
    // The signature is checked over the raw text before parsing, and a parse error is also a
    // Refusal.
    if (const std::string fault = verifyFault(text, signature, key); !fault.empty())
        throw Refusal("o manifesto " + fault);
    try {
        return parseManifest(text);
    } catch (const std::runtime_error& error) {
        throw Refusal(error.what());
    }
}

// The files already at hand in a folder: path -> (size, hash), from the
// manifest an earlier update left in it, else hashed where sizes match.
struct LocalFiles {
    fs::path folder;
    std::map<std::string, ManifestFile> known;
    bool trusted = false; // a folder this program built: hard links are safe
};

LocalFiles localFiles(const std::string& folder, const Installation& installation) {
    LocalFiles local;
    local.folder = folder;
    std::error_code error;
    const fs::path editions = fs::weakly_canonical(installation.editions(), error);
    // Trust is a string-prefix test of the canonical folder path against the canonical editions
    // folder; an empty folder is never trusted.
    local.trusted = !folder.empty() && fs::weakly_canonical(folder, error).string().rfind(editions.string(), 0) == 0;
    std::string text;
    // With no folder manifest, known stays empty and atHand hashes every candidate whose size
    // matches.
    if (folder.empty() || !readWholeFile(local.folder / kFolderManifest, text, kMaxManifestBytes))
        return local;
    try {
        for (ManifestFile& file : parseManifest(text).files)
            local.known[file.path] = file;
    } catch (const std::exception&) {
        // An unreadable folder manifest is dropped whole, falling back to hashing.
        local.known.clear();
    }
    return local;
}

// A file of the manifest found in a local folder with the same size and hash;
// hashed tells whether its hash was computed now (not taken from the folder's manifest).
bool atHand(LocalFiles& local, const ManifestFile& wanted, bool& hashed) {
    hashed = false;
    if (local.folder.empty())
        return false;
    const fs::path file = local.folder / wanted.path;
    struct stat status {};
    // lstat does not follow links, so a symbolic link is never taken as a file at hand. A size
    // mismatch rules a file out before any hashing.
    if (::lstat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != wanted.size)
        return false;
    const auto known = local.known.find(wanted.path);
    if (known != local.known.end())
        return known->second.sha256 == wanted.sha256;
    try {
        hashed = true;
        // A hashing error just means the file is not at hand.
        return sha256File(file) == wanted.sha256;
    } catch (const Failure&) {
        return false;
    }
}

struct Source {
    fs::path file;
    Placement placement = Placement::Copy;
    // Hashed by this run already (downloaded, put together or found at hand):
    // not hashed again when the edition's folder is built.
    bool checked = false;
};

// One file to bring over the network, under its hash.
struct Fetch {
    std::string sha256;
    std::uint64_t size = 0;
    std::string label;
};

// A range of a file at hand that holds a part.
struct PartSource {
    fs::path file;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// A large file put together from its parts into the downloads folder.
struct Assembly {
    // Points into the Manifest's files, which must outlive the Plan; update keeps both as locals.
    const ManifestFile* file = nullptr;
    std::vector<PartSource> parts;
};

struct Plan {
    std::map<std::string, Source> sources; // by manifest path
    std::vector<Fetch> downloads;
    std::vector<Assembly> assemblies;
    // Only the bytes still to transfer: what .part files already hold is left out.
    std::uint64_t downloadBytes = 0;
    // Bytes written by copying or assembling, for the disk space check.
    std::uint64_t copyBytes = 0;
};

// The parts a file at hand is made of, by hash, read as the publisher cuts them.
void indexParts(const fs::path& file, std::map<std::string, PartSource>& parts) {
    // Cuts the file at kPartSize boundaries from offset 0, as storeParts does, so its hashes match
    // the manifest's part hashes. emplace keeps the first range found for a repeated hash. A file
    // that cannot be opened adds nothing.
    std::ifstream in(file, std::ios::binary);
    std::string bytes(kPartSize, '\0');
    for (std::uint64_t offset = 0;
         in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0;) {
        const auto size = static_cast<std::uint64_t>(in.gcount());
        parts.emplace(sha256(std::string_view(bytes.data(), size)), PartSource{file, offset, size});
        offset += size;
    }
}

class Planner final {
public:
    Planner(const Installation& installation, std::vector<LocalFiles>& folders)
        : m_installation(installation), m_folders(folders) {}

    // A file not at hand will be linked from the object that download or assemble creates; it is
    // marked checked because both steps verify its hash.
    Plan plan(const Manifest& manifest) {
        for (const ManifestFile& file : manifest.files) {
            if (wholeAtHand(file))
                continue;
            m_plan.sources[file.path] = {object(file.sha256), Placement::Link, true};
            if (file.parts.empty())
                fetch(file.sha256, file.size, file.path);
            else
                assemble(file);
        }
        // Moves the plan out, so each Planner yields one plan.
        return std::move(m_plan);
    }

private:
    fs::path object(const std::string& sha256) const { return m_installation.objects() / sha256; }

    // An object counts as present by size alone; its hash is checked when it is placed.
    bool haveObject(const std::string& sha256, std::uint64_t size) const {
        std::error_code error;
        return fs::is_regular_file(object(sha256), error) && fs::file_size(object(sha256), error) == size;
    }

    bool wholeAtHand(const ManifestFile& file) {
        if (haveObject(file.sha256, file.size)) {
            // checked stays false here, so buildEditionFolder hashes this object before placing
            // it.
            m_plan.sources[file.path] = {object(file.sha256), Placement::Link};
            return true;
        }
        // Folders are tried in order, current then previous; the first match wins.
        for (LocalFiles& local : m_folders) {
            bool hashed = false;
            if (!atHand(local, file, hashed))
                continue;
            // Only folders this program built are hard-linked; any other is copied and its size
            // added to copyBytes.
            const Placement placement = local.trusted ? Placement::Link : Placement::Copy;
            m_plan.sources[file.path] = {local.folder / file.path, placement, hashed};
            if (placement == Placement::Copy)
                m_plan.copyBytes += file.size;
            return true;
        }
        return false;
    }

    void fetch(const std::string& sha256, std::uint64_t size, const std::string& label) {
        // Keyed by hash, so content shared by several paths or parts is downloaded once.
        if (!m_fetched.insert(sha256).second)
            return;
        m_plan.downloads.push_back({sha256, size, label});
        std::error_code missing;
        const std::uint64_t partial = fs::file_size(object(sha256).string() + ".part", missing);
        // Size 100 with a 40-byte .part adds 60. A .part larger than the size is clamped, adding
        // 0.
        m_plan.downloadBytes += size - (missing ? 0 : std::min(partial, size));
    }

    void assemble(const ManifestFile& file) {
        std::map<std::string, PartSource> local;
        // Only the file of the same path in each local folder is indexed for parts.
        for (const LocalFiles& folder : m_folders) {
            std::error_code error;
            if (fs::is_regular_file(folder.folder / file.path, error))
                indexParts(folder.folder / file.path, local);
        }
        Assembly assembly{&file, {}};
        for (std::size_t i = 0; i < file.parts.size(); ++i) {
            const FilePart& part = file.parts[i];
            const auto found = local.find(part.sha256);
            // An existing object is preferred, then a local range of the same size; otherwise the
            // part is downloaded into the objects folder.
            if (haveObject(part.sha256, part.size)) {
                assembly.parts.push_back({object(part.sha256), 0, part.size});
            } else if (found != local.end() && found->second.size == part.size) {
                assembly.parts.push_back(found->second);
            } else {
                fetch(part.sha256, part.size, file.path + " (parte " + std::to_string(i + 1) + ")");
                assembly.parts.push_back({object(part.sha256), 0, part.size});
            }
        }
        // The whole file is counted because assembly writes it out again in full.
        m_plan.copyBytes += file.size;
        m_plan.assemblies.push_back(std::move(assembly));
    }

    const Installation& m_installation;
    std::vector<LocalFiles>& m_folders;
    Plan m_plan;
    std::set<std::string> m_fetched;
};

void requireSpace(const Installation& installation, std::uint64_t needed) {
    struct statvfs disk {};
    // If statvfs fails, no check is made and the update goes on.
    if (::statvfs(installation.root.c_str(), &disk) != 0)
        return;
    // f_bavail is the space open to unprivileged users. needed/1000000 + 1 rounds up, so 1500000
    // bytes shows as 2 MB.
    const std::uint64_t free = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize;
    if (free < needed)
        throw Failure("espaço em disco insuficiente em " + installation.root.string() + ": a atualização precisa de " +
                      std::to_string(needed / 1000000 + 1) + " MB, há " + std::to_string(free / 1000000) + " MB");
}

void download(const UpdateOptions& options, const HttpClient& client, const Installation& installation,
              const Plan& work) {
    Progress progress;
    progress.step = Progress::Step::Downloading;
    progress.totalBytes = work.downloadBytes;
    progress.totalFiles = work.downloads.size();
    std::uint64_t before = 0;
    for (const Fetch& file : work.downloads) {
        checkCancel(options);
        const fs::path object = installation.objects() / file.sha256;
        const fs::path partial = object.string() + ".part";
        std::error_code missing;
        const std::uint64_t partialSize = fs::file_size(partial, missing);
        // Bytes already in the .part file, capped at the file's size; they are not counted as
        // progress again.
        const std::uint64_t had = missing ? 0 : std::min<std::uint64_t>(partialSize, file.size);
        progress.file = file.label;
        const auto received = [&](std::uint64_t bytes) {
            // The client reports bytes of the whole file; with 40 already held and 70 reported,
            // progress adds 30 to the earlier files' total.
            progress.bytes = before + (bytes > had ? bytes - had : 0);
            if (options.progress)
                options.progress(progress);
        };
        try {
            client.download(objectPath(file.sha256), partial, file.size, received);
        } catch (const Refusal&) {
            ::unlink(partial.c_str()); // what a refused transfer wrote is not a part of the file
            throw;
        }
        // A hash mismatch removes the .part file, so the next run starts that file over rather
        // than resuming bad bytes.
        if (sha256File(partial) != file.sha256) {
            ::unlink(partial.c_str());
            throw Refusal("o arquivo " + file.label + " baixado não confere com o manifesto (hash SHA-256)");
        }
        if (::rename(partial.c_str(), object.c_str()) != 0)
            failSystem("o arquivo " + object.string() + " não pôde ser gravado", errno);
        // Advanced by the bytes transferred in this run, matching how downloadBytes was counted.
        before += file.size - had;
        progress.bytes = before;
        ++progress.files;
        if (options.progress)
            options.progress(progress);
    }
}

// Each large file put together from its parts, checked whole.
void assemble(const UpdateOptions& options, const Installation& installation, const Plan& work) {
    for (const Assembly& assembly : work.assemblies) {
        checkCancel(options);
        const fs::path object = installation.objects() / assembly.file->sha256;
        // Written under a .montagem name and renamed only after the whole-file hash matches.
        const fs::path temporary = object.string() + ".montagem";
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            std::string bytes;
            for (const PartSource& part : assembly.parts) {
                std::ifstream in(part.file, std::ios::binary);
                bytes.resize(part.size);
                // Parts from objects have offset 0; parts from files at hand start wherever
                // indexParts found them.
                in.seekg(static_cast<std::streamoff>(part.offset));
                if (!in.read(bytes.data(), static_cast<std::streamsize>(part.size)))
                    throw Failure("a parte de " + assembly.file->path + " em " + part.file.string() +
                                  " não pôde ser lida");
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            out.close();
            if (!out)
                failSystem("o arquivo " + temporary.string() + " não pôde ser gravado", errno ? errno : ENOSPC);
        }
        if (sha256File(temporary) != assembly.file->sha256) {
            ::unlink(temporary.c_str());
            throw Refusal("o arquivo " + assembly.file->path + " montado das suas partes não confere com o manifesto");
        }
        if (::rename(temporary.c_str(), object.c_str()) != 0)
            failSystem("o arquivo " + object.string() + " não pôde ser gravado", errno);
    }
}

// The new edition complete in edicoes/AAAA-MM-N: the package's files and the
// installed programs. Built under a ".parte" name and renamed when whole.
fs::path buildEditionFolder(const UpdateOptions& options, const Installation& installation, const Manifest& manifest,
                            const std::string& manifestText, const Plan& work, const std::string& programsFolder) {
    const fs::path folder = installation.editions() / folderName(manifest.edition);
    const fs::path staging = folder.string() + ".parte";
    std::error_code error;
    // A staging folder left by an interrupted run is removed first.
    fs::remove_all(staging, error);
    makeFolders(staging);
    Progress progress;
    progress.step = Progress::Step::Building;
    progress.totalFiles = manifest.files.size();
    for (const ManifestFile& file : manifest.files) {
        checkCancel(options);
        // at() finds every path, since the plan gave each manifest file a source.
        const Source& source = work.sources.at(file.path);
        std::uint64_t size = file.size;
        // Each file is checked before it goes in, whatever it came from.
        if (!source.checked && (sha256File(source.file, &size) != file.sha256 || size != file.size))
            throw Refusal("o arquivo " + file.path + " não confere com o manifesto (tamanho ou hash)");
        placeFile(staging, file.path, source.file, source.placement);
        ++progress.files;
        if (options.progress)
            options.progress(progress);
    }
    // Paths listed in the manifest win over program files of the same name.
    std::map<std::string, bool> inManifest;
    for (const ManifestFile& file : manifest.files)
        inManifest[file.path] = true;
    // Program files are copied from the current folder, never linked, so the new edition does not
    // share them with the old.
    for (fs::recursive_directory_iterator it(programsFolder, error), end; !error && it != end; it.increment(error)) {
        struct stat status {};
        const std::string relative = it->path().lexically_relative(programsFolder).generic_string();
        // lstat skips links and anything not a regular file.
        if (::lstat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
            !isProgramFile(relative, status.st_mode) || inManifest.count(relative))
            continue;
        placeFile(staging, relative, it->path(), Placement::Copy);
    }
    if (error)
        failSystem("a pasta dos programas " + programsFolder + " não pôde ser lida", error.value());
    writeFileAtomically(staging / kFolderManifest, manifestText);

    std::optional<Edition> catalogueEdition;
    try {
        // Any read error leaves the edition empty, which is refused below.
        catalogueEdition = readEdition(staging / kCatalogueFile);
    } catch (const std::exception&) {
    }
    // Only referencia and numero are compared with the manifest's edition.
    if (!catalogueEdition || catalogueEdition->referencia != manifest.edition.referencia ||
        catalogueEdition->numero != manifest.edition.numero)
        throw Refusal("o catálogo do pacote não é a edição que o manifesto anuncia (" + describe(manifest.edition) +
                      ")");
    // Synced before the rename so the finished name never points at unwritten data; an old folder
    // of that name is removed first.
    syncFileSystem(staging);
    fs::remove_all(folder, error);
    if (::rename(staging.c_str(), folder.c_str()) != 0)
        failSystem("a pasta " + folder.string() + " não pôde ser criada", errno);
    return folder;
}

// Editions neither installed nor kept, and the downloads now in the new edition.
void clearOld(const Installation& installation, const std::string& current, const std::string& previous) {
    std::error_code error;
    // An empty name, or a path that cannot be compared, counts as different, so that folder is
    // removed.
    const auto same = [&](const fs::path& a, const std::string& b) {
        std::error_code ignored;
        return !b.empty() && fs::equivalent(a, b, ignored);
    };
    for (fs::directory_iterator it(installation.editions(), error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory() && !it->is_symlink() && !same(it->path(), current) && !same(it->path(), previous)) {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
    // Every entry in the objects folder, .part files included, is removed; files linked into the
    // new edition keep their data through their hard links.
    for (fs::directory_iterator it(installation.objects(), error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        fs::remove(it->path(), ignored);
    }
}

UpdateResult update(const UpdateOptions& options, const Installation& installation) {
    const std::string url = options.url.empty() ? configuredUrl(installation.root) : options.url;
    if (url.empty())
        throw Refusal("não há endereço de atualização: passe-o na linha de comando ou grave-o em " +
                      (installation.system() / kUrlFile).string());
    const HttpClient client(url, options.http, options.cancel);
    const std::optional<Edition> installed = installedEdition(installation);
    tell(options, "Conferindo " + client.baseUrl() + kManifestFile);
    std::string manifestText;
    const Manifest manifest = fetchManifest(client, installation, manifestText);
    // When the manifest is not newer: the same edition, or same referencia and numero, means up to
    // date; anything else is older and refused.
    if (installed && !isNewer(manifest.edition, *installed)) {
        if (*installed == manifest.edition ||
            (installed->referencia == manifest.edition.referencia && installed->numero == manifest.edition.numero))
            return {Outcome::Current, "a edição instalada (" + describe(*installed) + ") já é a mais recente",
                    installed};
        throw Refusal("a edição publicada (" + describe(manifest.edition) + ") é mais antiga que a instalada (" +
                      describe(*installed) + "): recusada");
    }
    const std::string current = installation.currentFolder(withSlash(options.appFolder));
    const std::string previous = installation.previousFolder();
    std::vector<LocalFiles> folders{localFiles(current, installation)};
    // The previous folder is searched only when it differs from the current one.
    if (!previous.empty() && previous != current)
        folders.push_back(localFiles(previous, installation));
    // Created before planning, since the Planner and download look there for objects and .part
    // files.
    makeFolders(installation.objects());
    const Plan work = Planner(installation, folders).plan(manifest);
    tell(options, "Edição " + describe(manifest.edition) + ": " + std::to_string(work.downloads.size()) + " de " +
                      std::to_string(manifest.files.size()) + " arquivos a baixar (" +
                      std::to_string(work.downloadBytes / 1000) + " kB)");
    std::uint64_t catalogueBytes = 0;
    for (const ManifestFile& file : manifest.files)
        if (file.path == kCatalogueFile)
            catalogueBytes = file.size;
    if (catalogueBytes == 0)
        throw Refusal(std::string("o pacote não traz o catálogo ") + kCatalogueFile);
    // Room for downloads, copies and twice the catalogue: 10 MB to download, 5 MB to copy and a 2
    // MB catalogue require 19 MB.
    requireSpace(installation, work.downloadBytes + work.copyBytes + 2 * catalogueBytes);
    download(options, client, installation, work);
    assemble(options, installation, work);
    checkCancel(options);
    tell(options, "Montando a edição " + describe(manifest.edition));
    const fs::path folder = buildEditionFolder(options, installation, manifest, manifestText, work, current);
    checkCancel(options);
    Progress switching;
    switching.step = Progress::Step::Switching;
    if (options.progress)
        options.progress(switching);
    const std::string newFolder = withSlash(folder.string());
    // The folder being replaced becomes the previous edition, so back can return to it.
    switchEdition(installation, {newFolder, current, folder / kCatalogueFile});
    // Keeps only the new edition and the one just replaced.
    clearOld(installation, newFolder, current);
    return {Outcome::Updated,
            "edição " + describe(manifest.edition) + " instalada em " + newFolder +
                "; um visualizador aberto continua com a edição anterior até ser reiniciado",
            manifest.edition};
}

// Needs both a recorded previous folder and its catalogue; the edition read from it is used only
// for the message.
UpdateResult back(const UpdateOptions& options, const Installation& installation) {
    const std::string previous = installation.previousFolder();
    std::error_code error;
    if (previous.empty() || !fs::exists(installation.previousCatalogue(), error))
        throw Refusal("não há edição anterior guardada para a qual voltar");
    std::optional<Edition> edition;
    try {
        edition = readEdition(installation.previousCatalogue());
    } catch (const std::exception& failure) {
        throw Failure("o catálogo da edição anterior não pôde ser lido: " + std::string(failure.what()));
    }
    const std::string current = installation.currentFolder(withSlash(options.appFolder));
    // The current folder becomes the previous one in its place.
    switchEdition(installation, {previous, current, installation.previousCatalogue()});
    return {Outcome::Updated,
            "de volta à edição " + (edition ? describe(*edition) : std::string("anterior")) + " em " + previous,
            edition};
}

template <typename Action> UpdateResult guarded(const UpdateOptions& options, Action action) {
    const Installation installation{options.root};
    try {
        // The lock file lives in the work folder, so that folder is made first; the callback
        // reports waiting while another run holds it.
        makeFolders(installation.work());
        const UpdateLock lock(
            installation.work() / "trava",
            [&] { tell(options, "Outra atualização está em andamento nesta máquina; aguardando que termine..."); },
            options.cancel);
        // Done under the lock and before the action, so an interrupted switch is completed before
        // anything else.
        if (finishPendingSwitch(installation))
            tell(options, "A troca de edição interrompida na execução anterior foi concluída");
        return action(installation);
    } catch (const UpdateError& error) {
        // The installed edition is read again on a best-effort basis; failing to read it leaves it
        // empty.
        std::optional<Edition> installed;
        try {
            installed = installedEdition(installation);
        } catch (const std::exception&) {
        }
        return {error.outcome(), error.what(), installed};
    } catch (const std::exception& error) {
        // Any other exception becomes Failed with no edition.
        return {Outcome::Failed, error.what(), std::nullopt};
    }
}

} // namespace

UpdateResult runUpdate(const UpdateOptions& options) {
    return guarded(options, [&](const Installation& installation) { return update(options, installation); });
}

UpdateResult goBack(const UpdateOptions& options) {
    return guarded(options, [&](const Installation& installation) { return back(options, installation); });
}

// Any read error or missing file gives an empty URL, which update then refuses.
std::string configuredUrl(const std::filesystem::path& root) {
    std::string text;
    try {
        if (!readWholeFile(Installation{root}.system() / kUrlFile, text, 4096))
            return {};
    } catch (const std::exception&) {
        return {};
    }
    // Trailing newlines, carriage returns and spaces are trimmed, then only the first line is
    // kept.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    if (const std::size_t end = text.find('\n'); end != std::string::npos)
        text.resize(end);
    return text;
}

} // namespace qelm::update

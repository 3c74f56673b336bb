/*
 * Publishes a CD folder as a signed, content-addressed edition under an output folder. The edition
 * comes from the folder's catalogue and must be newer than the manifest already published there.
 * Each content file is then stored under its SHA-256 as one object, or as fixed-size parts when it
 * is large, and listed in the manifest. Program files are left out. Objects already present with
 * the same size are not written again, so a repeat publish writes only new bytes. The manifest and
 * its signature go last, into a per-edition history folder and the top level.
 */
#include <update/publisher.h>

#include "fileops.h"

#include <update/edition.h>
#include <update/failure.h>
#include <update/hash.h>
#include <update/keys.h>
#include <update/manifest.h>
#include <update/programfiles.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace qelm::update {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCatalogue = "dbqelmcd.swd";

// Wraps any read error with the catalogue's path. A catalogue with no edition, or one that
// identityFault objects to, is also refused, so nothing is published without a valid edition.
Edition cdEdition(const fs::path& cdFolder) {
    const fs::path catalogue = cdFolder / kCatalogue;
    std::optional<Edition> edition;
    try {
        edition = readEdition(catalogue);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error("o catálogo " + catalogue.string() + " não pôde ser lido: " + error.what());
    }
    if (!edition)
        throw std::runtime_error("o catálogo " + catalogue.string() +
                                 " não diz a edição (tabela edicao vazia ou ausente: qelmcat edicao)");
    if (const std::string fault = identityFault(*edition); !fault.empty())
        throw std::runtime_error("o catálogo " + catalogue.string() + ": " + fault);
    return *edition;
}

// The files of the CD folder a reader needs, sorted by path.
std::vector<fs::path> contentFiles(const fs::path& cdFolder) {
    std::vector<fs::path> files;
    std::error_code error;
    // Errors from the iterator stop the loop and are reported after it, so a partly read folder
    // never yields a partial list.
    for (fs::recursive_directory_iterator it(cdFolder, error), end; !error && it != end; it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(cdFolder);
        // Tested before is_directory and is_regular_file, which follow links: otherwise a link to
        // a folder would be skipped as a folder and a link to a file taken as a regular file.
        if (it->is_symlink())
            throw std::runtime_error(it->path().string() +
                                     " é um link simbólico: uma edição leva só arquivos e pastas comuns");
        if (it->is_directory())
            continue;
        if (!it->is_regular_file())
            throw std::runtime_error(it->path().string() + " não é um arquivo comum");
        struct stat status {};
        // Program files stay out of the manifest; readers copy them from their own installed
        // folder instead. A file whose stat fails is skipped the same way.
        if (::stat(it->path().c_str(), &status) != 0 || isProgramFile(relative.generic_string(), status.st_mode))
            continue;
        // Paths that pathFault rejects, or that contain a tab, stop the whole publication rather
        // than being skipped.
        if (const std::string fault = pathFault(relative.generic_string());
            !fault.empty() || relative.generic_string().find('\t') != std::string::npos)
            throw std::runtime_error(it->path().string() + ": nome que o manifesto não pode levar");
        files.push_back(relative);
    }
    if (error)
        throw std::runtime_error("a pasta " + cdFolder.string() + " não pôde ser lida: " + error.message());
    // Sorting makes the manifest's order independent of the order in which the directory is
    // traversed.
    std::sort(files.begin(), files.end());
    return files;
}

// Refuses to publish over a newer or the same edition: readers would refuse it.
void requireNewerThanPublished(const fs::path& output, const Edition& edition) {
    std::string text;
    // No manifest in the output means a first publication, with nothing to compare against.
    if (!readWholeFile(output / kManifestFile, text, kMaxManifestBytes))
        return;
    const Edition published = parseManifest(text).edition;
    if (!isNewer(edition, published))
        throw std::runtime_error("a edição " + describe(edition) + " não é mais nova que a já publicada em " +
                                 output.string() + " (" + describe(published) + ")");
}

// Writes the object unless SAIDA has it; true when written.
bool storeObject(const fs::path& source, const fs::path& output, const std::string& sha256, std::uint64_t size,
                 const std::string& bytes) {
    const fs::path object = output / objectPath(sha256);
    std::error_code error;
    // A present object of the right size counts as already stored; its content is not hashed
    // again.
    if (fs::is_regular_file(object, error) && fs::file_size(object, error) == size)
        return false;
    makeFolders(object.parent_path());
    // Written under a .tmp name and renamed into place, so a reader never finds a half-written
    // object under its hash.
    const fs::path temporary = object.string() + ".tmp";
    // An empty source means the bytes are given in memory (a part from storeParts); otherwise the
    // file is copied with its times.
    if (source.empty())
        writeFileAtomically(temporary, bytes);
    else
        copyFileKeepingTimes(source, temporary);
    ::chmod(temporary.c_str(), 0644);
    fs::rename(temporary, object, error);
    if (error)
        failSystem("o arquivo " + object.string() + " não pôde ser gravado", error.value());
    return true;
}

// A large file as parts of kPartSize bytes; the bytes of the parts that were new.
std::uint64_t storeParts(const fs::path& source, const fs::path& output, ManifestFile& file) {
    // The file is cut at every kPartSize bytes from the start; the last part is shorter. The
    // gcount test keeps that final short read, where read() itself reports failure. A file of 2.5
    // parts gives three entries, the last of half size.
    std::ifstream in(source, std::ios::binary);
    std::string bytes(kPartSize, '\0');
    std::uint64_t written = 0;
    while (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0) {
        const std::string part = bytes.substr(0, static_cast<std::size_t>(in.gcount()));
        FilePart entry{sha256(part), part.size()};
        // Every part is listed in the file's order, but only parts not already stored add to the
        // count returned.
        if (storeObject({}, output, entry.sha256, entry.size, part))
            written += entry.size;
        file.parts.push_back(std::move(entry));
    }
    // bad() separates a read error from the normal end of file.
    if (in.bad())
        throw std::runtime_error("o arquivo " + source.string() + " não pôde ser lido");
    return written;
}

} // namespace

PublishReport publish(const fs::path& cdFolder, const fs::path& output, const fs::path& secretKeyFile,
                      const std::function<void(const std::string&)>& progress) {
    // The key is read before anything is created, so a missing key fails with the output
    // untouched.
    const SecretKey key = readSecretKey(secretKeyFile);
    Manifest manifest;
    manifest.edition = cdEdition(cdFolder);
    makeFolders(output);
    requireNewerThanPublished(output, manifest.edition);

    PublishReport report;
    report.edition = describe(manifest.edition);
    for (const fs::path& relative : contentFiles(cdFolder)) {
        ManifestFile file;
        file.path = relative.generic_string();
        // The whole-file hash and size are recorded even for a file stored as parts.
        file.sha256 = sha256File(cdFolder / relative, &file.size);
        std::uint64_t written = 0;
        bool isNew = false;
        if (file.size >= kPartThreshold) {
            written = storeParts(cdFolder / relative, output, file);
            // A parted file counts as new when any of its parts was new, and its written bytes are
            // only those parts.
            isNew = written > 0;
        } else {
            isNew = storeObject(cdFolder / relative, output, file.sha256, file.size, std::string());
            written = isNew ? file.size : 0;
        }
        if (isNew) {
            ++report.written;
            report.writtenBytes += written;
            if (progress)
                progress(file.path);
        }
        ++report.files;
        report.bytes += file.size;
        manifest.files.push_back(std::move(file));
    }

    // The edition's own copy first, then the signature and the manifest that
    // readers fetch, each renamed into place whole.
    const std::string text = formatManifest(manifest);
    const std::string signature = sign(text, key);
    // Each edition keeps its own manifest and signature under edicoes, named by folderName.
    const fs::path history = output / "edicoes" / folderName(manifest.edition);
    makeFolders(history);
    writeFileAtomically(history / kManifestFile, text);
    writeFileAtomically(history / kSignatureFile, signature);
    writeFileAtomically(output / kSignatureFile, signature);
    writeFileAtomically(output / kManifestFile, text);
    return report;
}

} // namespace qelm::update

#pragma once

// What a reader or a publisher is told when a file or folder cannot be used:
// one Portuguese sentence that names the file, says why in plain words and
// what to do, with the system's own reason kept as detail for whoever mends it.

#include <filesystem>
#include <string>
#include <system_error>

namespace qelm::shell {

// The reason in plain Portuguese ("permissão negada"); the system's English
// description for a reason without a wording of its own.
std::string reasonText(std::error_code reason);

// What the reader can do about the reason, as a sentence ending in a full stop.
std::string adviceText(std::error_code reason);

// "Não foi possível <action> "<path>": <reason>. <advice>" — action is a verb
// phrase naming what was tried ("criar a pasta", "gravar o arquivo").
std::string fileFailureText(const std::string& action, const std::filesystem::path& path, std::error_code reason);

// The same sentence for a caught filesystem_error: the action is read from the
// operation the library names, the path is its first path.
std::string fileFailureText(const std::filesystem::filesystem_error& error);

} // namespace qelm::shell

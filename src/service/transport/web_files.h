#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace fintide::net {

// The file under `root` that an HTTP request target ("/", "/game.js?v=2") names, or nothing
// when the target is malformed or would leave the folder: "..", "." and hidden names are
// refused whether written plainly or percent-encoded, and so are backslashes and NULs. A
// target ending in "/" names that folder's index.html. Whether the file exists is the
// caller's question.
std::optional<std::filesystem::path> resolve_web_path(const std::filesystem::path& root,
                                                      std::string_view target);

// The Content-Type to send a file with, by its extension; application/octet-stream when
// unknown.
std::string_view web_content_type(const std::filesystem::path& file);

}  // namespace fintide::net

#include "app/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

namespace fintide {

namespace {
// A variable set to an empty string counts as unset and falls through to the next choice.
std::filesystem::path from_env(const char* xdg, const char* home_suffix) {
    if (const char* v = std::getenv(xdg); v && *v) {
        return std::filesystem::path(v) / "fintide";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / home_suffix / "fintide";
    }
    return std::filesystem::current_path() / "fintide-data";
}
}  // namespace

std::filesystem::path default_data_dir() {
    return from_env("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path default_settings_file() {
    return from_env("XDG_CONFIG_HOME", ".config") / "settings.toml";
}

std::string prepare_writable_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        return "cannot create data folder " + dir.string() + ": " + ec.message();
    }
    const auto probe = dir / ".write-test";
    // Cleared so that an older error is not reported as this write's reason; if it is still 0
    // after a failure, EIO stands in.
    errno = 0;
    bool written = false;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        // The flush hands the bytes to the system, so a full disk can show up here.
        written = out && (out << "ok") && out.flush();
        out.close();
        written = written && !out.fail();
    }
    const int error = written ? 0 : (errno ? errno : EIO);  // the failing write's own reason
    std::filesystem::remove(probe, ec);
    if (error == ENOSPC || error == EDQUOT) {
        return "data folder " + dir.string() + ": the disk is full (" + std::strerror(error) + ")";
    }
    if (error != 0) {
        return "data folder " + dir.string() + " is not writable (" + std::strerror(error) + ")";
    }
    return {};
}

}  // namespace fintide

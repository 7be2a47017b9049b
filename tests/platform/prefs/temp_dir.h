/*
 * Gives tests a private folder that lives as long as its TempDir, and helpers that read and write
 * whole files as raw bytes.
 */
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fintide::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string name = (std::filesystem::temp_directory_path() / "fintide-prefs-XXXXXX");
        // mkdtemp creates the folder and replaces the X's inside name itself, so name holds the
        // real path afterwards.
        if (!mkdtemp(name.data())) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = name;
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error out of the
        // destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fintide::test

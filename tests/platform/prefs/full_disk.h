/*
 * Wraps SQLite's default VFS in one whose writes can be made to fail. A database opened while a
 * FullDisk lives goes through open(), which places the real file behind a small File header and
 * hands SQLite a method table that forwards to it. Only xWrite consults the flag set by fill().
 * The state is static, so use one FullDisk at a time, and close its connections before it goes,
 * because SQLite keeps a pointer to the VFS they were opened with.
 */
#pragma once

#include <sqlite3.h>

#include <cstring>

namespace fintide::test {

// A disk that fills up on demand: while it lives, SQLite's default file system is this one,
// which passes everything to the real one except that, once `full` is set, every write
// fails as a full disk's does (SQLITE_FULL). Deterministic, and no real disk is filled.
class FullDisk {
public:
    FullDisk() {
        // Looked up before registering: afterwards a null name would find this VFS and the
        // forwarding would call itself.
        s_real = sqlite3_vfs_find(nullptr);
        // The copy keeps the real one's other entries, such as deleting and existence checks, so
        // those work unchanged.
        m_vfs = *s_real;
        m_vfs.zName = "fintide-full-disk";
        // SQLite allocates this many bytes for each file it opens: our header plus what the real
        // VFS needs behind it.
        m_vfs.szOsFile = int(sizeof(File)) + s_real->szOsFile;
        m_vfs.xOpen = &open;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
        s_full = false;
    }
    ~FullDisk() {
        sqlite3_vfs_unregister(&m_vfs);
        // Registering a VFS that is already known only makes it the default again.
        sqlite3_vfs_register(s_real, 1);
        s_full = false;
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    // Takes effect at the next write, also on files that are already open.
    void fill() { s_full = true; }
    void free_space() { s_full = false; }

private:
    // Our file: the real file's state follows it in the same allocation.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    // The cast holds because base is File's first member, so both share one address.
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags,
                    int* out_flags) {
        File* ours = reinterpret_cast<File*>(file);
        ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
        // Zeroed so that pMethods reads as null below unless the real xOpen sets it.
        std::memset(ours->real, 0, std::size_t(s_real->szOsFile));
        ours->base.pMethods = nullptr;
        const int rc = s_real->xOpen(s_real, name, ours->real, flags, out_flags);
        // Decided by pMethods, not rc: SQLite closes a file whose methods are set even when
        // opening failed, and that close must reach the real file.
        if (ours->real->pMethods) {
            // One table serves all open files and is refilled at each open; each forwarder looks
            // up its own file's real methods.
            s_methods = *ours->real->pMethods;
            s_methods.xClose = [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); };
            s_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
                return real(f)->pMethods->xRead(real(f), b, n, at);
            };
            s_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
                return s_full ? SQLITE_FULL : real(f)->pMethods->xWrite(real(f), b, n, at);
            };
            s_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
                return real(f)->pMethods->xTruncate(real(f), size);
            };
            s_methods.xSync = [](sqlite3_file* f, int flags) {
                return real(f)->pMethods->xSync(real(f), flags);
            };
            s_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
                return real(f)->pMethods->xFileSize(real(f), size);
            };
            s_methods.xLock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xLock(real(f), l);
            };
            s_methods.xUnlock = [](sqlite3_file* f, int l) {
                return real(f)->pMethods->xUnlock(real(f), l);
            };
            s_methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
                return real(f)->pMethods->xCheckReservedLock(real(f), out);
            };
            s_methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
                return real(f)->pMethods->xFileControl(real(f), op, arg);
            };
            s_methods.xSectorSize = [](sqlite3_file* f) {
                return real(f)->pMethods->xSectorSize(real(f));
            };
            s_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
                return real(f)->pMethods->xDeviceCharacteristics(real(f));
            };
            s_methods.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                   void volatile** out) {
                return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
            };
            s_methods.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
                return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
            };
            s_methods.xShmBarrier = [](sqlite3_file* f) {
                real(f)->pMethods->xShmBarrier(real(f));
            };
            s_methods.xShmUnmap = [](sqlite3_file* f, int drop) {
                return real(f)->pMethods->xShmUnmap(real(f), drop);
            };
            // Memory-mapped pages would bypass xWrite's failure.
            s_methods.iVersion = 2;
            s_methods.xFetch = nullptr;
            s_methods.xUnfetch = nullptr;
            ours->base.pMethods = &s_methods;
        }
        return rc;
    }

    sqlite3_vfs m_vfs{};
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_io_methods s_methods{};
    // Static because xWrite is a plain function pointer and its lambda can capture no instance.
    static inline bool s_full = false;
};

}  // namespace fintide::test

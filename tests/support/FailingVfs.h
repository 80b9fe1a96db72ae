#pragma once
// A failing disk for the key-value store: a SQLite VFS over the system's that passes everything
// through but makes one chosen write or sync fail, as a full disk or a dying drive does.
//
// While one lives it is SQLite's default VFS, so a store opened then does its file I/O through
// it. `FailAt(k)` makes the k-th write or sync from then on fail: a write with SQLITE_FULL
// (ENOSPC), a sync with SQLITE_IOERR_FSYNC (EIO). `Steps()` counts the writes and syncs since
// the last FailAt, so a test can walk a commit's steps one by one until none is left.

#include <sqlite3.h>

#include <cstring>

namespace vx::test_support {

class FailingVfs {
public:
    FailingVfs() {
        s_self = this;
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs = *m_real;
        m_vfs.zName = "vx-failing";
        m_vfs.szOsFile = static_cast<int>(sizeof(File)) + m_real->szOsFile;
        m_vfs.xOpen = &Open;
        m_vfs.pNext = nullptr;
        sqlite3_vfs_register(&m_vfs, 1);
    }
    ~FailingVfs() {
        sqlite3_vfs_unregister(&m_vfs);
        s_self = nullptr;
    }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

    /// The `step`-th write or sync from now fails (0: none does); the count starts again.
    void FailAt(int step) {
        m_failAt = step;
        m_steps = 0;
        m_failed = false;
    }
    /// Writes and syncs since the last FailAt.
    int Steps() const { return m_steps; }
    /// Whether the chosen step came (and failed).
    bool Failed() const { return m_failed; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    // Counts a step; true when this one is to fail.
    static bool Fails() {
        FailingVfs* self = s_self;
        if (!self) return false;
        ++self->m_steps;
        if (self->m_steps != self->m_failAt) return false;
        self->m_failed = true;
        return true;
    }

    static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        FailingVfs* self = s_self;
        File* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(File));
        f->base.pMethods = nullptr;
        const int rc = self->m_real->xOpen(self->m_real, name, f->real, flags, outFlags);
        if (rc != SQLITE_OK || !f->real->pMethods) return rc;
        (void)vfs;
        static const sqlite3_io_methods methods = Methods();
        f->base.pMethods = &methods;
        return SQLITE_OK;
    }

    static sqlite3_io_methods Methods() {
        sqlite3_io_methods m{};
        m.iVersion = 3;
        m.xClose = [](sqlite3_file* f) {
            sqlite3_file* real = Real(f);
            return real->pMethods->xClose(real);
        };
        m.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 off) {
            return Real(f)->pMethods->xRead(Real(f), buf, n, off);
        };
        m.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 off) {
            if (Fails()) return SQLITE_FULL;
            return Real(f)->pMethods->xWrite(Real(f), buf, n, off);
        };
        m.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Real(f)->pMethods->xTruncate(Real(f), size);
        };
        m.xSync = [](sqlite3_file* f, int flags) {
            if (Fails()) return SQLITE_IOERR_FSYNC;
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        m.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        m.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
        m.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
        m.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        m.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        m.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
        m.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        m.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        };
        m.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        m.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
        m.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        };
        m.xFetch = [](sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
            return Real(f)->pMethods->xFetch(Real(f), off, n, out);
        };
        m.xUnfetch = [](sqlite3_file* f, sqlite3_int64 off, void* p) {
            return Real(f)->pMethods->xUnfetch(Real(f), off, p);
        };
        return m;
    }

    static inline FailingVfs* s_self = nullptr;
    sqlite3_vfs* m_real = nullptr;
    sqlite3_vfs m_vfs{};
    int m_failAt = 0;
    int m_steps = 0;
    bool m_failed = false;
};

}  // namespace vx::test_support

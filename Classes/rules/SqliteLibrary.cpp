// The SQLite functions the rule book's stores use, loaded with the first
// call instead of with the program: the start screen reads no store, and a
// library mapped at start costs every launch its memory and load time. Each
// function here forwards to the system's libsqlite3, opened on first use;
// callers include <sqlite3.h> and call SQLite as usual. A function of SQLite
// that is not listed here fails to link, which says to add it.
//
// When the library cannot be loaded, opening a store fails (SQLITE_CANTOPEN,
// with the reason logged once), so no other function is reached with a
// handle; any that is gets an error value.
//
// Threads: any (SQLite's own rules apply; the library is opened once).

#include "Console.h"

#include <sqlite3.h>

#include <dlfcn.h>

namespace {

// The name the system's package installs it under.
const char *const kLibrary = "libsqlite3.so.0";

void *library()
{
    static void *const handle = [] {
        void *opened = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!opened) {
            Console::warning(lcRules,
                QStringLiteral("The rule book's stores can't be read: %1")
                    .arg(QString::fromLocal8Bit(::dlerror())));
            return opened;
        }
        // SQLite's count of its memory use takes one lock of the whole
        // process at every allocation: the parts of a large index's search,
        // each on a thread of its own, then ran one at a time (a long word's
        // phrase allocates much). Nothing here reads the count. Only before
        // SQLite first starts; should another part of the process have
        // started it already, the call is refused and changes nothing.
        using Config = int (*)(int, ...);
        if (const auto config = reinterpret_cast<Config>(::dlsym(opened, "sqlite3_config")))
            config(SQLITE_CONFIG_MEMSTATUS, 0);
        return opened;
    }();
    return handle;
}

// The library's own function of that name (never this file's: a lookup in
// the library's handle starts with the library).
template <class Function> Function resolve(const char *name)
{
    void *handle = library();
    return handle ? reinterpret_cast<Function>(::dlsym(handle, name)) : nullptr;
}

const char *const kNotLoaded = "the SQLite library could not be loaded";

} // namespace

// The function `name` with its parameters and the arguments passed on; the
// value of `failed` when the library is missing.
#define PINLORE_SQLITE_FORWARD(result, name, parameters, arguments, failed)                                  \
    extern "C" result name parameters                                                                        \
    {                                                                                                        \
        static const auto real = resolve<decltype(&name)>(#name);                                            \
        return real ? real arguments : failed;                                                               \
    }

PINLORE_SQLITE_FORWARD(
    int, sqlite3_open, (const char *filename, sqlite3 **db), (filename, db), (*db = nullptr, SQLITE_CANTOPEN))
PINLORE_SQLITE_FORWARD(int, sqlite3_open_v2, (const char *filename, sqlite3 **db, int flags, const char *vfs),
    (filename, db, flags, vfs), (*db = nullptr, SQLITE_CANTOPEN))
PINLORE_SQLITE_FORWARD(int, sqlite3_close, (sqlite3 * db), (db), SQLITE_OK)
PINLORE_SQLITE_FORWARD(int, sqlite3_close_v2, (sqlite3 * db), (db), SQLITE_OK)
PINLORE_SQLITE_FORWARD(int, sqlite3_exec,
    (sqlite3 * db, const char *sql, int (*callback)(void *, int, char **, char **), void *context,
        char **error),
    (db, sql, callback, context, error), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(void, sqlite3_free, (void *memory), (memory), void())
PINLORE_SQLITE_FORWARD(int, sqlite3_busy_timeout, (sqlite3 * db, int ms), (db, ms), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_extended_result_codes, (sqlite3 * db, int on), (db, on), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_errcode, (sqlite3 * db), (db), SQLITE_CANTOPEN)
PINLORE_SQLITE_FORWARD(int, sqlite3_extended_errcode, (sqlite3 * db), (db), SQLITE_CANTOPEN)
PINLORE_SQLITE_FORWARD(const char *, sqlite3_errmsg, (sqlite3 * db), (db), kNotLoaded)
PINLORE_SQLITE_FORWARD(int, sqlite3_system_errno, (sqlite3 * db), (db), 0)
PINLORE_SQLITE_FORWARD(int, sqlite3_get_autocommit, (sqlite3 * db), (db), 1)
PINLORE_SQLITE_FORWARD(sqlite3_int64, sqlite3_last_insert_rowid, (sqlite3 * db), (db), 0)
PINLORE_SQLITE_FORWARD(int, sqlite3_prepare_v2,
    (sqlite3 * db, const char *sql, int bytes, sqlite3_stmt **statement, const char **tail),
    (db, sql, bytes, statement, tail), (*statement = nullptr, SQLITE_MISUSE))
PINLORE_SQLITE_FORWARD(int, sqlite3_prepare_v3,
    (sqlite3 * db, const char *sql, int bytes, unsigned int flags, sqlite3_stmt **statement,
        const char **tail),
    (db, sql, bytes, flags, statement, tail), (*statement = nullptr, SQLITE_MISUSE))
PINLORE_SQLITE_FORWARD(int, sqlite3_step, (sqlite3_stmt * statement), (statement), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_reset, (sqlite3_stmt * statement), (statement), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_finalize, (sqlite3_stmt * statement), (statement), SQLITE_OK)
PINLORE_SQLITE_FORWARD(int, sqlite3_clear_bindings, (sqlite3_stmt * statement), (statement), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_stmt_busy, (sqlite3_stmt * statement), (statement), 0)
PINLORE_SQLITE_FORWARD(int, sqlite3_stmt_readonly, (sqlite3_stmt * statement), (statement), 0)
PINLORE_SQLITE_FORWARD(
    int, sqlite3_bind_null, (sqlite3_stmt * statement, int index), (statement, index), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_bind_int, (sqlite3_stmt * statement, int index, int value),
    (statement, index, value), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_bind_int64, (sqlite3_stmt * statement, int index, sqlite3_int64 value),
    (statement, index, value), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_bind_double, (sqlite3_stmt * statement, int index, double value),
    (statement, index, value), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_bind_text,
    (sqlite3_stmt * statement, int index, const char *text, int bytes, void (*release)(void *)),
    (statement, index, text, bytes, release), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(int, sqlite3_bind_blob,
    (sqlite3_stmt * statement, int index, const void *data, int bytes, void (*release)(void *)),
    (statement, index, data, bytes, release), SQLITE_MISUSE)
PINLORE_SQLITE_FORWARD(
    int, sqlite3_column_type, (sqlite3_stmt * statement, int column), (statement, column), SQLITE_NULL)
PINLORE_SQLITE_FORWARD(
    int, sqlite3_column_int, (sqlite3_stmt * statement, int column), (statement, column), 0)
PINLORE_SQLITE_FORWARD(
    sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt * statement, int column), (statement, column), 0)
PINLORE_SQLITE_FORWARD(
    int, sqlite3_column_bytes, (sqlite3_stmt * statement, int column), (statement, column), 0)
PINLORE_SQLITE_FORWARD(const unsigned char *, sqlite3_column_text, (sqlite3_stmt * statement, int column),
    (statement, column), nullptr)
PINLORE_SQLITE_FORWARD(
    const void *, sqlite3_column_blob, (sqlite3_stmt * statement, int column), (statement, column), nullptr)
PINLORE_SQLITE_FORWARD(sqlite3_vfs *, sqlite3_vfs_find, (const char *name), (name), nullptr)
PINLORE_SQLITE_FORWARD(
    int, sqlite3_vfs_register, (sqlite3_vfs * vfs, int makeDefault), (vfs, makeDefault), SQLITE_ERROR)
PINLORE_SQLITE_FORWARD(int, sqlite3_file_control,
    (sqlite3 * db, const char *schema, int operation, void *argument), (db, schema, operation, argument),
    SQLITE_MISUSE)

#undef PINLORE_SQLITE_FORWARD

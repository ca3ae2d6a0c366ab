// SQLite in memory doing the engine's work: prepared statements, one
// transaction per measured step, a NOCASE index where the engine has a
// case-insensitive one. Row order is rowid order; the middle insert gives
// its rows rowids in a gap left in the middle, each before the last.
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <vector>
#include <string>

#include "bench/bench_cases.h"
#include "bench/bench_rows.h"

namespace bench {
namespace {

struct DbClose {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StmtFinalize {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;

using bench::Check;

// Throws with SQLite's message for the connection when a call returns any code but the expected
// one. Most calls expect SQLITE_OK; a step that finishes expects SQLITE_DONE.
void Check(sqlite3* db, int rc, int expected = SQLITE_OK) {
  if (rc != expected) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

Db OpenMemory() {
  sqlite3* raw = nullptr;
  // sqlite3_open can hand back a handle even when it fails, so the handle is closed before
  // throwing.
  if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
    sqlite3_close(raw);
    throw std::runtime_error("sqlite: cannot open a memory database");
  }
  return Db(raw);
}

void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// Owns one prepared statement, which is finalized when the Stmt is destroyed. It keeps the raw
// connection pointer for error messages, so it must not outlive the Db it was made on.
class Stmt {
 public:
  Stmt(sqlite3* db, const char* sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    Check(db, sqlite3_prepare_v2(db, sql, -1, &raw, nullptr));
    stmt_.reset(raw);
  }
  sqlite3_stmt* get() const { return stmt_.get(); }
  void BindInt(int i, sqlite3_int64 v) { Check(db_, sqlite3_bind_int64(get(), i, v)); }
  void BindText(int i, const std::string& s) {
    // SQLITE_STATIC makes SQLite read the string in place, so the bound text must stay alive and
    // unchanged until the step that uses it is done.
    Check(db_, sqlite3_bind_text(get(), i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC));
  }
  // Runs a statement that returns no row and readies it for the next run.
  void Run() {
    Check(db_, sqlite3_step(get()), SQLITE_DONE);
    sqlite3_reset(get());
  }
  // True while a row is ready and false once the statement is done; any other code throws. The
  // caller resets the statement before running it again.
  bool Step() {
    const int rc = sqlite3_step(get());
    if (rc == SQLITE_ROW) return true;
    Check(db_, rc, SQLITE_DONE);
    return false;
  }
  void Reset() { sqlite3_reset(get()); }

 private:
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, StmtFinalize> stmt_;
};

// The NOCASE collation folds only ASCII letters. When ixText is declared COLLATE NOCASE, the
// lookup can use that index; without it, each lookup scans the table.
constexpr const char* kLocateSql = "SELECT rowid FROM t WHERE txt = ?1 COLLATE NOCASE LIMIT 1";

// With indexes 0 there is no index; 1 or 2 makes the NOCASE index on txt; 3 and up also adds the
// id index and a case-sensitive txt index.
Db MakeTable(int indexes) {
  Db db = OpenMemory();
  Exec(db.get(), "CREATE TABLE t(id INTEGER, txt TEXT)");
  if (indexes >= 1) Exec(db.get(), "CREATE INDEX ixText ON t(txt COLLATE NOCASE)");
  if (indexes >= 3) {
    Exec(db.get(), "CREATE INDEX ixID ON t(id)");
    Exec(db.get(), "CREATE INDEX ixTextCase ON t(txt)");
  }
  return db;
}

// Rows from .. to-1; with firstRowid, row from gets that rowid and each
// next one step more (step -1: each row before the last).
void Insert(sqlite3* db, const std::vector<std::string>& texts, std::size_t from, std::size_t to,
            sqlite3_int64 firstRowid = 0, sqlite3_int64 step = 1) {
  // All rows go in one transaction. The statement lives in the inner scope, so it is finalized
  // before COMMIT runs.
  Exec(db, "BEGIN");
  {
    Stmt insert(db, firstRowid == 0 ? "INSERT INTO t(id, txt) VALUES(?1, ?2)"
                                    : "INSERT INTO t(rowid, id, txt) VALUES(?3, ?1, ?2)");
    for (std::size_t i = from; i < to; ++i) {
      insert.BindInt(1, static_cast<sqlite3_int64>(i));
      insert.BindText(2, texts[i]);
      // Row from gets firstRowid and each next row gets step more: from 10, with firstRowid 101
      // and step -1, rows 10 and 11 get rowids 101 and 100. A firstRowid of 0 means SQLite picks
      // the rowids.
      if (firstRowid != 0) insert.BindInt(3, firstRowid + step * static_cast<sqlite3_int64>(i - from));
      insert.Run();
    }
  }
  Exec(db, "COMMIT");
}

Db Filled(int rows, int indexes) {
  Db db = MakeTable(indexes);
  const auto& texts = Texts(rows);
  Insert(db.get(), texts, 0, texts.size());
  return db;
}

sqlite3_int64 CountRows(sqlite3* db) {
  Stmt count(db, "SELECT count(*) FROM t");
  count.Step();
  return sqlite3_column_int64(count.get(), 0);
}

double Append(int rows, int indexes) {
  const auto& texts = Texts(rows);
  Db db = MakeTable(indexes);
  // Only the inserts are timed; the table and its indexes exist before the clock starts.
  const double start = Now();
  Insert(db.get(), texts, 0, texts.size());
  const double seconds = SecondsSince(start);
  Check(CountRows(db.get()) == rows, "rows lost");
  return seconds;
}

double AppendPost(int rows) { return Append(rows, 0); }
double AppendPostIndexed(int rows) { return Append(rows, 1); }
double AppendPostThree(int rows) { return Append(rows, 3); }

double Walk(int rows) {
  Db db = Filled(rows, 0);
  Stmt walk(db.get(), "SELECT id, txt FROM t ORDER BY rowid");
  std::int64_t sum = 0;
  std::size_t chars = 0;
  const double seconds = SecondsPerRun([&] {
    // Each run walks every row in rowid order inside one transaction. The reset lets the next run
    // start again from the first row.
    Exec(db.get(), "BEGIN");
    while (walk.Step()) {
      sum += sqlite3_column_int64(walk.get(), 0);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(walk.get(), 1));
      // A copy, as a field read gives one.
      const std::string copy(text, static_cast<std::size_t>(sqlite3_column_bytes(walk.get(), 1)));
      chars += copy.size();
    }
    walk.Reset();
    Exec(db.get(), "COMMIT");
  });
  Check(chars % (static_cast<std::size_t>(rows) * kTextSize) == 0 && sum > 0, "walk missed rows");
  return seconds;
}

double LocateMissing(int rows) {
  Db db = Filled(rows, 0);
  Stmt locate(db.get(), kLocateSql);
  // There is no index, so each lookup of the missing key scans every row before finding none.
  const std::string missing = MissingKey();
  return SecondsPerRun([&] {
    locate.BindText(1, missing);
    const bool found = locate.Step();
    locate.Reset();
    Check(!found, "found a missing key");
  });
}

double LocateIndexed(int rows) {
  const auto& texts = Texts(rows);
  Db db = Filled(rows, 1);
  Stmt locate(db.get(), kLocateSql);
  std::size_t k = 0;
  // Each run does 1000 lookups, and dividing by 1000 gives the time of one. Keys are lowercased,
  // so only a case-insensitive match finds them. k moves by 7919 modulo the row count: with 10000
  // rows it goes 0, 7919, 5838.
  return SecondsPerRun([&] {
    for (int n = 0; n < 1000; ++n) {
      const std::string key = AsciiLower(texts[k]);
      locate.BindText(1, key);
      const bool found = locate.Step();
      locate.Reset();
      Check(found, "key not found");
      k = (k + 7919) % texts.size();
    }
  }) / 1000;
}

double Rebuild(int rows) {
  Db db = Filled(rows, 1);
  Stmt reindex(db.get(), "REINDEX ixText");
  return SecondsPerRun([&] {
    Exec(db.get(), "BEGIN");
    reindex.Run();
    Exec(db.get(), "COMMIT");
  });
}

double EditMoves(int rows) {
  Db db = Filled(rows, 1);
  const int edits = EditedRowCount(rows);
  const double start = Now();
  Exec(db.get(), "BEGIN");
  {
    // Filled gives the rows rowids 1..n in insertion order, so row i*10 has rowid i*10+1. Each
    // update changes txt, so that row's entry in ixText moves.
    Stmt update(db.get(), "UPDATE t SET txt = ?2 WHERE rowid = ?1");
    for (int i = 0; i < edits; ++i) {
      const std::string text = EditedText(static_cast<std::size_t>(i) * 10, rows);
      update.BindInt(1, static_cast<sqlite3_int64>(i) * 10 + 1);
      update.BindText(2, text);
      update.Run();
    }
  }
  Exec(db.get(), "COMMIT");
  return SecondsSince(start);
}

double InsertMiddle(int rows) {
  const auto& texts = Texts(rows);
  const std::size_t half = texts.size() / 2;
  Db db = MakeTable(0);
  // The first half gets rowids 1..middle, then a gap as wide as the second
  // half, which fills the gap from its end down, each row before the last.
  const auto middle = static_cast<std::size_t>(MiddleStart(rows));
  const auto gap = static_cast<sqlite3_int64>(texts.size() - half);
  // Example: with 10 rows, half is 5 and gap is 5; with a middle of 2, rows 0-1 get rowids 1-2 and
  // rows 2-4 get 8-10. The timed rows 5-9 then get 7 down to 3, filling the gap 3..7 exactly.
  Insert(db.get(), texts, 0, middle);
  Insert(db.get(), texts, middle, half, static_cast<sqlite3_int64>(middle) + gap + 1);
  const double start = Now();
  Insert(db.get(), texts, half, texts.size(), static_cast<sqlite3_int64>(middle) + gap, -1);
  const double seconds = SecondsSince(start);
  Check(CountRows(db.get()) == rows, "rows lost");
  return seconds;
}

// Deletes count rows by rowid from first on, one statement run per row.
double DeleteRows(int rows, sqlite3_int64 first, int count) {
  Db db = Filled(rows, 0);
  const double start = Now();
  Exec(db.get(), "BEGIN");
  {
    Stmt erase(db.get(), "DELETE FROM t WHERE rowid = ?1");
    for (int k = 0; k < count; ++k) {
      erase.BindInt(1, first + k);
      erase.Run();
    }
  }
  Exec(db.get(), "COMMIT");
  const double seconds = SecondsSince(start);
  Check(CountRows(db.get()) == rows - count, "wrong rows left");
  return seconds;
}

// Rows get rowids 1..n in insertion order: ascending is the front first.
double DeleteFront(int rows) { return DeleteRows(rows, 1, rows); }
// Since rowid = position + 1, rowid MiddleStart(rows) + 1 is the row at position
// MiddleStart(rows); half the rows are deleted from there.
double DeleteMiddle(int rows) { return DeleteRows(rows, MiddleStart(rows) + 1, rows / 2); }

double Memo(int) {
  const std::string memo = MemoText();
  Db db = OpenMemory();
  Exec(db.get(), "CREATE TABLE m(id INTEGER PRIMARY KEY, body TEXT)");
  // One row starts with a NULL body. Each run overwrites it with the memo and reads it back, both
  // in one transaction.
  Exec(db.get(), "INSERT INTO m(id, body) VALUES(1, NULL)");
  Stmt write(db.get(), "UPDATE m SET body = ?1 WHERE id = 1");
  Stmt read(db.get(), "SELECT body FROM m WHERE id = 1");
  return SecondsPerRun([&] {
    Exec(db.get(), "BEGIN");
    write.BindText(1, memo);
    write.Run();
    std::string back;
    if (read.Step()) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
      back.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(read.get(), 0)));
    }
    read.Reset();
    Exec(db.get(), "COMMIT");
    Check(back.size() == memo.size(), "memo changed");
  });
}

double BytesPerRow(int rows) {
  // Texts is called before the first heap reading, so whatever that call allocates is not counted.
  // The database is still open at the second reading, because it is destroyed only after the
  // division.
  Texts(rows);
  const std::size_t before = HeapInUse();
  Db db = Filled(rows, 1);
  return static_cast<double>(HeapInUse() - before) / rows;
}

}  // namespace

const SideCases& SqliteCases() {
  // Built on the first call and kept for the life of the process.
  static const SideCases cases = {AppendPost, AppendPostIndexed, AppendPostThree, Walk,
                                  LocateMissing, LocateIndexed, Rebuild, EditMoves,
                                  InsertMiddle, DeleteFront, DeleteMiddle, Memo,
                                  BytesPerRow};
  return cases;
}

}  // namespace bench

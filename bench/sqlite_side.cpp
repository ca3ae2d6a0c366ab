// SQLite in memory doing the engine's work: prepared statements, one
// transaction per measured step, a NOCASE index where the engine has a
// case-insensitive one.
#include <sqlite3.h>

#include <memory>
#include <stdexcept>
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

void Check(sqlite3* db, int rc, int expected = SQLITE_OK) {
  if (rc != expected) throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

Db OpenMemory() {
  sqlite3* raw = nullptr;
  if (sqlite3_open(":memory:", &raw) != SQLITE_OK) {
    sqlite3_close(raw);
    throw std::runtime_error("sqlite: cannot open a memory database");
  }
  return Db(raw);
}

void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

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
    Check(db_, sqlite3_bind_text(get(), i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC));
  }
  // Runs a statement that returns no row and readies it for the next run.
  void Run() {
    Check(db_, sqlite3_step(get()), SQLITE_DONE);
    sqlite3_reset(get());
  }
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

constexpr const char* kIndexSql = "CREATE INDEX ixText ON t(txt COLLATE NOCASE)";
constexpr const char* kLocateSql = "SELECT rowid FROM t WHERE txt = ?1 COLLATE NOCASE LIMIT 1";

Db MakeTable(bool indexed) {
  Db db = OpenMemory();
  Exec(db.get(), "CREATE TABLE t(id INTEGER, txt TEXT)");
  if (indexed) Exec(db.get(), kIndexSql);
  return db;
}

void Fill(sqlite3* db, const std::vector<std::string>& texts) {
  Exec(db, "BEGIN");
  Stmt insert(db, "INSERT INTO t(id, txt) VALUES(?1, ?2)");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    insert.BindInt(1, static_cast<sqlite3_int64>(i));
    insert.BindText(2, texts[i]);
    insert.Run();
  }
  Exec(db, "COMMIT");
}

void AppendCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    Db db = MakeTable(indexed);
    state.ResumeTiming();
    Fill(db.get(), texts);
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}

void WalkCase(benchmark::State& state, int rows) {
  Db db = MakeTable(false);
  Fill(db.get(), Texts(rows));
  Stmt walk(db.get(), "SELECT id, txt FROM t ORDER BY rowid");
  for (auto _ : state) {
    Exec(db.get(), "BEGIN");
    std::int64_t sum = 0;
    std::size_t chars = 0;
    while (walk.Step()) {
      sum += sqlite3_column_int64(walk.get(), 0);
      const auto* text = sqlite3_column_text(walk.get(), 1);
      chars += text != nullptr ? static_cast<std::size_t>(sqlite3_column_bytes(walk.get(), 1)) : 0;
    }
    walk.Reset();
    Exec(db.get(), "COMMIT");
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
}

void LocateCase(benchmark::State& state, int rows, bool indexed) {
  const auto& texts = Texts(rows);
  Db db = MakeTable(indexed);
  Fill(db.get(), texts);
  Stmt locate(db.get(), kLocateSql);
  const std::string missing = MissingKey();
  std::size_t k = 0;
  for (auto _ : state) {
    const std::string key = indexed ? AsciiLower(texts[k]) : missing;
    locate.BindText(1, key);
    const bool found = locate.Step();
    locate.Reset();
    if (found != indexed) state.SkipWithError("wrong locate result");
    k = (k + 7919) % texts.size();
  }
}

void RebuildCase(benchmark::State& state, int rows) {
  Db db = MakeTable(true);
  Fill(db.get(), Texts(rows));
  Stmt reindex(db.get(), "REINDEX ixText");
  for (auto _ : state) {
    Exec(db.get(), "BEGIN");
    reindex.Run();
    Exec(db.get(), "COMMIT");
  }
}

void DeleteFrontCase(benchmark::State& state, int rows) {
  const auto& texts = Texts(rows);
  for (auto _ : state) {
    state.PauseTiming();
    Db db = MakeTable(false);
    Fill(db.get(), texts);
    state.ResumeTiming();
    Exec(db.get(), "BEGIN");
    {
      // Rows get rowids 1..n in insertion order: ascending is the front first.
      Stmt erase(db.get(), "DELETE FROM t WHERE rowid = ?1");
      for (int id = 1; id <= rows; ++id) {
        erase.BindInt(1, id);
        erase.Run();
      }
    }
    Exec(db.get(), "COMMIT");
    state.PauseTiming();
    db.reset();
    state.ResumeTiming();
  }
}

void MemoCase(benchmark::State& state) {
  const std::string memo = MemoText();
  Db db = OpenMemory();
  Exec(db.get(), "CREATE TABLE m(id INTEGER PRIMARY KEY, body TEXT)");
  Exec(db.get(), "INSERT INTO m(id, body) VALUES(1, NULL)");
  Stmt write(db.get(), "UPDATE m SET body = ?1 WHERE id = 1");
  Stmt read(db.get(), "SELECT body FROM m WHERE id = 1");
  for (auto _ : state) {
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
    if (back.size() != memo.size()) state.SkipWithError("memo changed");
  }
}

}  // namespace

void AddSqliteCases(const std::vector<int>& rowCounts) {
  AddSideCases(Side::kSqlite,
               {AppendCase, WalkCase, LocateCase, RebuildCase, DeleteFrontCase, MemoCase},
               rowCounts);
}

}  // namespace bench

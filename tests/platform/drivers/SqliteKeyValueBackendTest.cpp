/*
 * Exercises the SQLite key-value store on real files in a temporary folder, checking results
 * through the backend itself, through plain SQLite connections and by comparing file bytes. The
 * fixture gives each test a store path, and the free helpers read bytes, run SQL and turn loaded
 * entries into a map so that row order does not matter. One parameterized suite puts a foreign or
 * damaged file at the path and expects it renamed with its bytes intact; another makes a good
 * store unwritable and expects it to stay readable. Several backends often share one path, so the
 * inner scopes matter: they decide which connection still holds the file when the next one opens.
 */
#include "platform/drivers/SqliteKeyValueBackend.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "support/Process.h"
#include "support/Unwritable.h"

namespace fs = std::filesystem;
using engine::KeyValueEntry;
using engine::LogCapture;
using engine::LogLevel;
using engine::SqliteKeyValueBackend;
using engine::StoredValue;
using Access = engine::SqliteKeyValueBackend::Access;

namespace {

// A file that cannot be opened reads as an empty string, so comparing with non-empty bytes also
// proves that the file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed before
// the function returns and the next reader sees all the bytes.
void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A repeated key would collapse into one entry here, with the last value winning. Tests that care
// about duplicates count the rows with SQL as well.
std::map<std::string, StoredValue> asMap(const std::vector<KeyValueEntry>& entries) {
  std::map<std::string, StoredValue> out;
  for (const auto& e : entries) out[e.key] = e.value;
  return out;
}

// Runs SQL on the file through a connection of our own, as a person with the sqlite3 tool would.
void runSql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT leaves only this helper; the calling test records the failure but carries on.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  // The message belongs to SQLite, so it is copied before being freed. The connection is closed
  // before the result is asserted, because a failing ASSERT returns at once and would leave the
  // file open.
  const std::string text = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Gives the first column of the first row as text, "NULL" for an SQL null, and an empty string
// when the file cannot be opened, the SQL is wrong or no row matches. Errors therefore show up as
// a mismatch in the caller's expectation.
std::string queryText(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW) {
      // The text lives inside the statement and dies with sqlite3_finalize, so it is copied into a
      // string first.
      const auto* text = sqlite3_column_text(stmt, 0);
      out = text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
    }
    // Must come before the close: sqlite3_close refuses while a statement is still open.
    // Finalizing a null statement, after a failed prepare, does nothing.
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return out;
}

class SqliteKeyValueBackendTest : public ::testing::Test {
 protected:
  // Quiet mode does not hide lines from LogCapture: tests below count captured lines while it is
  // on.
  void SetUp() override { engine::log::setQuiet(true); }
  void TearDown() override { engine::log::setQuiet(false); }

  testsupport::TempDir temp_;
  // Members are initialized in the order they are declared, so temp_ has to stay above dir_, and
  // dir_ above path_.
  fs::path dir_ = temp_.path();
  fs::path path_ = dir_ / "progress.sqlite3";
};

TEST_F(SqliteKeyValueBackendTest, EntriesSurviveReopeningAndAreCommittedAtOnce) {
  // The keys would break SQL glued together from strings (quotes, a closing bracket) or C-string
  // handling: the last one needs its explicit length of 10, as it would otherwise be cut to "nul".
  // The smallest int is spelled as a subtraction because 2147483648 does not fit in an int before
  // the minus is applied.
  const std::map<std::string, StoredValue> written = {
      {"TotalCoins", StoredValue::ofInt(1250)},
      {"Mode", StoredValue::ofInt(-2147483647 - 1)},
      {"SliderLockedValue0", StoredValue::ofFloat(0.1f)},
      {"Music", StoredValue::ofFloat(-3.5e-20f)},
      {"Privacy Policy Accepted", StoredValue::ofInt(1)},
      {"x'); DROP TABLE progress;--", StoredValue::ofInt(7)},
      {"caf\xc3\xa9 \"quoted\"", StoredValue::ofInt(3)},
      {"", StoredValue::ofInt(9)},
      {std::string("nul\0inside", 10), StoredValue::ofInt(4)},
  };
  {
    SqliteKeyValueBackend first(path_);
    ASSERT_TRUE(first.isOpen()) << first.lastError();
    // Stored as a float first and as an int afterwards, so replacing an entry has to change its
    // type along with its value.
    EXPECT_TRUE(first.write("TotalCoins", StoredValue::ofFloat(2.f)));  // replaced below
    for (const auto& [key, value] : written) ASSERT_TRUE(first.write(key, value)) << key;

    // A second connection sees the writes while the first is still open: nothing is buffered.
    SqliteKeyValueBackend second(path_, SqliteKeyValueBackend::Access::Read);
    auto seen = second.load();
    ASSERT_TRUE(seen.has_value()) << second.lastError();
    EXPECT_EQ(asMap(*seen), written);
  }
  SqliteKeyValueBackend reopened(path_);
  auto loaded = reopened.load();
  ASSERT_TRUE(loaded.has_value()) << reopened.lastError();
  EXPECT_EQ(asMap(*loaded), written);
  // An empty path means nothing was moved aside: the store recognised its own file.
  EXPECT_EQ(reopened.movedAsideTo(), fs::path());

  // The file is marked as ours, in WAL mode, and readable with plain SQL.
  EXPECT_EQ(queryText(path_, "PRAGMA application_id"),
            std::to_string(SqliteKeyValueBackend::kApplicationId));
  // WAL mode is recorded in the database file, so even this fresh connection reports it.
  EXPECT_EQ(queryText(path_, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(queryText(path_, "SELECT type || ' ' || value FROM progress WHERE key='TotalCoins'"),
            "int 1250");
  // Nine keys must give nine rows. The overwritten TotalCoins would make a tenth if a write added
  // a row instead of replacing one, which asMap would hide.
  EXPECT_EQ(queryText(path_, "SELECT count(*) FROM progress"), std::to_string(written.size()));
}

TEST_F(SqliteKeyValueBackendTest, CreatesMissingFoldersAndClearsAll) {
  // Neither "a" nor "a/b" exists yet; opening the backend has to create both.
  const fs::path nested = dir_ / "a" / "b" / "progress.sqlite3";
  SqliteKeyValueBackend backend(nested);
  ASSERT_TRUE(backend.isOpen()) << backend.lastError();
  ASSERT_TRUE(backend.write("Mode", StoredValue::ofInt(2)));
  ASSERT_TRUE(backend.clearAll());
  // Writing after clearAll shows that clearing empties the store but leaves it usable on the same
  // connection.
  ASSERT_TRUE(backend.write("TOUCH", StoredValue::ofInt(1)));
  SqliteKeyValueBackend again(nested, SqliteKeyValueBackend::Access::Read);
  auto loaded = again.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(asMap(*loaded), (std::map<std::string, StoredValue>{{"TOUCH", StoredValue::ofInt(1)}}));
}

// SQLite turns a bound NaN into NULL, so such a value could not be read back as a float. The write
// is refused, the error names the key and the earlier 0.5 stays in place.
TEST_F(SqliteKeyValueBackendTest, RefusesNonFiniteFloats) {
  SqliteKeyValueBackend backend(path_);
  ASSERT_TRUE(backend.write("Music", StoredValue::ofFloat(0.5f)));
  EXPECT_FALSE(backend.write("Music", StoredValue::ofFloat(std::nanf(""))));
  EXPECT_FALSE(backend.write("Music", StoredValue::ofFloat(INFINITY)));
  EXPECT_NE(backend.lastError().find("Music"), std::string::npos);
  auto loaded = backend.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(asMap(*loaded).at("Music"), StoredValue::ofFloat(0.5f));
}

// Each case leaves a file at the store path that must not be used or overwritten.
struct StrangerCase {
  const char* name;
  // Writes the stranger at the given path; it runs before any backend under test has opened that
  // path.
  void (*make)(const fs::path& path);
};

// A fixed pattern, so each run sees the same bytes: 11, 48, 85 and so on. The first byte already
// differs from the "S" that a SQLite file starts with.
void makeGarbage(const fs::path& path) {
  std::string bytes;
  for (int i = 0; i < 500; ++i) bytes += static_cast<char>((i * 37 + 11) % 256);
  writeFile(path, bytes);
}
void makeText(const fs::path& path) {
  writeFile(path, "TotalCoins=500\nMode=1\n");
}
// The length of 16 keeps the closing zero byte, which is part of SQLite's file signature; without
// it the string would stop at 15. The signature is right, but the rest of the header is absent.
void makeHeaderOnly(const fs::path& path) {
  writeFile(path, std::string("SQLite format 3\0", 16));
}
// A sound SQLite database that belongs to something else, so SQLite opens it without complaint and
// only the store's own checks can tell.
void makeOtherDatabase(const fs::path& path) {
  runSql(path, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('keep me');");
}
// Has the store's table name and column names but was not made by the store, so a check for the
// table alone would wrongly adopt it.
void makeOtherDatabaseWithProgressTable(const fs::path& path) {
  runSql(path,
         "CREATE TABLE progress(key TEXT, type TEXT, value); "
         "INSERT INTO progress VALUES('TotalCoins','int',5);");
}
// Starts as a real store. The inner braces close the backend before plain SQL changes the version
// number, so only user_version sets this file apart.
void makeNewerFormat(const fs::path& path) {
  { SqliteKeyValueBackend(path).write("TotalCoins", StoredValue::ofInt(5)); }
  runSql(path, "PRAGMA user_version=2");
}
// The file keeps the store's application id but loses its table: the mark alone must not be enough
// to accept it.
void makeWithoutTable(const fs::path& path) {
  { SqliteKeyValueBackend(path).write("TotalCoins", StoredValue::ofInt(5)); }
  runSql(path, "DROP TABLE progress");
}
void makeTruncatedStore(const fs::path& path) {
  { SqliteKeyValueBackend(path).write("TotalCoins", StoredValue::ofInt(5)); }
  // Adds 3000 rows so that the database spans many pages. Closing this last connection also moves
  // the WAL contents into the main file, so the size taken next covers them.
  runSql(path,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO progress SELECT 'SelectedLvlSomeLongModeName' || i, 'int', 1 FROM n");
  // Keeping the first third leaves a valid header that promises more pages than the file has.
  fs::resize_file(path, fs::file_size(path) / 3);
}

class NotOurDatabaseTest : public SqliteKeyValueBackendTest,
                           public ::testing::WithParamInterface<StrangerCase> {};

TEST_P(NotOurDatabaseTest, IsMovedAsideUntouchedAndAFreshStoreTakesItsPlace) {
  GetParam().make(path_);
  // Taken before the backend sees the file, as the reference for "untouched". The check below it
  // stops an empty reference from matching a file that is missing.
  const std::string original = readFile(path_);
  ASSERT_FALSE(original.empty());
  const fs::path aside = dir_ / "progress.sqlite3.not-a-store-1";

  // Created after the stranger is made, so that only lines logged by opening and using the store
  // are counted.
  LogCapture capture;
  {
    SqliteKeyValueBackend backend(path_);
    ASSERT_TRUE(backend.isOpen()) << backend.lastError();
    EXPECT_EQ(backend.movedAsideTo(), aside);
    auto loaded = backend.load();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->empty());
    ASSERT_TRUE(backend.write("TotalCoins", StoredValue::ofInt(42)));
  }
  // Compared after the backend has closed, so changes made on closing would show up too.
  EXPECT_EQ(readFile(aside), original);

  // An ASSERT, because the next line reads the first element and needs it to exist.
  ASSERT_EQ(capture.lines().size(), 1u);
  const auto& line = capture.lines()[0];
  EXPECT_EQ(line.level, LogLevel::Error);
  // The space after the path matters: the new name begins with the same path, so without the space
  // the search would be satisfied by the new name alone.
  EXPECT_NE(line.text.find(path_.string() + " "), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(aside.string()), std::string::npos) << line.text;

  // The fresh store is a normal store from now on.
  capture.clear();
  // A second opening must neither log nor move anything, and finds just the 42 written above.
  SqliteKeyValueBackend reopened(path_);
  auto loaded = reopened.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(asMap(*loaded),
            (std::map<std::string, StoredValue>{{"TotalCoins", StoredValue::ofInt(42)}}));
  EXPECT_TRUE(capture.lines().empty());
  EXPECT_EQ(readFile(aside), original);
}

// The case names become part of the test names, so they have to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Sqlite, NotOurDatabaseTest,
                         ::testing::Values(StrangerCase{"GarbageBytes", makeGarbage},
                                           StrangerCase{"Text", makeText},
                                           StrangerCase{"HeaderOnly", makeHeaderOnly},
                                           StrangerCase{"OtherDatabase", makeOtherDatabase},
                                           StrangerCase{"OtherDatabaseWithProgressTable",
                                                        makeOtherDatabaseWithProgressTable},
                                           StrangerCase{"NewerFormat", makeNewerFormat},
                                           StrangerCase{"WithoutTable", makeWithoutTable},
                                           StrangerCase{"TruncatedStore", makeTruncatedStore}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteKeyValueBackendTest, MovingAsideNeverClobbersAnEarlierStranger) {
  const fs::path first = dir_ / "progress.sqlite3.not-a-store-1";
  // Takes number 1, so the next stranger has to go to number 2 and leave this file alone.
  writeFile(first, "moved aside last week");
  makeGarbage(path_);
  const std::string garbage = readFile(path_);
  // A journal left next to the stranger goes with it, or it would be replayed into the new store.
  writeFile(dir_ / "progress.sqlite3-wal", "stale journal");

  SqliteKeyValueBackend backend(path_);
  ASSERT_TRUE(backend.isOpen()) << backend.lastError();
  const fs::path second = dir_ / "progress.sqlite3.not-a-store-2";
  EXPECT_EQ(backend.movedAsideTo(), second);
  EXPECT_EQ(readFile(first), "moved aside last week");
  EXPECT_EQ(readFile(second), garbage);
  // The "-wal" goes after the number because SQLite looks for a journal under the full database
  // name plus that suffix; the pair still matches after the move.
  EXPECT_EQ(readFile(dir_ / "progress.sqlite3.not-a-store-2-wal"), "stale journal");
  EXPECT_TRUE(backend.write("Mode", StoredValue::ofInt(1)));
}

TEST_F(SqliteKeyValueBackendTest, UnusablePathsFailWithoutTouchingAnything) {
  writeFile(dir_ / "file", "a regular file");
  fs::create_directory(path_);  // a folder where the store file should be
  // In the first path a regular file stands where a folder is needed, so the folders cannot be
  // created; in the second the store path itself is a folder.
  for (const fs::path& path : {dir_ / "file" / "progress.sqlite3", path_}) {
    SCOPED_TRACE(path.string());
    LogCapture capture;
    SqliteKeyValueBackend backend(path);
    // After a failed open each call has to report failure instead of using a missing connection,
    // and lastError must still explain why.
    EXPECT_FALSE(backend.isOpen());
    EXPECT_FALSE(backend.load().has_value());
    EXPECT_FALSE(backend.write("Mode", StoredValue::ofInt(1)));
    EXPECT_FALSE(backend.clearAll());
    EXPECT_FALSE(backend.lastError().empty());
    // Reporting is the store's business; the backend only explains.
    EXPECT_TRUE(capture.lines().empty());
  }
  EXPECT_EQ(readFile(dir_ / "file"), "a regular file");
  // Unlike a foreign file, a folder at the store path is not moved aside, and nothing is created
  // inside it.
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
}

TEST_F(SqliteKeyValueBackendTest, AWriteFailsWhileAnotherProcessHoldsTheLockAndWorksAfter) {
  SqliteKeyValueBackend backend(path_, SqliteKeyValueBackend::Access::Edit, 20);
  ASSERT_TRUE(backend.write("TotalCoins", StoredValue::ofInt(100)));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // A second connection in this process plays the other process. Its open transaction holds the
  // write lock until the COMMIT below.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(backend.write("TotalCoins", StoredValue::ofInt(150)));
  EXPECT_NE(backend.lastError().find("locked"), std::string::npos) << backend.lastError();
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);

  // The same backend object succeeds without being reopened, so a failed write must not leave it
  // in a broken state.
  EXPECT_TRUE(backend.write("TotalCoins", StoredValue::ofInt(150)));
  auto loaded = backend.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(asMap(*loaded).at("TotalCoins"), StoredValue::ofInt(150));
}

TEST_F(SqliteKeyValueBackendTest, RowsEditedByHandAreSkippedAndKeptInTheFile) {
  { SqliteKeyValueBackend(path_).write("TotalCoins", StoredValue::ofInt(10)); }
  // Eight rows, two of them usable: 3.0 is whole and loads as the int 3, and 7 loads as the float
  // 7. The others fail by kind or range: 5000000000 is above the int limit of 2147483647, and
  // 1e300 is far above the largest float, about 3.4e38.
  runSql(path_,
         "INSERT INTO progress VALUES('text','int','abc');"
         "INSERT INTO progress VALUES('tooBig','int',5000000000);"
         "INSERT INTO progress VALUES('half','int',2.5);"
         "INSERT INTO progress VALUES('wholeReal','int',3.0);"
         "INSERT INTO progress VALUES('intAsFloat','float',7);"
         "INSERT INTO progress VALUES('hugeFloat','float',1e300);"
         "INSERT INTO progress VALUES('blob','float',x'00');"
         // Breaks the table's CHECK, which the file check reports: still only this row is bad.
         "PRAGMA ignore_check_constraints=1;"
         "INSERT INTO progress VALUES('badType','string',5);");
  LogCapture capture;
  SqliteKeyValueBackend backend(path_);
  auto loaded = backend.load();
  ASSERT_TRUE(loaded.has_value()) << backend.lastError();
  EXPECT_EQ(asMap(*loaded), (std::map<std::string, StoredValue>{
                                {"TotalCoins", StoredValue::ofInt(10)},
                                {"wholeReal", StoredValue::ofInt(3)},
                                {"intAsFloat", StoredValue::ofFloat(7.f)},
                            }));
  // The quotes are part of the search, so a line counts only when it names exactly that key.
  for (const char* skipped :
       {"\"text\"", "\"tooBig\"", "\"half\"", "\"hugeFloat\"", "\"blob\"", "\"badType\""}) {
    EXPECT_EQ(capture.count(skipped), 1) << skipped;
  }
  EXPECT_EQ(capture.count("unknown type 'string'"), 1);
  // Six skipped rows give six lines, so the usable rows and the opening itself log nothing.
  EXPECT_EQ(capture.lines().size(), 6u);
  // Bad rows do not make the file a stranger; it stays in place.
  EXPECT_EQ(backend.movedAsideTo(), fs::path());
  EXPECT_FALSE(fs::exists(dir_ / "progress.sqlite3.not-a-store-1"));
  EXPECT_TRUE(backend.write("TotalCoins", StoredValue::ofInt(11)));
  // One original row plus eight inserted by hand: the skipped ones are still there, and writing
  // TotalCoins again replaced its row.
  EXPECT_EQ(queryText(path_, "SELECT count(*) FROM progress"), "9");
}

TEST_F(SqliteKeyValueBackendTest, AGroupOfWritesIsSavedWholeOrNotAtAll) {
  SqliteKeyValueBackend backend(path_);
  ASSERT_TRUE(backend.write("TotalCoins", StoredValue::ofInt(1000)));
  // The second entry fails after the first was written inside the transaction.
  EXPECT_FALSE(backend.writeAll({{"TotalCoins", StoredValue::ofInt(1550)},
                                 {"SliderLockedValue0", StoredValue::ofFloat(std::nanf(""))}}));
  // Read through a separate connection, so this is what is committed: 1000 rather than 1550, and
  // still one row.
  EXPECT_EQ(queryText(path_, "SELECT value FROM progress WHERE key='TotalCoins'"), "1000");
  EXPECT_EQ(queryText(path_, "SELECT count(*) FROM progress"), "1");

  // Uses the same backend after the failed group, so that group's transaction must have been ended
  // for this one to start.
  ASSERT_TRUE(backend.writeAll({{"TotalCoins", StoredValue::ofInt(1550)},
                                {"SliderLockedValue0", StoredValue::ofFloat(0.5f)},
                                {"SelectedLvlCarrerMode1", StoredValue::ofInt(1)}}));
  SqliteKeyValueBackend reader(path_, Access::Read);
  auto loaded = reader.load();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(asMap(*loaded), (std::map<std::string, StoredValue>{
                                {"SelectedLvlCarrerMode1", StoredValue::ofInt(1)},
                                {"SliderLockedValue0", StoredValue::ofFloat(0.5f)},
                                {"TotalCoins", StoredValue::ofInt(1550)}}));
  EXPECT_FALSE(reader.write("TotalCoins", StoredValue::ofInt(1)));  // a reader only reads
}

TEST_F(SqliteKeyValueBackendTest, AGameHoldsTheStoreAndOthersOnlyRead) {
  {
    SqliteKeyValueBackend game(path_, Access::Play);
    ASSERT_TRUE(game.isOpen()) << game.lastError();
    EXPECT_TRUE(game.whyReadOnly().empty());
    ASSERT_TRUE(game.write("TotalCoins", StoredValue::ofInt(1550)));

    // A second game opens successfully but only for reading. It can load what the first one wrote,
    // while its own writes and clearing fail.
    SqliteKeyValueBackend second(path_, Access::Play);
    ASSERT_TRUE(second.isOpen()) << second.lastError();
    EXPECT_TRUE(second.heldByAnother());
    EXPECT_NE(second.whyReadOnly().find("another game is running on " + path_.string()),
              std::string::npos)
        << second.whyReadOnly();
    auto seen = second.load();
    ASSERT_TRUE(seen.has_value()) << second.lastError();
    EXPECT_EQ(asMap(*seen).at("TotalCoins"), StoredValue::ofInt(1550));
    EXPECT_FALSE(second.write("TotalCoins", StoredValue::ofInt(2100)));
    EXPECT_FALSE(second.clearAll());

    // An editor is refused outright while a game holds the store, where a second game falls back
    // to reading.
    SqliteKeyValueBackend edit(path_, Access::Edit);
    EXPECT_FALSE(edit.isOpen());
    EXPECT_TRUE(edit.heldByAnother());
    EXPECT_NE(edit.lastError().find("a game is running"), std::string::npos) << edit.lastError();
    EXPECT_FALSE(edit.write("TotalCoins", StoredValue::ofInt(5)));

    SqliteKeyValueBackend reader(path_, Access::Read);
    auto read = reader.load();
    ASSERT_TRUE(read.has_value()) << reader.lastError();
    EXPECT_EQ(asMap(*read).at("TotalCoins"), StoredValue::ofInt(1550));
    // Still the first game's value: none of the refused writes reached the file.
    EXPECT_EQ(queryText(path_, "SELECT value FROM progress WHERE key='TotalCoins'"), "1550");
  }
  // Closing lets go of the hold.
  SqliteKeyValueBackend edit(path_, Access::Edit);
  ASSERT_TRUE(edit.isOpen()) << edit.lastError();
  EXPECT_TRUE(edit.write("TotalCoins", StoredValue::ofInt(5)));
}

// Each case makes an existing store readable but not writable while it lives.
struct UnwritableCase {
  const char* name;
  bool heldAgainstRoot;  // whether the way stops root too
  // Returns the restriction as an object that works by staying alive. shared_ptr<void> lets the
  // cases return different types and still runs the right destructor.
  std::shared_ptr<void> (*make)(const fs::path& dir, const fs::path& file);
};

// Found by GoogleTest when it prints the parameter; without it, failures would show the struct as
// raw bytes.
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class UnwritableStoreTest : public SqliteKeyValueBackendTest,
                            public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableStoreTest, IsReadReadOnlyAndLeftAsItWas) {
  // Root passes permission checks, so the cases that rely on permission bits would prove nothing
  // there.
  if (!GetParam().heldAgainstRoot && ::geteuid() == 0) GTEST_SKIP() << "root writes regardless";
  {
    // Closed before the bytes are read, so the snapshot is of a finished store with no open
    // connection.
    SqliteKeyValueBackend setup(path_);
    ASSERT_TRUE(setup.writeAll({{"TotalCoins", StoredValue::ofInt(1000)},
                                {"SliderLockedValue0", StoredValue::ofFloat(0.5f)}}));
  }
  const std::map<std::string, StoredValue> stored = {
      {"SliderLockedValue0", StoredValue::ofFloat(0.5f)}, {"TotalCoins", StoredValue::ofInt(1000)}};
  const std::string bytes = readFile(path_);

  std::optional<std::vector<KeyValueEntry>> played, read;
  // Each starting value is the opposite of what is expected below, so a step that never ran cannot
  // pass. The results are gathered while the restriction holds and checked after it is gone.
  bool playOpen = false, playWrote = true, editOpen = true, editWrote = true;
  std::string why, editError;
  {
    auto unwritable = GetParam().make(dir_, path_);
    {
      // The game has a scope of its own because an editor is refused while a game is running. Left
      // open, it would make the editor fail for the wrong reason.
      SqliteKeyValueBackend game(path_, Access::Play);
      playOpen = game.isOpen();
      played = game.load();
      playWrote = game.write("TotalCoins", StoredValue::ofInt(1550));
      why = game.whyReadOnly();
    }
    SqliteKeyValueBackend edit(path_, Access::Edit);
    editOpen = edit.isOpen();
    editWrote = edit.write("TotalCoins", StoredValue::ofInt(5));
    editError = edit.lastError();
    SqliteKeyValueBackend reader(path_, Access::Read);
    read = reader.load();
  }
  // Play and Edit differ here too: the game opens, reads and gives its reason in whyReadOnly,
  // while the editor does not open at all.
  EXPECT_TRUE(playOpen);
  ASSERT_TRUE(played.has_value());
  EXPECT_EQ(asMap(*played), stored);
  EXPECT_FALSE(playWrote);
  EXPECT_NE(why.find(path_.string()), std::string::npos) << why;
  EXPECT_FALSE(editOpen);
  EXPECT_FALSE(editWrote);
  EXPECT_FALSE(editError.empty());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(asMap(*read), stored);
  EXPECT_EQ(readFile(path_), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Sqlite, UnwritableStoreTest,
    ::testing::Values(
        UnwritableCase{"FullDisk", true,
                       [](const fs::path&, const fs::path&) -> std::shared_ptr<void> {
                         return std::make_shared<testsupport::NoFileGrowth>();
                       }},
        UnwritableCase{"ReadOnlyFolder", false,
                       [](const fs::path& dir, const fs::path&) -> std::shared_ptr<void> {
                         // SQLite keeps extra files beside a WAL database, and without write
                         // permission on the folder they cannot be created.
                         return std::make_shared<testsupport::NoWritePermission>(dir);
                       }},
        UnwritableCase{"ReadOnlyFile", false,
                       [](const fs::path&, const fs::path& file) -> std::shared_ptr<void> {
                         return std::make_shared<testsupport::NoWritePermission>(file);
                       }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

/*
 * Tests the memory stream's position and size rules, and the file stream's open modes, error
 * messages and read behaviour. Contents are checked by reading them back through ReadAll. Each
 * file test runs in its own folder named after the test, emptied before and removed after, so one
 * test never sees another's files.
 */
#include "framework/core/file_stream.h"
#include "framework/core/streams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "framework/core/exceptions.h"
#include "testing/temp_path.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// Reads from the start, whatever the current position, and raises if fewer than Size bytes come
// back.
std::string ReadAll(TStream& s) {
  std::string text(static_cast<size_t>(s.Size()), '\0');
  s.SetPosition(0);
  s.ReadBuffer(text.data(), static_cast<std::int32_t>(text.size()));
  return text;
}

TEST(Streams, MemoryStreamReadsWritesAndSeeks) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.Size(), 5);
  EXPECT_EQ(m.Position(), 5);
  // Two back from the end of five bytes is position 3, so the next read gets the "lo" of "hello".
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 3);
  char two[2];
  EXPECT_EQ(m.Read(two, 10), 2);  // only what is left
  EXPECT_EQ(std::string(two, 2), "lo");
  EXPECT_EQ(m.Read(two, 1), 0);
  EXPECT_THROW(m.ReadBuffer(two, 1), EReadError);

  m.SetPosition(7);  // past the end: the gap is zero-filled by the next write
  m.WriteBuffer("!", 1);
  EXPECT_EQ(ReadAll(m), std::string("hello\0\0!", 8));
  // The write at 7 left 8 bytes with the position at 8; cutting to 4 also pulls the position back
  // to 4.
  m.SetSize(4);
  EXPECT_EQ(ReadAll(m), "hell");

  m.SetPosition(-3);  // before the start nothing is read or written
  EXPECT_EQ(m.Write("x", 1), 0);
  EXPECT_EQ(m.Read(two, 1), 0);
  EXPECT_EQ(m.Read(two, -1), 0);

  TMemoryStream copy;
  m.SetPosition(1);
  EXPECT_EQ(copy.CopyFrom(m, 2), 2);
  EXPECT_EQ(ReadAll(copy), "el");
  // copy's position is 2 after ReadAll, so the four source bytes "hell" follow the earlier "el".
  EXPECT_EQ(copy.CopyFrom(m, 0), 4);  // the whole source from its start
  EXPECT_EQ(ReadAll(copy), "elhell");
  m.SetPosition(3);
  // Only one byte is left after position 3, so asking for 5 raises.
  EXPECT_THROW(copy.CopyFrom(m, 5), EReadError);
  EXPECT_THROW(m.SetSize(std::int64_t{1} << 40), EStreamError);
  // This position exceeds the 32-bit limit, so Write raises before computing the end. One more
  // step from here overflows the seek.
  m.Seek(std::numeric_limits<std::int64_t>::max(), TSeekOrigin::soBeginning);
  EXPECT_THROW(m.Write("x", 1), EStreamError);
  EXPECT_THROW(m.Seek(1, TSeekOrigin::soCurrent), EStreamError);
}

TEST(Streams, MemoryStreamAssignReplacesTheContentAndWritesAppendOrOverwrite) {
  TMemoryStream m;
  m.WriteBuffer("old content", 11);
  m.Assign("abc", 3);
  EXPECT_EQ(m.Position(), 0);
  EXPECT_EQ(ReadAll(m), "abc");
  m.SetPosition(1);
  // Position 1 of 3 bytes is inside the content: "bc" is overwritten and the stream grows to 4.
  m.WriteBuffer("XYZ", 3);  // over the end and past it
  EXPECT_EQ(ReadAll(m), "aXYZ");
  m.SetPosition(4);
  m.WriteBuffer("!", 1);  // at the end
  EXPECT_EQ(ReadAll(m), "aXYZ!");
  m.Assign(nullptr, 0);
  EXPECT_EQ(m.Size(), 0);
  // The size check comes before any byte of the 2-byte source is read.
  EXPECT_THROW(m.Assign("x", std::int64_t{1} << 40), EStreamError);
}

class FileStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ::testing::ProcessTempPath("file_stream_" +
                                         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left by an earlier run of the same test.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const char* name) { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(FileStreamTest, CreatesWritesAppendsAndReads) {
  const std::string name = Path("data.csv");
  {
    TFileStream out(name, fmCreate);
    out.WriteBuffer("Příjemce,1\r\n", 12);
  }
  {
    // Opening for reading and writing keeps the content; seeking to the end makes the write an
    // append.
    TFileStream append(name, fmOpenReadWrite | fmShareDenyWrite);
    append.Seek(0, TSeekOrigin::soEnd);
    append.WriteBuffer("x", 1);
  }
  {
    TFileStream in(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(in.Size(), 13);
    EXPECT_EQ(ReadAll(in), "Příjemce,1\r\nx");
    char c;
    EXPECT_EQ(in.Read(&c, 1), 0);
    EXPECT_THROW(in.WriteBuffer("y", 1), EWriteError);  // opened for reading only
  }

  {
    TFileStream again(name, fmCreate);  // an existing file is emptied
    EXPECT_EQ(again.Size(), 0);
    again.WriteBuffer("abcdef", 6);
    // SetSize cuts the file itself, so the later load into memory sees only "abc".
    again.SetSize(3);
    EXPECT_EQ(ReadAll(again), "abc");
  }
  TMemoryStream m;
  m.LoadFromFile(name);
  EXPECT_EQ(ReadAll(m), "abc");
  m.SaveToFile(Path("copy.bin"));
  EXPECT_EQ(fs::file_size(Path("copy.bin")), 3u);
}

TEST_F(FileStreamTest, OpenAndCreateFailuresNameTheFile) {
  const std::string missing = Path("missing.dat");
  const std::string noFolder = Path("no folder") + "/x.dat";
  try {
    TFileStream s(missing, fmOpenRead | fmShareDenyWrite);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file " + missing);
  }
  try {
    TFileStream s(noFolder, fmCreate);
    FAIL();
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file " + noFolder);
  }
  EXPECT_THROW(TFileStream(missing, fmOpenReadWrite), EFileStreamError);
}

// A file made new never opens what holds its name already: a file, a
// folder, or (natively) a link, even one that points nowhere.
TEST_F(FileStreamTest, CreateNewTakesOnlyAFreeName) {
  const std::string taken = Path("taken.dat");
  { TFileStream f(taken, fmCreate); f.WriteBuffer("old", 3); }
  std::vector<std::string> names = {taken, folder_.string()};
#if !defined(_WIN32)
  // The link's target does not exist, so only the link itself holds the name.
  fs::create_symlink(Path("nowhere.dat"), Path("link.dat"));
  names.push_back(Path("link.dat"));
#endif
  for (const std::string& name : names) {
    try {
      TFileStream s(name, fmCreateNew);
      ADD_FAILURE() << name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Cannot create file " + name);
    }
  }
  // None of the refused attempts changed the existing file or created the link's target.
  EXPECT_EQ(fs::file_size(taken), 3u);
  EXPECT_FALSE(fs::exists(Path("nowhere.dat")));
  {
    TFileStream s(Path("free.dat"), fmCreateNew);
    s.WriteBuffer("new", 3);
    EXPECT_EQ(ReadAll(s), "new");
  }
  EXPECT_EQ(fs::file_size(Path("free.dat")), 3u);
}

// A read the system refuses is an error, never the end of the file: a
// reader would take what it got so far for the whole content.
TEST_F(FileStreamTest, ReadErrorsRaise) {
  const std::string name = Path("write-only.dat");
  { TFileStream create(name, fmCreate); create.WriteBuffer("abc", 3); }
  TFileStream writeOnly(name, fmOpenWrite | fmShareDenyNone);
  char buffer[4];
  try {
    // The handle allows no reading, and that failure must raise rather than return 0 as it would
    // at the end.
    writeOnly.Read(buffer, 3);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Stream read error");
  }
  EXPECT_THROW(writeOnly.ReadBuffer(buffer, 3), EReadError);
  TFileStream reader(name, fmOpenRead | fmShareDenyNone);
  // A zero count reads nothing, even on a readable file.
  EXPECT_EQ(reader.Read(buffer, 0), 0);
  EXPECT_EQ(reader.Read(buffer, 4), 3);
  EXPECT_EQ(reader.Read(buffer, 4), 0);  // the end is no error
}

#if defined(_WIN32)
TEST_F(FileStreamTest, ShareModesKeepOtherWritersOut) {
  const std::string name = Path("shared.dat");
  { TFileStream create(name, fmCreate); }
  TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite));
  // The open reader denies writers, so this writer is refused even though it shares everything.
  // The file held through fmCreate admits no reader at all.
  EXPECT_THROW(TFileStream(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
  TFileStream exclusive(Path("exclusive.dat"), fmCreate);
  EXPECT_THROW(TFileStream(Path("exclusive.dat"), fmOpenRead | fmShareDenyNone), EFOpenError);
}
#endif

}  // namespace
}  // namespace fw

/*
 * Checks how text travels between file bytes and a buffer of lines, how files are saved and read
 * back on disk, and how text is made printable for messages. The buffer tests load bytes, compare
 * the lines in between and then compare the bytes that would be saved. The file tests each work in
 * a temporary folder of their own, so they share no paths and can count what a save leaves behind.
 * Expected file errors are built with Quoted, so a change in its quoting shows up in them as well.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/text_buffer.h"
#include "app/text_file.h"
#include "quellon/message_text.h"

namespace quellon {
namespace {

// A folder of its own for a test, removed with everything in it afterwards.
class ScratchDir {
 public:
  // mkdtemp replaces the six X's in the string's own buffer, so pattern holds the real folder name
  // afterwards. On failure path_ stays empty, which isValid reports.
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quellon-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor. An empty
  // path_ means no folder was made, so nothing is removed.
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  bool isValid() const { return !path_.empty(); }
  std::string path() const { return path_; }
  std::string filePath(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Counts regular files directly in the folder; subfolders are neither counted nor entered.
std::size_t FilesIn(const std::string& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.is_regular_file() ? 1 : 0;
  return count;
}

// A buffer without lines gives an empty vector, which differs from one holding a single empty
// line.
std::vector<std::string> Lines(const TextBuffer& b) {
  std::vector<std::string> out;
  for (int i = 0; i < b.LineCount(); ++i) out.push_back(b.Line(i));
  return out;
}

TEST(TextBufferTest, LoadingAndSavingBytes) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::string saved;
  };
  // Loading accepts CR LF, LF or CR as a break and saving writes CR LF for each. Whether the last
  // line had a break survives the round trip: "a" stays "a", while "a\n" becomes "a\r\n". The
  // byte-order mark literal is split because a hex escape would otherwise take in the digits of
  // 244.
  const std::vector<Case> cases = {
      {"empty", "", {}, ""},
      {"one line without break", "a", {"a"}, "a"},
      {"one final break adds no line", "a\n", {"a"}, "a\r\n"},
      {"two final breaks add an empty line", "a\n\n", {"a", ""}, "a\r\n\r\n"},
      {"only a break", "\n", {""}, "\r\n"},
      {"CR LF, LF and CR", "1\r\n2\n3\r4", {"1", "2", "3", "4"}, "1\r\n2\r\n3\r\n4"},
      {"CR CR is two breaks", "1\r\r2\r", {"1", "", "2"}, "1\r\n\r\n2\r\n"},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "244 249\n",
       {"244 249"},
       "244 249\r\n"},
      {"tabs and other bytes kept", "1\t2\xFF\n", {"1\t2\xFF"}, "1\t2\xFF\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextBuffer b;
    // Loading must replace both this line and its final break; otherwise the case "a" would be
    // saved with a break it never had.
    b.Append("left over");
    b.SetFromFileBytes(c.file);
    EXPECT_EQ(Lines(b), c.lines);
    EXPECT_EQ(b.FileBytes(), c.saved);
  }
}

// An unfinished last line gets its break before the appended one, so the two texts don't run
// together.
TEST(TextBufferTest, AppendedTextEndsWithABreak) {
  TextBuffer b;
  b.SetFromFileBytes("no break");
  b.Append("second");
  EXPECT_EQ(b.FileBytes(), "no break\r\nsecond\r\n");
  b.Clear();
  EXPECT_EQ(b.LineCount(), 0);
  EXPECT_EQ(b.FileBytes(), "");
}

TEST(TextFileTest, SaveReplacesTheFileWholeAndReadsBack) {
  ScratchDir dir;
  // With an empty folder path the file name would become "/results.txt", outside the scratch
  // folder.
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.filePath("results.txt");
  SaveFileBytes(path, "old report\r\n");
#if defined(__unix__)
  // The struct keyword is needed because a function is also called stat.
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
#endif
  SaveFileBytes(path, "new\r\n");
#if defined(__unix__)
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // Written beside the target and renamed into place: a new file, never a truncated old one.
  EXPECT_NE(before.st_ino, after.st_ino);
#endif
  EXPECT_EQ(ReadDataFileBytes(path), "new\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file left";
}

TEST(TextFileTest, ErrorsNameTheFile) {
  ScratchDir dir;
  const std::string missing = dir.filePath("missing.txt");
  const std::string inMissingFolder = dir.filePath("no/such/folder/r.txt");
  try {
    ReadDataFileBytes(missing);
    // Reached only when nothing was thrown; without it a silent success would pass the test.
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Unable to open file " + Quoted(missing));
  }
  EXPECT_THROW(ReadDataFileBytes(dir.path()), FileError) << "a folder is no file";
  try {
    SaveFileBytes(inMissingFolder, "x");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Unable to create file " + Quoted(inMissingFolder) + ": no such folder");
  }
  EXPECT_THROW(SaveFileBytes(dir.path(), "x"), FileError);
}

TEST(TextFileTest, DataFilesAreReadUpToTheLimit) {
  ScratchDir dir;
  const std::string path = dir.filePath("data.txt");
  // The message names 1 GiB whatever limit the call passes, here 999 and 100000 bytes.
  const std::string tooLarge =
      "Data file " + Quoted(path) + " is too large: at most 1 GiB is read.";
  SaveFileBytes(path, std::string(1000, '7'));
  EXPECT_EQ(ReadDataFileBytes(path, 1000).size(), 1000u) << "exactly the limit is read";
  try {
    ReadDataFileBytes(path, 999);
    FAIL() << "one byte beyond the limit";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), tooLarge);
  }
#if defined(__unix__)
  // A stream has no size to look at: reading stops one byte past the limit.
  EXPECT_EQ(ReadDataFileBytes("/dev/null", 10), "");
  try {
    ReadDataFileBytes("/dev/zero", 100000);
    FAIL() << "an endless stream";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Data file \"/dev/zero\" is too large: at most 1 GiB is read.");
  }
#endif
}

TEST(MessageTextTest, QuotedTextIsOnePrintableLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // Bytes that can't be shown become \x and two uppercase hex digits, one escape per byte, so the
  // valid two-byte character C2 9B gives two escapes. A lone lead byte such as the final C3 is
  // escaped too.
  const std::vector<Case> cases = {
      {"plain", "24x9", "24x9"},
      {"UTF-8 letters stay", "Müller 反応", "Müller 反応"},
      {"controls and line breaks", "a\tb\r\nc\x7f", "a\\x09b\\x0D\\x0Ac\\x7F"},
      {"terminal escape", "\x1b]0;x\x07", "\\x1B]0;x\\x07"},
      {"C1 control and line separator", "\xc2\x9b\xe2\x80\xa8", "\\xC2\\x9B\\xE2\\x80\\xA8"},
      {"bytes that are not UTF-8", "a\xff\xc3", "a\\xFF\\xC3"},
      {"overlong encoding", "\xc0\xaf", "\\xC0\\xAF"},
      {"40 characters are kept whole", std::string(40, 'x'), std::string(40, 'x')},
      {"41 are cut", std::string(41, 'x'), std::string(40, 'x') + "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableText(c.text), c.shown) << c.name;
  // Each ü takes two bytes, so the limit must count characters: 40 of them are 80 bytes, and a
  // limit of 40 bytes would keep only 20.
  std::string umlauts;
  for (int i = 0; i < 45; ++i) umlauts += "ü";
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "ü";
  EXPECT_EQ(Quoted(umlauts), "\"" + forty + "...\"") << "never cut inside a character";
}

}  // namespace
}  // namespace quellon

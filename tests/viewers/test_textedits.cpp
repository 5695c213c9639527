// Editing the text viewer's document: the pieces laid over the file agree
// with a plain string under random edits and undo/redo, and saving writes
// the document in its encoding with its mark, leaving the file whole when
// the save fails.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include <wx/wfstream.h>

#include "filesystem/engine_util.h"
#include "filesystem/fs_test_util.h"
#include "viewers/textsource.h"

namespace {

std::unique_ptr<CTextSource> OpenSource(const std::string& path) {
  std::unique_ptr<wxInputStream> stream(new wxFileInputStream(path));
  return std::make_unique<CTextSource>(std::move(stream), wxString::FromUTF8(path));
}

std::wstring Text(CTextSource& source, std::vector<uint32_t>* offsets = nullptr) {
  std::wstring text;
  source.Decode(source.GetTextStart(), source.GetSize(), text, offsets);
  return text;
}

// Byte offset of a character index of the decoded text.
int64_t OffsetOf(CTextSource& source, size_t index) {
  std::vector<uint32_t> offsets;
  Text(source, &offsets);
  return source.GetTextStart() + offsets[index];
}

}  // namespace

// Random inserts, deletes, replacements, undos and redos, on a file in each
// of three encodings, against a plain string that does the same; the file's
// bytes are read only through the pieces, and typing joins into one step.
TEST(TextEditsTest, PiecesAgreeWithAPlainStringUnderRandomEdits) {
  pvx_test::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    int encoding;
    std::wstring text;
  } files[] = {
      {"utf8",
       "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F"
       "e\nzweite Zeile\r\nend",
       TEXT_ENC_UTF8, L"Gr\u00FC\u00DFe\nzweite Zeile\r\nend"},
      {"utf16",
       std::string("\xFF\xFE"
                   "a\0b\0\n\0c\0",
                   10),
       TEXT_ENC_UTF16LE, L"ab\nc"},
      {"ansi", "caf\xE9 au lait\n", TEXT_ENC_ANSI, L"caf\u00E9 au lait\n"},
  };
  const wchar_t alphabet[] = L"ab\n \u00E9x";
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = dir.file(file.name);
    pvx_test::write_file(path, file.bytes);
    auto source = OpenSource(path);
    ASSERT_EQ(source->GetEncoding(), file.encoding);
    ASSERT_EQ(Text(*source), file.text);
    std::mt19937 random(7);
    // The model: each state the edits went through, and where undo stands.
    std::vector<std::wstring> states{file.text};
    size_t current = 0;
    for (int round = 0; round < 400; ++round) {
      const std::wstring& model = states[current];
      const int what = static_cast<int>(random() % 10);
      if (what < 2 && current > 0) {
        ASSERT_TRUE(source->Undo(nullptr, nullptr));
        --current;
      } else if (what < 3 && current + 1 < states.size()) {
        ASSERT_TRUE(source->Redo(nullptr, nullptr));
        ++current;
      } else {
        const size_t from = random() % (model.size() + 1);
        const size_t length = std::min<size_t>(random() % 4, model.size() - from);
        std::wstring insert;
        for (size_t n = random() % 4; n > 0; --n) insert += alphabet[random() % 6];
        if (length == 0 && insert.empty()) continue;
        ASSERT_TRUE(
            source->ReplaceText(OffsetOf(*source, from), OffsetOf(*source, from + length), insert));
        std::wstring next = model;
        next.replace(from, length, insert);
        states.resize(current + 1);
        states.push_back(next);
        ++current;
      }
      ASSERT_EQ(Text(*source), states[current]) << "round " << round;
      EXPECT_EQ(source->IsModified(), states[current] != file.text || current != 0);
    }
    // Undo all the way gives the file back, byte for byte.
    while (source->Undo(nullptr, nullptr)) {
    }
    EXPECT_FALSE(source->IsModified());
    EXPECT_FALSE(source->IsEdited());
  }

  // Typing letter by letter is one undo step; an edit elsewhere is another.
  const std::string path = dir.file("typing.txt");
  pvx_test::write_file(path, "hello\n");
  auto source = OpenSource(path);
  int64_t end = 5;
  for (const wchar_t* c : {L"a", L"b", L"c"})
    ASSERT_TRUE(source->ReplaceText(end, end, c, true, &end));
  EXPECT_EQ(Text(*source), L"helloabc\n");
  ASSERT_TRUE(source->ReplaceText(0, 1, L"J"));
  ASSERT_TRUE(source->Undo(nullptr, nullptr));
  EXPECT_EQ(Text(*source), L"helloabc\n");
  int64_t from = 0, to = 0;
  ASSERT_TRUE(source->Undo(&from, &to));
  EXPECT_EQ(Text(*source), L"hello\n");
  EXPECT_EQ(from, 5);
  // A character the encoding cannot hold changes nothing.
  pvx_test::write_file(path, "caf\xE9\n");
  auto latin = OpenSource(path);
  latin->SetEncoding(TEXT_ENC_LATIN1);
  EXPECT_FALSE(latin->ReplaceText(0, 0, L"\u4E2D"));
  EXPECT_FALSE(latin->IsModified());
}

// Saving writes the document in its encoding, with the mark the file had,
// and keeps the bytes that are no valid text; saved, it is no longer
// modified, and the file read again shows the edits.
TEST(TextEditsTest, SavesInTheDocumentsEncodingWithItsMark) {
  pvx_test::TempDir dir;
  const struct {
    const char* name;
    std::string bytes;
    std::wstring insert;
    std::string saved;
  } cases[] = {
      {"utf8 with mark", "\xEF\xBB\xBFx\xFFy\n", L"\u00E9", "\xEF\xBB\xBF\xC3\xA9x\xFFy\n"},
      {"utf16le with mark", std::string("\xFF\xFEx\0\n\0", 6), L"\u00E9",
       std::string("\xFF\xFE\xE9\0x\0\n\0", 8)},
      {"ansi", "caf\xE9\n", L"\u00E9",
       "\xE9"
       "caf\xE9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("save.txt");
    pvx_test::write_file(path, c.bytes);
    auto source = OpenSource(path);
    ASSERT_TRUE(source->ReplaceText(source->GetTextStart(), source->GetTextStart(), c.insert));
    int error = 0;
    bool inPlace = true;
    ASSERT_TRUE(SaveTextSource(*source, wxString::FromUTF8(path), &error, &inPlace)) << error;
    EXPECT_FALSE(inPlace);
    EXPECT_EQ(pvx_test::read_file(path), c.saved);
    // The document still reads the old file's unchanged parts (it was
    // replaced, not overwritten), and a second save gives the same bytes.
    source->MarkSaved();
    EXPECT_FALSE(source->IsModified());
    ASSERT_TRUE(SaveTextSource(*source, wxString::FromUTF8(path), &error, &inPlace));
    EXPECT_EQ(pvx_test::read_file(path), c.saved);
    auto again = OpenSource(path);
    EXPECT_EQ(Text(*again), Text(*source));
  }

  // A file with a second name is written where it lies, so both names see
  // the edit; the document's unchanged parts came from a copy taken first.
  const std::string path = dir.file("linked.txt"), other = dir.file("other.txt");
  pvx_test::write_file(path, std::string(300000, 'a') + "\n");
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  auto source = OpenSource(path);
  ASSERT_TRUE(source->ReplaceText(1, 1, L"B"));
  int error = 0;
  bool inPlace = false;
  ASSERT_TRUE(SaveTextSource(*source, wxString::FromUTF8(path), &error, &inPlace)) << error;
  EXPECT_TRUE(inPlace);
  EXPECT_EQ(pvx_test::read_file(other), "aB" + std::string(299999, 'a') + "\n");
}

// A save that cannot write into the folder fails, says why, and leaves the
// file as it was, byte for byte; the edits stay.
TEST(TextEditsTest, AFailedSaveKeepsTheFileAndTheEdits) {
  pvx_test::TempDir dir;
  chmod(dir.path().c_str(), 0755);  // the unprivileged user reaches into it
  const std::string folder = dir.file("locked");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/keep.txt";
  const std::string original = "first line\nsecond line\n";
  pvx_test::write_file(path, original);
  chmod(path.c_str(), 0644);
  // The folder and the file belong to the unprivileged user, who then
  // takes away its own right to write into the folder.
  EXPECT_TRUE(pvx_test::run_unprivileged(
      [&] {
        if (chmod(folder.c_str(), 0555) != 0) return false;
        auto source = OpenSource(path);
        if (!source->ReplaceText(0, 5, L"changed")) return false;
        int error = 0;
        bool inPlace = false;
        const bool saved = SaveTextSource(*source, wxString::FromUTF8(path), &error, &inPlace);
        return !saved && error == EACCES && source->IsModified() &&
               pvx_test::read_file(path) == original;
      },
      {folder, path}));
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(pvx_test::read_file(path), original);
  // No scratch file was left beside it.
  int entries = 0;
  if (DIR* listing = opendir(folder.c_str())) {
    while (dirent* entry = readdir(listing))
      if (entry->d_name[0] != '.' || (entry->d_name[1] && entry->d_name[1] != '.')) ++entries;
    closedir(listing);
  }
  EXPECT_EQ(entries, 1);
}

// A 2 GiB file (sparse) is edited at its middle and its end without being
// read whole: the cache stays a few blocks, the edit reads back in place,
// and undo gives the file back.
TEST(TextEditsTest, ATwoGigabyteFileIsEditedWithoutReadingItWhole) {
  pvx_test::TempDir dir;
  const std::string path = dir.file("big.txt");
  pvx_test::write_file(path, "first line\n");
  const int64_t size = int64_t(2) << 30;
  ASSERT_EQ(truncate(path.c_str(), size), 0);
  auto source = OpenSource(path);
  ASSERT_EQ(source->GetSize(), size);
  const int64_t middle = size / 2;
  ASSERT_TRUE(source->ReplaceText(middle, middle + 3, L"MID\n"));
  ASSERT_TRUE(source->ReplaceText(source->GetSize(), source->GetSize(), L"\nend"));
  ASSERT_TRUE(source->ReplaceText(0, 5, L"1st"));
  EXPECT_EQ(source->GetSize(), size + 1 + 4 - 2);
  char bytes[8] = {};
  ASSERT_EQ(source->Read(middle - 2 - 1, bytes, 6), 6u);
  EXPECT_EQ(std::string(bytes, 6), std::string("\0MID\n\0", 6));
  ASSERT_EQ(source->Read(source->GetSize() - 4, bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, 4), "\nend");
  std::wstring first;
  source->Decode(0, source->NextLine(0), first, nullptr);
  EXPECT_EQ(first, L"1st line\n");
  // The line break the edit put in starts a line.
  EXPECT_EQ(source->LineStartOf(middle - 2 + 5), middle - 2 + 4);
  EXPECT_LE(source->GetCacheBytes(), 1u << 20);
  EXPECT_LT(source->GetAddedBytes(), 64u);
  while (source->Undo(nullptr, nullptr)) {
  }
  EXPECT_EQ(source->GetSize(), size);
  EXPECT_FALSE(source->IsModified());
}

#include <gtest/gtest.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filesystem/fs_test_util.h"
#include "helpers/configfile.h"
#include "helpers/fileconfigex.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

// Collects the errors logged while it is the active target.
class ErrorLog : public wxLog {
 public:
  ErrorLog() : previous_(wxLog::SetActiveTarget(this)) {}
  ~ErrorLog() override { wxLog::SetActiveTarget(previous_); }
  std::vector<std::string> errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override {
    if (level <= wxLOG_Error) errors.push_back(text.utf8_string());
  }

 private:
  wxLog* previous_;
};

// The file's identity: a rewrite (temporary file, rename) gives a new one.
ino_t InodeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

const std::string kSettings =
    "; kept by hand\n"
    "[Settings]\n"
    "Name=Plenavox\n"
    "Count=3\n"
    "[List]\n"
    "1=first\n"
    "2=second\n";

void WriteList(wxConfigBase* config, const std::vector<const char*>& items) {
  config->DeleteGroup("/List");
  for (size_t i = 0; i < items.size(); ++i)
    config->Write(wxString::Format("/List/%zu", i + 1), wxString::FromUTF8(items[i]));
}

}  // namespace

// Each case runs on the toolkit's own file configuration and on ours, from the
// same file: ours leaves the file exactly as the toolkit leaves it, answers as
// it does, and replaces the file only when its bytes change (the toolkit also
// replaces it, with the same bytes, whenever anything was written).
TEST(FileConfigEx, WritesWhatTheToolkitWritesOnlyWhenTheBytesChange) {
  struct Case {
    const char* what;
    const std::string* initial;  // nullptr: no file yet
    std::function<void(wxConfigBase*)> change;
  };
  const std::string crlf = "[Settings]\r\nName=Plenavox\r\n[List]\r\n1=first\r\n";
  const std::string bom = "\xEF\xBB\xBF[Settings]\nName=Zo\xC3\xAB\n";
  const std::string latin1 = "[Settings]\nName=Zo\xEB\n";
  const std::string utf16("\xFF\xFE[\0S\0]\0\n\0N\0=\0v\0\n\0", 18);
  const Case cases[] = {
      {"nothing", &kSettings, [](wxConfigBase* c) { c->Read("/Settings/Name"); }},
      {"the same value again", &kSettings, [](wxConfigBase* c) { c->Write("/Settings/Count", 3); }},
      {"a list deleted and written back as it was", &kSettings,
       [](wxConfigBase* c) {
         WriteList(c, {"first", "second"});
       }},
      {"a key renamed and back", &kSettings,
       [](wxConfigBase* c) {
         c->SetPath("/Settings");
         c->RenameEntry("Name", "Title");
         c->RenameEntry("Title", "Name");
       }},
      {"a changed value", &kSettings, [](wxConfigBase* c) { c->Write("/Settings/Name", "Other"); }},
      {"a shorter list", &kSettings, [](wxConfigBase* c) { WriteList(c, {"first"}); }},
      {"a default recorded when read", &kSettings,
       [](wxConfigBase* c) {
         c->SetRecordDefaults(true);
         c->Read("/Settings/Width", 640L);
       }},
      {"a group deleted", &kSettings, [](wxConfigBase* c) { c->DeleteGroup("/List"); }},
      {"no file yet, nothing", nullptr, [](wxConfigBase* c) { c->Read("/a/b"); }},
      {"no file yet, a value", nullptr, [](wxConfigBase* c) { c->Write("/a/b", "c"); }},
      {"no file yet, a value and its deletion", nullptr,
       [](wxConfigBase* c) {
         c->Write("/a/b", "c");
         c->DeleteGroup("/a");
       }},
      // Files the toolkit writes back in another form once anything is written.
      {"CRLF line ends, a list as it was", &crlf, [](wxConfigBase* c) { WriteList(c, {"first"}); }},
      {"a byte-order mark, a value as it was", &bom,
       [](wxConfigBase* c) {
         c->DeleteEntry("/Settings/Name");
         c->Write("/Settings/Name", wxString::FromUTF8("Zo\xC3\xAB"));
       }},
      {"UTF-16, a value as it was", &utf16,
       [](wxConfigBase* c) {
         c->DeleteEntry("/S/N");
         c->Write("/S/N", "v");
       }},
      {"not UTF-8, a value as it was", &latin1,
       [](wxConfigBase* c) {
         const wxString name = c->Read("/Settings/Name");
         c->DeleteEntry("/Settings/Name");
         c->Write("/Settings/Name", name);
       }},
      {"not UTF-8, a changed value", &latin1,
       [](wxConfigBase* c) {
         c->Write("/Settings/Other", wxString::FromUTF8("\xC3\xA9t\xC3\xA9"));
       }},
      // A file name byte that is no UTF-8, kept as U+DC80 + byte.
      {"a character the file cannot hold", &kSettings,
       [](wxConfigBase* c) { c->Write("/Settings/Folder", wxString(L"/a\xDCE9")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir t;
    const std::string theirs = t.file("toolkit.ini"), ours = t.file("ours.ini");
    if (c.initial) {
      write_file(theirs, *c.initial);
      write_file(ours, *c.initial);
    }
    const ino_t before = InodeOf(ours);
    bool theirFlush, ourFlush;
    std::vector<std::string> theirErrors, ourErrors;
    {
      ErrorLog log;
      wxFileConfig toolkit(wxEmptyString, wxEmptyString, wxString::FromUTF8(theirs), wxEmptyString,
                           wxCONFIG_USE_LOCAL_FILE, wxConvAuto());
      c.change(&toolkit);
      theirFlush = toolkit.Flush();
      theirErrors = log.errors;
    }
    {
      ErrorLog log;
      std::unique_ptr<wxFileConfig> config(CreateFileConfig(wxFileName(wxString::FromUTF8(ours))));
      c.change(config.get());
      ourFlush = config->Flush();
      ourErrors = log.errors;
    }
    EXPECT_EQ(ourFlush, theirFlush);
    EXPECT_EQ(ourErrors, theirErrors);
    ASSERT_EQ(pvx_test::exists(ours), pvx_test::exists(theirs));
    if (!pvx_test::exists(ours)) continue;
    EXPECT_EQ(read_file(ours), read_file(theirs));
    const bool changed = !c.initial || read_file(ours) != *c.initial;
    EXPECT_EQ(InodeOf(ours) != before, changed) << "replaced although the same";
  }
}

// A write that fails says so and the setting is not lost: the next flush
// writes it, and so does the end of the configuration. A new file is made
// under the umask given, a rewritten one keeps its mode.
TEST(FileConfigEx, AFailedWriteIsReportedAndTriedAgain) {
  TempDir t;
  const std::string folder = t.file("settings");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  const std::string path = folder + "/s.ini";
  {
    std::unique_ptr<wxFileConfig> config(
        CreateFileConfig(wxFileName(wxString::FromUTF8(path)), 0077));
    config->Write("/S/a", "1");
    ASSERT_TRUE(rmdir(folder.c_str()) == 0);
    {
      ErrorLog log;
      EXPECT_FALSE(config->Flush());
      ASSERT_FALSE(log.errors.empty());
      EXPECT_EQ(log.errors.back(), "can't open user configuration file.");
    }
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_TRUE(config->Flush());
    EXPECT_EQ(read_file(path), "[S]\na=1\n");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    chmod(path.c_str(), 0640);
    config->Write("/S/b", "2");  // written when the configuration ends
  }
  EXPECT_EQ(read_file(path), "[S]\na=1\nb=2\n");
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

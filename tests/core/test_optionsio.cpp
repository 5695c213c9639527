// Every option round-trips through both settings stores (the INI file, read
// back as text, and the file standing in for the registry), switching stores
// moves every setting, and the load's upgrade and list rules hold.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <map>

#include <wx/config.h>
#include <wx/fileconf.h>

#include "core/configkeys.h"
#include "core/configstore.h"
#include "core/optionsio.h"
#include "filesystem/enabled_drivers.h"
#include "filesystem/fs_test_util.h"
#include "helpers/wx_test_app.h"

namespace {

using pvx_test::TempDir;

// GLib keeps the user's folders for the process's life: they point at one
// temporary folder from before the toolkit starts, and each test empties it.
class HomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    dir = new TempDir;
    setenv("HOME", dir->file("home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir->file("config").c_str(), 1);
    setenv("XDG_DATA_HOME", dir->file("data").c_str(), 1);
    setenv("XDG_CACHE_HOME", dir->file("cache").c_str(), 1);
  }
  void TearDown() override { delete dir; }
  static TempDir* dir;
};
TempDir* HomeEnvironment::dir = nullptr;
PVX_TEST_ENVIRONMENT(HomeEnvironment);

}  // namespace

PVX_WX_TEST_APP();

namespace {

class OptionsIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wxFileName::Rmdir(dir_.file("config"), wxPATH_RMDIR_RECURSIVE);
    wxFileName::Rmdir(dir_.file("data"), wxPATH_RMDIR_RECURSIVE);
    state_.passwords.lookup = [this](const wxString& name, wxString& value) {
      auto found = secrets_.find(name);
      if (found == secrets_.end()) return false;
      value = found->second;
      return true;
    };
    state_.passwords.store = [this](const wxString& name, const wxString& value) {
      secrets_[name] = value;
      return true;
    };
    state_.passwords.remove = [this](const wxString& name) {
      secrets_.erase(name);
      return true;
    };
  }
  OptionsModuleState MakeState() {
    OptionsModuleState state;
    state.passwords = state_.passwords;
    return state;
  }
  std::string IniText() { return pvx_test::read_file(BuildConfigFileName(0, true).GetFullPath().ToStdString()); }

  TempDir& dir_ = *HomeEnvironment::dir;
  std::map<wxString, wxString> secrets_;
  OptionsModuleState state_;
};

// Every field of the record set away from its default.
void FillNonDefault(COptions& o, OptionsModuleState& s) {
  o.schemeIndex = 4;
  o.schemes[4].normal = {wxColour(1, 2, 3), wxColour(4, 5, 6), wxColour(7, 8, 9)};
  o.schemes[4].focus = {wxColour(10, 11, 12), wxColour(13, 14, 15), wxColour(16, 17, 18)};
  o.schemes[4].selected = {wxColour(19, 20, 21), wxColour(22, 23, 24), wxColour(25, 26, 27)};
  o.fullScreenStyle = 8;
  o.copyBuffer = 2048;
  o.searchMode = 3;
  o.fonts[0] = wxFont(wxFontInfo(13).FaceName("Monospace").Bold());
  for (int i = 1; i < FONT_COUNT; ++i) o.fonts[i] = wxFont(wxFontInfo(7 + i).FaceName("Sans"));
  o.autoMount = 0;
  for (int i = 0; i < OPT_WORD_COUNT; ++i) o.words[i] = !o.words[i];
  o.words[OPT_DOS_UI] = 1;  // read but never saved: keep the default
  o.separator = '\\';
  o.pluginFolder = "/opt/plug $HOME %1 a|b";
  o.languageFolder = L"/opt/lang/\u00e9t\u00e9";
  o.downloadsFolder = L"/srv/\u20ac downloads";
  o.mediaTypes = "mp3";
  o.htmlTypes = "htm,xhtml";
  o.mouseLeft = 2;
  o.mouseRight = 0;
  o.mouseRightCtrl = 3;
  o.editorColours = {wxColour(30, 31, 32), wxColour(33, 34, 35)};
  o.editorDefaultColours = 2;
  o.editorInternal = 0;
  o.editorWordWrap = 0;
  o.editorTabWidth = 8;
  o.hexColours = {wxColour(36, 37, 38), wxColour(39, 40, 41)};
  o.hexDefaultColours = 1;
  o.databaseColours = {wxColour(42, 43, 44), wxColour(45, 46, 47)};
  o.databaseDefaultColours = 2;
  o.archiveColours = {wxColour(48, 49, 50), wxColour(51, 52, 53)};
  o.archiveDefaultColours = 1;
  for (int i = 0; i < 4; ++i) o.keybarColours.colour[i] = wxColour(60 + i, 70 + i, 80 + i);
  o.keybarDefaultColours = 2;
  for (int i = 0; i < VIEWER_COUNT; ++i) o.viewerEnable[i] = i % 2;
  o.viewerColours = {wxColour(90, 91, 92), wxColour(93, 94, 95), wxColour(96, 97, 98)};
  o.viewerDefaultColours = 1;
  o.slideShowSpeed = 9;
  for (int t = 0; t < TOOL_COUNT; ++t) {
    o.tools[t].enable = 1;
    o.tools[t].path = wxString::Format("/usr/bin/tool%d $PATH", t);
    o.tools[t].parameters = wxString::Format(L"--x=%%%d \"%%1\" | \u00fc", t);
  }
  o.backupCommand = "rsync -a $SRC /backup|x";
  o.logPath = L"/var/tmp/pvx \u00e4.log";
  o.passwordDebug = "debug $ecret";
  o.passwordZip = "zip%pass";
  s.timeServer = "pool.ntp.org";
  s.hotKey.modifiers = 3;
  s.hotKey.keyCode = 65;
  s.packer7zStream = 1;
  // '|' is an ordinary name character: it separates the two fields of a
  // stored item, and every name must still come back whole.
  s.favorites = {{"/home/u/a|b", ""},   {"/srv", "srv"},        {"/home/u/x", "x $y"},
                 {"/srv/p", "alias|c"}, {"/a\\b|c", "|d\\|"}, {"/tmp/e\\", ""}};
  s.workDirs["/"] = "/home/u";
  s.workDirs["/media/usb"] = L"/media/usb/photos \u00e9";
  s.workDirs["/media/a|b"] = "/media/a|b/c|d";
  s.workDirs["/mnt/x"] = "/mnt/x/back\\slash";
}

void ExpectSame(const COptions& a, const COptions& b) {
  EXPECT_EQ(a.schemeIndex, b.schemeIndex);
  const ColorTriple* ta[] = {&a.schemes[4].normal, &a.schemes[4].focus, &a.schemes[4].selected};
  const ColorTriple* tb[] = {&b.schemes[4].normal, &b.schemes[4].focus, &b.schemes[4].selected};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ta[i]->text, tb[i]->text) << i;
    EXPECT_EQ(ta[i]->back0, tb[i]->back0) << i;
    EXPECT_EQ(ta[i]->back1, tb[i]->back1) << i;
  }
  EXPECT_EQ(a.fullScreenStyle, b.fullScreenStyle);
  EXPECT_EQ(a.copyBuffer, b.copyBuffer);
  EXPECT_EQ(a.searchMode, b.searchMode);
  for (int i = 0; i < FONT_COUNT; ++i)
    EXPECT_EQ(a.fonts[i].GetNativeFontInfoDesc(), b.fonts[i].GetNativeFontInfoDesc()) << i;
  EXPECT_EQ(a.autoMount, b.autoMount);
  for (int i = 0; i < OPT_WORD_COUNT; ++i) EXPECT_EQ(a.words[i] != 0, b.words[i] != 0) << i;
  EXPECT_EQ(a.separator, b.separator);
  EXPECT_EQ(a.pluginFolder, b.pluginFolder);
  EXPECT_EQ(a.languageFolder, b.languageFolder);
  EXPECT_EQ(a.downloadsFolder, b.downloadsFolder);
  EXPECT_EQ(a.mediaTypes, b.mediaTypes);
  EXPECT_EQ(a.htmlTypes, b.htmlTypes);
  EXPECT_EQ(a.mouseLeft, b.mouseLeft);
  EXPECT_EQ(a.mouseRight, b.mouseRight);
  EXPECT_EQ(a.mouseRightCtrl, b.mouseRightCtrl);
  const ColorPair* pa[] = {&a.editorColours, &a.hexColours, &a.databaseColours, &a.archiveColours};
  const ColorPair* pb[] = {&b.editorColours, &b.hexColours, &b.databaseColours, &b.archiveColours};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pa[i]->text, pb[i]->text) << i;
    EXPECT_EQ(pa[i]->back, pb[i]->back) << i;
  }
  EXPECT_EQ(a.editorDefaultColours, b.editorDefaultColours);
  EXPECT_EQ(a.editorInternal, b.editorInternal);
  EXPECT_EQ(a.editorWordWrap, b.editorWordWrap);
  EXPECT_EQ(a.editorTabWidth, b.editorTabWidth);
  EXPECT_EQ(a.hexDefaultColours, b.hexDefaultColours);
  EXPECT_EQ(a.databaseDefaultColours, b.databaseDefaultColours);
  EXPECT_EQ(a.archiveDefaultColours, b.archiveDefaultColours);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a.keybarColours.colour[i], b.keybarColours.colour[i]) << i;
  EXPECT_EQ(a.keybarDefaultColours, b.keybarDefaultColours);
  for (int i = 0; i < VIEWER_COUNT; ++i) EXPECT_EQ(a.viewerEnable[i], b.viewerEnable[i]) << i;
  EXPECT_EQ(a.viewerColours.text, b.viewerColours.text);
  EXPECT_EQ(a.viewerColours.back0, b.viewerColours.back0);
  EXPECT_EQ(a.viewerColours.back1, b.viewerColours.back1);
  EXPECT_EQ(a.viewerDefaultColours, b.viewerDefaultColours);
  EXPECT_EQ(a.slideShowSpeed, b.slideShowSpeed);
  for (int t = 0; t < TOOL_COUNT; ++t) {
    EXPECT_EQ(a.tools[t].enable, b.tools[t].enable) << t;
    EXPECT_EQ(a.tools[t].path, b.tools[t].path) << t;
    EXPECT_EQ(a.tools[t].parameters, b.tools[t].parameters) << t;
  }
  EXPECT_EQ(a.backupCommand, b.backupCommand);
  EXPECT_EQ(a.logPath, b.logPath);
  EXPECT_EQ(a.passwordDebug, b.passwordDebug);
  EXPECT_EQ(a.passwordZip, b.passwordZip);
}

void ExpectSameState(const OptionsModuleState& a, const OptionsModuleState& b) {
  EXPECT_EQ(a.timeServer, b.timeServer);
  EXPECT_EQ(a.hotKey.modifiers, b.hotKey.modifiers);
  EXPECT_EQ(a.hotKey.keyCode, b.hotKey.keyCode);
  EXPECT_EQ(a.packer7zStream, b.packer7zStream);
  ASSERT_EQ(a.favorites.size(), b.favorites.size());
  for (size_t i = 0; i < a.favorites.size(); ++i) {
    EXPECT_EQ(a.favorites[i].folder, b.favorites[i].folder);
    EXPECT_EQ(a.favorites[i].alias, b.favorites[i].alias);
  }
  EXPECT_EQ(a.workDirs.entries(), b.workDirs.entries());
}

TEST_F(OptionsIoTest, EveryOptionRoundTripsThroughBothStoresAndMovesOnSwitch) {
  COptions saved;
  OptionsModuleState state = MakeState();
  FillNonDefault(saved, state);
  {
    ConfigStore store;
    store.Create(CONFIG_STORE_INI);
    SaveOptions(store.config(), &saved, state);
    store.config()->Flush();
  }
  // The INI file as text: texts are written literally.
  const std::string ini = IniText();
  EXPECT_NE(ini.find("[Settings]"), std::string::npos);
  EXPECT_NE(ini.find("BackupUSB_Path=rsync -a $SRC /backup|x"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Folder=/opt/plug $HOME %1 a|b"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Folder_Downloads=/srv/\xE2\x82\xAC downloads"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Hotkey=3,65"), std::string::npos);
  EXPECT_NE(ini.find("[Favorites]"), std::string::npos);
  EXPECT_NE(ini.find("[VisualState/font_pane]"), std::string::npos);
  EXPECT_NE(ini.find("Normal_Text=197121"), std::string::npos);  // 1 + 2*256 + 3*65536
  EXPECT_EQ(ini.find("Password"), std::string::npos) << "no password in the settings file";
  EXPECT_EQ(ini.find("ecret"), std::string::npos);
  EXPECT_EQ(secrets_["settings/Password_debug"], "debug $ecret");
  EXPECT_EQ(secrets_["settings/Password_zip"], "zip%pass");

  // The next run chooses that file and reads everything back.
  {
    ConfigStore store;
    ASSERT_TRUE(store.Choose());
    EXPECT_EQ(store.mode(), CONFIG_STORE_INI);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
    ExpectSameState(state, read);

    // Moving into the registry stand-in takes every setting along.
    store.Switch(CONFIG_STORE_REGISTRY,
                 [&](wxConfigBase* config) { SaveOptions(config, &loaded, read); });
  }
  EXPECT_FALSE(BuildConfigFileName(0, true).FileExists());
  EXPECT_TRUE(BuildConfigFileName(0, false).FileExists());
  EXPECT_TRUE(GetRegistryStandInFileName().FileExists());
  {
    ConfigStore store;
    store.Choose();
    EXPECT_EQ(store.mode(), CONFIG_STORE_REGISTRY);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
    ExpectSameState(state, read);
    // And back into the INI file, found first at the next start.
    store.Switch(CONFIG_STORE_INI,
                 [&](wxConfigBase* config) { SaveOptions(config, &loaded, read); });
  }
  {
    ConfigStore store;
    store.Choose();
    EXPECT_EQ(store.mode(), CONFIG_STORE_INI);
    COptions loaded;
    OptionsModuleState read = MakeState();
    LoadOptions(store.config(), loaded, read);
    ExpectSame(saved, loaded);
  }
}

TEST_F(OptionsIoTest, FreshStoreKeepsDefaultsAndRecordsThem) {
  ConfigStore store;
  store.Choose();
  EXPECT_EQ(store.mode(), CONFIG_STORE_REGISTRY);
  COptions loaded;
  OptionsModuleState read = MakeState();
  LoadOptions(store.config(), loaded, read);
  COptions defaults;
  EXPECT_EQ(loaded.mediaTypes, "mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg");
  EXPECT_EQ(loaded.htmlTypes, "htm,html,pdf");
  for (int i = 0; i < OPT_WORD_COUNT; ++i) EXPECT_EQ(loaded.words[i], defaults.words[i]) << i;
  EXPECT_EQ(loaded.copyBuffer, 512);
  EXPECT_TRUE(read.firstRun);
  EXPECT_EQ(read.hotKey.modifiers, 6);
  EXPECT_EQ(read.hotKey.keyCode, 13);
  EXPECT_TRUE(loaded.logPath.EndsWith("/pvx.log")) << loaded.logPath;
  // The second run of the same store is no first run.
  OptionsModuleState again = MakeState();
  COptions second;
  LoadOptions(store.config(), second, again);
  EXPECT_FALSE(again.firstRun);
}

// Entries written by hand, as an older run or the user left them.
TEST_F(OptionsIoTest, LoadRulesForHandWrittenEntries) {
  const wxFileName file = BuildConfigFileName(0, true);
  wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
  pvx_test::write_file(file.GetFullPath().ToStdString(),
                       "[Settings]\n"
                       "MediaTypes=MP3,gif,mpeg,avi,wma,wmv,wav\n"
                       "Hotkey=7\n"
                       "Slash=\\\\x\n"
                       "[Debug]\n"
                       "Password_zip=old secret\n"
                       "[Favorites]\n"
                       "MRUList=abcd\n"
                       "a=/home/u\n"
                       "b=/srv|srv\n"
                       "d=/home/u/a|b|alias\n"
                       "[WorkDir]\n"
                       "MRUList=ab\n"
                       "a=/|/home/u|extra\n"
                       "b=/|/tmp\n"
                       "[Drivers]\n"
                       "zip=0\n"
                       "winss=1\n");
  ConfigStore store;
  store.Choose();
  COptions loaded;
  OptionsModuleState read = MakeState();
  read.hotKey.modifiers = 1;
  read.hotKey.keyCode = 2;
  LoadOptions(store.config(), loaded, read);
  EXPECT_EQ(loaded.mediaTypes, "mp3,gif,mpeg,avi,wma,wmv,wav,mid,mp4,mpg");
  EXPECT_EQ(read.hotKey.modifiers, 1) << "one number is ignored";
  EXPECT_EQ(read.hotKey.keyCode, 2);
  EXPECT_EQ(loaded.separator, '\\');
  ASSERT_EQ(read.favorites.size(), 3u);  // "c" has no entry: an empty item, no favourite
  EXPECT_EQ(read.favorites[0].folder, "/home/u");
  EXPECT_EQ(read.favorites[0].alias, "");
  EXPECT_EQ(read.favorites[1].alias, "srv");
  // An older run wrote a folder holding '|' unescaped: the last '|' starts
  // the alias.
  EXPECT_EQ(read.favorites[2].folder, "/home/u/a|b");
  EXPECT_EQ(read.favorites[2].alias, "alias");
  ASSERT_EQ(read.workDirs.entries().size(), 1u);
  EXPECT_EQ(read.workDirs.entries().at("/"), "/tmp");
  EXPECT_EQ(read.driverSwitches[VFS_ROW_ZIP], 0);
  EXPECT_EQ(read.driverSwitches[VFS_ROW_WINSS], 1);
  // The clear-text password moved to the keeper and left the file.
  EXPECT_EQ(loaded.passwordZip, "old secret");
  EXPECT_EQ(secrets_["settings/Password_zip"], "old secret");
  store.config()->Flush();
  EXPECT_EQ(pvx_test::read_file(file.GetFullPath().ToStdString()).find("old secret"),
            std::string::npos);

  // Driver switches of drivers not in this build are saved back unchanged.
  SaveOptions(store.config(), &loaded, read);
  store.config()->Flush();
  const std::string text = pvx_test::read_file(file.GetFullPath().ToStdString());
  EXPECT_NE(text.find("zip=0"), std::string::npos);
  EXPECT_NE(text.find("winss=1"), std::string::npos);
  EXPECT_NE(text.find("iso=1"), std::string::npos);
  // "MediaTypes" stays as the user had it when it is not an old default.
  store.config()->Write("/Settings/MediaTypes", "mp3");
  COptions again;
  OptionsModuleState state2 = MakeState();
  LoadOptions(store.config(), again, state2);
  EXPECT_EQ(again.mediaTypes, "mp3");
}

TEST_F(OptionsIoTest, ClearedPasswordLeavesTheKeeperAndStaysCleared) {
  ConfigStore store;
  store.Create(CONFIG_STORE_INI);
  COptions options;
  options.passwordDebug = "debug";
  options.passwordZip = "zip";
  SaveOptions(store.config(), &options, MakeState());
  ASSERT_EQ(secrets_.size(), 2u);

  options.passwordZip.clear();
  SaveOptions(store.config(), &options, MakeState());
  EXPECT_EQ(secrets_.count("settings/Password_zip"), 0u);
  COptions loaded;
  OptionsModuleState read = MakeState();
  LoadOptions(store.config(), loaded, read);
  EXPECT_EQ(loaded.passwordDebug, "debug");
  EXPECT_EQ(loaded.passwordZip, "") << "a cleared password came back";

  // An empty clear-text entry an older run left is a cleared password too.
  store.config()->Write("/Debug/Password_debug", wxString());
  COptions again;
  OptionsModuleState state = MakeState();
  LoadOptions(store.config(), again, state);
  EXPECT_EQ(again.passwordDebug, "");
  EXPECT_TRUE(secrets_.empty());
}

TEST_F(OptionsIoTest, SessionTodayKeepsTheDaysFirstStart) {
  ConfigStore store;
  store.Create(CONFIG_STORE_INI);
  const wxDateTime morning(10, wxDateTime::Mar, 2024, 8, 0, 0);
  const wxDateTime noon(10, wxDateTime::Mar, 2024, 12, 0, 0);
  const wxDateTime nextDay(11, wxDateTime::Mar, 2024, 9, 0, 0);
  struct Case {
    wxDateTime start;
    wxDateTime expected;
  } cases[] = {{morning, morning}, {noon, morning}, {nextDay, nextDay}};
  for (const Case& c : cases) {
    COptions options;
    OptionsModuleState state = MakeState();
    state.sessionStart = state.firstSessionToday = c.start;
    LoadOptions(store.config(), options, state);
    EXPECT_EQ(state.firstSessionToday, c.expected) << c.start.FormatISOCombined();
  }
}

TEST_F(OptionsIoTest, StoreChoicePrefersTheUsersFile) {
  // Both INI candidates exist: the user's file wins.
  for (int kind = 0; kind < 2; ++kind) {
    const wxFileName file = BuildConfigFileName(kind, true);
    if (!file.IsOk()) continue;
    wxFileName::Mkdir(file.GetPath(), 0700, wxPATH_MKDIR_FULL);
    pvx_test::write_file(file.GetFullPath().ToStdString(),
                         wxString::Format("[Settings]\nSNTP=server%d\n", kind).ToStdString());
  }
  wxFileName found;
  ASSERT_TRUE(FindConfigFile(&found, true));
  EXPECT_EQ(found, BuildConfigFileName(0, true));
  EXPECT_EQ(GetConfigLocationText(0), BuildConfigFileName(0, true).GetFullPath());
  EXPECT_EQ(GetConfigLocationText(1).ToStdString(),
            dir_.file("config/plenavox/registry/Orvisk/Plenavox/K37.58.26.ini"));
  EXPECT_EQ(GetConfigLocationText(2), "");
  BackupConfigFiles();
  EXPECT_FALSE(FindConfigFile(nullptr, true));
  EXPECT_TRUE(BuildConfigFileName(0, false).FileExists());
}

}  // namespace

// The about box: the versions' lines, the acknowledgements' translation
// line (the catalogue's texts escaped), the pages' tab texts from their
// titles, the page kept for the next box, and the hidden page's keys: armed
// only by Ctrl+Shift+C, disarmed by a wrong key, letters in any case, the
// page added once.
#include <gtest/gtest.h>

#include <wx/xrc/xmlres.h>

#include "helpers/helpersinit.h"
#include "helpers/updateinfo.h"
#include "helpers/wx_test_app.h"
#include "helpers/xrcutil.h"
#include "support/source_tree.h"
#include "tools/aboutbox.h"
#include "widgets/imagewindow.h"

PVX_WX_TEST_APP();

namespace {

class AboutBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterHelperClasses();
    RegisterFileSystemHandlers(false, true);
    wxXmlResource::Get()->InitAllHandlers();
    ASSERT_TRUE(wxXmlResource::Get()->Load(pvx_test::source_path("resources/xrc/tools.xrc")));
    wxInitAllImageHandlers();
  }
};

TEST_F(AboutBoxTest, VersionLines) {
  struct Case {
    AboutVersion version;
    const char* line;
  };
  const Case cases[] = {
      {{"Lib", "", 1, 2, 0}, "Lib 1.2"},
      {{"Lib", "", 1, 2, 3}, "Lib 1.2.3"},
      {{"Lib", "Lib the great 9", 1, 2, 3}, "Lib the great 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.version.ToString(), c.line);
  // The toolkit comes first, and the libraries tell their own versions.
  const std::vector<AboutVersion> versions = GetComponentVersions();
  ASSERT_GT(versions.size(), 5u);
  EXPECT_TRUE(versions[0].ToString().Contains("wxWidgets")) << versions[0].ToString();
  EXPECT_EQ(versions[1].ToString().BeforeFirst(' '), "GTK");
}

TEST_F(AboutBoxTest, TranslationLineIsEscapedOrGone) {
  const wxString page = "<p>Thanks</p><a href=\"translation\"></a><p>end</p>";
  EXPECT_EQ(FillAcknowledgements(page, "https://example.org", ""), "<p>Thanks</p><p>end</p>");
  const wxString filled = FillAcknowledgements(page, "https://example.org",
                                               "Deutsch|<script>Eve</script> \"&\"|2024-01-02");
  EXPECT_TRUE(
      filled.Contains("<a href=\"https://example.org/language\">Deutsch translation</a> by "
                      "&lt;script&gt;Eve&lt;/script&gt; &quot;&amp;&quot;<br>"))
      << filled;
  EXPECT_FALSE(filled.Contains("<script>"));
  EXPECT_EQ(GetHtmlTitle("<html><HEAD><Title> The licence </title></head></html>"), "The licence");
  EXPECT_EQ(GetHtmlTitle("<html>no title</html>"), "");
  // Every cell of a table page is text.
  wxArrayString lines;
  lines.Add("Instance:\t/opt/<b>odd</b>");
  EXPECT_TRUE(MakeTextTablePage(lines, "Info").Contains("/opt/&lt;b&gt;odd&lt;/b&gt;"));
}

TEST_F(AboutBoxTest, PagesTakeTheirTitlesAndTheLastPageIsKept) {
  AboutData data;
  data.info.SetName("Plenavox");
  data.info.SetVersion("0.1");
  data.info.SetLicence("<html><head><title>The Licence</title></head><body>free</body></html>");
  {
    CAboutDialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, data));
    wxNotebook_About* book = dialog.GetNotebook();
    ASSERT_NE(book, nullptr);
    ASSERT_EQ(book->GetPageCount(), 4u);  // no debug switch: no documents page
    EXPECT_EQ(book->GetPageText(0), "");  // no acknowledgements text
    EXPECT_EQ(book->GetPageText(1), "The Licence");
    EXPECT_EQ(book->GetPageText(2), "Information");
    EXPECT_EQ(book->GetPageText(3), "Versions");
    EXPECT_EQ(dialog.GetHeadline(), " Plenavox Version 0.1 ");
    // The first page's "editor" link opens the editor's own about box.
    auto* link = dynamic_cast<wxHtmlWindowLink*>(book->GetPage(0)->FindWindow("html"));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->m_handlers.count("editor"), 1u);
    book->SetSelection(2);
  }
  EXPECT_EQ(GetLastAboutPage(), 2);
}

TEST_F(AboutBoxTest, HiddenPageKeys) {
  AboutData data;
  CAboutDialog dialog;
  ASSERT_TRUE(dialog.Create(nullptr, data));
  wxNotebook_About* book = dialog.GetNotebook();
  wxImage picture(40, 30);
  book->SetEasterEgg("Dunes", "Hidden", picture);
  struct Key {
    int code;
    bool control, shift;
    bool used;   // the key is taken by the book
    bool armed;  // afterwards
  };
  const Key keys[] = {
      {'C', false, false, false, false},  // C alone arms nothing
      {'C', true, false, false, false},   // Control alone neither
      {'C', false, true, false, false},   // Shift alone neither
      {'C', true, true, true, true},      // Ctrl+Shift+C arms
      {'D', false, false, true, true},
      {WXK_SHIFT, false, true, false, true},  // a modifier on its own is no key
      {'u', false, true, true, true},         // any case
      {'X', false, false, false, false},      // a wrong key disarms
      {'N', false, false, false, false},      // and the word does not go on
      {'C', true, true, true, true},          // armed again: from the start of the word
      {'D', false, false, true, true},
      {'U', false, false, true, true},
      {'N', false, false, true, true},
      {'E', false, false, true, true},
  };
  for (size_t i = 0; i < WXSIZEOF(keys); ++i) {
    const Key& k = keys[i];
    EXPECT_EQ(book->HandleKey(k.code, k.control, k.shift), k.used) << i;
    EXPECT_EQ(book->IsArmed(), k.armed) << i;
  }
  EXPECT_EQ(book->GetPageCount(), 4u);
  EXPECT_TRUE(book->HandleKey('s', false, false));
  ASSERT_EQ(book->GetPageCount(), 5u);
  EXPECT_EQ(book->GetPageText(4), "Hidden");
  EXPECT_EQ(book->GetSelection(), 4);
  // The page is the zoomable picture window showing the picture.
  auto* page = dynamic_cast<wxImageWindowEx*>(book->GetPage(4));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetImageSource().GetSize(), wxSize(40, 30));
  // The word is done: further keys are the dialog's, and no second page comes.
  EXPECT_FALSE(book->HandleKey('C', true, true));
  EXPECT_FALSE(book->HandleKey('D', false, false));
  EXPECT_EQ(book->GetPageCount(), 5u);

  // Without a key word Ctrl+Shift+C only arms (and beeps): nothing opens.
  wxNotebook_About* empty = new wxNotebook_About(&dialog);
  empty->ReadEasterEggConfig("[config0]\nfile=folder/picture.jpg\n");
  EXPECT_EQ(empty->GetPictureFile(), "folder/picture.jpg");
  EXPECT_TRUE(empty->HandleKey('C', true, true));
  EXPECT_FALSE(empty->HandleKey('D', false, false));
  EXPECT_EQ(empty->GetPageCount(), 0u);
}

}  // namespace

/*
 * Drives a wxImageDocument through a real document manager and checks what loading, saving and bad
 * input do to its image. The fixture builds a manager with one template, so a document comes from
 * CreateDocument with a path, while saving and stream loading are called directly on the document.
 * The image's stored type and its FileName option link the steps, because a load or a first save
 * sets them and later saves must respect them.
 */
#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "filesystem/fs_test_util.h"
#include "helpers/imagedocview.h"
#include "modal_answer.h"
#include "wx_test_app.h"

PVX_WX_TEST_APP();

using pvx_test::ModalAnswer;
using pvx_test::read_file;
using pvx_test::TempDir;
using pvx_test::write_file;

namespace {

class PlainView : public wxViewEx {
 public:
  wxDECLARE_DYNAMIC_CLASS(PlainView);
};
wxIMPLEMENT_DYNAMIC_CLASS(PlainView, wxViewEx);

class ImageDocView : public ::testing::Test {
 protected:
  void SetUp() override {
    manager = new wxDocManager;
    // The template registers itself with the manager, which owns and deletes it, so no pointer is
    // kept. The *.* filter accepts a path with any extension.
    new wxDocTemplate(manager, "Images", "*.*", "", "png", "Image", "ImageView",
                      CLASSINFO(wxImageDocument), CLASSINFO(PlainView));
  }
  void TearDown() override { delete manager; }
  wxImageDocument* Open(const std::string& path) {
    return static_cast<wxImageDocument*>(manager->CreateDocument(path, wxDOC_SILENT));
  }
  std::string MakePng(const std::string& name, int width) {
    wxImage image(width, 3);
    image.SetRGB(0, 0, 200, 10, 20);
    std::string path = dir.file(name);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    return path;
  }

  // TearDown deletes the manager before these members are destroyed, so the directory and the
  // prepared answer still exist while documents close.
  ModalAnswer answer{wxID_NO};
  TempDir dir;
  wxDocManager* manager = nullptr;
};

TEST_F(ImageDocView, LoadsRemembersTypeAndNameAndSavesInThatType) {
  std::string path = MakePng("a.png", 5);
  wxImageDocument* document = Open(path);
  ASSERT_NE(document, nullptr);
  wxImageEx& image = document->GetImage();
  ASSERT_TRUE(image.IsOk());
  EXPECT_EQ(image.GetWidth(), 5);
  EXPECT_EQ(image.GetBitmapType(), wxBITMAP_TYPE_PNG);
  EXPECT_EQ(image.GetOption("FileName"), wxString(path));

  std::string copy = dir.file("copy.img");
  // The .img extension names no image format, so PNG output can only come from the type remembered
  // at load.
  ASSERT_TRUE(document->OnSaveDocument(copy));
  EXPECT_EQ(read_file(copy).substr(1, 3), "PNG");
  // The option keeps the first name.
  EXPECT_EQ(image.GetOption("FileName"), wxString(path));
}

TEST_F(ImageDocView, ANewImageKeepsTheNameOfItsFirstSave) {
  wxImageDocument* document =
      static_cast<wxImageDocument*>(manager->CreateDocument(wxString(), wxDOC_NEW));
  ASSERT_NE(document, nullptr);
  // Empty: nothing is written.
  std::string first = dir.file("first.png");
  EXPECT_FALSE(document->OnSaveDocument(first));
  EXPECT_FALSE(pvx_test::exists(first));

  static_cast<wxImage&>(document->GetImage()) = wxImage(4, 4);
  // The stored type decides the format, not the file name: second.png below starts with BM, the
  // BMP signature.
  document->GetImage().SetBitmapType(wxBITMAP_TYPE_BMP);
  ASSERT_TRUE(document->OnSaveDocument(first));
  ASSERT_TRUE(document->OnSaveDocument(dir.file("second.png")));
  EXPECT_EQ(document->GetImage().GetOption("FileName"), wxString(first));
  EXPECT_EQ(read_file(dir.file("second.png")).substr(0, 2), "BM");
}

TEST_F(ImageDocView, UnreadableDataIsRefusedAndKeepsThePreviousImage) {
  wxLogNull quiet;
  std::string bad = dir.file("bad.png");
  write_file(bad, "not an image at all");
  EXPECT_EQ(Open(bad), nullptr);

  wxImageDocument* document = Open(MakePng("b.png", 7));
  ASSERT_NE(document, nullptr);
  const char garbage[] = "garbage";
  wxMemoryInputStream stream(garbage, sizeof garbage);
  // The array holds no image. A failed load must leave the 7 pixel wide picture in place, not an
  // empty image.
  EXPECT_FALSE(document->LoadFromStream(wxFileName(bad), stream));
  EXPECT_TRUE(document->GetImage().IsOk());
  EXPECT_EQ(document->GetImage().GetWidth(), 7);

  document->DeleteContents();
  EXPECT_FALSE(document->GetImage().IsOk());
}

}  // namespace

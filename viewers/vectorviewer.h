// The vector viewer: a Windows metafile (enhanced, or old-style plain or
// placeable) in the scrolled drawing window the quick view uses too. It
// saves the file again as what it is (its own bytes, never converted between
// the two kinds) or as SVG drawn through the toolkit's SVG context, copies
// the drawing as a metafile or as a picture of a chosen size, and prints it.
#pragma once

#include <memory>

#include "core/viewerwindow.h"
#include "formats/vectordrawing.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerprint.h"
#include "widgets/vectorwindow.h"

class wxInputStream;

// The clipboard format an enhanced metafile is copied under.
extern const char* const kEmfClipboardFormat;

class VectorDocument : public ViewerDocument {
 public:
  ~VectorDocument() override;
  wxVectorDrawing* GetDrawing() const { return m_drawing.get(); }
  // Takes the drawing over (the one held before goes).
  void SetDrawing(wxVectorDrawing* drawing);
  void SetStream(std::unique_ptr<wxInputStream> stream);
  wxInputStream* GetStream() const { return m_stream.get(); }
  wxInputStream* DetachStream() { return m_stream.release(); }

  // Asks for a name (EMF, WMF or SVG) and saves; the document keeps its
  // own name, which is the file shown.
  bool SaveAs() override;

 protected:
  // "emf", "wmf" or "svg" by the extension, in any letter case; anything
  // else, or the metafile kind the drawing does not hold, fails with
  // "Sorry, could not save this file.".
  bool DoSaveDocument(const wxString& path) override;

 private:
  std::unique_ptr<wxVectorDrawing> m_drawing;
  std::unique_ptr<wxInputStream> m_stream;
  wxDECLARE_DYNAMIC_CLASS(VectorDocument);
};

class VectorView : public ViewerView {
  wxDECLARE_DYNAMIC_CLASS(VectorView);
};

class VectorWindow : public wxVectorWindow, public wxViewerWindow, public CPrintableViewer {
 public:
  ~VectorWindow() override;

  bool Create(wxWindow* parent, int id) override;
  // The drawing the probe loaded (taken over) and the file it came from;
  // false without a drawing.
  bool LoadDrawing(wxVectorDrawing* drawing, const wxString& path,
                   std::unique_ptr<wxInputStream>& stream, const ViewerFileInfo* info);

  wxVectorDrawing* GetDrawing() const override;
  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  void AddAccelerators(wxAcceleratorArray& entries) override;
  wxObject* GetData() override;
  wxObject* DetachData() override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;
  wxPrintout* CreateViewerPrintout() override;

  // The drawing as SVG at the window's virtual size, through the toolkit's
  // SVG context; the file is put in place only when complete.
  bool SaveSvg(const wxString& path);
  // Copies the enhanced metafile's bytes; false for an old metafile.
  bool CopyMetafile();
  // The drawing rendered at the size (its own when none) as a picture on
  // the clipboard.
  bool CopyPicture(const wxSize* size);

 private:
  VectorDocument* GetVectorDocument() const;
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void AskCopyPicture();
  // The drawing at a size the user chooses, saved as a picture in the
  // type chosen: 0 failed (said), 1 saved, 2 cancelled.
  int Export();
};

// The image viewer and editor: a document of entries (the frames of one
// picture file, or one entry per file of a selection, loaded when first
// shown), each with its own bounded edit history; the canvas that shows the
// current entry, zooms, selects a rectangle and edits through the history;
// and the viewer window with its commands, slide show and saving.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <wx/anidecod.h>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "core/viewerwindow.h"
#include "viewers/viewerdocs.h"
#include "viewers/viewerprint.h"
#include "widgets/imagewindow.h"
#include "widgets/recttracker.h"

class CFileSystemDir;
class CImageSource;
class CLightDialog;
class ImageViewer;

// A JPEG much larger than the screen: its first screen is read at a
// fraction of its size (libjpeg reduces in the transform, far faster than
// reading every pixel), while a second thread reads the whole picture from
// the file's bytes; the viewer that shows the first screen takes the whole
// when it is there. Whoever holds the read last ends it.
class PendingImage {
 public:
  PendingImage() = default;
  PendingImage(const PendingImage&) = delete;
  PendingImage& operator=(const PendingImage&) = delete;
  ~PendingImage() { Stop(); }

  bool IsPending() const { return m_read != nullptr; }
  int GetDenominator() const { return m_denominator; }
  // Starts reading the whole picture from the bytes.
  void Start(std::shared_ptr<const std::vector<uint8_t>> bytes, int denominator);
  // `notify` runs on the reading thread once the picture is read (at once,
  // on this thread, when it already is).
  void OnDone(std::function<void()> notify);
  // Waits for the read and gives its picture (invalid when it failed).
  wxImage Take();
  // Ends the read without waiting for its picture.
  void Stop();
  void TakeOver(PendingImage& other);

 private:
  struct Read {
    std::mutex mutex;
    wxImage image;
    bool done = false;
    std::function<void()> notify;
    std::atomic<bool> abort{false};
  };
  std::shared_ptr<Read> m_read;
  std::thread m_thread;
  int m_denominator = 1;
};
class wxAuiToolBar;
class wxComboBox;
class wxInputStream;
class wxFrame;
class wxStaticText;

// The memory the undo states of one entry may take, in megabytes, unless
// the options say otherwise; the oldest states go first.
const int kDefaultImageUndoMegabytes = 256;

// The questions a save may put before it writes. The viewer asks the user;
// a caller without one answers as these do: convert, reduce, 8 bits.
class CImageSaveQuestions {
 public:
  virtual ~CImageSaveQuestions() = default;
  // The format holds no alpha channel: make it a mask (true) or write the
  // picture as it is (false).
  virtual bool ConvertAlphaToMask() { return true; }
  // The format holds two colours: true reduces, false cancels the save.
  virtual bool ReduceToFitFormat() { return true; }
  // The depth for a format of at most 8 bits; false cancels the save.
  virtual bool ChooseDepth(const wxImage& /*image*/, int& depth) {
    depth = 8;
    return true;
  }
};

// Reduces the picture to the depth (1 or 2: two colours; 4 and 8: that
// many colours, one left free for the mask colour when keepTransparency;
// 24: no palette) and sets the PNG depth that holds the colours. False for
// another depth or a failed reduction (the picture then is unchanged).
bool ChangeImageColourDepth(wxImage& image, int depth, bool keepTransparency);

// One entry: a frame of the file, or a file of the selection.
struct ImageEntry {
  wxString name;      // "Clipboard image"; empty for files
  wxString fileName;  // where the entry's file lies (may be empty)
  int type = 0;       // the bitmap type it was read as
  // The states up to the one shown (the last before `position`) and those
  // that can be redone (from `position` on). Empty: not loaded yet.
  std::vector<wxImage> history;
  size_t position = 0;
  bool IsLoaded() const { return position > 0 && history[position - 1].IsOk(); }
  const wxImage& Current() const { return history[position - 1]; }
};

class ImageDocument : public ViewerDocument {
 public:
  ImageDocument();
  ~ImageDocument() override;

  bool SaveAs() override;
  bool Revert() override;
  // Viewing places a document read-only; editing commands wait for it to
  // be made writable.
  bool IsReadOnly() const { return GetReadonly() == 1; }
  void SetReadOnly(bool on) { SetReadonly(on ? 1 : 0); }
  // The placer's read-only mode may start the slide show (see ImageViewer).
  void SetReadonly(int mode) override;

  // The entries from frames read of one file, or of a selection (the
  // first loaded, the others empty until shown).
  void SetFrames(const wxString& fileName, std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                 int delay);
  // The other files of a selection, read later through a copy of the folder.
  void SetFileList(const CFileSystemDir* folder, const wxArrayString& names);
  // Replaces every entry by one holding the image.
  void ResetToImage(const wxString& name, const wxImage& image, int type);
  // New entries at the end; frames added to anything but a GIF make the
  // next save ask for a name.
  void AddEntries(const wxString& fileName, const wxString& name,
                  std::vector<std::pair<wxImage, wxBitmapType>>& frames);
  void RemoveEntry(size_t index);

  size_t GetEntryCount() const { return m_entries.size(); }
  ImageEntry& GetEntry(size_t index) { return m_entries[index]; }
  // Reads an entry's file when it is not loaded yet; false when it cannot
  // be read (the entry stays unloaded).
  bool LoadEntry(size_t index);
  bool IsLoading() const { return m_loading; }
  void SetLoading(bool loading) { m_loading = loading; }

  // A new state of the entry after its current one; the redo states go,
  // and the oldest states while the history takes more than the limit.
  void PushState(size_t index, const wxImage& image);
  bool Undo(size_t index);
  bool Redo(size_t index);
  bool CanUndo(size_t index) const;
  bool CanRedo(size_t index) const;
  void SetUndoLimit(size_t bytes) { m_undoLimit = bytes; }
  size_t GetHistoryBytes(size_t index) const;

  int GetFrameDelay() const { return m_delay; }
  void SetFrameDelay(int delay) { m_delay = delay; }
  int GetImageType() const { return m_type; }
  void SetImageType(int type) { m_type = type; }
  const wxArrayString& GetMetadataLines() const { return m_metadata; }

  // Writes the current entry (every entry as one animated GIF for a GIF
  // name and several entries) beside the file and puts it in place; false,
  // with the reason in *error, when anything failed or a question was
  // declined (nothing is left half written). A picture reduced to fit the
  // format becomes a new state of its entry.
  bool SaveToFile(const wxString& path, int type, size_t current, wxString* error,
                  CImageSaveQuestions* questions = nullptr);
  // Save As: asks for a name and type; the chosen type's extension is
  // appended when the name has none.
  bool AskSaveFileName(wxWindow* parent, wxString& path, int& type);
  size_t GetUndoLimit() const { return m_undoLimit; }

 protected:
  bool DoSaveDocument(const wxString& path) override;

 private:
  void BuildMetadataLines();
  bool FitFramesForAnimation(wxImageArray& frames, CImageSaveQuestions& questions);

  std::vector<ImageEntry> m_entries;
  std::unique_ptr<CFileSystemDir> m_folder;
  wxArrayString m_metadata;
  int m_delay = 1000;
  int m_type = 0;
  bool m_loading = false;
  size_t m_undoLimit = size_t(kDefaultImageUndoMegabytes) << 20;

  wxDECLARE_DYNAMIC_CLASS(ImageDocument);
};

class ImageView : public ViewerView {
 public:
  // A change of the name or of the modified state shows in the title.
  void OnChangeFilename() override;

 private:
  wxDECLARE_DYNAMIC_CLASS(ImageView);
};

// The window that shows and edits the current entry.
class ImageCanvas : public wxImageWindow {
 public:
  explicit ImageCanvas(ImageViewer* viewer);
  ~ImageCanvas() override;
  bool Create(wxWindow* parent, wxWindowID id);

  const wxImage& GetImageSource() const override;
  void DrawOverlay(wxDC& dc) override;
  // The keys of the viewer (zoom, rotate, the digits) come here.
  bool AcceptsFocus() const override { return true; }

  // Shows the image without touching the history.
  void ShowImage(const wxImage& image);
  // Every edit ends here: a new state of the current entry, shown.
  void SetImage(const wxImage& image);
  void Undo();
  void Redo();
  void ResetZoom();

  // The selection in picture pixels, clipped to the picture; false when
  // there is none (or it is empty).
  bool GetSelection(wxRect& rect) const;
  bool GetSelectionImage(wxImage& image) const;
  void ClearSelection();
  bool Crop();
  bool CopyToClipboard();
  bool CutSelection(bool copy);
  bool CanPaste() const;
  // Paste: the clipboard's picture joins the current one as the add-image
  // dialog says (or becomes a new frame).
  bool Paste();
  // Asks how the pictures join the current one and does it: 1 done, 0
  // failed, 2 cancelled; *mode tells the caller to add them as new frames
  // (the choice 2, which changes nothing here).
  int InsertImages(const std::vector<wxImage>& images, int* mode);
  // The same with the answers given: replace (0), join at the placement
  // (1: 0 above, 1 below, 2 left, 3 right); 1 done, 0 failed.
  int ApplyInsert(const wxImage& image, int mode, int placement);
  // The tool bar's percentage box follows the zoom.
  void SetZoomBox(wxComboBox* box) { m_zoomBox = box; }
  void SetPickingTransparency(bool on);
  bool IsPickingTransparency() const { return m_picking; }
  // Window point -> picture pixel (scroll added, zoom undone).
  wxPoint ClientToImage(const wxPoint& point) const;
  double GetAngle() const { return m_angle; }
  void SetAngle(double angle) { m_angle = angle; }
  wxRectTracker* GetTracker() { return m_tracker; }

 private:
  void OnChar(wxKeyEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMotion(wxMouseEvent& event);
  void OnZoomChanged(wxZoomEvent& event);
  void ShowStatus(const wxString& text);
  ImageDocument* Document() const;

  ImageViewer* m_viewer;
  wxComboBox* m_zoomBox = nullptr;
  wxImage m_shown;
  double m_angle = 0;
  bool m_picking = false;
  wxRectTracker* m_tracker = nullptr;
};

class ImageViewer : public wxPanel, public wxViewerWindow, public CPrintableViewer {
 public:
  ImageViewer();
  ~ImageViewer() override;

  bool Create(wxWindow* parent, int id) override;
  // The placer gives the viewer the keys: the canvas takes them.
  void SetFocus() override;
  // Shows the frames read of the file (taken over); with a selection of two
  // or more names, one entry per file, read through the folder.
  // With a pending picture, the first frame is its first screen and the
  // whole is read in the background (see PendingImage).
  bool ShowFrames(const wxString& path, std::vector<std::pair<wxImage, wxBitmapType>>& frames,
                  int delay, const CFileSystemDir* folder, const wxArrayString& selection,
                  const ViewerFileInfo* info, PendingImage* pending = nullptr);
  // The first screen of a large picture is shown while the whole is read:
  // nothing is edited, saved or copied meanwhile.
  bool IsReadingWhole() const { return m_readingWhole; }
  // Waits for the whole picture (tests, the benchmark's memory figure).
  void WaitForWhole();

  int CreateKeyBar() override;
  wxMenuBar* CreateMenuBar(int flags) override;
  wxWindow* GetWindow() override { return this; }
  wxWindow* GetToolBar() override { return m_toolBar; }
  void AddAccelerators(wxAcceleratorArray& entries) override;
  bool OpenFile(wxWindow* parent, const wxString& fileName) override;
  wxPrintout* CreateViewerPrintout() override;

  ImageDocument* GetImageDocument() const;
  ImageCanvas* GetCanvas() const { return m_canvas; }
  // The source text beside a text image, and the brightness and contrast
  // window (none until first used).
  CImageSource* GetSource() const { return m_source.get(); }
  CLightDialog* GetLightDialog() const { return m_light; }
  size_t GetCurrentIndex() const { return m_current; }
  bool GoTo(size_t index);
  void NextSlide();
  void ToggleSlideShow();
  bool IsSlideShowRunning() const { return m_timer.IsRunning(); }
  // While the viewer is being placed, a read-only document of several
  // entries starts its slide show.
  void OnReadOnlyChanged();
  bool RotateBy(int degrees);
  bool ApplyFilter(int kind);
  bool IsReadOnly() const;
  bool CanEdit() const;
  bool CanSave() const;
  // Saves under the document's name, or asks for one; true when saved.
  bool Save();
  bool SaveAs();
  // Shown to the user: a failure of a command.
  void ShowError(const wxString& text);
  // The questions a save asks the user (tests put their own answers).
  CImageSaveQuestions* GetSaveQuestions();
  void SetSaveQuestions(CImageSaveQuestions* questions) { m_questions = questions; }
  // The canvas shows the current entry's state again (a save may have
  // reduced its colours).
  void ShowCurrentState();
  // Frames appended as entries, the last shown; the document is modified.
  void AddImages(const wxString& fileName, const wxString& name,
                 std::vector<std::pair<wxImage, wxBitmapType>>& frames);
  // Reduces the current picture to the depth and shows it; message 333
  // when the reduction fails.
  bool ChangeColourDepth(int depth);
  // The undo limit of the options, in bytes.
  static size_t UndoLimitFromOptions();

 private:
  void OnCommand(wxCommandEvent& event);
  void OnUpdate(wxUpdateUIEvent& event);
  void OnTimer(wxTimerEvent& event);
  void AskGoto();
  void AskDepth();
  void AskSetup();
  // Reads every frame of a file the user chooses; false when cancelled or
  // unreadable (*failed tells which).
  bool AskImageFrames(std::vector<std::pair<wxImage, wxBitmapType>>& frames, wxString& path,
                      bool* failed);
  void AddFromFile(bool asFrames);
  void PasteAsNew();
  void ShowOpenHistory();
  void AskResize();
  void UpdateRecord();

  void FinishWholeRead();

  ImageCanvas* m_canvas = nullptr;
  wxAuiToolBar* m_toolBar = nullptr;
  // The background read of a large picture.
  PendingImage m_whole;
  bool m_readingWhole = false;
  wxStaticText* m_record = nullptr;
  std::unique_ptr<CImageSaveQuestions> m_userQuestions;
  CImageSaveQuestions* m_questions = nullptr;
  size_t m_current = 0;
  bool m_placing = false;
  wxTimer m_timer;
  std::unique_ptr<CImageSource> m_source;
  wxWeakRef<CLightDialog> m_light;
};

// The viewer's tool bar (a child of `parent`): its position box and zoom box
// are handed out; the tips name the keys of `accelerators`.
wxAuiToolBar* CreateImageToolBar(wxWindow* parent, const wxAcceleratorArray& accelerators,
                                 wxStaticText** record, wxComboBox** zoomBox);

// The clipboard's picture appended to the list (when given); false when the
// clipboard holds none.
bool PasteClipboardImage(std::vector<wxImage>* images);

// Whether a stream holds a picture the program reads (any registered
// handler recognises it), and its frames when so. With `pending`, a large
// JPEG gives its first screen and the bytes to read the whole from.
bool LoadImageStream(wxInputStream& stream, const wxString& path,
                     std::vector<std::pair<wxImage, wxBitmapType>>& frames, int* delay,
                     wxString* error, PendingImage* pending = nullptr);

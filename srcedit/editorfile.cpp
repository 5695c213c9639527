// Loading and saving documents: reading a whole file with its size limit and
// encoding, saving it back in its encoding without ever leaving a damaged
// file, new documents, the unsaved-changes question, reverting, and noticing
// a file changed or removed behind the editor.
#include <errno.h>

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sstream.h>
#include <wx/textdlg.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <vector>

#include "filesystem/vfs_replace.h"
#include "helpers/encoding.h"
#include "srcedit/editordecode.h"
#include "srcedit/sourceeditor.h"

namespace {

// Reads the whole stream into bytes; false when it is larger than the limit
// (*tooLarge set) or fewer bytes arrive than it announced.
bool ReadWholeStream(wxInputStream& stream, std::vector<char>* bytes, bool* tooLarge) {
  *tooLarge = false;
  const wxFileOffset length = stream.GetLength();
  if (length != wxInvalidOffset) {
    if (length > wxFileOffset(STE_MAX_FILE_SIZE)) {
      *tooLarge = true;
      return false;
    }
    bytes->resize(size_t(length));
    if (length > 0) stream.Read(bytes->data(), bytes->size());
    return length == 0 || stream.LastRead() == bytes->size();
  }
  // A stream that cannot tell its length is read to its end, never past the
  // limit by more than one block.
  char block[65536];
  bytes->clear();
  while (!stream.Eof()) {
    stream.Read(block, sizeof(block));
    const size_t got = stream.LastRead();
    if (got == 0) break;
    bytes->insert(bytes->end(), block, block + got);
    if (bytes->size() > STE_MAX_FILE_SIZE) {
      *tooLarge = true;
      return false;
    }
  }
  return stream.GetLastError() == wxSTREAM_NO_ERROR || stream.GetLastError() == wxSTREAM_EOF;
}

bool HasWildcards(const wxString& name) { return name.find_first_of("*?") != wxString::npos; }

}  // namespace

// --- decoding ---

bool wxSourceEditorRefData::DecodeFileText(wxString* text, wxInputStream& stream,
                                           const wxFileName& fileName, int loadFlags,
                                           wxWindow* parent, const wxString& encodingName,
                                           std::vector<char>* raw) {
  if (!text) return false;
  int index = GetEncodingIndex(encodingName);
  std::vector<char> bytes;
  bool tooLarge = false;
  if (!ReadWholeStream(stream, &bytes, &tooLarge)) {
    if (tooLarge && !(loadFlags & STE_LOAD_NOERRDLG))
      wxMessageBox(_("This file is too large for this editor, sorry."), _("Error loading file"),
                   wxOK | wxICON_EXCLAMATION, parent);
    return false;
  }
  if (index < 0 && dynamic_cast<wxStringInputStream*>(&stream)) index = 0;
  const bool chooseLanguage = m_prefs.IsOk() && m_prefs.GetIntValue(STE_PREF_LOAD_INIT_LANG);
  SteDecodeResult result;
  result.acceptRaw = raw != nullptr;
  const bool ok =
      SteDecodeBytes(bytes.data(), bytes.size(), fileName, index, m_langs, chooseLanguage, &result);
  if (!ok || result.badEncoding)
    wxMessageBox(_("Bad encoding."), _("Error loading file"), wxOK | wxICON_ERROR, parent);
  if (!ok) return false;
  if (result.raw) {
    bytes.erase(bytes.begin(), bytes.begin() + std::ptrdiff_t(result.rawOffset));
    raw->swap(bytes);
    text->clear();
  } else {
    *text = result.text;
  }
  if (result.language >= 0) m_language = result.language;
  m_encoding = result.encoding;
  m_writeBOM = result.withMark;
  SetFileName(fileName);
  return true;
}

// --- loading ---

namespace {

// While a whole text is replaced: no history (it is emptied afterwards, and
// recording the old text's removal and the new one's insertion would only
// copy both once more), and no modification events (the toolkit turns each
// one's inserted bytes into a wide string of its own; nothing here listens
// to them, and the views of one document follow it inside the control).
class CReplacingText {
 public:
  explicit CReplacingText(wxStyledTextCtrl* control)
      : m_control(control),
        m_collecting(control->GetUndoCollection()),
        m_eventMask(control->GetModEventMask()) {
    m_control->SetUndoCollection(false);
    m_control->SetModEventMask(0);
  }
  ~CReplacingText() {
    m_control->SetModEventMask(m_eventMask);
    m_control->SetUndoCollection(m_collecting);
  }
  CReplacingText(const CReplacingText&) = delete;
  CReplacingText& operator=(const CReplacingText&) = delete;

 private:
  wxStyledTextCtrl* m_control;
  bool m_collecting;
  int m_eventMask;
};

// The whole text for a save. The control's own GetText ends at the first NUL
// byte, and a save from it would cut such a file there.
wxString WholeText(wxStyledTextCtrl& control) {
  const wxCharBuffer raw = control.GetTextRaw();
  if (raw.length() == 0) return wxString();
  const wxString text = wxString::FromUTF8(raw.data(), raw.length());
  return text.empty() ? control.GetText() : text;
}

}  // namespace

void wxSourceEditor::SetTextAndReset(const wxString& text) {
  // Through the text's bytes with their length: the control's SetText ends
  // at a NUL character, and a later save would cut the file there.
  const wxScopedCharBuffer utf8 = text.utf8_str();
  SetTextAndResetRaw(utf8.data(), utf8.length());
}

void wxSourceEditor::SetTextAndResetRaw(const char* bytes, size_t length) {
  {
    CReplacingText replacing(this);
    ClearAll();
    // The control takes lengths as int; a longer text goes in in pieces.
    const size_t kPiece = size_t(1) << 30;
    for (size_t done = 0; done < length; done += kPiece)
      AddTextRaw(bytes + done, int(std::min(kPiece, length - done)));
  }
  ResetAfterNewText();
}

void wxSourceEditor::ResetAfterNewText() {
  SetLanguage(GetLanguageIndex());
  RecomputeStateBits(true);
  EmptyUndoBuffer();
  DiscardEdits();
  GotoPos(0);
  ScrollToColumn(0);
}

bool wxSourceEditor::LoadStream(wxInputStream& stream, const wxFileName& fileName, int loadFlags,
                                wxWindow* parent, const wxString& encodingName) {
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (!data) return false;
  wxString text;
  std::vector<char> raw;
  if (!data->DecodeFileText(&text, stream, fileName, loadFlags, parent, encodingName, &raw))
    return false;
  if (text.empty())
    SetTextAndResetRaw(raw.data(), raw.size());
  else
    SetTextAndReset(text);
  NotifyFileNameChanged();
  return true;
}

bool wxSourceEditor::LoadFile(const wxFileName& givenName, const wxString& givenExtensions,
                              bool askFirst, const wxString& encodingName) {
  wxSourceEditorOptions& options = GetOptions();
  if (askFirst && options.HasEditorOption(STE_EDITOR_QUERY_SAVE) &&
      AskToSaveModified(true, wxYES_NO | wxCANCEL) == wxCANCEL)
    return false;
  const wxString extensions =
      givenExtensions.empty() ? options.GetOption(STE_OPTION_FILE_FILTERS) : givenExtensions;
  wxFileName fileName = givenName;
  if (fileName.GetFullPath().empty()) {
    const wxFileName current = GetFileName();
    const wxString folder = current.GetFullPath().empty()
                                ? options.GetOption(STE_OPTION_DEFAULT_FILEPATH)
                                : current.GetPath();
    const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
    wxString chosen;
    if (hooks.chooseOpenFile)
      chosen =
          hooks.chooseOpenFile(this, _("Open file"), folder, current.GetFullName(), extensions);
    else
      chosen = wxFileSelector(_("Open file"), folder, current.GetFullName(), wxEmptyString,
                              extensions, wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    if (chosen.empty()) return false;
    fileName = wxFileName(chosen);
  }
  if (!fileName.FileExists()) return false;
  fileName.MakeAbsolute();
  fileName.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE);
  options.SetOption(STE_OPTION_DEFAULT_FILEPATH, fileName.GetPath());
  wxFileInputStream stream(fileName.GetFullPath());
  if (!stream.IsOk()) return false;
  const wxSourceEditorPrefs& prefs = GetEditorPrefs();
  const int loadFlags = prefs.IsOk() ? prefs.GetIntValue(STE_PREF_LOAD_UNICODE) : 0;
  return LoadStream(stream, fileName, loadFlags, nullptr, encodingName);
}

// --- saving ---

bool wxSourceEditor::SaveFile(bool useDialog, const wxString& givenExtensions) {
  wxSourceEditorOptions& options = GetOptions();
  const wxString extensions =
      givenExtensions.empty() ? options.GetOption(STE_OPTION_FILE_FILTERS) : givenExtensions;
  wxString encoding = GetFileEncoding();
  bool withMark = GetWritesBOM();
  wxFileName fileName = GetFileName();
  const bool noName = fileName.GetFullPath().empty();
  const bool offDisk = !GetDiskTime().IsValid();
  if (useDialog || noName || offDisk) {
    const wxString folder =
        noName ? options.GetOption(STE_OPTION_DEFAULT_FILEPATH) : fileName.GetPath();
    const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
    wxString chosen;
    if (hooks.chooseSaveFile) {
      if (!hooks.chooseSaveFile(this, _("Save file"), folder, fileName.GetFullPath(), extensions,
                                &chosen, &encoding, &withMark))
        return false;
    } else {
      chosen = wxFileSelector(_("Save file"), folder, fileName.GetFullName(), wxEmptyString,
                              extensions, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
    }
    if (chosen.empty()) return false;
    fileName = wxFileName(chosen);
  }
  const wxString path = fileName.GetFullPath();

  const wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (prefs.IsOk()) {
    if (prefs.GetIntValue(STE_PREF_SAVE_REMOVE_WHITESPACE)) RemoveTrailingWhitespace(0, -1);
    if (prefs.GetIntValue(STE_PREF_SAVE_CONVERT_EOL))
      ConvertEOLs(prefs.GetIntValue(STE_PREF_EOL_MODE));
  }

  // The whole file is made in memory first: a character the encoding cannot
  // hold refuses the save before anything on disk is touched.
  int line = 0, column = 0;
  const wxCharBuffer bytes = SteEncodeText(WholeText(*this), encoding, withMark, &line, &column);
  if (!bytes.data()) {
    wxMessageBox(wxString::Format(_("Line %d, column %d holds a character that the encoding "
                                    "%s cannot hold.\nThe file '%s' was not saved."),
                                  line, column,
                                  encoding.empty() ? GetSourceEditorSystemCodePage() : encoding,
                                  options.FormatPath(path)),
                 _("Save file error"), wxOK | wxICON_ERROR, this);
    return false;
  }

  // Written beside the file and put in its place only when complete; the
  // file keeps its mode, owner and links.
  const wxScopedCharBuffer nativePath = path.fn_str();
  vfs_replace replace;
  if (vfs_replace_begin(&replace, nativePath.data(), 0666) != 0) {
    wxMessageBox(wxString::Format(_("Error opening file :'%s'"), options.FormatPath(path)) + "\n" +
                     wxSysErrorMsgStr(errno),
                 _("Save file error"), wxOK | wxICON_ERROR, this);
    return false;
  }
  bool written = true;
  const char* data = bytes.data();
  size_t left = bytes.length();
  while (left > 0) {
    const ssize_t n = ::write(replace.fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = false;
      break;
    }
    data += n;
    left -= size_t(n);
  }
  const int writeError = written ? 0 : (errno ? errno : EIO);
  if (vfs_replace_finish(&replace, written) != 0) {
    wxMessageBox(wxString::Format(_("Error saving file :'%s'"), options.FormatPath(path)) + "\n" +
                     wxSysErrorMsgStr(writeError ? writeError : errno),
                 _("Save file error"), wxOK | wxICON_ERROR, this);
    return false;
  }

  SetDiskTime(SourceEditorFileTime(fileName));
  if (useDialog || offDisk) options.SetOption(STE_OPTION_DEFAULT_FILEPATH, fileName.GetPath());
  DiscardEdits();
  SetFileName(fileName, true);
  RecomputeStateBits(true);
  SetFileEncoding(encoding);
  SetWritesBOM(withMark);
  return true;
}

// --- new documents and questions ---

bool wxSourceEditor::NewFile(const wxString& givenName) {
  wxSourceEditorOptions& options = GetOptions();
  if (options.HasEditorOption(STE_EDITOR_QUERY_SAVE) &&
      AskToSaveModified(true, wxYES_NO | wxCANCEL) == wxCANCEL)
    return false;
  wxString name = givenName;
  while (name.empty()) {
    const wxSourceEditorHooks& hooks = GetSourceEditorHooks();
    const wxString value = options.GetOption(STE_OPTION_DEFAULT_FILENAME);
    const wxString answer = hooks.askText
                                ? hooks.askText(this, _("New file name"), _("New file"), value)
                                : wxGetTextFromUser(_("New file name"), _("New file"), value, this);
    if (answer.empty()) return false;
    if (HasWildcards(answer)) {
      if (wxMessageBox(_("The filename contains wildcard characters."), _("Invalid filename"),
                       wxOK | wxCANCEL | wxICON_ERROR | wxCENTRE, this) == wxCANCEL)
        return false;
      continue;
    }
    name = answer;
  }
  SetDiskTime(wxDateTime());
  ClearAll();
  EmptyUndoBuffer();
  const wxSourceEditorPrefs& prefs = GetEditorPrefs();
  if (prefs.IsOk() && prefs.GetIntValue(STE_PREF_LOAD_INIT_LANG))
    SetLanguageFromFileName(wxFileName(name));
  wxSourceEditorRefData* data = GetSourceEditorRefData();
  if (data && data->m_fileName.GetFullPath() != wxFileName(name).GetFullPath()) {
    // A new document is not on disk, even when a file of that name exists.
    data->m_fileName = wxFileName(name);
    NotifyFileNameChanged();
  }
  RecomputeStateBits(true);
  return true;
}

int wxSourceEditor::AskToSaveModified(bool saveOnYes, int buttons) {
  if (!IsModified()) return wxNO;
  const bool send = m_sendEvents;
  m_sendEvents = false;
  const int answer = wxMessageBox(
      wxString::Format(_("%s\nHas unsaved changes.\nWould you like to save your file before "
                         "closing?"),
                       GetOptions().FormatPath(GetFileName().GetFullPath())),
      _("Unsaved changes"), buttons | wxICON_QUESTION | wxCENTRE, this);
  m_sendEvents = send;
  if (!saveOnYes || answer != wxYES) return answer;
  return SaveFile(!GetDiskTime().IsValid()) ? wxYES : wxCANCEL;
}

bool wxSourceEditor::RevertToSaved() {
  if (wxMessageBox(_("Discard changes and load last saved version ?"), _("Revert changes?"),
                   wxYES_NO | wxICON_QUESTION, this) != wxYES)
    return false;
  return LoadFile(GetFileName(), wxEmptyString, false, wxEmptyString);
}

bool wxSourceEditor::CheckFileOnDisk(bool ask) {
  if (!GetDiskTime().IsValid()) return false;
  wxLogNull noLog;
  const wxFileName fileName = GetFileName();
  const wxDateTime onDisk = SourceEditorFileTime(fileName);
  const wxString shown = GetOptions().FormatPath(fileName.GetFullPath());
  if (!onDisk.IsValid()) {
    if (ask)
      wxMessageBox(wxString::Format(_("%s\nDoesn't exist on disk anymore."), shown),
                   _("File removed from disk"), wxOK | wxICON_EXCLAMATION, this);
    SetDiskTime(wxDateTime());
    RecomputeStateBits(true);
    return true;
  }
  const bool differs = onDisk != GetDiskTime();
  if (differs && ask) {
    if (wxMessageBox(wxString::Format(_("The file '%s' has been modified externally.\nWould you "
                                        "like to reload the file?"),
                                      shown),
                     _("File changed on disk"), wxYES_NO | wxICON_QUESTION, this) == wxYES) {
      const int firstVisible = GetFirstVisibleLine();
      const int onScreen = LinesOnScreen();
      const int caret = GetCurrentPos();
      LoadFile(fileName, wxEmptyString, true, wxEmptyString);
      GotoLine(std::min(firstVisible + onScreen, GetLineCount()));
      LineScroll(0, -2);
      GotoPos(std::min(caret, GetLength()));
    } else {
      // Not compared again until the file is saved or loaded.
      SetDiskTime(wxDateTime());
      RecomputeStateBits(true);
    }
  }
  return differs;
}

// The pane's icons: rows ask for their icon when they are painted, a worker
// of the pane finds it, and the row is repainted when it arrives.
#include <cstring>
#include <memory>

#include "core/module.h"
#include "core/options.h"
#include "widgets/iconthread.h"
#include "panes/pane.h"

namespace {

// What the worker needs of an entry travels in the request itself, so that
// it never reads the list the main thread may be refilling.
constexpr uintptr_t ICON_DIR = 1;
constexpr uintptr_t ICON_STAT = 2;
constexpr uintptr_t ICON_HIDDEN = 4;
constexpr uintptr_t ICON_ON_DISK = 8;

}  // namespace

// The pane's icon worker over an array of bitmaps that the lists paint.
class MyIconArrayThread : public wxIconArrayThread {
 public:
  MyIconArrayThread(CPane* pane, int iconSize) : wxIconArrayThread(pane, iconSize), m_pane(pane) {}
  ~MyIconArrayThread() override { StopThread(); }

  bool LoadIcon(IconSource& icon, const IconRequest& request) override {
    uintptr_t bits = reinterpret_cast<uintptr_t>(request.data);
    std::unique_ptr<PaneFileRecord> record(new PaneFileRecord);
    FileItem::Init(record.get());
    uint32_t layout = (bits & ICON_STAT) ? VFS_LAYOUT_STAT : VFS_LAYOUT_DOS;
    if (layout == VFS_LAYOUT_STAT) {
      record->entry.st.mode = (bits & ICON_DIR) ? uint32_t{VFS_MODE_DIR} : uint32_t{VFS_MODE_REG};
    } else {
      uint32_t attrib = 0;
      if (bits & ICON_DIR) attrib |= VFS_ATTR_DIRECTORY;
      if (bits & ICON_HIDDEN) attrib |= VFS_ATTR_HIDDEN;
      record->entry.dos.attrib = attrib;
    }
    size_t slash = request.path.find_last_of(L'/');
    std::wstring name = slash == std::wstring::npos ? request.path : request.path.substr(slash + 1);
    if (name.size() >= VFS_MAX_NAME) name.resize(VFS_MAX_NAME - 1);
    std::wcscpy(record->entry.name, name.c_str());
    return GetFileItemIcon(layout, record.get(), icon, wxString(request.path), GetIconSize(),
                           (bits & ICON_ON_DISK) != 0);
  }

  void OnIconReady(wxIconReadyEvent& event) override {
    wxIconArrayThread::OnIconReady(event);
    m_pane->OnIconReady(event.GetIndex());
  }

 private:
  CPane* m_pane;
};

void CPane::CreateIconThread() {
  if (m_iconThread) return;
  COptions* options = GetOptions();
  SetFileItemIconOptions(options && options->words[OPT_HOST_ICONS] != 0, 16);
  m_iconThread = new MyIconArrayThread(this, 16);
  m_iconThread->SetThreadRunning(true);
}

void CPane::DeleteIconThread() {
  delete m_iconThread;
  m_iconThread = nullptr;
}

void CPane::ClearIcons() {
  if (!m_iconThread) return;
  m_iconThread->ClearQueue();
  m_iconThread->RemoveAll();
}

bool CPane::GetViewRowIcon(long row, wxBitmap& icon) {
  long index = GetRecordIndexAtRow(row);
  if (index < 0 || !m_iconThread || !HasFolder()) return false;
  size_t i = static_cast<size_t>(index);
  int iconIndex = m_list.GetIconIndex(i);
  if (iconIndex < 0) {
    // Painting asks for the rows on screen only: their icons are queued.
    const CFileSystemDir* folder = GetFolder();
    bool onDisk = folder->IsOnDisk();
    uintptr_t bits = 0;
    if (m_list.IsDir(i)) bits |= ICON_DIR;
    if (m_list.GetLayout() == VFS_LAYOUT_STAT) bits |= ICON_STAT;
    if (onDisk) bits |= ICON_ON_DISK;
    if (m_list.GetLayout() == VFS_LAYOUT_DOS && (m_list.At(i).info.dos.attrib & VFS_ATTR_HIDDEN))
      bits |= ICON_HIDDEN;
    wxString path = folder->MakeItemPath(m_list.GetName(i), true, onDisk ? '/' : 0);
    iconIndex = m_iconThread->RequestIcon(path, reinterpret_cast<void*>(bits));
    m_list.SetIconIndex(i, iconIndex);
  }
  icon = m_iconThread->GetIcon(iconIndex);
  return icon.IsOk();
}

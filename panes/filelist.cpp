// The pane's file list: compact records, a name pool and the sort into an
// index map.
#include "panes/filelist.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "filesystem/sh_order.h"
#include "filesystem/vfs_entry.h"
#include "helpers/intarray.h"
#include "core/fsclasses.h"

namespace {

// Each test runs only when the one before it held, so a name shorter than two characters is not
// read past its terminator.
bool is_parent_name(const wchar_t* name) { return name[0] == L'.' && name[1] == L'.' && !name[2]; }

// The ordering routines of the file-system library compare whole entries.
// Records here hold their names in a pool, so the two records of a
// comparison are unpacked into two scratch entries; the pivot of a
// partition pass stays loaded while the other side moves.
struct SortScratch {
  vfs_entry entries[2];
  // Record index unpacked in each slot, -1 for none. It stands for the slot's content, so the list
  // must not change while a sort uses the scratch.
  long loaded[2];
  const CxFileArray* list;
  sh_sort_context inner;
  bool by_type;
  // Applied to the type and name step only; a result of sh_compare_entries is returned as it came.
  int sign;
  const std::vector<uint32_t>* type_ids;
  const std::vector<std::wstring>* type_texts;
};

// Unpacks a record into a slot unless it is there already, which spares copying the name of a
// pivot again for every comparison.
void load_scratch(SortScratch* s, int slot, long index) {
  if (s->loaded[slot] == index) return;
  s->list->GetShownEntry(static_cast<size_t>(index), &s->entries[slot]);
  s->loaded[slot] = index;
}

// Orders two elements of the index map. The elements are ints holding record indices, not records,
// so both are unpacked first and the inner routine compares the scratch pair.
int compare_records(const void* pa, const void* pb, void* context) {
  auto* s = static_cast<SortScratch*>(context);
  long ia = *static_cast<const int*>(pa);
  long ib = *static_cast<const int*>(pb);
  load_scratch(s, 0, ia);
  load_scratch(s, 1, ib);
  // Positions within the scratch pair, not record indices: the inner context's records pointer is
  // the two-entry array, with the left side in slot 0.
  static const uint32_t kFirst = 0, kSecond = 1;
  int r = sh_compare_entries(&kFirst, &kSecond, &s->inner);
  if (r != 0 || !s->by_type) return r;
  // By type: the type texts decide, then the names.
  const std::wstring& ta = (*s->type_texts)[(*s->type_ids)[static_cast<size_t>(ia)]];
  const std::wstring& tb = (*s->type_texts)[(*s->type_ids)[static_cast<size_t>(ib)]];
  // Reached only on a tie of the inner comparison. The texts were looked up before the sort began;
  // equal types fall back to the names.
  r = s->inner.compare_names(ta.c_str(), tb.c_str(), 0);
  if (r == 0) r = s->inner.compare_names(s->entries[0].name, s->entries[1].name, 0);
  // Reduced to -1, 0 or 1 before the direction is applied: with sign -1, an r of 5 becomes -1, so
  // descending order turns the name tie-break round as well.
  return s->sign * (r < 0 ? -1 : (r > 0 ? 1 : 0));
}

}  // namespace

CxFileArray::~CxFileArray() { Clear(); }

// Makes room for one more record and returns the slot after the last, without counting it: the
// caller raises m_count. With 128 of 128 used the capacity becomes 256. The block may move, so
// references to compact records do not survive a call.
CxFileRecord* CxFileArray::Grow() {
  if (m_count == m_capacity) {
    size_t capacity = m_capacity + GROWTH;
    void* grown = std::realloc(m_records, capacity * sizeof(CxFileRecord));
    // The old block is still held by m_records here, so a failed growth loses no record.
    if (!grown) return nullptr;
    m_records = static_cast<CxFileRecord*>(grown);
    m_capacity = capacity;
  }
  return &m_records[m_count];
}

// Appends the name with its terminator, so GetName can hand out a plain C string. Records keep an
// offset because the pool moves as it grows: with 3 characters in the pool, "xyz" gets offset 3
// and length 3, and the pool ends at 7. The name must not point into the pool itself.
void CxFileArray::StoreName(CxFileRecord* record, const wchar_t* name) {
  size_t length = std::wcslen(name);
  record->name_offset = static_cast<uint32_t>(m_names.size());
  record->name_length = static_cast<uint32_t>(length);
  m_names.insert(m_names.end(), name, name + length + 1);
}

size_t CxFileArray::Add(const vfs_entry& entry, bool linkToFolder) {
  CxFileRecord* record = Grow();
  // Out of memory: the largest size_t is returned and the list is unchanged.
  if (!record) return static_cast<size_t>(-1);
  record->info = entry;
  record->link_to_folder = linkToFolder;
  StoreName(record, entry.name);
  record->icon_index = -1;
  record->detail = nullptr;
  return m_count++;
}

void CxFileArray::Insert(size_t position, const vfs_entry& entry) {
  if (position > m_count) position = m_count;
  // Room comes first, since the shift below writes one slot past the last record. The returned
  // slot is not used.
  if (!Grow()) return;
  // The ranges overlap, hence memmove. Detail pointers travel with their records, so a
  // PaneFileRecord keeps its address while its index changes.
  std::memmove(&m_records[position + 1], &m_records[position],
               (m_count - position) * sizeof(CxFileRecord));
  CxFileRecord* record = &m_records[position];
  record->info = entry;
  record->link_to_folder = false;
  StoreName(record, entry.name);
  record->icon_index = -1;
  record->detail = nullptr;
  ++m_count;
  // Type texts are kept by record index; an insertion moves them.
  if (!m_typeIds.empty()) m_typeIds.insert(m_typeIds.begin() + static_cast<long>(position), 0u);
}

void CxFileArray::AddParentEntry(uint32_t stat_layout, vfs_time time) {
  std::unique_ptr<vfs_entry> entry(new vfs_entry());
  std::memset(entry.get(), 0, sizeof(vfs_entry));
  entry->dos.attrib = VFS_ATTR_DIRECTORY;
  entry->dos.time_create = entry->dos.time_access = entry->dos.time_write = time;
  entry->dos.size = 0;
  std::wcscpy(entry->name, L"..");
  // The fields above were filled in DOS form, so the conversion has to come after them and before
  // the insertion.
  if (stat_layout) vfs_entry_convert(entry.get(), VFS_LAYOUT_DOS, VFS_LAYOUT_STAT);
  Insert(0, *entry);
}

long CxFileArray::Find(const wchar_t* name) const {
  size_t length = std::wcslen(name);
  for (size_t i = 0; i < m_count; ++i) {
    const CxFileRecord& r = m_records[i];
    // The length is compared first, which rules out most names cheaply and keeps a mere prefix
    // from matching.
    if (r.name_length == length && std::wmemcmp(&m_names[r.name_offset], name, length) == 0)
      return static_cast<long>(i);
  }
  return -1;
}

bool CxFileArray::IsDir(size_t index) const {
  // The listed entry of such a link still describes the link, so its own type bits would say no.
  if (m_records[index].link_to_folder) return true;
  const CxEntryInfo& info = m_records[index].info;
  if (m_layout == VFS_LAYOUT_STAT) return (info.st.mode & VFS_MODE_TYPE_MASK) == VFS_MODE_DIR;
  return (info.dos.attrib & VFS_ATTR_DIRECTORY) != 0;
}

bool CxFileArray::IsParent(size_t index) const { return is_parent_name(GetName(index)); }

// Gives the listed size, also for a link to a folder, where GetShownEntry reports 0.
uint64_t CxFileArray::GetSize(size_t index) const {
  const CxEntryInfo& info = m_records[index].info;
  return m_layout == VFS_LAYOUT_STAT ? info.st.size : info.dos.size;
}

void CxFileArray::SetSize(size_t index, uint64_t size) {
  if (index >= m_count) return;
  CxFileRecord& r = m_records[index];
  if (m_layout == VFS_LAYOUT_STAT)
    r.info.st.size = size;
  else
    r.info.dos.size = size;
  // The full record holds its own copy of the entry, which would otherwise keep the old size.
  if (r.detail) GetShownEntry(index, &r.detail->entry);
}

void CxFileArray::GetEntry(size_t index, vfs_entry* out) const {
  const CxFileRecord& r = m_records[index];
  // Assigns only the fixed fields through the base part; the name is copied separately from the
  // pool, terminator included.
  static_cast<vfs_entry_fields&>(*out) = r.info;
  std::wmemcpy(out->name, &m_names[r.name_offset], r.name_length + 1);
}

void CxFileArray::GetShownEntry(size_t index, vfs_entry* out) const {
  GetEntry(index, out);
  if (!m_records[index].link_to_folder) return;
  if (m_layout == VFS_LAYOUT_STAT) {
    // The type is a field of several bits, so the link's type is cleared before the folder's is
    // set; the remaining mode bits stay.
    out->st.mode = (out->st.mode & ~uint32_t{VFS_MODE_TYPE_MASK}) | VFS_MODE_DIR;
    out->st.size = 0;
  } else {
    out->dos.attrib |= VFS_ATTR_DIRECTORY;
    out->dos.size = 0;
  }
}

// The full record is a separate allocation, so its address stays good when the compact records
// move, until Clear frees it.
PaneFileRecord* CxFileArray::GetRecord(size_t index) {
  if (index >= m_count) return nullptr;
  CxFileRecord& r = m_records[index];
  if (!r.detail) {
    auto* detail = static_cast<PaneFileRecord*>(std::malloc(sizeof(PaneFileRecord)));
    if (!detail) return nullptr;
    // The memory from malloc is raw; Init gives it a defined state before the entry and owner are
    // filled in.
    FileItem::Init(detail);
    GetShownEntry(index, &detail->entry);
    detail->owner = this;
    r.detail = detail;
  }
  // Copied on each call, because SetIconIndex changes only the compact record.
  r.detail->icon_index = r.icon_index;
  return r.detail;
}

long CxFileArray::IndexOfRecord(const PaneFileRecord* record) const {
  if (!record) return -1;
  for (size_t i = 0; i < m_count; ++i)
    if (m_records[i].detail == record) return static_cast<long>(i);
  return -1;
}

// Answers -1 when the index is out of range or no full record could be made.
int CxFileArray::GetFileKind(size_t index, CFileSystemDir* folder) {
  PaneFileRecord* record = GetRecord(index);
  return record ? FileItem::GetFileKind(record, folder) : -1;
}

// Takes the remembered text first, then asks through an existing full record, then through a
// temporary one. The parent entry has no type text and keeps id 0.
wxString CxFileArray::GetTypeText(size_t index, CFileSystemDir* folder) {
  if (index >= m_count) return wxString();
  if (index < m_typeIds.size() && m_typeIds[index] != 0)
    return wxString(m_typeTexts[m_typeIds[index]]);
  if (IsParent(index)) return wxString();
  wxString text;
  if (m_records[index].detail) {
    text = FileItem::GetTypeText(m_records[index].detail, folder);
  } else if (folder) {
    // A temporary record, so that sorting a large folder by type does not leave a full record
    // behind for every row.
    std::unique_ptr<PaneFileRecord> scratch(new PaneFileRecord);
    FileItem::Init(scratch.get());
    GetEntry(index, &scratch->entry);
    text = FileItem::GetTypeText(scratch.get(), folder);
  }
  // An empty text is remembered too, under an id of its own other than 0, so it is not looked up
  // again.
  StoreTypeText(index, text);
  return text;
}

void CxFileArray::StoreTypeText(size_t index, const wxString& text) {
  if (m_typeIds.size() < m_count) m_typeIds.resize(m_count, 0u);
  if (m_typeTexts.empty()) m_typeTexts.emplace_back();  // id 0: not looked up
  std::wstring key(text.wc_str());
  // Interned: a folder holds few distinct types.
  uint32_t id = 0;
  // Starts at 1 because id 0 is reserved. With "Folder" stored as 1, the first "PNG image" gets 2
  // and each later one finds 2 again.
  for (size_t i = 1; i < m_typeTexts.size(); ++i)
    if (m_typeTexts[i] == key) {
      id = static_cast<uint32_t>(i);
      break;
    }
  if (!id) {
    m_typeTexts.push_back(key);
    id = static_cast<uint32_t>(m_typeTexts.size() - 1);
  }
  m_typeIds[index] = id;
}

void CxFileArray::Sort(CFileSystemDir* folder, uint32_t stat_layout, int32_t sort_word,
                       IntArray* map, bool folders_by_creation, bool natural) {
  if (!map) return;
  if (!ResizeIntArray(map, m_count)) return;
  IntArrayFillIdentity(map);
  // The map already holds 0, 1, 2 and so on, which is the listed order.
  if (sort_word & SH_SORT_NONE || m_count < 2) return;
  bool by_type = (sort_word & SH_SORT_TYPE) != 0;
  // Looked up for all records now: the comparison only reads ids and texts, and must find both
  // vectors unchanging.
  if (by_type)
    for (size_t i = 0; i < m_count; ++i) GetTypeText(i, folder);

  std::unique_ptr<SortScratch> scratch(new SortScratch);
  // No record has index -1, so the first comparison loads both slots.
  scratch->loaded[0] = scratch->loaded[1] = -1;
  scratch->list = this;
  scratch->inner.sort_word = sort_word;
  scratch->inner.compare_names = natural ? sh_compare_names_natural : sh_compare_names_plain;
  scratch->inner.name_flags = 0;
  scratch->inner.records = scratch->entries;
  scratch->inner.record_size = sizeof(vfs_entry);
  scratch->inner.folder_creation = folders_by_creation ? 1 : 0;
  scratch->inner.stat_layout = stat_layout;
  scratch->by_type = by_type;
  scratch->sign = (sort_word & SH_SORT_ASCENDING) ? 1 : -1;
  if (by_type && m_typeIds.size() < m_count) m_typeIds.resize(m_count, 0u);
  // Records left at id 0, such as the parent entry, need a text at that place for the comparison
  // to read.
  if (m_typeTexts.empty()) m_typeTexts.emplace_back();
  scratch->type_ids = &m_typeIds;
  scratch->type_texts = &m_typeTexts;
  // Only the ints of the map are moved; the records stay where they are.
  sh_sort(map->data, map->count, sizeof(int), compare_records, 1, scratch.get());
}

// Full records are reset but not freed, so pointers from GetRecord stay valid. With the type
// vectors empty, the next GetTypeText asks again.
void CxFileArray::ResetRecords() {
  for (size_t i = 0; i < m_count; ++i) {
    m_records[i].icon_index = -1;
    if (m_records[i].detail) FileItem::Reset(m_records[i].detail);
  }
  m_typeIds.clear();
  m_typeTexts.clear();
}

void CxFileArray::CloseFiles() {
  for (size_t i = 0; i < m_count; ++i)
    if (m_records[i].detail) FileItem::CloseFile(m_records[i].detail);
}

void CxFileArray::Clear() {
  // Must run before the frees, since it resets each cache through its full record.
  ResetRecords();
  for (size_t i = 0; i < m_count; ++i) std::free(m_records[i].detail);
  std::free(m_records);
  m_records = nullptr;
  m_count = m_capacity = 0;
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<wchar_t>().swap(m_names);
  std::vector<uint32_t>().swap(m_typeIds);
  std::vector<std::wstring>().swap(m_typeTexts);
}

// Counts reserved capacity rather than use; the interned type texts are not included.
size_t CxFileArray::GetMemoryUse() const {
  size_t bytes = m_capacity * sizeof(CxFileRecord) + m_names.capacity() * sizeof(wchar_t) +
                 m_typeIds.capacity() * sizeof(uint32_t);
  for (size_t i = 0; i < m_count; ++i)
    if (m_records[i].detail) bytes += sizeof(PaneFileRecord);
  return bytes;
}

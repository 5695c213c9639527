// The entries of the folder a pane shows, in the order the file system
// listed them. The list never reorders its records: sorting fills a separate
// row -> record index map, so the views, the selection commands and the file
// operations all reach records through that map.
//
// Folders of a hundred thousand entries are ordinary, so a record is kept
// small: the entry's fixed fields, its name in a shared pool and the icon
// index. The full PaneFileRecord with its cache (kind detection with the open
// file, version and type texts) is made only for the records that need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "filesystem/vfs_types.h"
#include "panes/fileitem.h"

class CFileSystemDir;
struct IntArray;

// The fixed part of a directory entry (everything but the name).
using CxEntryInfo = vfs_entry_fields;

struct CxFileRecord {
  CxEntryInfo info;
  uint32_t name_offset;  // first character in the name pool
  uint32_t name_length;  // characters, without the terminator
  int32_t icon_index;    // -1 while none has been assigned
  // A symbolic link whose target is a folder: the entry stays the link (the
  // file operations act on the link itself), the pane shows, sorts and
  // enters it as the folder.
  bool link_to_folder;
  PaneFileRecord* detail;  // the record with its cache, null until asked for
};

class CxFileArray {
 public:
  enum { GROWTH = 128 };

  CxFileArray() = default;
  CxFileArray(const CxFileArray&) = delete;
  CxFileArray& operator=(const CxFileArray&) = delete;
  virtual ~CxFileArray();

  // Appends a copy of the entry; returns its index. Growth in steps of 128.
  // linkToFolder: the entry is a symbolic link to a folder.
  size_t Add(const vfs_entry& entry, bool linkToFolder = false);
  // Inserts a copy of the entry before position.
  void Insert(size_t position, const vfs_entry& entry);
  // The ".." record at position 0: a folder entry with all times set to
  // time, converted to the stat layout when the flag is set.
  void AddParentEntry(uint32_t stat_layout, vfs_time time);
  // The first record whose name equals name exactly (case-sensitive); -1.
  long Find(const wchar_t* name) const;
  long Find(const wxString& name) const { return Find(name.wc_str()); }
  // Fills map with the sorted order of the records.
  void Sort(CFileSystemDir* folder, uint32_t stat_layout, int32_t sort_word, IntArray* map,
            bool folders_by_creation, bool natural);
  // Releases every record's cache (open files closed, icons and texts
  // reset); the detected kinds stay.
  void ResetRecords();
  // Closes the open file of every record and nothing else.
  void CloseFiles();
  // ResetRecords, then frees everything; count 0.
  void Clear();

  size_t GetCount() const { return m_count; }
  size_t size() const { return m_count; }
  const CxFileRecord& At(size_t index) const { return m_records[index]; }
  const wchar_t* GetName(size_t index) const { return &m_names[m_records[index].name_offset]; }
  bool IsDir(size_t index) const;
  bool IsParent(size_t index) const;
  uint64_t GetSize(size_t index) const;
  // A counted total for a folder's record (its listing gives none): the
  // list shows and sorts it from then on, until the folder is read again.
  void SetSize(size_t index, uint64_t size);
  uint32_t GetLayout() const { return m_layout; }
  // The layout the records are read in (the folder's); set by the reader.
  void SetLayout(uint32_t stat_layout) { m_layout = stat_layout; }
  int32_t GetIconIndex(size_t index) const { return m_records[index].icon_index; }
  void SetIconIndex(size_t index, int32_t icon) { m_records[index].icon_index = icon; }
  // Fills a whole entry (name included) from the record, as the file system
  // listed it.
  void GetEntry(size_t index, vfs_entry* out) const;
  // The entry as the pane shows it: a link to a folder as a folder (no size
  // of its own), anything else as listed.
  void GetShownEntry(size_t index, vfs_entry* out) const;
  bool IsLinkToFolder(size_t index) const { return m_records[index].link_to_folder; }
  // The record with its cache, made on first demand and kept until the list
  // is cleared; null when memory ran out.
  PaneFileRecord* GetRecord(size_t index);
  // The index of a record made by GetRecord; -1 when it is none of this
  // list's.
  long IndexOfRecord(const PaneFileRecord* record) const;
  // The record's kind (vfs_file_kind), detected now when not yet known.
  int GetFileKind(size_t index, CFileSystemDir* folder);
  wxString GetTypeText(size_t index, CFileSystemDir* folder);
  wxString GetTypeText(const PaneFileRecord* record) const { return wxString(record->type_text); }

  // Bytes held for the records, the names and the cached full records.
  size_t GetMemoryUse() const;

  // What a table model asks: the kind name "filearray" and the row count;
  // the list has no columns of its own.
  static const char* GetModelKind() { return "filearray"; }
  size_t GetRowCount() const { return m_count; }
  int GetColumnCount() const { return 0; }

 private:
  CxFileRecord* Grow();
  void StoreName(CxFileRecord* record, const wchar_t* name);
  void StoreTypeText(size_t index, const wxString& text);

  CxFileRecord* m_records = nullptr;
  size_t m_count = 0;
  size_t m_capacity = 0;
  std::vector<wchar_t> m_names;
  uint32_t m_layout = VFS_LAYOUT_STAT;
  // Type texts by record index, interned (id 0: not looked up yet).
  std::vector<uint32_t> m_typeIds;
  std::vector<std::wstring> m_typeTexts;
};

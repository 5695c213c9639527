/*
 * Shows the contents of an archive as a table with one row per entry and six columns.
 * ArchiveListing::Open borrows the file beneath an input stream, has the driver open an archive on
 * it and keeps the array of entries that the driver returns. wxArchiveModel owns the listing and
 * converts an entry's fields to variants on request. The stream must outlive the listing, whose
 * destructor gives the file back. The column titles are shared by all models and can be replaced
 * at run time.
 */
#include <wx/datetime.h>
#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>

#include "core/messages.h"
#include "filesystem/vfs_types.h"
#include "filesystem/vfs_wxstream.h"
#include "helpers/stocktext.h"
#include "tables/tablemodels.h"

namespace {

// Titles are separated by bars, and their order must match kColumns and the cases of GetValue.
wxString& ColumnTitles() {
  static wxString titles = "Name|Size|Compressed|Time|Method|CRC";
  return titles;
}

void RewindFile(vfs_file* file) {
  if (file && file->ops && file->ops->seek) file->ops->seek(file, 0, SEEK_SET);
}

}  // namespace

void LoadArchiveColumnTitles() {
  wxString text = GetMessageText(134);
  // The message's context in braces goes.
  if (text.StartsWith("{")) text = text.AfterFirst('}');
  // An empty message, or one whose opening brace is never closed, leaves the present titles in
  // place.
  if (!text.empty()) ColumnTitles() = text;
}

wxString GetArchiveColumnTitles() { return ColumnTitles(); }

std::unique_ptr<ArchiveListing> ArchiveListing::Open(const wxString& path, wxInputStream& stream,
                                                     const vfs_fs_type* driver) {
  auto* z = dynamic_cast<wxStreamBaseZ*>(&stream);
  if (!z || !z->file || !driver || !driver->open_on_file || !driver->list_entries) return nullptr;
  // The stream may already have been read from, so the driver is given the file from its start.
  RewindFile(z->file);
  vfs_fs* archive = driver->open_on_file(z->file);
  if (!archive) {
    // The driver's attempt may have moved the position; the caller gets the file back at its
    // start.
    RewindFile(z->file);
    return nullptr;
  }
  std::unique_ptr<ArchiveListing> listing(new ArchiveListing);
  listing->m_archive = archive;
  listing->m_name = wxFileName(path).GetFullName();
  driver->list_entries(archive, &listing->m_rows, &listing->m_count);
  // Keeps GetEntry from indexing a null array.
  if (!listing->m_rows) listing->m_count = 0;
  return listing;
}

ArchiveListing::~ArchiveListing() {
  // The driver has to allocate the array with malloc or its kin, since it is released with free.
  std::free(m_rows);
  // The file is the stream's: detaching hands it back.
  if (m_archive && m_archive->type && m_archive->type->detach) {
    vfs_file* file = m_archive->type->detach(&m_archive);
    RewindFile(file);
  }
}

const vfs_list_row* ArchiveListing::GetEntry(size_t index) const {
  return index < m_count ? &m_rows[index] : nullptr;
}

wxArchiveModel::wxArchiveModel(std::unique_ptr<ArchiveListing> listing)
    : m_listing(std::move(listing)) {}

wxArchiveModel::~wxArchiveModel() = default;

bool wxArchiveModel::GetColumnInfo(unsigned column, DataColumnInfo& info) {
  static const struct {
    const char* type;
    int width;
  } kColumns[6] = {{"string", 260}, {"long", 0},    {"long", 0},
                   {"datetime", 0}, {"string", 10}, {"string", 8}};
  info.name = GetStringToken(ColumnTitles(), static_cast<int>(column));
  // Columns past the sixth still succeed, with an empty type and width 0.
  info.type = column < 6 ? kColumns[column].type : "";
  info.width = column < 6 ? kColumns[column].width : 0;
  return true;
}

bool wxArchiveModel::GetValue(wxVariant& value, unsigned row, unsigned column) {
  const vfs_list_row* entry = m_listing ? m_listing->GetEntry(row) : nullptr;
  if (!entry) return false;
  switch (column) {
    case 0: value = wxString(entry->name ? entry->name : L""); return true;
    // Sizes as floating-point values: exact up to 2^53.
    case 1: value = static_cast<double>(entry->size); return true;
    case 2: value = static_cast<double>(entry->packed); return true;
    case 3: {
      const wxDateTime when(static_cast<time_t>(entry->time));
      // A negative time yields no value, while 0 is accepted as the start of 1970.
      if (!when.IsValid() || entry->time < 0) return false;
      value = when;
      return true;
    }
    case 4: value = wxString(entry->method); return true;
    case 5:
      // Masked to 32 bits and padded with zeros to the column's width of 8: 0x1A2B becomes
      // "00001A2B".
      value = wxString::Format("%08X", static_cast<unsigned>(entry->crc & 0xFFFFFFFFu));
      return true;
    default: return false;
  }
}

unsigned wxArchiveModel::GetRowCount() {
  return m_listing ? static_cast<unsigned>(m_listing->GetCount()) : 0;
}

wxString wxArchiveModel::GetTableName() {
  return m_listing ? m_listing->GetRootName() : wxString();
}

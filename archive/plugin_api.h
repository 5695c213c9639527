// The published file-manager plug-in interface as Linux builds of it export
// it: the same entry-point names and records, the C calling convention (no
// stdcall), 16-bit wide strings (char16_t, not the host's 32-bit wchar_t),
// window handles that are GtkWidget pointers and archive handles that are
// opaque pointers. The field offsets of the header records are part of the
// interface and are checked below.
#pragma once

#include <cstddef>
#include <cstdint>

// Open modes of the open-archive record.
enum : int { WCX_OPEN_LIST = 0, WCX_OPEN_EXTRACT = 1 };
// Operations of ProcessFile.
enum : int { WCX_SKIP = 0, WCX_TEST = 1, WCX_EXTRACT = 2 };
// Capability bits of GetPackerCaps.
enum : int { WCX_CAPS_NEW = 1, WCX_CAPS_OPTIONS = 16 };
// Flags of PackFiles: store the relative paths of the names.
enum : int { WCX_PACK_SAVE_PATHS = 2 };
// The longest name a header record and a narrow path argument carry,
// terminator included.
enum : size_t { WCX_NAME_MAX = 260 };

struct wcx_open_data {
  const char* arc_name;
  int open_mode;
  int open_result;
  char* comment_buffer;
  int comment_buffer_size;
  int comment_size;
  int comment_state;
};

struct wcx_open_data_w {
  const char16_t* arc_name;
  int open_mode;
  int open_result;
  char16_t* comment_buffer;
  int comment_buffer_size;
  int comment_size;
  int comment_state;
};

// The narrow header (584 bytes).
struct wcx_header {
  char arc_name[WCX_NAME_MAX];
  char file_name[WCX_NAME_MAX];
  int32_t flags;
  int32_t pack_size;
  int32_t unp_size;
  int32_t host_os;
  int32_t file_crc;
  int32_t file_time;  // DOS date (high word) and time (low word)
  int32_t unp_ver;
  int32_t method;
  int32_t file_attr;
  char* comment_buffer;
  int32_t comment_buffer_size;
  int32_t comment_size;
  int32_t comment_state;
};

// The wide header (1120 bytes).
struct wcx_header_w {
  char16_t arc_name[WCX_NAME_MAX];
  char16_t file_name[WCX_NAME_MAX];
  int32_t flags;
  int32_t host_os;
  uint64_t pack_size;
  uint64_t unp_size;
  int32_t file_crc;
  int32_t reserved;
  int64_t file_time;  // seconds since 1970
  int32_t unp_ver;
  int32_t method;
  int32_t file_attr;
  char* comment_buffer;
  int32_t comment_buffer_size;
  int32_t comment_size;
  int32_t comment_state;
};

static_assert(sizeof(wcx_header) == 584, "narrow header layout");
static_assert(offsetof(wcx_header, unp_size) == 528 && offsetof(wcx_header, file_time) == 540 &&
                  offsetof(wcx_header, file_attr) == 552,
              "narrow header layout");
static_assert(sizeof(wcx_header_w) == 1120, "wide header layout");
static_assert(offsetof(wcx_header_w, file_name) == 520 &&
                  offsetof(wcx_header_w, unp_size) == 1056 &&
                  offsetof(wcx_header_w, file_time) == 1072 &&
                  offsetof(wcx_header_w, file_attr) == 1088,
              "wide header layout");

extern "C" {
typedef int (*wcx_process_data_fn)(char* name, int size);
typedef int (*wcx_process_data_w_fn)(char16_t* name, int size);

typedef void* (*wcx_OpenArchive)(wcx_open_data* data);
typedef void* (*wcx_OpenArchiveW)(wcx_open_data_w* data);
typedef int (*wcx_CloseArchive)(void* handle);
typedef int (*wcx_ReadHeader)(void* handle, wcx_header* header);
typedef int (*wcx_ReadHeaderW)(void* handle, wcx_header_w* header);
typedef int (*wcx_ProcessFile)(void* handle, int operation, char* dest_path, char* dest_name);
typedef int (*wcx_ProcessFileW)(void* handle, int operation, char16_t* dest_path,
                                char16_t* dest_name);
typedef int (*wcx_GetPackerCaps)();
typedef void (*wcx_GetPackerFileExt)(char* buffer, int size);
typedef void (*wcx_GetPackerFileExtW)(char16_t* buffer, int size);
typedef void (*wcx_SetProcessDataProc)(void* handle, wcx_process_data_fn proc);
typedef void (*wcx_SetProcessDataProcW)(void* handle, wcx_process_data_w_fn proc);
typedef void (*wcx_ConfigurePacker)(void* parent, void* module);
typedef int (*wcx_CanYouHandleThisFile)(const char* name);
typedef int (*wcx_CanYouHandleThisFileW)(const char16_t* name);
typedef int (*wcx_PackFiles)(const char* packed_file, const char* sub_path, const char* src_path,
                             const char* add_list, int flags);
typedef int (*wcx_PackFilesW)(const char16_t* packed_file, const char16_t* sub_path,
                              const char16_t* src_path, const char16_t* add_list, int flags);
// Streamed extraction of member `index`: the stream (null on failure), then
// reads of up to `size` bytes (the count read, 0 at the end, below 0 on an
// error) and the close, which clears the stream.
typedef void* (*wcx_UnpackOpenW)(void* handle, int index, wcx_header_w* header, void* reserved);
typedef int64_t (*wcx_UnpackReadW)(void* stream, void* buffer, int64_t size);
typedef void (*wcx_UnpackCloseW)(void** stream);

// Lister plug-ins: the window is a GtkWidget made as a child of `parent`.
typedef void* (*wlx_ListLoad)(void* parent, char* file, int show_flags);
typedef void (*wlx_ListCloseWindow)(void* window);
typedef int (*wlx_ListSendCommand)(void* window, int command, int parameter);
typedef int (*wlx_ListPrint)(void* window, char* file, char* printer, int flags, void* margins);

// Content plug-ins.
enum : int { WDX_FIELD_NONE = 0, WDX_FIELD_INT = 1, WDX_FIELD_FLOAT = 3, WDX_FIELD_STRING = 8 };
typedef int (*wdx_ContentGetDetectString)(char* buffer, int size);
typedef int (*wdx_ContentGetSupportedField)(int index, char* name, char* units, int size);
typedef int (*wdx_ContentGetValue)(char* file, int index, int unit, void* value, int size,
                                   int flags);
typedef void (*wdx_ContentSetDefaultParams)(void* params);
}

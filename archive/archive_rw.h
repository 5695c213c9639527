// What the archive drivers that read and write (tar, zip) share: a file
// system that is either a reader of an archive that exists (changed from a
// pane through archive/archive_update.h) or the writer of a new one, member
// by member. Shared here: the open by path and on a container, the detach
// that finishes or gives up a writer, the member being written, the listing
// tree loaded on first need, the reader's own operations the update reads
// through, and the counted close of every member, which holds its archive
// for as long as it is open.
//
// A driver derives its state from rw_state (made by its new_state, with
// the driver table set by the base), fills its descriptor with
// rw_default_type() and gives its operations in an rw_driver.
#pragma once

#include <new>
#include <string>

#include "archive/archive_update.h"
#include "filesystem/vfs_driver.h"

struct rw_state;
struct rw_new_file;

struct rw_driver {
  const vfs_fs_type* type;
  uint32_t layout;  // the entry layout of its listing
  // A new state of the driver's derived kind, zeroed; null when memory ran
  // out. free_state frees what new_state made (and the driver's part of it).
  rw_state* (*new_state)();
  void (*free_state)(rw_state* s);
  // The reader over a container: its object, or null when the container is
  // no archive of the kind. close_reader ends one.
  void* (*open_reader)(const vfs_io_callbacks* io, vfs_file* container);
  void (*close_reader)(void* reader);
  // Fills s->tree (new and empty) from the reader, adds each file's size to
  // the file system's total_size and sets left_out / listing_failed. 0, or
  // -1 when memory ran out (what was listed stays).
  int (*load)(vfs_fs* fs);
  // Forgets what the driver keeps of the listing beside the tree (a reader
  // opened again).
  void (*forget_listing)(rw_state* s);
  // Opens a member of the reader for reading (the shared open_file of the
  // reader has refused writing already); null, with errno or the words in
  // the error text, when it cannot.
  vfs_file* (*open_member)(vfs_fs* fs, const wchar_t* path);
  // The writer of a new archive into the container, with the pack options
  // (vfs_pack_options, may be null): its object, or null.
  void* (*open_writer)(rw_state* s, vfs_file* container, const void* options);
  // Ends the archive of a complete writer: 0, or -1 with the words in
  // *error. abandon_writer gives a writer up. The writer is gone after either.
  int (*finish_writer)(void* writer, std::wstring* error);
  void (*abandon_writer)(void* writer);
  // A member being written: its bytes (0, or -1 with the words in the file
  // system's error text), and its end when it is closed (the same).
  int (*write_member)(rw_new_file* f, const void* buffer, size_t count);
  int (*end_member)(rw_new_file* f);
  // Lets go of what the driver's part of a member being read holds, at its
  // last close; may be null.
  void (*release_member)(vfs_file* f);
  // The reader's operations the update reads through; the shared ones
  // below fill most of it.
  const archive_update_ops* update;
};

// The shared part of a driver's state, the file system's driver_data.
struct rw_state {
  const rw_driver* driver;
  vfs_file* container;    // handed back at detach
  vfs_io_callbacks io;    // over the container's file system
  void* reader;           // the reader's object, or
  void* writer;           // the writer's (never both)
  vfs_file* open_member;  // the member being written (or read, for a driver that says so)
  vfs_tree* tree;         // the reader's listing; null until first needed
  size_t left_out;        // members the listing could not take
  bool listing_failed;    // the listing broke off on damage: members are missing
  bool failed;            // a writer's member or folder could not be written
  bool abandoned;         // the pack was given up
};

inline rw_state* rw_state_of(vfs_fs* fs) { return static_cast<rw_state*>(fs->driver_data); }

// Bindings of a format's C functions and of the driver's state for its
// rw_driver: rw_new_state<S> / rw_free_state<S> make and free a state of
// type S; rw_bind_open<R, open> calls `R* open(io, container)`;
// rw_bind_end<R, end> calls `void end(R**)` (a reader's close, a writer's
// abandon); rw_bind_finish<W, finish> calls `int finish(W**, std::wstring*)`.
template <class S>
rw_state* rw_new_state() {
  return new (std::nothrow) S();
}
template <class S>
void rw_free_state(rw_state* s) {
  delete static_cast<S*>(s);
}
template <class R, R* (*Open)(const vfs_io_callbacks*, void*)>
void* rw_bind_open(const vfs_io_callbacks* io, vfs_file* container) {
  return Open(io, container);
}
template <class R, void (*End)(R**)>
void rw_bind_end(void* object) {
  R* r = static_cast<R*>(object);
  End(&r);
}
template <class W, int (*Finish)(W**, std::wstring*)>
int rw_bind_finish(void* writer, std::wstring* error) {
  W* w = static_cast<W*>(writer);
  return Finish(&w, error);
}

// Opens a reader over a container (the caller's reference goes to the file
// system); null when the driver refuses it, the container then stays the
// caller's.
vfs_fs* rw_open_on_file(const rw_driver* driver, vfs_file* container);
// Opens the archive at path in parent (null: the context's root): a reader
// of an existing one, or with `write` the writer of a new one, with the
// pack options (may be null).
vfs_fs* rw_open(const rw_driver* driver, vfs_context* context, vfs_fs* parent, const wchar_t* path,
                bool write, const void* options);

// Loads the reader's listing once: 0 when a tree is there (even one that
// broke off), -1 for a writer or when memory ran out.
int rw_load(vfs_fs* fs);

// A member file being read: a record of `size` bytes (the driver's, which
// begins with vfs_file) over fs with the ops. It holds fs until its last
// close, which rw_member_close ends. Null when memory ran out.
vfs_file* rw_member_alloc(vfs_fs* fs, size_t size, const vfs_file_ops* ops, const wchar_t* path);
int64_t rw_member_close(vfs_file** file);

// A member being written. The driver's record derives from it.
struct rw_new_file : vfs_file {
  uint64_t size;  // bytes taken so far
  int failed;     // a write failed: the member is not whole
};
// Allocates a member being written of `size` bytes (the driver's record)
// and makes it the writer's open member; it holds fs until it is closed.
// Null when memory ran out.
rw_new_file* rw_new_member(vfs_fs* fs, size_t size, const vfs_file_ops* ops, const wchar_t* path);
// The operations of a member being written: write, forward seek, tell,
// size, error and the counted close that ends the member (a failed member
// fails the whole archive). A driver adds what it has beside them.
size_t rw_new_write(vfs_file* f, const void* buffer, size_t count);
int rw_new_seek(vfs_file* f, int64_t offset, int origin);
int rw_new_tell(vfs_file* f, uint64_t* position);
uint64_t rw_new_size(vfs_file* f);
int rw_new_error(vfs_file* f);
int64_t rw_new_close(vfs_file** file);
constexpr vfs_file_ops rw_new_file_ops() {
  vfs_file_ops o = vfs_member_file_ops();
  o.close = rw_new_close;
  o.read = stub_return_zero<size_t, vfs_file*, void*, size_t>;
  o.write = rw_new_write;
  o.seek = rw_new_seek;
  o.tell = rw_new_tell;
  o.get_size = rw_new_size;
  o.error = rw_new_error;
  return o;
}

// The reader's own operations the update reads through.
int rw_reader_stat(vfs_fs* fs, const wchar_t* path, vfs_entry* out);
vfs_finder* rw_reader_find_first(vfs_fs* fs, const wchar_t* path);
vfs_file* rw_reader_open_file(vfs_fs* fs, const wchar_t* path, uint32_t mode, const vfs_entry*);
vfs_file* rw_reader_container(vfs_fs* fs);
int rw_reader_reopen(vfs_fs* fs);

// Shared slots.
vfs_file* rw_detach(vfs_fs** fs);
int rw_is_read_only(vfs_fs* fs);
int rw_remove(vfs_fs* fs, const wchar_t* path);
int rw_rename(vfs_fs* fs, const wchar_t* old_path, const wchar_t* new_path);
vfs_finder* rw_find_first(vfs_fs* fs, const wchar_t* path);

// Gives up an archive being written: nothing of it is kept at its release.
// 0, or -1 when fs is a reader.
int rw_abandon(vfs_fs* fs);

// A descriptor with the shared slots; the driver sets caps, name,
// extension, separator, open, open_on_file, mkdir, stat, disk space and
// open_file.
constexpr vfs_fs_type rw_default_type() {
  vfs_fs_type t = vfs_default_type();
  t.detach = rw_detach;
  t.is_read_only = rw_is_read_only;
  t.remove = rw_remove;
  t.rename = rw_rename;
  t.find_first = rw_find_first;
  return t;
}

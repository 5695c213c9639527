// Extracting the zip behind a self-extracting program into a folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/sfx_block.h"

// Told before each member and after each piece of its data; false cancels.
typedef bool (*sfx_progress_fn)(void* user, const std::string& name, uint64_t done, uint64_t total);

struct sfx_result {
  int extracted = 0;                  // files and folders written
  std::vector<std::string> problems;  // one line per member refused or failed
  bool cancelled = false;
  bool ok() const { return problems.empty() && !cancelled; }
};

// Extracts every member of the zip at layout.zip_offset of fd into target
// (made when missing). Every member name passes the shared name check and
// is written below target by folder descriptor: no name, and no link met
// on the way, leads a write outside it; links in the zip are not made.
// Members are written whole or not at all.
sfx_result sfx_extract(int fd, const sfx_layout& layout, const std::string& target,
                       sfx_progress_fn progress, void* user);

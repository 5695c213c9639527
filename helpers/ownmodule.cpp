#include "helpers/ownmodule.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "helpers/nativename.h"
#include "helpers/stdpaths.h"

void* LoadOwnModuleFile(const wxString& path) {
  if (path.empty() || !path.StartsWith("/")) return nullptr;
  const std::string native = Native(path);
  // The file as it is now, and as it is opened: a module that another user
  // (or anyone, through its mode) could have replaced runs nothing here.
  struct stat st;
  if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return nullptr;
  if (st.st_uid != 0 && st.st_uid != geteuid()) return nullptr;
  return dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LoadProgramModule(const wxString& fileName) {
  return LoadOwnModuleFile(ProgramModulePath(fileName));
}

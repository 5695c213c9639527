/*
 * Holds two byte arrays compiled in from generated include files and hands them out as pointer and
 * size. RegisterProgramResources enters both in two resource tables, one keyed by narrow names and
 * one by wide names, over the same bytes.
 */
#include "resources/embedded.h"

#include "filesystem/vfs_file.h"
#include "helpers/xrcutil.h"

namespace {

// The byte arrays come from the packing step of the build.
const unsigned char kXrcBundle[] = {
#include "pvx_xrs.inc"
};
const unsigned char kResourceArchive[] = {
#include "pvx_archive.inc"
};

}  // namespace

const unsigned char* GetEmbeddedXrcBundle(size_t* size) {
  // A caller that needs only the pointer may pass null.
  if (size) *size = sizeof kXrcBundle;
  return kXrcBundle;
}

const unsigned char* GetEmbeddedResourceArchive(size_t* size) {
  if (size) *size = sizeof kResourceArchive;
  return kResourceArchive;
}

const char* GetResourcePasswordDefault() { return PVX_RESOURCE_PASSWORD_DEFAULT; }

void RegisterProgramResources() {
  // Later calls do nothing, so neither table gets the resources twice.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEmbeddedResource("pvx", "xrs", kXrcBundle, sizeof kXrcBundle);
  RegisterEmbeddedResource("RESOURCE", "ZIP", kResourceArchive, sizeof kResourceArchive);
  static const vfs_resource table[] = {
      {L"pvx", L"xrs", kXrcBundle, sizeof kXrcBundle},
      {L"RESOURCE", L"ZIP", kResourceArchive, sizeof kResourceArchive},
  };
  vfs_register_resources(table, sizeof table / sizeof table[0]);
}

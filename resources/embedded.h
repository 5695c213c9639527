// The data linked into the executable: the XRC bundle and the resource
// archive. The program's entry registers them before anything looks for them.
#pragma once

#include <cstddef>

// Registers the XRC bundle as resource "pvx" of type "xrs" and the resource
// archive as resource "RESOURCE" of type "ZIP" (in the helper library's and
// the file-system library's resource tables).
void RegisterProgramResources();

// The bytes of the two resources (for tests and tools).
const unsigned char* GetEmbeddedXrcBundle(size_t* size);
const unsigned char* GetEmbeddedResourceArchive(size_t* size);
// The default of the archive password setting; the archive is built with it.
const char* GetResourcePasswordDefault();

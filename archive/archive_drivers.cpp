// One line per driver of this folder (see filesystem/vfs_driver.h): the only
// place that names the descriptors, so that the linker keeps them.
#include "archive/archive_drivers.h"

#include "filesystem/vfs_fs.h"

void archive_register_drivers() {
}

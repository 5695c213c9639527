// The registration of every driver of the archive folder.
#pragma once

// Puts each archive and disk-image driver into its registry row; the
// program's subsystem table (app/subsystems.cpp) calls it once at start-up,
// before the enabled-driver list is built. A driver is known only once it
// has its line here.
void archive_register_drivers();

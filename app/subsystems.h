// The one place where the program's subsystem libraries are registered.
#pragma once

// Calls every library's Register… function, bottom up, once before start-up.
void RegisterSubsystems();

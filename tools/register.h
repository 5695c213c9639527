// Installs the tools' services (core/services.h): the task list, the system
// information, the about box and the update page. Each further tool adds its
// entry to the services object of register.cpp.
#pragma once

void RegisterTools();

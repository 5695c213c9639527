// Installs the viewer framework's services (app/subsystems.cpp calls it).
#pragma once

void RegisterViewers();

// The markup viewers' library: its services and its viewer kinds, added to
// the router's table at start-up.
#pragma once

void RegisterMarkup();

// A menu whose items are made on first need must have them before GTK
// measures it for its window: GTK shows the menu widget first, then sizes
// and places its window, then maps it (where the toolkit tells the program
// that the menu opens, too late: the window keeps the size of an empty menu).
#pragma once

// Calls callback(data) each time the GTK menu (a GtkMenu widget) is shown,
// before it is measured. Nothing happens for any other widget. The callback
// lives as long as the menu.
void pvx_menu_on_show(void* gtk_menu, void (*callback)(void* data), void* data);

// Gives the GTK menu item (a GtkMenuItem widget) the tool tip, or none for
// an empty text. GTK never highlights an item that is off, so the status
// bar cannot show its help; the tool tip shows while the pointer rests on
// it. Nothing happens for any other widget.
void pvx_menu_item_set_tooltip(void* gtk_menu_item, const char* utf8_text);

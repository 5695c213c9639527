/*
 * Holds the passed drawing in a unique_ptr, which deletes it with the window.
 */
#include "widgets/vectorwindowex.h"

wxVectorWindowEx::wxVectorWindowEx(wxVectorDrawing* drawing) : m_drawing(drawing) {}

wxVectorWindowEx::~wxVectorWindowEx() = default;

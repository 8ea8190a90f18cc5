#pragma once
// The screen cursor as one setting (not a stack): a wait cursor set by one
// hook is put back to the default by another, as the data modules do.
#include <Qt>

// Qt::ArrowCursor restores the default cursor; any other shape is shown.
void CursorTela(Qt::CursorShape forma);

// The steps every picture reader of the surfaces shares once it has decoded a picture: whether and with
// which palette its rows must be converted to the display's depth, making or checking the surface, and
// handing the rows over.
#pragma once
#include "platform/ddraw/DDrawTypes.h"

class CDirectDrawMgr;
class CDirectSurf;

namespace picimport {

struct Conversion {
    int nSourceDepth; // 8 or 24
    PALETTEENTRY* pPalette; // the colours of an 8-bit source, or of an 8-bit display; else null
};

// The depth decision: a conversion is needed when compareDepth differs from the source depth. Fails
// when it is needed for an 8-bit display that has no conversion colours. An 8-bit source converts
// through ownPalette.
bool Decide(
    CDirectDrawMgr* mgr, int sourceDepth, int compareDepth, PALETTEENTRY* ownPalette, Conversion* out);

// Init forms create the surface at the picture's size (display depth, these caps); Load forms only
// check that the surface has that size.
bool PrepareSurface(CDirectSurf* surf, CDirectDrawMgr* mgr, bool init, int width, int height, DWORD caps);

// Copies the rows, `stride` bytes apart (0: packed), into the surface in the given row order, converted
// when the surface's depth is not the source's.
bool ImportRows(CDirectSurf* surf, const Conversion& conv, BYTE* rows, int stride, int order);

// Row orders of the surfaces' import.
const int kTopDown = 1;
const int kBottomUp = 2;

} // namespace picimport

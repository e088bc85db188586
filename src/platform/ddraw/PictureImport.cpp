// The shared last steps of the surfaces' picture readers.
#include "platform/ddraw/PictureImport.h"

#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"

namespace picimport {

bool Decide(CDirectDrawMgr* mgr, int sourceDepth, int compareDepth, PALETTEENTRY* ownPalette, Conversion* out)
{
    out->nSourceDepth = sourceDepth;
    out->pPalette = nullptr;
    if (compareDepth == sourceDepth)
        return true;
    if (compareDepth == 8 && !mgr->HaveConversionColors())
        return false;
    if (sourceDepth == 8)
        out->pPalette = ownPalette;
    else if (compareDepth == 8)
        out->pPalette = mgr->GetConversionColors();
    return true;
}

bool PrepareSurface(CDirectSurf* surf, CDirectDrawMgr* mgr, bool init, int width, int height, DWORD caps)
{
    if (init)
        return surf->Init(mgr, width, height, 0, caps) != 0;
    return surf->GetWidth() == width && surf->GetHeight() == height;
}

bool ImportRows(CDirectSurf* surf, const Conversion& conv, BYTE* rows, int stride, int order)
{
    // The stride is set for every picture, so one loaded earlier never shears the next. The
    // conversion is chosen by the surface's own depth, which the rows are then sure to match.
    surf->SetSourceStride(stride);
    return surf->ConvertCopyPixels(rows, conv.nSourceDepth, conv.pPalette, order) != 0;
}

} // namespace picimport

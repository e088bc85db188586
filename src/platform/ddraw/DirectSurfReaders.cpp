// The surfaces' own picture readers: BMP, PCX and the engine's PID format, each as an Init form that
// makes the surface at the picture's size and a Load form that refills one of that size, from memory
// or from a file; and the BMP writer. The layouts and run decoders are in PictureFiles.h.
#include <cstdlib>
#include <vector>

#include "core/kit/LittleEndian.h"
#include "platform/ddraw/DirectDrawMgr.h"
#include "platform/ddraw/DirectSurf.h"
#include "platform/ddraw/PictureFiles.h"
#include "platform/ddraw/PictureImport.h"
#include "platform/host/ImageKit.h"
#include "platform/win/File.h"

namespace {

int ReadBmp(CDirectSurf* surf, CDirectDrawMgr* mgr, BYTE* data, DWORD size, bool init, DWORD caps)
{
    picfile::BmpInfo bmp;
    picimport::Conversion conv;
    if (!mgr || !picfile::ReadBmp(data, size, &bmp)
        || !picimport::Decide(mgr, bmp.nBits, mgr->GetDepth(), bmp.palette, &conv)
        || !picimport::PrepareSurface(surf, mgr, init, bmp.nWidth, bmp.nHeight, caps))
        return 0;
    return picimport::ImportRows(
               surf, conv, const_cast<BYTE*>(bmp.pPixels), (int)bmp.dwStride, picimport::kBottomUp)
        ? 1
        : 0;
}

// The rows of an 8-bit or 24-bit run body, decoded into a buffer of width x height pixels, in the byte
// order of a surface of that depth (a 24-bit surface stores the red plane in byte 2).
BYTE* DecodeRunBody(const BYTE* in, unsigned long inSize, int width, int height, int depth)
{
    BYTE* rows = (BYTE*)malloc(picfile::PcxRunBufferSize(width, height, depth == 8 ? 1 : 3));
    if (!rows)
        return nullptr;
    bool ok = depth == 8 ? picfile::UnpackPcxRuns8(rows, in, inSize, width, height)
                         : picfile::UnpackPcxRuns24(rows, in, inSize, width, height);
    if (!ok) {
        free(rows);
        return nullptr;
    }
    return rows;
}

void SwapRedAndBlue(BYTE* rows, unsigned long pixels)
{
    for (unsigned long i = 0; i < pixels; i++) {
        BYTE t = rows[3 * i];
        rows[3 * i] = rows[3 * i + 2];
        rows[3 * i + 2] = t;
    }
}

int ReadPcx(CDirectSurf* surf, CDirectDrawMgr* mgr, BYTE* data, DWORD size, bool init, DWORD caps)
{
    picfile::PcxInfo pcx;
    if (!mgr || !picfile::ReadPcxHeader(data, size, &pcx))
        return 0;
    int display = mgr->GetDepth();
    PALETTEENTRY palette[256];
    if (pcx.nDepth == 8 && display != 8 && !picfile::ReadPaletteTrailer(data, size, palette))
        return 0;
    picimport::Conversion conv;
    if (!picimport::Decide(mgr, pcx.nDepth, display, palette, &conv)
        || !picimport::PrepareSurface(surf, mgr, init, pcx.nWidth, pcx.nHeight, caps))
        return 0;
    BYTE* rows = DecodeRunBody(
        data + picfile::kPcxDataOffset, size - picfile::kPcxDataOffset, pcx.nWidth, pcx.nHeight, pcx.nDepth);
    if (!rows)
        return 0;
    if (pcx.nDepth == 24 && display == 24)
        SwapRedAndBlue(rows, (unsigned long)pcx.nWidth * pcx.nHeight);
    bool ok = picimport::ImportRows(surf, conv, rows, 0, picimport::kTopDown);
    free(rows);
    return ok ? 1 : 0;
}

int ReadPid(CDirectSurf* surf, CDirectDrawMgr* mgr, BYTE* data, DWORD size, bool init, DWORD caps, DWORD key)
{
    ImageDataHdr_struc h;
    if (!mgr || !picfile::ReadPidHeader(data, size, &h) || h.dwWidth % 4 != 0
        || !host::ImageSizeAllowed(h.dwWidth, h.dwHeight))
        return 0;
    int width = (int)h.dwWidth, height = (int)h.dwHeight;
    if (init)
        caps = picfile::PidAdjustCaps(caps, h.dwFlags);
    int display = mgr->GetDepth();
    bool convert = display != 8;
    PALETTEENTRY trailer[256];
    PALETTEENTRY* palette;
    unsigned long bodyEnd = size;
    if (h.dwFlags & PID_FLAG_PALETTE) {
        if (!picfile::ReadPaletteTrailer(data, size, trailer) || size < picfile::kPidHeaderSize + 768)
            return 0;
        palette = trailer;
        bodyEnd = size - picfile::kPaletteTrailerSize;
    } else {
        palette = mgr->GetConversionColors();
        if (convert && !palette)
            return 0;
    }
    if (!picimport::PrepareSurface(surf, mgr, init, width, height, caps))
        return 0;
    // At 8 bits the body's bytes are the display's own palette indices and go in as they are.
    picimport::Conversion conv = { 8, convert ? palette : nullptr };
    BYTE* rows
        = DecodeRunBody(data + picfile::kPidHeaderSize, bodyEnd - picfile::kPidHeaderSize, width, height, 8);
    if (!rows)
        return 0;
    bool ok = picimport::ImportRows(surf, conv, rows, 0, picimport::kTopDown);
    free(rows);
    if (!ok)
        return 0;
    if (h.dwFlags & PID_FLAG_COLORKEY)
        surf->SetSrcColorKey(key);
    return 1;
}

} // namespace

int CDirectSurf::InitBmp(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps)
{
    return ReadBmp(this, mgr, data, size, true, caps);
}

int CDirectSurf::InitBmp(CDirectDrawMgr* mgr, const char* path, DWORD caps)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitBmp(mgr, file.data(), (DWORD)file.size(), caps) : 0;
}

int CDirectSurf::LoadBmp(CDirectDrawMgr* mgr, BYTE* data, DWORD size)
{
    return ReadBmp(this, mgr, data, size, false, 0);
}

int CDirectSurf::LoadBmp(CDirectDrawMgr* mgr, const char* path)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadBmp(mgr, file.data(), (DWORD)file.size()) : 0;
}

int CDirectSurf::InitPcx(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps)
{
    return ReadPcx(this, mgr, data, size, true, caps);
}

int CDirectSurf::InitPcx(CDirectDrawMgr* mgr, const char* path, DWORD caps)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitPcx(mgr, file.data(), (DWORD)file.size(), caps) : 0;
}

int CDirectSurf::LoadPcx(CDirectDrawMgr* mgr, BYTE* data, DWORD size)
{
    return ReadPcx(this, mgr, data, size, false, 0);
}

int CDirectSurf::LoadPcx(CDirectDrawMgr* mgr, const char* path)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadPcx(mgr, file.data(), (DWORD)file.size()) : 0;
}

int CDirectSurf::InitPid(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD caps, DWORD key)
{
    return ReadPid(this, mgr, data, size, true, caps, key);
}

int CDirectSurf::InitPid(CDirectDrawMgr* mgr, const char* path, DWORD caps, DWORD key)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? InitPid(mgr, file.data(), (DWORD)file.size(), caps, key) : 0;
}

int CDirectSurf::LoadPid(CDirectDrawMgr* mgr, BYTE* data, DWORD size, DWORD key)
{
    return ReadPid(this, mgr, data, size, false, 0, key);
}

int CDirectSurf::LoadPid(CDirectDrawMgr* mgr, const char* path, DWORD key)
{
    std::vector<BYTE> file;
    return picfile::ReadWholeFile(path, &file) ? LoadPid(mgr, file.data(), (DWORD)file.size(), key) : 0;
}

// Pictures built into the program do not exist on this platform.
int CDirectSurf::InitRes(CDirectDrawMgr*, const char*, DWORD)
{
    return 0;
}

namespace {

// Writes a BMP file made from the locked surface; with append, at the end of what the file holds.
int WriteBmp(CDirectSurf* surf, const char* path, int append, const std::vector<BYTE>& file, bool built)
{
    CFile out;
    DWORD flags = append ? CFile::modeWrite | CFile::modeNoTruncate : CFile::modeWrite | CFile::modeCreate;
    bool ok = built && out.Open(path, flags) && (!append || out.Seek(0, CFile::end) >= 0)
        && out.Write(file.data(), (unsigned long)file.size()) == (long)file.size();
    surf->Unlock();
    return ok ? 1 : 0;
}

} // namespace

// BMP files by the surface's depth. The 8-bit writer needs the palette's colour table, which this
// platform's palettes do not give yet, so an 8-bit surface (which the display never makes) is not
// written.
int CDirectSurf::SaveBmp(const char* path, CDirectPal* palette, int append)
{
    if (m_nDepth == 16)
        return SaveBmp16(path, palette, append);
    if (m_nDepth == 24)
        return SaveBmp24(path, palette, append);
    return 0;
}

int CDirectSurf::SaveBmp24(const char* path, CDirectPal*, int append)
{
    if (!IsValid() || !path || !path[0] || m_nDepth != 24)
        return 0;
    BYTE* bits = LockBytes(nullptr);
    if (!bits)
        return 0;
    std::vector<BYTE> file;
    bool built = picfile::BuildBmpFile(&file, GetWidth(), GetHeight(), 24, bits, GetPitch(), nullptr);
    return WriteBmp(this, path, append, file, built);
}

// Each 16-bit pixel is split into blue, green and red bytes.
int CDirectSurf::SaveBmp16(const char* path, CDirectPal*, int append)
{
    if (!IsValid() || !path || !path[0] || m_nDepth != 16)
        return 0;
    BYTE* bits = LockBytes(nullptr);
    if (!bits)
        return 0;
    int width = GetWidth(), height = GetHeight();
    std::vector<BYTE> rows((size_t)width * height * 3);
    for (int y = 0; y < height; y++) {
        const BYTE* src = bits + GetLineIndex(y);
        BYTE* dst = &rows[(size_t)y * width * 3];
        for (int x = 0; x < width; x++)
            WordToRgb(
                GetUInt16(src + 2 * x), &dst[3 * x + 2], &dst[3 * x + 1], &dst[3 * x]);
    }
    std::vector<BYTE> file;
    bool built = picfile::BuildBmpFile(&file, width, height, 24, rows.data(), (long)width * 3, nullptr);
    return WriteBmp(this, path, append, file, built);
}

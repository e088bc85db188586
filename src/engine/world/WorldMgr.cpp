// The world manager: loading a world file, its planes and attribute maps, the view and the
// attribute queries. Movement is in WorldMove.cpp and WorldTopDown.cpp.
#include "engine/world/WorldMgr.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <strings.h>

#include "engine/Archiver.h"
#include "engine/Dynamic.h"
#include "engine/DynamicMgr.h"
#include "engine/Kez.h"
#include "engine/rez/RezItm.h"
#include "engine/world/Plane.h"
#include "engine/world/Trop.h"
#include "platform/win/File.h"

// Setting the view's left to KEZ_NO_RECT makes IsValid answer false until an Init gives a view.
// The grid sizes are filled in here too, so their getters return defined values before that.
CWorldMgr::CWorldMgr(CKez* kez, DWORD id, DWORD flags)
    : CKezObj(kez, id, flags)
    , m_pMainPlane(nullptr)
    , m_nMainPlane(-1)
    , m_nMaxStepX(64)
    , m_nMaxStepY(64)
    , m_szName {}
{
    m_rcView.Set(KEZ_NO_RECT, 0, 0, 0);
    InitSizes();
}

CWorldMgr::~CWorldMgr()
{
    CWorldMgr::Term();
}

bool CWorldMgr::IsValid()
{
    return m_rcView.left != KEZ_NO_RECT && CKezObj::IsValid();
}

void CWorldMgr::InitSizes()
{
    m_szNormalSector = tagSIZE { 500, 250 };
    m_szBigSector = tagSIZE { 1000, 1000 };
    m_szSmallSector = tagSIZE { 250, 125 };
    m_szNormalActivation = tagSIZE { 1600, 1200 };
    m_szBigActivation = tagSIZE { 2560, 1920 };
    m_szSmallActivation = tagSIZE { 768, 576 };
}

// Frees the planes and attribute maps, then marks the view unset. The left edge alone carries that
// mark, as IsValid tests nothing else of the rectangle; the name and grid sizes keep their last
// values.
void CWorldMgr::Term()
{
    Unload();
    m_rcView.left = KEZ_NO_RECT;
}

int CWorldMgr::Init(int width, int height)
{
    m_rcView.Set(0, 0, width - 1, height - 1);
    InitSizes();
    return 1;
}

int CWorldMgr::Init(const tagRECT* view)
{
    if (!view)
        return 0;
    m_rcView = *view;
    InitSizes();
    return 1;
}

int CWorldMgr::Init(const char* path, const tagRECT* view)
{
    // The view must be set before loading, because AddPlane hands m_rcView to the planes as they
    // are built. With a null view the load is not tried, and Term also drops planes that were
    // added before a failure.
    if (!Init(view) || !Load(path)) {
        Term();
        return 0;
    }
    return 1;
}

int CWorldMgr::Init(CRezItm* item, const tagRECT* view)
{
    if (!Init(view) || !Load(item)) {
        Term();
        return 0;
    }
    return 1;
}

int CWorldMgr::Init(const BYTE* data, unsigned long length, const tagRECT* view)
{
    if (!Init(view) || !Load(data, length)) {
        Term();
        return 0;
    }
    return 1;
}

// Reads the whole file into a temporary buffer and passes it to the buffer overload. That overload
// does the unloading, so a file that cannot be opened or read leaves the current world in place.
int CWorldMgr::Load(const char* path)
{
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead)) {
        fprintf(stderr, "CWorldMgr::Load: cannot open %s\n", path ? path : "(null)");
        return 0;
    }
    unsigned long length = file.GetLength();
    // An empty file still gets a one-byte buffer, so the pointer is valid and the header reader is
    // left to turn down a length of 0.
    std::unique_ptr<BYTE[]> data(new (std::nothrow) BYTE[length ? length : 1]);
    if (!data || file.Read(data.get(), length) != length) {
        fprintf(stderr, "CWorldMgr::Load: cannot read the %lu bytes of %s\n", length, path);
        return 0;
    }
    file.Close();
    return Load(data.get(), length);
}

int CWorldMgr::Load(CRezItm* item)
{
    if (!item)
        return 0;
    BYTE* data = item->Load();
    if (!data)
        return 0;
    int ok = Load(data, item->GetSize());
    // The item's bytes are released whether or not the world loaded, which pairs this with the
    // successful Load above. They must not be used after this point.
    item->UnLoad();
    return ok;
}

int CWorldMgr::Load(const BYTE* data, unsigned long length)
{
    Unload();
    KEZ_WORLD_FILE_HDR_struct header;
    if (!WorldFile_ReadHeader(data, length, &header))
        return 0;
    std::unique_ptr<BYTE[]> inflated;
    if (header.dwFlags & KEZ_WORLD_COMPRESSED) {
        // On success length becomes the size of the inflated buffer. It has to change together
        // with data below, since every later offset is checked against this pair.
        inflated.reset(WorldFile_Inflate(data, length, &length));
        if (!inflated)
            return 0;
        data = inflated.get();
        // The header is read again from the inflated copy, so the fields used from here on come
        // from the same buffer as the planes and maps.
        if (!WorldFile_ReadHeader(data, length, &header))
            return 0;
    }
    memcpy(m_szName, header.szName, sizeof(m_szName));
    SetFlags(header.dwFlags);
    for (DWORD i = 0; i < header.dwNumPlanes; ++i) {
        // The sum is made in 64 bits so that a large offset or plane count cannot wrap round to a
        // small value. With a plane offset of 1524, plane 2 is at 1524 + 2 * 160 = 1844. The
        // comparison with length comes before the cast, so the cast loses nothing.
        unsigned long long offset = header.dwPlaneOffset + (unsigned long long)KEZ_PLANE_HDR_SIZE * i;
        KEZ_PLANE_FILE_HDR_struct planeHeader;
        if (offset > length || !WorldFile_ReadPlaneHeader(data, length, (unsigned long)offset, &planeHeader)
            || !AddPlane(&planeHeader, data, length)) {
            fprintf(stderr, "CWorldMgr::Load: plane %u of world %s cannot be loaded\n", i, m_szName);
            return 0;
        }
    }
    if (header.dwTropOffset != 0 && AddTrops(data, length, header.dwTropOffset) < 0) {
        fprintf(stderr, "CWorldMgr::Load: the attribute maps of world %s cannot be loaded\n", m_szName);
        return 0;
    }
    // This has to follow the plane loop, because SetPosition does nothing until a main plane has
    // been set.
    SetPosition(header.nStartX, header.nStartY);
    return 1;
}

// The array holds untyped pointers, so the planes are cast back and deleted by hand before it is
// emptied. The main plane pointer refers to one of them and is reset along with its index.
void CWorldMgr::DeletePlanes()
{
    for (int i = 0; i < m_arrPlanes.GetSize(); ++i)
        delete static_cast<CPlane*>(m_arrPlanes.GetAt(i));
    m_arrPlanes.RemoveAll();
    m_pMainPlane = nullptr;
    m_nMainPlane = -1;
}

void CWorldMgr::DeleteTrops()
{
    for (int i = 0; i < m_arrTrops.GetSize(); ++i)
        delete static_cast<CBaseTrop*>(m_arrTrops.GetAt(i));
    m_arrTrops.RemoveAll();
}

void CWorldMgr::Unload()
{
    DeletePlanes();
    DeleteTrops();
}

int CWorldMgr::GetWorldHeader(const char* path, KEZ_WORLD_FILE_HDR_struct* header)
{
    CFile file;
    if (!path || !header || !file.Open(path, CFile::modeRead))
        return 0;
    BYTE bytes[KEZ_WORLD_HDR_MAX];
    if (file.Read(bytes, sizeof(bytes)) != sizeof(bytes))
        return 0;
    return WorldFile_ReadHeader(bytes, sizeof(bytes), header);
}

int CWorldMgr::GetWorldName(const char* path, char* name, size_t nameSize)
{
    KEZ_WORLD_FILE_HDR_struct header;
    if (!name || nameSize == 0 || !GetWorldHeader(path, &header))
        return 0;
    // A name too long for the caller's buffer is cut short, and the result is still
    // NUL-terminated.
    snprintf(name, nameSize, "%s", header.szName);
    return 1;
}

// Planes

CPlane* CWorldMgr::AddPlane(int tilesWide, int tilesHigh, int tileWidth, int tileHeight, int speedXPercent,
    int speedYPercent, const char* name)
{
    // The plane's id is its index at the time it is added. RemovePlane and ReorderPlane do not
    // renumber ids, so an id may later differ from the index.
    CPlane* plane = new (std::nothrow) CPlane(m_pKez, (DWORD)m_arrPlanes.GetSize(), 0);
    if (!plane
        || !plane->Init(
            tilesWide, tilesHigh, tileWidth, tileHeight, speedXPercent, speedYPercent, &m_rcView, name)) {
        delete plane;
        return nullptr;
    }
    m_arrPlanes.Add(plane);
    return plane;
}

// Adds a plane from the file and, unlike the overload above, makes it the main plane when it is
// marked so. If several planes are marked, the last one added wins, because SetMainPlane clears
// the flag on the others.
CPlane* CWorldMgr::AddPlane(const KEZ_PLANE_FILE_HDR_struct* header, const BYTE* data, unsigned long length)
{
    CPlane* plane = new (std::nothrow) CPlane(m_pKez, (DWORD)m_arrPlanes.GetSize(), 0);
    if (!plane || !plane->Init(header, data, length, &m_rcView)) {
        delete plane;
        return nullptr;
    }
    m_arrPlanes.Add(plane);
    // The plane must already be in the array, as SetMainPlane looks it up by index.
    if (plane->IsMain())
        SetMainPlane(m_arrPlanes.GetSize() - 1);
    return plane;
}

int CWorldMgr::RemovePlane(int index)
{
    CPlane* plane = GetPlane(index);
    if (!plane)
        return 0;
    // Compared before the delete, while the plane pointer still refers to a live object.
    bool wasMain = plane == m_pMainPlane;
    delete plane;
    m_arrPlanes.RemoveAt(index);
    // Losing the main plane promotes the last remaining one, or leaves none when the list is
    // empty. Otherwise only a removal below the main index shifts it: with main at 2, removing
    // plane 0 makes it 1, while removing plane 3 leaves it at 2.
    if (wasMain) {
        m_pMainPlane = nullptr;
        m_nMainPlane = -1;
        if (GetNumPlanes() > 0)
            SetMainPlane(GetNumPlanes() - 1);
    } else if (m_pMainPlane && index < m_nMainPlane) {
        --m_nMainPlane; // the index stays in step with the pointer
    }
    return 1;
}

int CWorldMgr::ReorderPlane(int from, int to)
{
    if (from < 0 || to < 0 || from >= GetNumPlanes() || to >= GetNumPlanes())
        return 0;
    if (from == to)
        return 1;
    void* plane = m_arrPlanes.GetAt(from);
    m_arrPlanes.RemoveAt(from);
    // The target index counts positions after the removal, so it is the plane's final place.
    // Moving 0 to 2 in A, B, C gives B, C and then B, C, A.
    m_arrPlanes.InsertAt(to, plane);
    // The main index follows its plane wherever the move left it.
    m_nMainPlane = -1;
    for (int i = 0; m_pMainPlane && i < GetNumPlanes(); ++i) {
        if (m_arrPlanes.GetAt(i) == m_pMainPlane)
            m_nMainPlane = i;
    }
    return 1;
}

void CWorldMgr::SetMainPlane(int index)
{
    CPlane* plane = GetPlane(index);
    if (!plane)
        return;
    // Clearing the flag on all planes first leaves at most one plane flagged as main. The index
    // was checked before this, so a bad index keeps the current main plane.
    ClearMainPlane();
    m_pMainPlane = plane;
    m_nMainPlane = index;
    plane->SetFlag(PLANEFLAG_MAIN);
}

void CWorldMgr::ClearMainPlane()
{
    m_pMainPlane = nullptr;
    m_nMainPlane = -1;
    for (int i = 0; i < GetNumPlanes(); ++i)
        GetPlane(i)->ClearFlag(PLANEFLAG_MAIN);
}

CPlane* CWorldMgr::GetPlane(int index) const
{
    if (index < 0 || index >= m_arrPlanes.GetSize())
        return nullptr;
    return static_cast<CPlane*>(m_arrPlanes.GetAt(index));
}

// The match ignores case, and among equal names the first in drawing order is returned. A null
// name finds nothing.
CPlane* CWorldMgr::FindPlane(const char* name) const
{
    for (int i = 0; name && i < GetNumPlanes(); ++i) {
        if (strcasecmp(GetPlane(i)->GetName(), name) == 0)
            return GetPlane(i);
    }
    return nullptr;
}

// View

void CWorldMgr::SetViewRect(const tagRECT* view)
{
    if (!view)
        return;
    m_rcView = *view;
    for (int i = 0; i < GetNumPlanes(); ++i)
        GetPlane(i)->SetViewRect(view);
}

// Moves the view's origin back to (0, 0) and passes the new rectangle to the planes. The grid
// sizes stay as they are, whereas Init(width, height) resets them.
int CWorldMgr::SetResolution(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    tagRECT view { 0, 0, width - 1, height - 1 };
    SetViewRect(&view);
    return 1;
}

void CWorldMgr::SetPosition(int x, int y)
{
    if (!m_pMainPlane)
        return;
    m_pMainPlane->SetPosition(x, y);
    for (int i = 0; i < GetNumPlanes(); ++i) {
        // The other planes are given the position the main plane reports after its move, not the x
        // and y asked for. If the main plane settles somewhere else, they follow it there, so it
        // has to move first.
        if (GetPlane(i) != m_pMainPlane)
            GetPlane(i)->SetPosition(m_pMainPlane->GetPositionX(), m_pMainPlane->GetPositionY());
    }
}

void CWorldMgr::WorldToLocal(int* x, int* y) const
{
    if (m_pMainPlane && x && y)
        m_pMainPlane->WorldToLocal(x, y);
}

int CWorldMgr::GetMainPlanePositionX() const
{
    return m_pMainPlane ? m_pMainPlane->GetPositionX() : 0;
}

tagRECT CWorldMgr::GetMainPlaneMapRect() const
{
    if (!m_pMainPlane)
        return tagRECT {};
    return m_pMainPlane->GetMapRect();
}

void CWorldMgr::RemoveMainPlaneObjects()
{
    if (m_pMainPlane)
        m_pMainPlane->RemoveObjects();
}

int CWorldMgr::Archive(CArchiver* archiver, int phase, DWORD a, LONG b)
{
    if (!archiver)
        return 0;
    // The name takes a fixed 128-byte block in the saved state, though m_szName is 64 bytes; the
    // rest stays zero. Phase 4 writes the block and phase 7 reads it, so both must use the same
    // size or the data after it would be read from the wrong place. Other phases go straight to
    // the main plane.
    char name[128] = {};
    if (phase == 4) {
        memcpy(name, m_szName, sizeof(m_szName));
        if (!archiver->Write(name, sizeof(name)))
            return 0;
    } else if (phase == 7) {
        if (!archiver->Read(name, sizeof(name)))
            return 0;
        // The copy is limited to 63 characters because the block read back is larger than
        // m_szName.
        WorldFile_CopyName(m_szName, KEZ_NAME_MAX, (const BYTE*)name, sizeof(name));
    }
    return m_pMainPlane ? m_pMainPlane->Archive(archiver, phase, a, b) : 0;
}

// Drawing

void CWorldMgr::Draw(CVirtPage* page, CDynamicMgr* dynamics)
{
    // Without a dynamics manager or any planes there is nothing to interleave, so those cases take
    // the simple order even when the Z flag is set.
    if (!IsFlagSet(WORLDFLAG_DRAWBYZ) || !dynamics || GetNumPlanes() == 0) {
        DrawPrePlanes(page);
        if (dynamics)
            dynamics->Draw(page);
        DrawPostPlanes(page);
        return;
    }
    GetPlane(0)->Draw(page);
    CObList* list = dynamics->GetDynamics();
    POSITION pos = list->GetHeadPosition();
    // Merges the object list with the planes in one pass, which relies on both being in rising Z
    // order. With planes 1 and 2 at Z 100 and 200, objects at 50, 100 and 250 are drawn before
    // plane 1, before plane 2 and after plane 2. An object level with a plane is drawn after it.
    // Plane 0 is drawn first whatever its Z.
    for (int i = 1; i < GetNumPlanes(); ++i) {
        CPlane* plane = GetPlane(i);
        while (pos) {
            POSITION here = pos;
            CDynamic* object = static_cast<CDynamic*>(list->GetNext(pos));
            if (object->GetZ() >= plane->GetZ()) {
                // GetNext has already moved past this object, so the position is put back and the
                // object is considered again for the next plane.
                pos = here;
                break;
            }
            object->Draw(page);
        }
        plane->Draw(page);
    }
    while (pos)
        static_cast<CDynamic*>(list->GetNext(pos))->Draw(page);
}

void CWorldMgr::DrawPrePlanes(CVirtPage* page)
{
    // Without a main plane the index is -1: this loop draws nothing and DrawPostPlanes draws every
    // plane, so in the simple order the objects lie beneath them all.
    for (int i = 0; i <= m_nMainPlane && i < GetNumPlanes(); ++i)
        GetPlane(i)->Draw(page);
}

void CWorldMgr::DrawPostPlanes(CVirtPage* page)
{
    for (int i = m_nMainPlane + 1; i < GetNumPlanes(); ++i)
        GetPlane(i)->Draw(page);
}

int CWorldMgr::DeactivateObjects()
{
    return m_pMainPlane ? m_pMainPlane->DeactivateObjects() : 0;
}

void CWorldMgr::UpdateSizes()
{
    if (m_pMainPlane)
        m_pMainPlane->UpdateSizes();
}

void CWorldMgr::UpdateFillColors()
{
    for (int i = 0; i < GetNumPlanes(); ++i)
        GetPlane(i)->UpdateFillColor();
}

int CWorldMgr::ValidateMapTiles(char* report, size_t reportSize)
{
    if (report && reportSize > 0)
        report[0] = 0;
    int ok = 1;
    for (int i = 0; i < GetNumPlanes(); ++i) {
        // The loop goes on after a failure, so the remaining planes are checked too with the same
        // report buffer, which was emptied once above.
        if (!GetPlane(i)->ValidateMapTiles(report, reportSize))
            ok = 0;
    }
    return ok;
}

// Attribute maps

CDoubleTrop* CWorldMgr::AddTrop(const KEZ_TROP_RECORD_struct* record)
{
    if (!record || record->dwKind != 2)
        return nullptr;
    CDoubleTrop* trop = new (std::nothrow) CDoubleTrop;
    if (!trop || !trop->Init(record)) {
        delete trop;
        return nullptr;
    }
    return trop;
}

int CWorldMgr::AddTrops(const BYTE* data, unsigned long length, unsigned long offset)
{
    KEZ_TROP_HDR_struct header;
    if (!WorldFile_ReadTropHeader(data, length, offset, &header))
        return -1;
    unsigned long at = offset + KEZ_TROP_HDR_SIZE;
    for (DWORD i = 0; i < header.dwNumRecords; ++i) {
        KEZ_TROP_RECORD_struct record;
        CDoubleTrop* trop = nullptr;
        if (!WorldFile_ReadTropRecord(data, length, at, &record) || !(trop = AddTrop(&record))) {
            fprintf(stderr, "CWorldMgr::AddTrops: record %u at %lu (kind %u) cannot be used\n", i, at,
                WorldFile_Dword(data + at));
            return -1;
        }
        // The order of adding matters, because a tile value's index picks its map by position in
        // this array. Maps added before a bad record stay until Unload.
        m_arrTrops.Add(trop);
        // The map itself tells how many bytes its record took. If that is 40, records start at
        // offset + 32, offset + 72 and so on.
        at += (unsigned long)trop->GetSizeOf();
    }
    return (int)header.dwNumRecords;
}

CBaseTrop* CWorldMgr::GetTrop(int index) const
{
    if (index < 0 || index >= m_arrTrops.GetSize())
        return nullptr;
    return static_cast<CBaseTrop*>(m_arrTrops.GetAt(index));
}

int CWorldMgr::GetTropAttribFromCoord(int x, int y) const
{
    const CPlane* plane = m_pMainPlane;
    if (!plane || plane->GetWidth() <= 0 || plane->GetHeight() <= 0)
        return TROP_OPEN;
    // Clamps the point to the plane, so on a plane 640 pixels wide x = 700 is read as 639 and x =
    // -5 as 0. The size test above keeps the upper limit from becoming -1.
    x = x < 0 ? 0 : (x >= plane->GetWidth() ? plane->GetWidth() - 1 : x);
    y = y < 0 ? 0 : (y >= plane->GetHeight() ? plane->GetHeight() - 1 : y);
    int column = plane->XToCol(x), row = plane->YToRow(y);
    DWORD value = plane->GetValue(column, row);
    // Empty and fill are special tile values, not map indexes, so they are sorted out before the
    // index is taken. A tile with no map of its own also counts as open.
    if (value == KEZ_TILE_EMPTY || value == KEZ_TILE_FILL)
        return TROP_OPEN;
    CBaseTrop* trop = GetTrop(KezTileIndex(value));
    if (!trop)
        return TROP_OPEN;
    // The map is asked in pixels from the tile's own top left corner. If the column starts at 96,
    // x = 100 becomes 4.
    return trop->GetAttrib(x - plane->ColToX(column), y - plane->RowToY(row));
}

int CWorldMgr::GetTropLeftRightBorderFromCoord(int x, int y, int* left, int* right) const
{
    const CPlane* plane = m_pMainPlane;
    if (!plane || !left || !right || plane->GetWidth() <= 0 || plane->GetHeight() <= 0)
        return 0;
    x = x < 0 ? 0 : (x >= plane->GetWidth() ? plane->GetWidth() - 1 : x);
    y = y < 0 ? 0 : (y >= plane->GetHeight() ? plane->GetHeight() - 1 : y);
    int column = plane->XToCol(x);
    DWORD value = plane->GetValue(column, plane->YToRow(y));
    if (value == KEZ_TILE_EMPTY || value == KEZ_TILE_FILL)
        return 0;
    CBaseTrop* trop = GetTrop(KezTileIndex(value));
    *left = plane->ColToX(column);
    *right = *left + (trop ? trop->GetWidth() : plane->GetTileWidth()) - 1;
    return 1;
}

bool CWorldMgr::IsObjectOnFloor(CDynamic* object, int dx) const
{
    if (!object || !object->HasMoveBox())
        return false;
    // The move box is relative to the object's position and its bottom row is inclusive, so the
    // ground is looked for one pixel lower. With Y 100 and bottom 20 the row tested is 121.
    int a = GetTropAttribFromCoord(object->GetX() + dx, object->GetY() + object->GetMoveBox().bottom + 1);
    return a == TROP_SOLID || a == TROP_PLATFORM;
}

bool CWorldMgr::IsObjectOnFloorOrLadder(CDynamic* object, int dx) const
{
    if (!object || !object->HasMoveBox())
        return false;
    int a = GetTropAttribFromCoord(object->GetX() + dx, object->GetY() + object->GetMoveBox().bottom + 1);
    return a == TROP_SOLID || a == TROP_PLATFORM || a == TROP_LADDER;
}

bool CWorldMgr::IsObjectUnderSolid(CDynamic* object, int dy) const
{
    if (!object || !object->HasMoveBox())
        return false;
    // The caller chooses the row through dy: 0 tests the top row of the box itself and -1 the row
    // just above it.
    return GetTropAttribFromCoord(object->GetX(), object->GetY() + object->GetMoveBox().top + dy)
        == TROP_SOLID;
}

int CWorldMgr::GetTropAtBottom(CDynamic* object, int dx) const
{
    if (!object || !object->HasMoveBox())
        return TROP_OPEN;
    // Reads the lowest row inside the box, one pixel higher than the row IsObjectOnFloor tests.
    return GetTropAttribFromCoord(object->GetX() + dx, object->GetY() + object->GetMoveBox().bottom);
}

int CWorldMgr::GetTropAtTop(CDynamic* object, int dx) const
{
    if (!object || !object->HasMoveBox())
        return TROP_OPEN;
    return GetTropAttribFromCoord(object->GetX() + dx, object->GetY() + object->GetMoveBox().top);
}

int CWorldMgr::IsPointInHorizontalLineOfSight(int x1, int y, int x2, unsigned long step) const
{
    // A step of 0 would keep the loop below from advancing.
    if (step == 0)
        step = 1;
    int dir = x2 >= x1 ? 1 : -1;
    // Samples from x1 towards x2 in either direction; a solid span narrower than step may fall
    // between two samples. The wider type lets x go past x2 near the ends of the int range without
    // overflowing.
    for (long long x = x1; dir > 0 ? x <= x2 : x >= x2; x += dir * (long long)step) {
        if (GetTropAttribFromCoord((int)x, y) == TROP_SOLID)
            return 0;
    }
    // The steps may not land on x2, so it is tested by itself. From 0 to 100 with step 30 the loop
    // tests 0, 30, 60 and 90, and this line tests 100.
    return GetTropAttribFromCoord(x2, y) != TROP_SOLID;
}

int CWorldMgr::MoveObjectToGround(CDynamic* object, unsigned long)
{
    if (!object || !object->HasMoveBox() || !m_pMainPlane)
        return 0;
    const tagRECT& box = object->GetMoveBox();
    // Scans down from the box's bottom row, in the object's own column, to the plane's last row.
    // If no ground is found, the object stays where it was and the result is 0.
    for (int row = object->GetY() + box.bottom; row < m_pMainPlane->GetHeight(); ++row) {
        int a = GetTropAttribFromCoord(object->GetX(), row);
        if (a == TROP_SOLID || a == TROP_PLATFORM || a == TROP_LADDER) {
            // Puts the box's bottom row just above the ground, where IsObjectOnFloor looks for it.
            // With bottom 20 and ground at row 150, Y becomes 129 and the box ends at 149.
            object->SetY(row - box.bottom - 1);
            return 1;
        }
    }
    return 0;
}

// The attribute maps of a world's tiles: for each pixel of a tile, whether the spot is open, solid,
// a platform, a ladder or a special floor. Moving objects are tested against them.
#pragma once
#include "engine/world/WorldFile.h"
#include "platform/win/Object.h"

// Attribute values.
enum {
    TROP_OPEN = 0,
    TROP_SOLID = 1,
    TROP_PLATFORM = 2,
    TROP_LADDER = 3,
    TROP_SPECIAL = 4,
};

class CBaseTrop : public CObject {
public:
    CBaseTrop()
        : m_nWidth(0)
        , m_nHeight(0)
    {
    }
    virtual ~CBaseTrop() { }

    virtual int Init(const KEZ_TROP_RECORD_struct* record) = 0;
    virtual void Term() { }
    virtual int GetType() = 0;
    // The attribute at a pixel of the tile.
    virtual int GetAttrib(int x, int y) = 0;
    // The bytes the map's record takes in the world file.
    virtual int GetSizeOf() = 0;
    // The nearest border in one direction from a point of the tile, and the attribute beyond it;
    // the Target forms answer only when that attribute is the one asked for.
    virtual int GetLeftBorder(int x, int y, int* borderX, int* attribute) = 0;
    virtual int GetLeftTargetBorder(int x, int y, int attribute, int* borderX) = 0;
    virtual int GetTopBorder(int x, int y, int* borderY, int* attribute) = 0;
    virtual int GetTopTargetBorder(int x, int y, int attribute, int* borderY) = 0;
    virtual int GetRightBorder(int x, int y, int* borderX, int* attribute) = 0;
    virtual int GetRightTargetBorder(int x, int y, int attribute, int* borderX) = 0;
    virtual int GetBottomBorder(int x, int y, int* borderY, int* attribute) = 0;
    virtual int GetBottomTargetBorder(int x, int y, int attribute, int* borderY) = 0;

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

protected:
    int m_nWidth;
    int m_nHeight;
};

// A tile with one attribute inside a rectangle (tile pixels, inclusive) and another outside it.
class CDoubleTrop : public CBaseTrop {
public:
    CDoubleTrop();

    int Init(const KEZ_TROP_RECORD_struct* record) override;
    int GetType() override { return 2; }
    int GetAttrib(int x, int y) override;
    int GetSizeOf() override { return (int)KEZ_TROP_RECORD_SIZE; }
    int GetLeftBorder(int x, int y, int* borderX, int* attribute) override;
    int GetLeftTargetBorder(int x, int y, int attribute, int* borderX) override;
    int GetTopBorder(int x, int y, int* borderY, int* attribute) override;
    int GetTopTargetBorder(int x, int y, int attribute, int* borderY) override;
    int GetRightBorder(int x, int y, int* borderX, int* attribute) override;
    int GetRightTargetBorder(int x, int y, int attribute, int* borderX) override;
    int GetBottomBorder(int x, int y, int* borderY, int* attribute) override;
    int GetBottomTargetBorder(int x, int y, int attribute, int* borderY) override;

private:
    int m_nOutside;
    int m_nInside;
    int m_nLeft;
    int m_nTop;
    int m_nRight;
    int m_nBottom;
};

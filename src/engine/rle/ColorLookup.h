// A colour table that RLE sprite effects read: a mix of sprite and background colours, a light
// ramp or a palette promotion. The sprite only reads it; whoever hands it over keeps it alive.
#pragma once

class CColorLookup {
public:
    CColorLookup()
        : m_pData(nullptr)
    {
    }
    explicit CColorLookup(void* data)
        : m_pData(data)
    {
    }
    void SetData(void* data) { m_pData = data; }
    void* GetData() const { return m_pData; }

private:
    void* m_pData; // not owned
};

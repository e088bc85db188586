// Shared by the image-script tests: pictures written as PNG files into a disk folder opened as the
// archive, a script runner over it, and pixel reads in the script's top-down coordinates.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <png.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "engine/rez/RezMgr.h"
#include "lib/font/QorText.h"
#include "lib/image/JuxDependancyInformation.h"
#include "lib/image/JuxProcessor.h"
#include "lib/rez/QorRezWrapRezMgr.h"
#include "support/TestEnv.h"

namespace juxtest {

struct Rgba {
    int r, g, b, a;
};
inline bool operator==(const Rgba& x, const Rgba& y)
{
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}
inline std::ostream& operator<<(std::ostream& os, const Rgba& c)
{
    return os << "(" << c.r << " " << c.g << " " << c.b << " a " << c.a << ")";
}

// A picture in top-down rows, as a painter would list it.
struct Picture {
    int w = 0, h = 0;
    bool alpha = false;
    std::vector<Rgba> px;
    Picture(int width, int height, bool withAlpha)
        : w(width)
        , h(height)
        , alpha(withAlpha)
        , px((size_t)width * height, Rgba { 0, 0, 0, 255 })
    {
    }
    Rgba& At(int x, int y) { return px[(size_t)y * w + x]; }
};

// (x * 10, y * 10, 7): every pixel tells where it came from.
inline Picture Gradient(int w, int h, bool alpha = false)
{
    Picture p(w, h, alpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.At(x, y) = Rgba { x * 10, y * 10, 7, 255 };
    return p;
}

inline void PngWrite(png_structp png, png_bytep data, png_size_t size)
{
    std::vector<unsigned char>* out = (std::vector<unsigned char>*)png_get_io_ptr(png);
    out->insert(out->end(), data, data + size);
}

inline std::vector<unsigned char> EncodePng(const Picture& p)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, PngWrite, nullptr);
    png_set_IHDR(png, info, p.w, p.h, 8, p.alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int n = p.alpha ? 4 : 3;
    std::vector<unsigned char> row((size_t)p.w * n);
    for (int y = 0; y < p.h; ++y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgba& c = p.px[(size_t)y * p.w + x];
            unsigned char v[4]
                = { (unsigned char)c.r, (unsigned char)c.g, (unsigned char)c.b, (unsigned char)c.a };
            memcpy(&row[(size_t)x * n], v, n);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The colour (and alpha, 255 without a channel) at script position (x, y).
inline Rgba At(const CxImage& image, int x, int y)
{
    long ky = (long)image.GetHeight() - 1 - y;
    RGBQUAD c = image.GetPixelColor(x, ky, false);
    return Rgba { c.rgbRed, c.rgbGreen, c.rgbBlue, image.AlphaIsValid() ? image.AlphaGet(x, ky) : 255 };
}

class JuxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sDir = lextest::MakeTempDir("jux");
        ASSERT_EQ(mkdir((m_sDir + "/img").c_str(), 0755), 0);
        g_bUsePNGAlphaMasksInJuxs = true;
    }
    void TearDown() override
    {
        m_RezMgr.Close();
        lextest::RemoveTree(m_sDir);
        g_bUsePNGAlphaMasksInJuxs = false;
    }

    // Files go in before the first script runs; the archive opens then.
    void AddFile(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        ASSERT_FALSE(m_bOpen) << "add files before running a script";
        ASSERT_TRUE(lextest::WriteFile(m_sDir + "/img/" + name, bytes.data(), bytes.size()));
    }
    void AddPicture(const std::string& name, const Picture& p) { AddFile(name, EncodePng(p)); }

    CQorRez* Rez()
    {
        if (!m_bOpen) {
            EXPECT_NE(m_RezMgr.Open(m_sDir.c_str(), 1, 0), 0);
            m_Rez.Init(&m_RezMgr);
            m_bOpen = true;
        }
        return &m_Rez;
    }

    // Runs "JUX 1.0" and the given lines (no trailing line end needed).
    int Run(const std::string& lines, CJuxDependancyInformation* deps = nullptr)
    {
        std::string script = "JUX 1.0\n" + lines;
        return CreateImageFromJuxData(
            Rez(), script.data(), (long)script.size(), m_Image, 0, 24, m_pText, deps);
    }

    std::string m_sDir;
    bool m_bOpen = false;
    CRezMgr m_RezMgr;
    CQorRezWrapRezMgr m_Rez;
    CxImage m_Image;
    CQorText* m_pText = nullptr; // the renderer text lines draw with
};

} // namespace juxtest

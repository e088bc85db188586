// artgen's drawing kit: the house style, the art texts, and the cairo and pango helpers every recipe
// draws with (rounded shapes, gradients, bevels, soft shadows, fitted text), plus the PNG writer that
// stores fully transparent pixels as magenta.
#pragma once
#include <cairo.h>

#include <map>
#include <string>
#include <vector>

#include "synth/Synth.h"

struct ArtColour {
    double r = 0, g = 0, b = 0, a = 1;
    ArtColour Mix(const ArtColour& o, double t) const
    {
        return { r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t };
    }
    ArtColour Lighter(double t) const { return Mix({ 1, 1, 1, a }, t); }
    ArtColour Darker(double t) const { return Mix({ 0, 0, 0, a }, t); }
    ArtColour Alpha(double na) const { return { r, g, b, na }; }
    ArtColour Grey() const
    {
        double y = 0.3 * r + 0.59 * g + 0.11 * b;
        return { y, y, y, a };
    }
};

// data/art/style.txt: "key value" lines (colours as #RRGGBB, numbers, font names).
class CArtStyle {
public:
    bool Load(const std::string& path, std::string* error);
    bool HasColour(const std::string& name) const { return m_mapColours.count(name) != 0; }
    // A palette name or a literal #RRGGBB; unknown names are reported once and drawn magenta-free grey.
    ArtColour Colour(const std::string& name) const;
    double Num(const std::string& key, double fallback) const;
    std::string Font(const std::string& role) const;
    mutable std::vector<std::string> m_aryProblems;

private:
    std::map<std::string, ArtColour> m_mapColours;
    std::map<std::string, std::string> m_mapValues;
};

// data/art/text-english.txt: "KEY = text", "\n" a line break.
class CArtTexts {
public:
    bool Load(const std::string& path, std::string* error);
    // The text of key; a missing key is recorded as a problem and drawn as the key itself.
    std::string Get(const std::string& key) const;
    mutable std::vector<std::string> m_aryProblems;

private:
    std::map<std::string, std::string> m_mapTexts;
};

bool ArtParseColour(const std::string& text, ArtColour* out);
void ArtSet(cairo_t* cr, const ArtColour& c);
void ArtRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// A vertical two-colour gradient as the source.
void ArtVerticalGradient(cairo_t* cr, double y0, double y1, const ArtColour& top, const ArtColour& bottom);
// Blurs an ARGB32 surface in place (three box passes, radius in pixels).
void ArtBlur(cairo_surface_t* s, int radius);
// Draws the current path's shape as a soft shadow offset by (dx, dy) and leaves the path in place.
void ArtShadow(cairo_t* cr, double dx, double dy, int blur, double alpha);
// A soft coloured halo round the current path; the path stays.
void ArtGlowBox(cairo_t* cr, const ArtColour& c, int blur);
// A glossy panel: shadow, gradient body, rim, top highlight.
void ArtPanel(cairo_t* cr, const CArtStyle& st, double x, double y, double w, double h, double r, const ArtColour& c,
    bool shadow, double rim);

struct ArtTextOpts {
    std::string sFont = "DejaVu Sans Bold";
    double fSize = 20; // pixels
    ArtColour colour { 1, 1, 1, 1 };
    ArtColour outline { 0, 0, 0, 0 };
    double fOutline = 0;
    ArtColour shadow { 0, 0, 0, 0.45 };
    double fShadow = 2;
    int nAlign = 0; // -1 left, 0 centre, 1 right
    bool bWrap = false;
    double fMinSize = 8;
    bool bTop = false; // set at the top of the box instead of its middle
};
// Sets text inside the box (x, y, w, h), shrinking the size until it fits; vertically centred.
// Returns the size used.
double ArtText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, const ArtTextOpts& o);

// Un-premultiplies and writes surface as RGBA PNG; pixels less than half covered become (255, 0, 255, 0),
// so the colour-key path shows no faint shadow or glow pixel as a solid one.
// opaque: every alpha is forced to 255.
bool ArtWritePng(cairo_surface_t* s, const std::string& path, bool opaque, std::string* error);

// artgen's recipes: one drawing function per kind of picture (buttons, boxes, tiles, digits, screens,
// ...), each drawing one frame of a set from its manifest parameters and the house style.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "artgen/ArtDraw.h"

struct ArtJob {
    const CSynthParams* pParams;
    const CArtStyle* pStyle;
    const CArtTexts* pTexts;
    std::string sName;
    int w, h;
    int nFrame; // the frame number being drawn
    int nIndex; // its position among the set's frames, from 0
    int nCount; // how many frames the manifest line draws
    // The parameters, with the style's colour names and the art texts looked up.
    std::string Str(const char* key, const char* fallback) const { return pParams->Text(key, fallback); }
    double Num(const char* key, double fallback) const { return pParams->Num(key, fallback); }
    ArtColour Col(const char* key, const char* fallback) const { return pStyle->Colour(Str(key, fallback)); }
    // The art text named by key's value ("text=BTN_OK"), or the literal of "word=".
    std::string Text(const char* key) const;
    std::string Font(const char* role) const { return pStyle->Font(Str("font", role)); }
    // 0 at the first frame of the line, 1 at the last.
    double Phase() const { return nCount > 1 ? (double)nIndex / (nCount - 1) : 0; }
};

typedef bool (*ArtRecipeFn)(cairo_t* cr, const ArtJob& job);
// The recipe of that name, or null.
ArtRecipeFn ArtFindRecipe(const std::string& name);
// Whether the recipe draws a full opaque picture.
bool ArtRecipeIsOpaque(const std::string& name, const CSynthParams& params);

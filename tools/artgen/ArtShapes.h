// Shapes and helpers the recipe files share: control states, glows, icons, stars, letter tiles, the
// game's wordmark, and splitting the manifest's compound parameters.
#pragma once
#include <cairo.h>

#include <string>
#include <vector>

#include "artgen/ArtRecipes.h"

int ArtControlState(const ArtJob& job);
ArtColour ArtStateColour(const ArtColour& base, int state);
void ArtGlow(cairo_t* cr, const ArtColour& c, int blur);
void ArtButtonBody(cairo_t* cr, const ArtJob& job, const ArtColour& base, int state, double* x, double* y, double* w,
    double* h);
std::vector<std::string> ArtSplit(const std::string& s, char sep);
void ArtLabels(cairo_t* cr, const ArtJob& job, const std::string& spec, const ArtTextOpts& base);
// Icons by name: arrowleft, arrowright, note, close, question, plus, speaker; centred on (cx, cy).
void ArtIcon(cairo_t* cr, const std::string& name, double cx, double cy, double size, const ArtColour& ink,
    const ArtColour& edge, int state);
// A star path of n points centred on (cx, cy).
void ArtStarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn);
// A letter tile (cream wood, bevelled) of size s at (x, y) with text, squashed horizontally by
// widthScale (the flip), darkened by shade; face colour and ink given.
void ArtLetterTile(cairo_t* cr, const CArtStyle& st, double x, double y, double w, double h, double widthScale,
    double shade, const std::string& text, const std::string& font, const ArtColour& face, const ArtColour& ink,
    double radius);
// The game's wordmark: the title's letters on little tiles in two rows with a "2" badge, filling
// (x, y, w, h); shine from 0 to 1 sweeps a highlight across it, negative for none.
void ArtWordmark(cairo_t* cr, const CArtStyle& st, const CArtTexts& tx, double x, double y, double w, double h,
    double shine);
// A seeded warm wooden desk filling the rectangle.
void ArtDesk(cairo_t* cr, const CArtStyle& st, double x, double y, double w, double h, unsigned seed,
    const ArtColour& tone);

// artgen's full-screen and decorative recipes: the desk backgrounds of every screen, the game's
// wordmark, stars, the splash ball, shines, the light map, theme bands, tiles and sprites.
#include <cmath>

#include "artgen/ArtShapes.h"

// Adds a closed star to the current path and paints nothing, so the caller fills or strokes it. It
// walks points * 2 vertices, switching between the outer and inner radius, and with turn 0 the
// first tip points straight up because y grows downwards.
void ArtStarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double turn)
{
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // With points = 4 the vertices are 45 degrees apart: i = 0 is the upper tip at -90
        // degrees, i = 1 an inner notch at -45, i = 2 the right-hand tip at 0.
        double a = turn - M_PI / 2 + i * M_PI / points;
        double r = i % 2 ? inner : outer;
        if (i == 0)
            cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
        else
            cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
}

// Builds the named shape as a path round cx, cy at size s, then falls through to the shared edge
// and ink painting at the end. "close" and "question" paint themselves and return early, so each
// needs its own cairo_restore. An unknown name leaves the path empty and draws nothing. The state
// matters only to "note" and "speaker".
void ArtIcon(cairo_t* cr, const std::string& name, double cx, double cy, double s, const ArtColour& ink,
    const ArtColour& edge, int state)
{
    cairo_save(cr);
    // cairo_save does not cover the path, so whatever the caller left there would otherwise be
    // stroked and filled along with the icon.
    cairo_new_path(cr);
    if (name == "arrowleft" || name == "arrowright") {
        // The sign mirrors one triangle: for "arrowright" the tip is at cx + 0.42s and the base at
        // cx - 0.3s, for "arrowleft" the other way round.
        double d = name == "arrowleft" ? -1 : 1;
        cairo_move_to(cr, cx + d * s * 0.42, cy);
        cairo_line_to(cr, cx - d * s * 0.3, cy - s * 0.4);
        cairo_line_to(cr, cx - d * s * 0.3, cy + s * 0.4);
        cairo_close_path(cr);
    } else if (name == "note") {
        cairo_arc(cr, cx - s * 0.18, cy + s * 0.26, s * 0.16, 0, 2 * M_PI);
        // Without a new sub-path cairo would join the first note head to the start of this arc
        // with a line.
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + s * 0.26, cy + s * 0.16, s * 0.16, 0, 2 * M_PI);
        // The stems end at the height of their heads' centres: -0.38 + 0.64 = 0.26 for the left,
        // -0.48 + 0.64 = 0.16 for the right. The slanted beam below runs from the left stem's
        // outer edge to the right one's, 0.39 + 0.09 = 0.48.
        cairo_rectangle(cr, cx - s * 0.05, cy - s * 0.38, s * 0.09, s * 0.64);
        cairo_rectangle(cr, cx + s * 0.39, cy - s * 0.48, s * 0.09, s * 0.64);
        cairo_move_to(cr, cx - s * 0.05, cy - s * 0.38);
        cairo_line_to(cr, cx + s * 0.48, cy - s * 0.48);
        cairo_line_to(cr, cx + s * 0.48, cy - s * 0.3);
        cairo_line_to(cr, cx - s * 0.05, cy - s * 0.2);
        cairo_close_path(cr);
    } else if (name == "close") {
        cairo_move_to(cr, cx - s * 0.3, cy - s * 0.3);
        cairo_line_to(cr, cx + s * 0.3, cy + s * 0.3);
        cairo_move_to(cr, cx + s * 0.3, cy - s * 0.3);
        cairo_line_to(cr, cx - s * 0.3, cy + s * 0.3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // A cross of open lines has no area to fill, so it is stroked twice on the same path: with
        // s = 20, a 6 px edge under 3.6 px of ink leaves a rim of 1.2 px on each side.
        ArtSet(cr, edge);
        cairo_set_line_width(cr, s * 0.3);
        cairo_stroke_preserve(cr);
        ArtSet(cr, ink);
        cairo_set_line_width(cr, s * 0.18);
        cairo_stroke(cr);
        cairo_restore(cr);
        return;
    } else if (name == "question") {
        ArtTextOpts o;
        // The font is named outright because no style is passed to this function.
        o.sFont = "DejaVu Sans Bold";
        o.fSize = s;
        o.colour = ink;
        o.outline = edge;
        o.fOutline = 1.5;
        ArtText(cr, "?", cx - s, cy - s / 2, 2 * s, s, o);
        cairo_restore(cr);
        return;
    } else if (name == "speaker") {
        cairo_move_to(cr, cx - s * 0.4, cy - s * 0.15);
        cairo_line_to(cr, cx - s * 0.15, cy - s * 0.15);
        cairo_line_to(cr, cx + s * 0.15, cy - s * 0.4);
        cairo_line_to(cr, cx + s * 0.15, cy + s * 0.4);
        cairo_line_to(cr, cx - s * 0.15, cy + s * 0.15);
        cairo_line_to(cr, cx - s * 0.4, cy + s * 0.15);
        cairo_close_path(cr);
    }
    // The edge goes first and the fill then covers its inner half, and with it the outlines where
    // the note's pieces overlap. At s = 20 the line is 1.6 px wide, of which about 0.8 px stays
    // visible outside the shape.
    ArtSet(cr, edge);
    cairo_set_line_width(cr, std::max(1.5, s * 0.08));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    ArtSet(cr, ink);
    cairo_fill(cr);
    // Muted toggles (the music button's frame 2, the seat's mute) are struck through.
    if ((name == "note" || name == "speaker") && state == 2) {
        cairo_move_to(cr, cx - s * 0.45, cy + s * 0.45);
        cairo_line_to(cr, cx + s * 0.45, cy - s * 0.45);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        ArtSet(cr, { 0.85, 0.12, 0.1, 1 });
        cairo_set_line_width(cr, s * 0.14);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Draws a tile in layers from back to front: a dark slab, the face, a gloss and the text.
// widthScale narrows the tile about its vertical centre line while the height stays, and its sign
// has no effect. A larger shade darkens the slab, face and ink and weakens the gloss and the
// text's light shadow.
void ArtLetterTile(cairo_t* cr, const CArtStyle&, double x, double y, double w, double h, double widthScale,
    double shade, const std::string& text, const std::string& font, const ArtColour& face, const ArtColour& ink,
    double radius)
{
    // The floor of 1 px keeps a sliver visible at widthScale 0: with w = 40 it is 1 px wide at x +
    // 19.5, and at 0.5 the tile is 20 px wide at x + 10.
    double sw = std::max(1.0, w * fabs(widthScale));
    double sx = x + (w - sw) / 2;
    double r = std::min(radius, sw / 2);
    // The slab reaches down to y + h while the face stops at y + h - 3, so a 3 px dark edge shows
    // below it as the tile's thickness.
    ArtRoundRect(cr, sx, y + 2, sw, h - 2, r);
    ArtSet(cr, face.Darker(0.45 + shade * 0.3));
    cairo_fill(cr);
    ArtRoundRect(cr, sx, y, sw, h - 3, r);
    ArtColour f = face.Darker(shade);
    ArtVerticalGradient(cr, y, y + h, f.Lighter(0.35), f.Darker(0.08));
    cairo_fill_preserve(cr);
    ArtSet(cr, f.Darker(0.4));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // The gloss is sw - 5 wide, so a very narrow tile has no room for it.
    if (sw > 6) {
        ArtRoundRect(cr, sx + 2.5, y + 2, sw - 5, (h - 3) * 0.42, std::max(1.0, r - 2));
        ArtVerticalGradient(cr, y, y + h * 0.45, { 1, 1, 1, 0.55 * (1 - shade) }, { 1, 1, 1, 0.0 });
        cairo_fill(cr);
    }
    // Passing this test also means widthScale is not 0, which cairo_scale would reject as a matrix
    // that cannot be inverted.
    if (!text.empty() && sw > 4) {
        cairo_save(cr);
        // Only x moves to the tile's centre, so the scale squeezes the text about the middle. y is
        // not scaled, which is why the text box still uses the tile's own y.
        cairo_translate(cr, x + w / 2, 0);
        cairo_scale(cr, fabs(widthScale), 1);
        ArtTextOpts o;
        o.sFont = font;
        // A text longer than one byte gets the smaller size so that it fits: at h = 50 that is 28
        // instead of 33.
        o.fSize = h * (text.size() > 1 ? 0.56 : 0.66);
        o.colour = ink.Darker(shade * 0.5);
        o.shadow = { 1, 1, 1, 0.5 * (1 - shade) };
        o.fShadow = 1;
        ArtText(cr, text, -w / 2, y + 1, w, h - 5, o);
        cairo_restore(cr);
    }
}

// Lays two words out as rows of tiles, with a badge tile closing the lower row, at the largest
// size that suits both the width and the height of the box. A negative shine leaves out the moving
// band, and 0 to 1 gives its place along the sweep.
void ArtWordmark(cairo_t* cr, const CArtStyle& st, const CArtTexts& tx, double x, double y, double w, double h,
    double shine)
{
    std::string top = tx.Get("WORDMARK_TOP"), bottom = tx.Get("WORDMARK_BOTTOM");
    static const char* kFaces[] = { "orange", "yellow", "teal", "red", "green", "blue", "purple" };
    int n1 = (int)top.size(), n2 = (int)bottom.size();
    // The lower row counts one more tile for its badge, which also keeps this at 1 or more, so the
    // division below is never by zero.
    int most = std::max(n1, n2 + 1);
    // A column takes 1.08 tiles with its gap. For a 560 by 250 box and 7 columns, the width allows
    // 560 / 7.56 = 74 px and the height 250 / 2.25 = 111 px, so the tile is 74 px.
    double tile = std::min(w / (most * 1.08), h / 2.25);
    double gap = tile * 0.08;
    cairo_save(cr);
    for (int row = 0; row < 2; ++row) {
        const std::string& word = row ? bottom : top;
        int n = (int)word.size() + (row ? 1 : 0);
        double rw = n * tile + (n - 1) * gap;
        // Each row is centred and then pushed 0.3 of a tile, the upper one left and the lower one
        // right, for a staggered look.
        double rx = x + (w - rw) / 2 + (row ? tile * 0.3 : -tile * 0.3);
        double ry = y + (h - 2 * tile - gap * 2) / 2 + row * (tile + gap * 2);
        for (int i = 0; i < n; ++i) {
            bool badge = row && i == n - 1;
            double tx0 = rx + i * (tile + gap);
            // The tilt, at most 0.07 radians or about 4 degrees, depends only on row and position,
            // so the tiles stay still from frame to frame while the shine moves.
            double wobble = sin(i * 1.7 + row * 2.3) * 0.07;
            cairo_save(cr);
            // Moving to the tile's centre, turning and moving back makes it turn about its middle,
            // and lets the tile be drawn at 0, 0.
            cairo_translate(cr, tx0 + tile / 2, ry + tile / 2);
            cairo_rotate(cr, wobble);
            cairo_translate(cr, -tile / 2, -tile / 2);
            ArtRoundRect(cr, 0, 0, tile, tile, tile * 0.18);
            ArtShadow(cr, 1, tile * 0.06, (int)std::max(1.0, tile * 0.06), 0.45);
            // This outline served only the shadow, so it is dropped before the tile builds its own
            // paths.
            cairo_new_path(cr);
            ArtColour face = badge ? st.Colour("red") : st.Colour(kFaces[(i + row * 3) % 7]);
            // One byte of the word makes one tile, so both words must consist of single-byte
            // letters.
            ArtLetterTile(cr, st, 0, 0, tile, tile, 1, 0, badge ? tx.Get("WORDMARK_BADGE") : word.substr(i, 1),
                st.Font("tile"), face, st.Colour("white"), tile * 0.18);
            cairo_restore(cr);
        }
    }
    if (shine >= 0) {
        // A bright diagonal band moving left to right, only over the tiles already drawn.
        double bx = x - w * 0.3 + shine * w * 1.6;
        // The band's middle travels from 0.3w left of the box to 0.3w beyond its right: with w =
        // 400, from x - 120 at shine 0 to x + 520 at shine 1.
        cairo_pattern_t* p = cairo_pattern_create_linear(bx - 40, y, bx + 40, y + h * 0.3);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
        cairo_set_source(cr, p);
        // ATOP paints only where the surface already has alpha. On a transparent picture that
        // means the tiles, but over an opaque background the band would light up everything, so
        // the callers that draw on the desk pass -1.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_pattern_destroy(p);
    }
    cairo_restore(cr);
}

// Paints a wooden desk from back to front: base gradient, grain, plank seams and lamp light. All
// the random values come from one sequence, so adding or removing a draw in the grain loop changes
// every line after it.
void ArtDesk(cairo_t* cr, const CArtStyle& st, double x, double y, double w, double h, unsigned seed,
    const ArtColour& tone)
{
    cairo_save(cr);
    // The clip confines the cairo_paint calls, which otherwise cover the whole surface, and cuts
    // off grain lines that swing past the edge.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    ArtVerticalGradient(cr, y, y + h, tone.Lighter(0.08), tone.Darker(0.18));
    cairo_paint(cr);
    CSynthRandom r(seed);
    // Long gently waving grain lines, lighter and darker.
    for (int i = 0; i < 90; ++i) {
        // A freq of 0.01 makes a wave about 628 px long, so the 16 px steps below still look like
        // a smooth curve.
        double gy = y + r.Unit() * h, amp = 2 + r.Unit() * 6, freq = 0.004 + r.Unit() * 0.01, ph = r.Unit() * 6;
        cairo_move_to(cr, x, gy);
        for (double gx = x; gx <= x + w; gx += 16)
            cairo_line_to(cr, gx, gy + amp * sin(gx * freq + ph));
        bool light = r.Next() & 1;
        ArtSet(cr, light ? ArtColour { 1, 0.95, 0.85, 0.05 + r.Unit() * 0.06 }
                         : ArtColour { 0.25, 0.12, 0.04, 0.06 + r.Unit() * 0.08 });
        cairo_set_line_width(cr, 1 + r.Unit() * 3);
        cairo_stroke(cr);
    }
    // Plank seams.
    double plank = std::max(120.0, h / 4);
    // Starting one plank down and stopping before y + h leaves both outer edges without a seam: h
    // = 768 gives planks of 192 and seams at 192, 384 and 576.
    for (double py = y + plank; py < y + h; py += plank) {
        cairo_rectangle(cr, x, py, w, 2);
        ArtSet(cr, { 0.2, 0.1, 0.03, 0.35 });
        cairo_fill(cr);
        // The thin light line under the dark one makes the seam look like a groove.
        cairo_rectangle(cr, x, py + 2, w, 1);
        ArtSet(cr, { 1, 0.9, 0.75, 0.12 });
        cairo_fill(cr);
    }
    // A warm lamp light from the upper middle and darker corners.
    cairo_pattern_t* p = cairo_pattern_create_radial(x + w * 0.55, y + h * 0.35, 10, x + w * 0.55, y + h * 0.4, w * 0.75);
    // The middle stop has no alpha, so the warm light dies out before the darkening begins. With w
    // = 1024 the change comes about 465 px out, and beyond the last stop cairo keeps its 0.35
    // black, which darkens the corners.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.92, 0.7, 0.22);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.9, 0.7, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.35);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    (void)st;
}

// A sheet of note paper with ruled lines, slightly turned.
static void Paper(cairo_t* cr, const CArtStyle& st, double cx, double cy, double w, double h, double turn)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_rectangle(cr, -w / 2, -h / 2, w, h);
    // The shadow must come before the fill so that the sheet covers the part beneath it, and the
    // same path then serves for the sheet.
    ArtShadow(cr, 4, 8, 10, 0.45);
    ArtSet(cr, st.Colour("paper"));
    cairo_fill(cr);
    // The rules start 60 px below the top and keep 10 px clear of the foot: a sheet 440 high gets
    // 14 of them, from -160 to 204.
    for (double ly = -h / 2 + 60; ly < h / 2 - 10; ly += 28) {
        cairo_rectangle(cr, -w / 2 + 10, ly, w - 20, 1.2);
        ArtSet(cr, st.Colour("blue").Alpha(0.25));
        cairo_fill(cr);
    }
    cairo_rectangle(cr, -w / 2 + 50, -h / 2, 1.5, h);
    ArtSet(cr, st.Colour("red").Alpha(0.35));
    cairo_fill(cr);
    cairo_restore(cr);
}

// A few loose letter tiles lying on the desk in a loose row, each a little turned and shifted.
static void LooseTiles(cairo_t* cr, const CArtStyle& st, const std::string& letters, double x, double y, double w,
    double h, double size, unsigned seed)
{
    CSynthRandom r(seed);
    // The last tile ends at the right edge: three letters of size 58 in a width of 200 start at 0,
    // 71 and 142. With one letter or none the step is 0, which avoids dividing by zero or wrapping
    // the unsigned size below it.
    double step = letters.size() > 1 ? (w - size) / (letters.size() - 1) : 0;
    for (size_t i = 0; i < letters.size(); ++i) {
        // The vertical shift uses up to half the free height. With h = 220 and size 58, a
        // Bipolar() of 1 gives 81 + 81 = 162, so the tile's foot lands exactly on 220 before it is
        // turned.
        double tx = x + i * step + r.Bipolar() * size * 0.08, ty = y + (h - size) / 2 + r.Bipolar() * (h - size) / 2;
        cairo_save(cr);
        cairo_translate(cr, tx + size / 2, ty + size / 2);
        cairo_rotate(cr, r.Bipolar() * 0.35);
        cairo_translate(cr, -size / 2, -size / 2);
        ArtRoundRect(cr, 0, 0, size, size, size * 0.16);
        ArtShadow(cr, 2, 4, 4, 0.45);
        cairo_new_path(cr);
        ArtLetterTile(cr, st, 0, 0, size, size, 1, 0, letters.substr(i, 1), st.Font("tile"), st.Colour("tile"),
            st.Colour("ink"), size * 0.16);
        cairo_restore(cr);
    }
}

// A pencil lying across the desk.
static void Pencil(cairo_t* cr, const CArtStyle& st, double cx, double cy, double len, double turn)
{
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    double t = 16;
    // The pencil is drawn level about 0, 0 with its point to the right, and the rotation above
    // turns it whole. The body covers 0.85 of len and so ends at 0.35 len, where the wooden cone
    // starts.
    cairo_rectangle(cr, -len / 2, -t / 2, len * 0.85, t);
    ArtShadow(cr, 3, 6, 5, 0.4);
    ArtVerticalGradient(cr, -t / 2, t / 2, st.Colour("yellow").Lighter(0.3), st.Colour("yellow").Darker(0.2));
    cairo_fill(cr);
    // The rubber lies outside len, so the pencil is 18 px longer than asked.
    cairo_rectangle(cr, -len / 2 - 18, -t / 2, 18, t);
    ArtSet(cr, st.Colour("red").Lighter(0.3));
    cairo_fill(cr);
    cairo_move_to(cr, len * 0.35, -t / 2);
    cairo_line_to(cr, len / 2, 0);
    cairo_line_to(cr, len * 0.35, t / 2);
    cairo_close_path(cr);
    ArtSet(cr, { 0.93, 0.8, 0.6, 1 });
    cairo_fill(cr);
    // The lead's half-height of 0.14t nearly matches the cone's at this point, (0.5 - 0.46) / 0.15
    // * t / 2 = 0.13t, so the two outlines run together.
    cairo_move_to(cr, len * 0.46, -t * 0.14);
    cairo_line_to(cr, len / 2, 0);
    cairo_line_to(cr, len * 0.46, t * 0.14);
    ArtSet(cr, { 0.2, 0.2, 0.2, 1 });
    cairo_fill(cr);
    cairo_restore(cr);
}

// Scatters n four-pointed stars of varying size and strength. The box bounds their centres, so a
// star near the edge can reach a few pixels past it.
static void Sparkles(cairo_t* cr, double x, double y, double w, double h, int n, unsigned seed, const ArtColour& c)
{
    CSynthRandom r(seed);
    for (int i = 0; i < n; ++i) {
        double s = 2 + r.Unit() * 6;
        ArtStarPath(cr, x + r.Unit() * w, y + r.Unit() * h, s, s * 0.3, 4, 0);
        ArtSet(cr, c.Alpha(0.25 + r.Unit() * 0.6));
        cairo_fill(cr);
    }
}

// Draws a whole screen picture chosen by style=. "logo" paints its own night sky and returns,
// while the others share the desk and add their pieces on top. Any other value, the default "desk"
// included, leaves the bare desk. Many positions are fixed pixels: the join panels, from 90 to
// 934, are centred only in a picture 1024 wide.
bool ArtRecipeScreen(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    const CArtTexts& tx = *job.pTexts;
    std::string kind = job.Str("style", "desk");
    double W = job.w, H = job.h;
    unsigned seed = (unsigned)job.Num("seed", 7);
    if (kind == "logo") {
        ArtVerticalGradient(cr, 0, H, st.Colour("night").Lighter(0.1), st.Colour("night").Darker(0.5));
        cairo_paint(cr);
        // The sparkles keep to the upper 70 percent: at a height of 768 their centres stop at
        // about 537, above the studio name's box at 560.
        Sparkles(cr, 0, 0, W, H * 0.7, 120, seed, st.Colour("white"));
        cairo_pattern_t* p = cairo_pattern_create_radial(W / 2, H * 0.52, 20, W / 2, H * 0.52, 420);
        cairo_pattern_add_color_stop_rgba(p, 0, 0.5, 0.7, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 1, 0.5, 0.7, 1, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        ArtTextOpts o;
        o.sFont = st.Font("title");
        o.fSize = 76;
        o.colour = st.Colour("yellow");
        o.outline = st.Colour("night").Darker(0.4);
        o.fOutline = 3;
        ArtText(cr, tx.Get("STUDIO_NAME"), 100, 560, W - 200, 100, o);
        ArtTextOpts s;
        s.sFont = st.Font("body");
        s.fSize = 26;
        s.colour = st.Colour("white").Alpha(0.85);
        ArtText(cr, tx.Get("STUDIO_TAGLINE"), 100, 660, W - 200, 40, s);
        return true;
    }
    // This covers the whole picture, so it has to come before everything the branches below draw.
    ArtDesk(cr, st, 0, 0, W, H, seed, job.Col("tone", "wood"));
    if (kind == "loading") {
        Paper(cr, st, W / 2, H * 0.42, 640, 440, -0.02);
        ArtWordmark(cr, st, tx, W / 2 - 280, 150, 560, 250, -1);
        ArtTextOpts o;
        o.sFont = st.Font("body");
        o.fSize = 30;
        o.colour = st.Colour("ink");
        o.shadow = { 1, 1, 1, 0.6 };
        ArtText(cr, tx.Get("LOADING_TAGLINE"), 220, 430, W - 440, 50, o);
        // The copy keeps the body font, but this label lies below the paper on dark wood, so it
        // changes to white with a dark shadow.
        ArtTextOpts l = o;
        l.colour = st.Colour("white");
        l.shadow = { 0, 0, 0, 0.7 };
        l.fSize = 24;
        ArtText(cr, tx.Get("LOADING_LABEL"), 326, 634, 372, 34, l);
        // The trough the loading bar fills: (330, 678)-(694, 691) inside a framed groove.
        ArtRoundRect(cr, 322, 670, 380, 29, 8);
        ArtShadow(cr, 0, 2, 3, 0.5);
        ArtSet(cr, st.Colour("paper"));
        cairo_fill(cr);
        // The groove is 326 to 698 by 674 to 695, which leaves 4 px on every side of the bar's
        // area. Move these numbers only together with the bar.
        cairo_rectangle(cr, 326, 674, 372, 21);
        ArtSet(cr, { 0.08, 0.06, 0.05, 1 });
        cairo_fill(cr);
        cairo_rectangle(cr, 327, 675, 370, 19);
        ArtSet(cr, { 0.3, 0.25, 0.2, 1 });
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Each group of tiles adds its own number to the seed, so the groups are scattered
        // differently and still follow seed=.
        LooseTiles(cr, st, tx.Get("LOADING_TILES"), 40, 500, 200, 220, 58, seed + 1);
        LooseTiles(cr, st, tx.Get("LOADING_TILES2"), 790, 480, 200, 240, 58, seed + 2);
    } else if (kind == "title") {
        // The sheet stays clear of the title's quiet top strip and right-hand button column.
        Paper(cr, st, 600, 350, 560, 360, 0.025);
        // The wordmark's box, 350 to 850, and the tagline's, 360 to 840, share the sheet's centre
        // at x = 600.
        ArtWordmark(cr, st, tx, 350, 195, 500, 230, -1);
        ArtTextOpts o;
        o.sFont = st.Font("body");
        o.fSize = 28;
        o.colour = st.Colour("ink");
        o.shadow = { 1, 1, 1, 0.6 };
        ArtText(cr, tx.Get("TITLE_TAGLINE"), 360, 440, 480, 44, o);
        Pencil(cr, st, 640, 560, 330, -0.18);
        LooseTiles(cr, st, tx.Get("TITLE_TILES"), 480, 600, 360, 150, 56, seed + 3);
        // A soft darker pool behind the button field so the buttons stand out.
        cairo_pattern_t* p = cairo_pattern_create_radial(230, 680, 30, 230, 680, 300);
        cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.3);
        cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    } else if (kind == "scores") {
        ArtRoundRect(cr, 250, 14, 524, 66, 20);
        ArtShadow(cr, 0, 4, 6, 0.45);
        cairo_new_path(cr);
        ArtPanel(cr, st, 250, 14, 524, 66, 20, st.Colour("red"), false, 2.5);
        ArtTextOpts o;
        o.sFont = st.Font("title");
        o.fSize = 42;
        o.outline = st.Colour("red").Darker(0.5);
        o.fOutline = 2;
        ArtText(cr, tx.Get("SCORES_HEADING"), 260, 16, 504, 60, o);
        LooseTiles(cr, st, tx.Get("SCORES_TILES"), 20, 10, 200, 70, 50, seed + 4);
        LooseTiles(cr, st, tx.Get("SCORES_TILES2"), 800, 10, 200, 70, 50, seed + 5);
    } else if (kind == "join") {
        ArtPanel(cr, st, 90, 94, 844, 146, 20, st.Colour("teal"), true, 2.5);
        ArtPanel(cr, st, 90, 246, 844, 176, 20, st.Colour("blue"), true, 2.5);
        ArtPanel(cr, st, 90, 600, 844, 150, 20, st.Colour("purple"), true, 2.5);
        ArtTextOpts o;
        o.sFont = st.Font("title");
        o.fSize = 40;
        o.outline = st.Colour("wood").Darker(0.5);
        o.fOutline = 2;
        ArtText(cr, tx.Get("JOIN_HEADING"), 200, 30, 624, 70, o);
        ArtTextOpts l;
        l.sFont = st.Font("label");
        l.fSize = 18;
        l.nAlign = -1;
        // The labels stand above what they name: the name field's top is at 130.
        ArtText(cr, tx.Get("JOIN_NAME_LABEL"), 110, 101, 160, 24, l);
        ArtText(cr, tx.Get("JOIN_AVATAR_LABEL"), 640, 101, 200, 24, l);
        ArtText(cr, tx.Get("JOIN_STATS_LABEL"), 110, 256, 400, 24, l);
        // Under the lifetime points and rounds, and over the four medal counts the lobby writes.
        ArtTextOpts m = l;
        // Changing the copy leaves l as it was, since the left-aligned labels further down still
        // use it.
        m.fSize = 14;
        m.nAlign = 0;
        ArtText(cr, tx.Get("JOIN_POINTS_LABEL"), 142, 370, 200, 20, m);
        ArtText(cr, tx.Get("JOIN_ROUNDS_LABEL"), 690, 370, 200, 20, m);
        // The medals in the words the standings and the high-score tables give them, on two lines.
        const char* medals[] = { "COL_MEDAL_BESTWORD", "COL_MEDAL_MOSTPOINTS", "COL_MEDAL_MOSTLETTERS", "COL_MEDAL_MOSTWORDS" };
        // The four columns of 80 px run from 352 to 672 and fit between the points label, ending
        // at 342, and the rounds label, starting at 690. The array's order decides which column
        // each medal name heads.
        for (int i = 0; i < 4; i++)
            ArtText(cr, tx.Get(medals[i]), 352 + 80 * i, 324, 80, 36, m);
        ArtText(cr, tx.Get("JOIN_MORE_LABEL"), 110, 610, 400, 24, l);
        ArtLabels(cr, job, job.Str("labels", ""), l);
    } else if (kind == "play") {
        // Only the strip between the theme's top and bottom and the band under it show; the
        // theme paints the rest.
        cairo_rectangle(cr, 0, 150, W, 33);
        // The gradient spans exactly the strip's own 150 to 183, so all of its shading shows
        // within those 33 px.
        ArtVerticalGradient(cr, 150, 183, st.Colour("wooddark").Lighter(0.2), st.Colour("wooddark").Darker(0.3));
        cairo_fill(cr);
        // The height is H - 722, so the picture has to be taller than 722 for this band to exist.
        cairo_rectangle(cr, 0, 722, W, H - 722);
        ArtVerticalGradient(cr, 722, H, st.Colour("wooddark").Lighter(0.15), st.Colour("wooddark").Darker(0.4));
        cairo_fill(cr);
        for (double y0 : { 150.0, 722.0 }) {
            cairo_rectangle(cr, 0, y0, W, 2);
            ArtSet(cr, { 1, 0.9, 0.7, 0.35 });
            cairo_fill(cr);
        }
    }
    return true;
}

bool ArtRecipeLogo(cairo_t* cr, const ArtJob& job)
{
    // With several frames the band follows the frame's position, so the third of five is at 0.5. A
    // single picture takes shine= instead and has no band by default.
    double shine = job.nCount > 1 ? job.Phase() : job.Num("shine", -1);
    double pad = job.Num("pad", 4);
    ArtWordmark(cr, *job.pStyle, *job.pTexts, pad, pad, job.w - 2 * pad, job.h - 2 * pad, shine);
    return true;
}

bool ArtRecipeStar(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    // A twinkle: the star grows, turns and fades over the frames (or one still star per frame of a
    // colour set when colors= is given).
    double cx = job.w / 2.0, cy = job.h / 2.0, R = std::min(job.w, job.h) / 2.0 - 2;
    // When colors= is given it overrides both color= and the twinkle. An empty string splits into
    // an empty list, so the modulo below never divides by zero; with three colours, index 4 takes
    // the second.
    std::vector<std::string> colours = ArtSplit(job.Str("colors", ""), '/');
    ArtColour c = job.Col("color", "yellow");
    double scale = 1, turn = 0;
    if (!colours.empty()) {
        c = st.Colour(colours[job.nIndex % colours.size()]);
    } else if (job.nCount > 1) {
        double t = job.Phase();
        // The size rises from 0.25 at the first frame to full size halfway and falls back again.
        // Meanwhile the star makes a quarter turn, after which a four-pointed one looks as it did
        // at the start, so the frames can repeat without a jump.
        scale = 0.25 + 0.75 * sin(M_PI * t);
        turn = t * M_PI / 2;
    }
    int points = (int)job.Num("points", 4);
    // inner is a fraction of the radius: four points default to narrow rays at 0.22, other counts
    // to a fuller star at 0.45.
    double inner = job.Num("inner", points == 4 ? 0.22 : 0.45);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R * scale);
    // The halo's strength follows the scale, from 0.15 at the smallest size to 0.6 at the largest.
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.6 * scale);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    ArtStarPath(cr, cx, cy, R * scale * 0.95, R * scale * inner, points, turn);
    cairo_pattern_t* f = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R * scale);
    cairo_pattern_add_color_stop_rgba(f, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(f, 0.5, c.r, c.g, c.b, 1);
    cairo_pattern_add_color_stop_rgba(f, 1, c.Darker(0.2).r, c.Darker(0.2).g, c.Darker(0.2).b, 1);
    cairo_set_source(cr, f);
    cairo_fill_preserve(cr);
    // The context holds its own reference to the pattern while it is the source, so it can be
    // released here. The path was preserved for the outline that follows.
    cairo_pattern_destroy(f);
    ArtSet(cr, c.Darker(0.5).Alpha(0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
}

bool ArtRecipeBall(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double cx = job.w / 2.0, cy = job.h / 2.0, R = std::min(job.w, job.h) / 2.0 - 6;
    static const char* kCols[] = { "orange", "teal", "yellow", "red", "blue" };
    // The colour follows the frame number, not the index: frame 1 is teal and frame 5 wraps round
    // to orange.
    ArtColour c = st.Colour(kCols[job.nFrame % 5]);
    cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
    // The circle is still the current path after the glow, and the cairo_fill below relies on
    // that.
    ArtGlow(cr, c.Lighter(0.3).Alpha(0.8), 5);
    // The small inner circle sits up and to the left, which puts the highlight there. It reaches
    // about 0.6R from the centre and so stays inside the outer circle, which lets the gradient
    // cover the whole ball.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - R * 0.35, cy - R * 0.35, R * 0.1, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.35, c.r, c.g, c.b, 1);
    ArtColour d = c.Darker(0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, d.r, d.g, d.b, 1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    return true;
}

// A highlight band sweeping across a plate's shape (the animated labels): the plate itself with a
// bright moving band clipped to it.
bool ArtRecipeShine(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "purple");
    ArtPanel(cr, st, 3, 3, job.w - 6, job.h - 8, (job.h - 8) / 2.0, c, true, 2);
    ArtTextOpts o;
    o.sFont = job.Font("title");
    o.fSize = job.h * 0.55;
    o.outline = c.Darker(0.55);
    o.fOutline = 1.5;
    ArtText(cr, job.Text("text"), job.h * 0.4, 3, job.w - job.h * 0.8, job.h - 8, o);
    double t = job.Phase();
    // The middle of the band runs from -0.3 to 1.3 of the width: for a 300 px plate, from -90 to
    // 390. A single frame has phase 0, so its band is centred left of the plate.
    double bx = -job.w * 0.3 + t * job.w * 1.6;
    cairo_pattern_t* p = cairo_pattern_create_linear(bx - 30, 0, bx + 30, job.h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 0.9, 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    // ATOP holds the band to pixels already painted, so the picture must start out transparent and
    // the plate and its text must be drawn first.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(p);
    return true;
}

bool ArtRecipeLightmap(cairo_t* cr, const ArtJob& job)
{
    // Gentle: a faint warm light in the middle and slightly darker edges; mostly see-through.
    cairo_pattern_t* p = cairo_pattern_create_radial(job.w / 2.0, job.h / 2.0, 50, job.w / 2.0, job.h / 2.0, job.w * 0.62);
    // The middle stop at no alpha separates the warm centre from the dark rim. At 1024 by 768 the
    // middle of the left edge gets about 0.15 black, and the corners, 640 px out and past the last
    // radius of 635, get the full 0.28.
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 0.95, 0.8, 0.08);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.28);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    return true;
}

// artgen's play-screen recipes: letter tiles with their flip, phrase cells, rolling digits, flying
// glyphs, chain links, badges, coins, frames and plates, the guess meter, signs, awards, stars and
// arrows, avatars, the spinner, the how-to-play pages and the fast-chat menu's pieces. The themes'
// bands, tiles and sprites are in ArtThemes.cpp.
#include <cmath>

#include "artgen/ArtShapes.h"

namespace {

// The letter a tile shows: Q carries its u.
std::string TileText(const ArtJob& job)
{
    // Only a lone Q is changed. Any other text, an empty string included, comes back as it is.
    std::string t = job.Text("text");
    return t == "Q" ? "Qu" : t;
}

// Both halves meet at 1.12 when t is 0.7, so the size never jumps there. Halfway up the rise, t =
// 0.35 gives 0.2 + 0.92 * sin(45 degrees), about 0.85. Callers divide by the 1.12 peak to keep the
// overshoot inside the picture, so a new peak here has to be carried over to them.
double EaseZoom(double t)
{
    // 0.2 -> 1.12 over the first 70 %, then settling to 1.
    return t < 0.7 ? 0.2 + 0.92 * sin(t / 0.7 * M_PI / 2) : 1.12 - 0.12 * (t - 0.7) / 0.3;
}

// Shared by the rolling digits, the zooming glyphs and the still glyphs, so a change here shows in
// all three. The box x, y, w, h is in the caller's current coordinates, which lets a caller shift
// or scale the glyph first.
void Glyph(cairo_t* cr, const ArtJob& job, const std::string& text, double x, double y, double w, double h,
    double size, const ArtColour& fill, const ArtColour& edge)
{
    ArtTextOpts o;
    o.sFont = job.Font("digit");
    o.fSize = size;
    o.colour = fill;
    o.outline = edge;
    // The outline and shadow grow with the glyph but don't go below one unit. Size 50 gives an
    // outline of 4, and the floor takes over under size 12.5. The shadow reaches its floor under
    // size 20.
    o.fOutline = std::max(1.0, size * 0.08);
    o.shadow = { 0, 0, 0, 0.45 };
    o.fShadow = std::max(1.0, size * 0.05);
    ArtText(cr, text, x, y, w, h, o);
}

} // namespace

// Big grid tiles: 1 and 19 at rest, 2-4 turning away, 5-13 the blank back turning over, 14-18
// landing on the letter, 20 the hover glow. sel=1 draws the chained look.
bool ArtRecipeTile(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    bool sel = job.Num("sel", 0) > 0;
    std::string text = TileText(job);
    ArtColour face = sel ? st.Colour("tilesel") : st.Colour("tile");
    ArtColour ink = sel ? st.Colour("white") : st.Colour("ink");
    ArtColour back = st.Colour("tileback");
    int f = job.nFrame;
    // A one-pixel margin is kept on all sides, so the tile is two pixels smaller than the picture
    // each way.
    double m = 1, w = job.w - 2 * m, h = job.h - 2 * m;
    double scale = 1, shade = 0;
    bool showBack = false;
    // The turn goes in steps of 22.5 degrees. Frames 2, 3 and 4 give scales of about 0.92, 0.71
    // and 0.38, while the shade deepens from 0.08 to 0.24.
    if (f >= 2 && f <= 4) {
        scale = cos((f - 1) * M_PI / 8);
        shade = (f - 1) * 0.08;
    } else if (f >= 5 && f <= 13) {
        // The angle carries on from where frame 4 left off: frame 5 is edge on, with a scale of
        // about zero, frame 9 is full width at -1 and frame 13 is edge on again. The scale is
        // negative in between, which is why the shade works from its absolute value: 0.25 edge on
        // and none at frame 9.
        double a = M_PI / 2 + (f - 5) * M_PI / 8;
        scale = cos(a);
        showBack = true;
        shade = 0.25 * (1 - fabs(scale));
    } else if (f >= 14 && f <= 18) {
        // These are hand-set steps instead of a cosine, so the letter opens quickly and then eases
        // to full size. Each entry belongs to one frame from 14 to 18, so the range test above and
        // the table length must change together. The shade falls from 0.24 to 0 along with it.
        static const double kLand[5] = { 0.2, 0.45, 0.72, 0.95, 1.0 };
        scale = kLand[f - 14];
        shade = (1 - scale) * 0.3;
    }
    // The hover glow is made in two passes. This one goes under the tile, and the bright outline
    // further down goes over it, so the drawing order matters.
    if (f == 20) {
        ArtRoundRect(cr, m + 3, m + 3, w - 6, h - 6, 9);
        ArtGlow(cr, st.Colour("glow"), 3);
        // Clears whatever path is left from the glow, so that it can't become part of the tile's
        // own shape.
        cairo_new_path(cr);
    }
    // The back gets an empty string for its text, so no letter shows until the landing frames.
    if (showBack)
        ArtLetterTile(cr, st, m, m, w, h, scale, shade, "", st.Font("tile"), back, ink, 9);
    else
        ArtLetterTile(cr, st, m, m, w, h, scale, shade, text, st.Font("tile"), face, ink, 9);
    if (f == 20) {
        ArtRoundRect(cr, m + 1, m + 1, w - 2, h - 4, 9);
        ArtSet(cr, st.Colour("glow").Alpha(0.9));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    return true;
}

// Phrase-board cells: a letter or sign on a light cell, or the hidden cell whose frames 2-8 sparkle
// open.
bool ArtRecipeCell(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    std::string kind = job.Str("kind", "letter");
    double w = job.w - 2, h = job.h - 3;
    if (kind == "blank") {
        // A set with a single frame is the cell at rest, so t stays 0 and the plain hidden look
        // with its gloss is drawn. In a longer set, t moves the colour up to 85 % of the way
        // towards the open tile.
        double t = job.nCount > 1 ? job.Phase() : 0;
        ArtColour c = st.Colour("cellhidden").Mix(st.Colour("tile"), t * 0.85);
        ArtRoundRect(cr, 1, 1, w, h, 5);
        ArtVerticalGradient(cr, 1, h, c.Lighter(0.25), c.Darker(0.15));
        cairo_fill_preserve(cr);
        ArtSet(cr, c.Darker(0.45));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (t > 0) {
            // The sparkle's radius swells from 4 to 16 at the middle of the run and shrinks back
            // to 4. Its opacity falls steadily meanwhile, from 1 towards 0.4.
            double s = 4 + 12 * sin(t * M_PI);
            ArtStarPath(cr, job.w / 2.0, job.h / 2.0, s, s * 0.3, 4, t);
            ArtSet(cr, { 1, 1, 0.85, 1 - t * 0.6 });
            cairo_fill(cr);
        } else {
            // At rest a faint white band over the upper third takes the sparkle's place and gives
            // the cell a gloss.
            ArtRoundRect(cr, 4, 4, w - 6, h * 0.35, 3);
            ArtSet(cr, { 1, 1, 1, 0.2 });
            cairo_fill(cr);
        }
        return true;
    }
    ArtLetterTile(cr, st, 1, 1, w, h, 1, 0, job.Text("text"), st.Font("tile"), st.Colour("tile"), st.Colour("ink"), 5);
    return true;
}

// Draws a translucent dark pill with a thin light rim. A radius of half the height makes the ends
// full half circles, and the fill keeps the path so that the rim follows the same outline.
bool ArtRecipeBar(cairo_t* cr, const ArtJob& job)
{
    ArtRoundRect(cr, 1, 1, job.w - 2, job.h - 2, (job.h - 2) / 2.0);
    ArtVerticalGradient(cr, 0, job.h, { 0, 0, 0, 0.42 }, { 0, 0, 0, 0.22 });
    cairo_fill_preserve(cr);
    ArtSet(cr, { 1, 1, 1, 0.25 });
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
}

// Rolling counter digits: 1 at rest; 2-14 the digit rolls up and out; 15-30 it rolls in from
// below (the counter switches to the new digit's set at 15). A blank set shows only the window.
bool ArtRecipeDigit(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double w = job.w, h = job.h;
    ArtRoundRect(cr, 1, 1, w - 2, h - 2, 7);
    ArtVerticalGradient(cr, 0, h, st.Colour("paneldark").Darker(0.5), st.Colour("paneldark"));
    cairo_fill_preserve(cr);
    ArtSet(cr, { 0, 0, 0, 0.7 });
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    int f = job.nFrame;
    double off = 0;
    // Rolling out moves the digit up by a fourteenth of the height per frame, reaching 13/14 at
    // frame 14. Rolling in starts 16/17 of the height below at frame 15 and is 1/17 below at frame
    // 30. Frame 1 and numbers past 30 leave the offset at 0, so the digit sits square in its
    // window.
    if (f >= 2 && f <= 14)
        off = -h * (f - 1) / 14.0;
    else if (f >= 15 && f <= 30)
        off = h * (30 - f + 1) / 17.0;
    std::string text = job.Text("text");
    cairo_save(cr);
    // The clip hides the part of a rolling digit that has left the window. It sits inside the save
    // and restore pair, so the shading below is drawn without it.
    ArtRoundRect(cr, 3, 3, w - 6, h - 6, 5);
    cairo_clip(cr);
    if (!text.empty())
        Glyph(cr, job, text, 0, off, w, h, h * 0.72, st.Colour("white"), { 0, 0, 0, 0.6 });
    cairo_restore(cr);
    // The drum's curve: dark at the top and bottom, a shine across the middle.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0.3, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.45, 1, 1, 1, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.55);
    ArtRoundRect(cr, 3, 3, w - 6, h - 6, 5);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Cairo keeps its own reference to a pattern set as the source, so releasing ours here frees
    // nothing still in use.
    cairo_pattern_destroy(p);
    return true;
}

// Flying letters and numbers: the glyph zooms in over the frames.
bool ArtRecipeZoomGlyph(cairo_t* cr, const ArtJob& job)
{
    // A set with one frame skips the zoom and uses 1, the same value the zoom ends on, so a still
    // glyph matches the last frame of a moving one.
    double s = job.nCount > 1 ? EaseZoom(job.Phase()) : 1;
    cairo_save(cr);
    // The origin goes to the middle of the picture so that the glyph grows from its centre. That
    // is why the text box below starts at minus half the width and height.
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    // Dividing by the 1.12 peak means the glyph is at its full box size only at the overshoot, and
    // settles at about 0.89 of it.
    cairo_scale(cr, s / 1.12, s / 1.12);
    Glyph(cr, job, job.Text("text"), -job.w / 2.0, -job.h / 2.0, job.w, job.h, job.h * 0.8, job.Col("color", "yellow"),
        job.Col("edge", "ink"));
    cairo_restore(cr);
    return true;
}

// One still glyph per frame: chars= lists them ("0/1/2/.../x"), frame first= showing the first.
bool ArtRecipeGlyph(cairo_t* cr, const ArtJob& job)
{
    std::vector<std::string> chars = ArtSplit(job.Str("chars", ""), '/');
    // With first=1, frame 3 takes index 2, the third entry. A frame before the first entry or past
    // the last falls back to the job's text.
    int i = job.nFrame - (int)job.Num("first", 0);
    std::string text = i >= 0 && i < (int)chars.size() ? chars[i] : job.Text("text");
    // A tilde stands for a space, so lists and texts can hold one visibly. The swap is made on a
    // copy, after the choice above, so it covers the fallback text too.
    for (char& c : text)
        if (c == '~')
            c = ' ';
    Glyph(cr, job, text, 0, 0, job.w, job.h, job.h * job.Num("fill", 0.85), job.Col("color", "white"),
        job.Col("edge", "ink"));
    return true;
}

// Chain links between two tiles in a keypad direction, pulsing over frames 1-4.
bool ArtRecipeConnector(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    int dir = (int)job.Num("dir", 6);
    // The pulse runs from 0.5 up to 1 at the middle of the phase and back, so the link never goes
    // fully dull.
    double pulse = 0.5 + 0.5 * sin(job.Phase() * M_PI);
    double w = job.w, h = job.h, x0, y0, x1, y1;
    // Opposite keypad keys share a line, since a link looks the same from either end: 4 and 6 lie
    // flat, 2 and 8 stand upright, 9 and 1 rise to the right. Any other number, 7 and 3 among
    // them, takes the line falling to the right.
    if (dir == 4 || dir == 6) {
        x0 = 3; y0 = h / 2; x1 = w - 3; y1 = h / 2;
    } else if (dir == 2 || dir == 8) {
        x0 = w / 2; y0 = 3; x1 = w / 2; y1 = h - 3;
    } else if (dir == 9 || dir == 1) {
        x0 = 5; y0 = h - 5; x1 = w - 5; y1 = 5;
    } else {
        x0 = 5; y0 = 5; x1 = w - 5; y1 = h - 5;
    }
    // The round caps add half the line width at both ends. For the widest stroke that is 5.5, more
    // than the margins of 3 and 5, so the link reaches the picture's edge and meets the tiles.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    ArtColour c = st.Colour("glow");
    ArtSet(cr, c.Darker(0.5));
    cairo_set_line_width(cr, 11);
    // One path is stroked three times, from wide and dark to thin and bright, which makes it look
    // like a rounded tube. The first two strokes must preserve the path; the last one uses it up.
    cairo_stroke_preserve(cr);
    ArtSet(cr, c.Mix(st.Colour("white"), 0.5 * pulse));
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    ArtSet(cr, { 1, 1, 1, 0.5 + 0.4 * pulse });
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return true;
}

// Draws a pulsing rounded outline. The pulse goes from 0.5 to 1 and back, and as it rises the
// margin shrinks from 5 to 4, so the ring swells slightly while it brightens.
bool ArtRecipeRing(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double pulse = 0.5 + 0.5 * sin(job.Phase() * M_PI);
    double m = 4 + (1 - pulse) * 2;
    // A glowing outline only: soft wide strokes under a bright thin one, the middle left clear.
    ArtRoundRect(cr, m, m, job.w - 2 * m, job.h - 2 * m, 12);
    // The widest stroke comes first and is the faintest: widths 10.5, 8 and 5.5 get one, two and
    // three thirds of the opacity. At full pulse that is 0.1, 0.2 and 0.3, which add up towards
    // the line and leave a soft edge.
    for (int i = 3; i >= 1; --i) {
        ArtSet(cr, st.Colour("glow").Alpha((0.18 + 0.12 * pulse) * (4 - i) / 3.0));
        cairo_set_line_width(cr, 3 + i * 2.5);
        cairo_stroke_preserve(cr);
    }
    ArtSet(cr, st.Colour("green").Lighter(0.35 * pulse));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    return true;
}

// Power-up badges: a small pill with its word, a shimmer moving across.
bool ArtRecipeBadge(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "red");
    ArtPanel(cr, st, 1, 1, job.w - 2, job.h - 3, (job.h - 3) / 2.0, c, false, 1.2);
    ArtTextOpts o;
    o.sFont = st.Font("digit");
    o.fSize = job.h * 0.72;
    o.outline = c.Darker(0.55);
    o.fOutline = 1;
    o.fShadow = 0;
    ArtText(cr, job.Text("text"), 3, 0, job.w - 6, job.h - 2, o);
    // The shine's centre travels from 10 left of the badge to 10 right of it, so it enters and
    // leaves from outside instead of appearing on the face.
    double bx = -10 + job.Phase() * (job.w + 20);
    cairo_pattern_t* p = cairo_pattern_create_linear(bx - 8, 0, bx + 8, job.h);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    // ATOP paints only where something is already drawn, so the shine stays on the pill and the
    // corners around it remain clear. The operator lasts in the context, so it has to be put back
    // to OVER afterwards.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pattern_destroy(p);
    return true;
}

// Token coins: mode=shrink (the flight to the counter), mode=spin (1 coin, 2 at rest, 3-12 a turn),
// mode=still.
bool ArtRecipeCoin(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    std::string mode = job.Str("mode", "still");
    // s shrinks the whole coin and sx squeezes only its width. A mode that is neither shrink nor
    // spin leaves both at 1, and so do spin frames 1 and 2.
    double s = 1, sx = 1;
    if (mode == "shrink")
        s = 1 - 0.75 * job.Phase();
    else if (mode == "spin" && job.nFrame >= 3)
        sx = cos((job.nFrame - 2) * M_PI / 5);
    // Two pixels are kept free for the rim. A 44 pixel picture gives a radius of 20, which
    // shrinking takes down to 5 at phase 1.
    double R = (std::min(job.w, job.h) / 2.0 - 2) * s;
    cairo_save(cr);
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    // The sign is dropped, so the back looks like the front. The floor keeps the scale away from
    // zero, which cairo treats as an invalid matrix and answers with an error on the whole
    // context. The 36 degree steps themselves go no narrower than about 0.31.
    cairo_scale(cr, std::max(0.08, fabs(sx)), 1);
    cairo_arc(cr, 0, 0, R, 0, 2 * M_PI);
    ArtColour gold = st.Colour("gold");
    cairo_pattern_t* p = cairo_pattern_create_radial(-R * 0.3, -R * 0.3, R * 0.1, 0, 0, R);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.85, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.5, gold.r, gold.g, gold.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, gold.Darker(0.35).r, gold.Darker(0.35).g, gold.Darker(0.35).b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    ArtSet(cr, gold.Darker(0.5));
    cairo_set_line_width(cr, std::max(1.0, R * 0.08));
    cairo_stroke(cr);
    cairo_arc(cr, 0, 0, R * 0.7, 0, 2 * M_PI);
    ArtSet(cr, gold.Darker(0.3).Alpha(0.8));
    cairo_set_line_width(cr, std::max(0.8, R * 0.05));
    cairo_stroke(cr);
    // The star is left out when the coin is nearly edge on, as in spin frames 4, 5, 9 and 10, or
    // too small to show it. The fill below then has an empty path to work on and draws nothing,
    // because the stroke before it used up the ring.
    if (fabs(sx) > 0.4 && R > 6)
        ArtStarPath(cr, 0, 0, R * 0.5, R * 0.22, 5, 0);
    ArtSet(cr, gold.Darker(0.4));
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

// The letter tracker's strip: 26 little slots on a dark rail.
bool ArtRecipeTracker(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtRoundRect(cr, 1, 1, job.w - 2, job.h - 2, (job.h - 2) / 2.0);
    ArtVerticalGradient(cr, 0, job.h, st.Colour("paneldark").Darker(0.3), st.Colour("paneldark"));
    cairo_fill(cr);
    return true;
}

// Frames and plates: a bevelled panel in a colour, with an optional label band at the top, dark
// insets where the code draws (digits, words), and labels.
bool ArtRecipeFrame(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "teal");
    double r = job.Num("radius", 16);
    // A hollow frame is only strokes: a wide dark one, the colour inside it and a thin light line
    // along the middle. All three follow one path, so ArtShadow has to leave that path in place.
    if (job.Num("hollow", 0) > 0) {
        ArtRoundRect(cr, 4, 4, job.w - 8, job.h - 10, r);
        ArtShadow(cr, 0, 3, 4, 0.4);
        ArtSet(cr, c.Darker(0.4));
        cairo_set_line_width(cr, 9);
        cairo_stroke_preserve(cr);
        ArtSet(cr, c);
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        ArtSet(cr, { 1, 1, 1, 0.35 });
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    } else {
        ArtPanel(cr, st, 4, 4, job.w - 8, job.h - 10, r, c, true, 2.5);
    }
    // wells=x:y:w:h:dx:dy:cols:rows, the hollows of the letter grid's tray.
    std::vector<std::string> wells = ArtSplit(job.Str("wells", ""), ':');
    // Anything other than exactly eight fields means no wells. dx and dy are the distances from
    // one well to the next, not the gaps between them: with x = 10, w = 50 and dx = 56, the second
    // column is drawn from 65 and is 52 wide, because each well is a pixel larger on every side.
    if (wells.size() == 8) {
        double wx = atof(wells[0].c_str()), wy = atof(wells[1].c_str()), ww = atof(wells[2].c_str()),
               wh = atof(wells[3].c_str()), dx = atof(wells[4].c_str()), dy = atof(wells[5].c_str());
        for (int row = 0; row < atoi(wells[7].c_str()); ++row)
            for (int col = 0; col < atoi(wells[6].c_str()); ++col) {
                ArtRoundRect(cr, wx + col * dx - 1, wy + row * dy - 1, ww + 2, wh + 2, 10);
                // The gradient spans the whole picture instead of one well, so the shading runs on
                // evenly from row to row.
                ArtVerticalGradient(cr, 0, job.h, c.Darker(0.45), c.Darker(0.3));
                cairo_fill_preserve(cr);
                ArtSet(cr, { 1, 1, 1, 0.18 });
                cairo_set_line_width(cr, 1);
                cairo_stroke(cr);
            }
    }
    for (const std::string& item : ArtSplit(job.Str("inset", ""), '/')) {
        std::vector<std::string> f = ArtSplit(item, ':');
        // An item without its four numbers is passed over and the rest are still drawn. This also
        // covers an empty list.
        if (f.size() != 4)
            continue;
        double x = atof(f[0].c_str()), y = atof(f[1].c_str()), w = atof(f[2].c_str()), h = atof(f[3].c_str());
        ArtRoundRect(cr, x, y, w, h, 8);
        // The shading covers the inset's own height, from the dark colour halved down to the
        // colour itself. ArtRecipeFlat repeats this ramp to wipe an inset, so the two have to stay
        // the same.
        ArtVerticalGradient(cr, y, y + h, st.Colour("paneldark").Darker(0.5), st.Colour("paneldark"));
        cairo_fill_preserve(cr);
        ArtSet(cr, c.Darker(0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // tiles=WORD: the word as a row of small letter tiles above the text (the studio's badge).
    std::string tiles = job.Str("tiles", "");
    if (!tiles.empty()) {
        static const char* kFaces[] = { "orange", "teal", "red", "green", "blue", "purple" };
        // The tiles are as large as the width allows, but at most 42 % of the height. Six letters
        // in a picture 372 wide give 336 / 6.72 = 50 each with gaps of 6. The row is then 330 wide
        // and starts at 21.
        double n = (double)tiles.size(), size = std::min((job.w - 36) / (n * 1.12), job.h * 0.42);
        double gap = size * 0.12, x0 = (job.w - (n * size + (n - 1) * gap)) / 2, y0 = job.Num("tiley", 14);
        for (size_t i = 0; i < tiles.size(); ++i) {
            double tx0 = x0 + (double)i * (size + gap);
            ArtRoundRect(cr, tx0, y0, size, size, size * 0.18);
            ArtShadow(cr, 1, size * 0.06, (int)std::max(1.0, size * 0.06), 0.45);
            cairo_new_path(cr);
            // The word is cut byte by byte, so it must be made of single-byte letters. The six
            // colours repeat, and a seventh tile is orange again.
            ArtLetterTile(cr, st, tx0, y0, size, size, 1, 0, tiles.substr(i, 1), st.Font("tile"),
                st.Colour(kFaces[i % 6]), st.Colour("white"), size * 0.18);
        }
    }
    std::string text = job.Text("text");
    if (!text.empty()) {
        ArtTextOpts o;
        o.sFont = job.Font("label");
        o.fSize = job.Num("fs", 20);
        o.outline = c.Darker(0.55);
        o.fOutline = 1.5;
        double ly = job.Num("ty", 6), lh = job.Num("th", 28);
        ArtText(cr, text, 12, ly, job.w - 24, lh, o);
    }
    // The labels come last and so lie over the wells, insets and tiles. They have their own size,
    // separate from the main text's.
    ArtTextOpts l;
    l.sFont = job.Font("label");
    l.fSize = job.Num("lsize", 17);
    l.outline = c.Darker(0.55);
    l.fOutline = 1;
    ArtLabels(cr, job, job.Str("labels", ""), l);
    return true;
}

// The guess meter's pieces: 5 flash, 6 the glass frame with ticks, 9 the fill behind, 10 the empty
// tube in front, which the game clips to the part above the fill line.
bool ArtRecipeMeter(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    // Every frame uses this one tube, with a radius of half its width for round ends, so the
    // pieces line up when the game lays them over each other.
    double x = 12, y = 10, w = job.w - 24, h = job.h - 20, r = w / 2;
    int f = job.nFrame;
    if (f == 10) {
        // The empty tube is three pixels larger on each side than the fill of frame 9, so it hides
        // the fill completely wherever it isn't clipped away.
        ArtRoundRect(cr, x, y, w, h, r);
        ArtSet(cr, st.Colour("paneldark").Darker(0.4));
        cairo_fill(cr);
    } else if (f == 9) {
        ArtRoundRect(cr, x + 3, y + 3, w - 6, h - 6, r - 3);
        cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
        ArtColour g = st.Colour("green"), y2 = st.Colour("yellow");
        cairo_pattern_add_color_stop_rgba(p, 0, g.Darker(0.3).r, g.Darker(0.3).g, g.Darker(0.3).b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.4, y2.r, y2.g, y2.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, g.Darker(0.2).r, g.Darker(0.2).g, g.Darker(0.2).b, 1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // Small bubbles every 37 pixels down the tube, starting 30 below its top and ending before
        // the last 10.
        for (double by = y + 30; by < y + h - 10; by += 37) {
            cairo_arc(cr, x + w * 0.35, by, 3, 0, 2 * M_PI);
            ArtSet(cr, { 1, 1, 1, 0.45 });
            cairo_fill(cr);
        }
    } else if (f == 5) {
        ArtRoundRect(cr, x, y, w, h, r);
        ArtGlow(cr, { 1, 1, 0.8, 0.9 }, 6);
        ArtSet(cr, { 1, 1, 0.9, 0.55 });
        cairo_fill(cr);
    } else {
        ArtRoundRect(cr, x - 6, y - 6, w + 12, h + 12, r + 6);
        ArtShadow(cr, 0, 3, 4, 0.4);
        ArtRoundRect(cr, x, y, w, h, r);
        // The outer and inner outlines are in the path together, and the even-odd rule fills only
        // the six-pixel band between them, leaving the glass clear. The rule stays set in the
        // context, so it is put back to winding right after the fill.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        ArtVerticalGradient(cr, 0, job.h, st.Colour("orange").Lighter(0.2), st.Colour("orange").Darker(0.25));
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // Nine ticks divide the height into tenths, and the fifth is longer to mark the middle.
        // They are gathered into one path and stroked once.
        for (int i = 1; i < 10; ++i) {
            double ty = y + h * i / 10.0;
            cairo_move_to(cr, x, ty);
            cairo_line_to(cr, x + w * (i % 5 ? 0.25 : 0.45), ty);
        }
        ArtSet(cr, { 1, 1, 1, 0.5 });
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        ArtRoundRect(cr, x + w * 0.6, y + 8, w * 0.18, h - 16, w * 0.09);
        ArtSet(cr, { 1, 1, 1, 0.25 });
        cairo_fill(cr);
    }
    return true;
}

// Soft glows that pulse over the frames.
bool ArtRecipeGlowBlob(cairo_t* cr, const ArtJob& job)
{
    ArtColour c = job.Col("color", "glow");
    // A single frame gets the full glow. A longer set starts at 0.35, peaks at 1 halfway and comes
    // back.
    double k = job.nCount > 1 ? 0.35 + 0.65 * sin(job.Phase() * M_PI) : 1;
    cairo_save(cr);
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    // Scaling by half the width and height turns the unit circle into an ellipse that just touches
    // the picture's edges. The last colour stop is fully clear, so the paint leaves the corners
    // empty.
    cairo_scale(cr, job.w / 2.0, job.h / 2.0);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.85 * k);
    cairo_pattern_add_color_stop_rgba(p, 0.6, c.r, c.g, c.b, 0.35 * k);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
    return true;
}

// Big signs (level end, game over, Party standings): a painted board on two ropes, a title band and
// row labels; the code writes the values.
bool ArtRecipeSign(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "teal");
    double w = job.w, h = job.h;
    // The ropes come first. They reach down to 30 while the board starts at 22, so the board
    // covers their ends, and the gold knobs drawn later at the same places seem to hold it up.
    for (double rx : { w * 0.25, w * 0.75 }) {
        cairo_move_to(cr, rx, 0);
        cairo_line_to(cr, rx, 30);
        ArtSet(cr, { 0.45, 0.32, 0.2, 1 });
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }
    // The board ends 12 pixels above the bottom of the picture, which leaves room for its shadow.
    ArtRoundRect(cr, 8, 22, w - 16, h - 34, 26);
    ArtShadow(cr, 0, 6, 7, 0.5);
    ArtVerticalGradient(cr, 22, h, c.Lighter(0.25), c.Darker(0.2));
    cairo_fill_preserve(cr);
    ArtSet(cr, c.Darker(0.5));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    ArtRoundRect(cr, 20, 34, w - 40, h - 58, 18);
    double dash[2] = { 7, 5 };
    cairo_set_dash(cr, dash, 2, 0);
    ArtSet(cr, { 1, 1, 1, 0.6 });
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The dash pattern lasts in the context, so it is switched off before anything else is
    // stroked.
    cairo_set_dash(cr, nullptr, 0, 0);
    for (double rx : { w * 0.25, w * 0.75 }) {
        cairo_arc(cr, rx, 30, 7, 0, 2 * M_PI);
        ArtSet(cr, st.Colour("gold"));
        cairo_fill(cr);
    }
    std::string title = job.Text("text");
    if (!title.empty()) {
        ArtTextOpts t;
        t.sFont = job.Font("title");
        t.fSize = job.Num("fs", 44);
        t.outline = c.Darker(0.55);
        t.fOutline = 2.5;
        ArtText(cr, title, 40, job.Num("ty", 40), w - 80, job.Num("th", 70), t);
    }
    ArtTextOpts l;
    l.sFont = job.Font("label");
    l.fSize = job.Num("lsize", 20);
    l.outline = c.Darker(0.55);
    l.fOutline = 1.2;
    ArtLabels(cr, job, job.Str("labels", ""), l);
    for (const std::string& item : ArtSplit(job.Str("inset", ""), '/')) {
        std::vector<std::string> f = ArtSplit(item, ':');
        if (f.size() != 4)
            continue;
        ArtRoundRect(cr, atof(f[0].c_str()), atof(f[1].c_str()), atof(f[2].c_str()), atof(f[3].c_str()), 8);
        // Unlike the frame's insets, these are a light black tint laid over the board, so the
        // colour shows through. They are drawn after the labels and darken any they overlap.
        ArtSet(cr, { 0, 0, 0, 0.3 });
        cairo_fill(cr);
    }
    return true;
}

// Awards and bonus signs zooming in: a starburst behind a plate with the words.
bool ArtRecipeZoomPlate(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    // still=1 or a single frame gives full size with no zoom. Otherwise the division by 1.12 makes
    // the overshoot exactly full size, so the plate isn't cut off at its largest.
    double s = job.nCount > 1 && job.Num("still", 0) == 0 ? EaseZoom(job.Phase()) / 1.12 : 1;
    ArtColour c = job.Col("color", "red");
    cairo_save(cr);
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    cairo_scale(cr, s, s);
    double w = job.w - 12, h = job.h - 16;
    ArtStarPath(cr, 0, 0, h * 0.62, h * 0.42, 14, job.Phase() * 0.3);
    cairo_scale(cr, w / h * 0.85, 1);
    ArtSet(cr, st.Colour("yellow"));
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    cairo_scale(cr, s, s);
    ArtPanel(cr, st, -w * 0.42, -h * 0.34, w * 0.84, h * 0.68, h * 0.2, c, true, 2);
    std::vector<std::string> lines = ArtSplit(job.Text("text"), '|');
    ArtTextOpts o;
    o.sFont = job.Font("title");
    o.fSize = h * (lines.size() > 1 ? 0.3 : 0.42);
    o.outline = c.Darker(0.55);
    o.fOutline = 1.5;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The lines share the plate's height equally. With h = 100 and two lines, each gets 34,
        // the first from -34 and the second from 0, and the text size of 30 fits within that.
        double lh = h * 0.68 / lines.size();
        ArtText(cr, lines[i], -w * 0.4, -h * 0.34 + i * lh, w * 0.8, lh, o);
    }
    cairo_restore(cr);
    return true;
}

// The phrase rating: five stars, the first n (the frame number) lit.
bool ArtRecipeRatings(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double R = job.h / 2.0 - 2;
    // The first and last centres lie one radius in from the edges, and the other three are spaced
    // evenly between. A picture 200 by 44 has R = 20 and a step of 40, so the centres are at 20,
    // 60, 100, 140 and 180.
    double step = (job.w - 2 * R) / 4.0;
    for (int i = 0; i < 5; ++i) {
        double cx = R + i * step, cy = job.h / 2.0;
        ArtStarPath(cr, cx, cy, R, R * 0.45, 5, 0);
        // Frame 0 lights none and frame 3 lights the first three. Five or more light the whole
        // row.
        bool lit = i < job.nFrame;
        ArtColour c = lit ? st.Colour("gold") : ArtColour { 0.35, 0.32, 0.3, 0.85 };
        ArtVerticalGradient(cr, cy - R, cy + R, c.Lighter(0.35), c.Darker(0.15));
        cairo_fill_preserve(cr);
        ArtSet(cr, c.Darker(0.5));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    return true;
}

// A fat pointing arrow in a keypad direction.
bool ArtRecipeArrow(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    int dir = (int)job.Num("dir", 6);
    // Indexed by keypad key, in degrees. Cairo's y axis points down, so positive angles turn
    // clockwise: 2 is down at 90, 8 is up at 270 and 9 is up and right at 315. Keys 0 and 5 have
    // no direction and point right.
    static const double kAngles[10] = { 0, 135, 90, 45, 180, 0, 0, 225, 270, 315 };
    double a = kAngles[dir % 10] * M_PI / 180;
    double s = std::min(job.w, job.h) / 2.0 - 3;
    cairo_save(cr);
    cairo_translate(cr, job.w / 2.0, job.h / 2.0);
    cairo_rotate(cr, a);
    // The arrow is drawn pointing right around the centre, and the rotation above does the rest.
    // Its head is 1.6 s wide and its shaft 0.7 s.
    cairo_move_to(cr, s, 0);
    cairo_line_to(cr, 0, -s * 0.8);
    cairo_line_to(cr, 0, -s * 0.35);
    cairo_line_to(cr, -s, -s * 0.35);
    cairo_line_to(cr, -s, s * 0.35);
    cairo_line_to(cr, 0, s * 0.35);
    cairo_line_to(cr, 0, s * 0.8);
    cairo_close_path(cr);
    ArtSet(cr, st.Colour("red").Darker(0.45));
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The dark line is stroked before the fill, so the fill covers its inner half and about 1.5
    // pixels remain visible around the arrow.
    cairo_stroke_preserve(cr);
    ArtSet(cr, st.Colour("red").Lighter(0.1));
    cairo_fill(cr);
    cairo_restore(cr);
    return true;
}

// Party avatars: forty friendly round faces, each its own colour, eyes, mouth and hat.
bool ArtRecipeAvatar(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    static const char* kSkins[] = { "orange", "teal", "green", "blue", "purple", "red", "yellow", "pink" };
    // Every feature comes from the frame number alone, so a given number always has the same face.
    // Number 13 is red (13 % 8 = 5), with arched eyes (1), an open mouth (1), and a brimmed hat
    // (2) in orange. Changing a divisor or the colour order gives existing numbers a different
    // face.
    int n = job.nFrame;
    ArtColour c = st.Colour(kSkins[n % 8]);
    double cx = job.w / 2.0, cy = job.h / 2.0 + 2, R = job.w / 2.0 - 5;
    cairo_arc(cr, cx, cy, R, 0, 2 * M_PI);
    ArtShadow(cr, 0, 2, 2, 0.4);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - R * 0.3, cy - R * 0.4, 2, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(p, 0, c.Lighter(0.5).r, c.Lighter(0.5).g, c.Lighter(0.5).b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, c.Darker(0.15).r, c.Darker(0.15).g, c.Darker(0.15).b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    ArtSet(cr, c.Darker(0.5));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The eyes change after each run of eight colours. Styles 0 and 4 draw alike, but those faces
    // are 32 apart and 32 is not a multiple of 3, so their mouths differ.
    int eyes = (n / 8) % 5;
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * R * 0.35, ey = cy - R * 0.12;
        if (eyes == 1) {
            // With y pointing down, the arc from pi to 2 pi is the upper half of the circle, which
            // looks like a happily closed eye. Style 2 has larger whites and style 3 moves the
            // pupils outwards by two pixels.
            cairo_arc(cr, ex, ey + 2, R * 0.12, M_PI, 2 * M_PI);
            ArtSet(cr, st.Colour("ink"));
            cairo_set_line_width(cr, 2.5);
            cairo_stroke(cr);
        } else {
            cairo_arc(cr, ex, ey, R * (eyes == 2 ? 0.17 : 0.13), 0, 2 * M_PI);
            ArtSet(cr, st.Colour("white"));
            cairo_fill(cr);
            cairo_arc(cr, ex + (eyes == 3 ? side * 2 : 0), ey + 1, R * 0.07, 0, 2 * M_PI);
            ArtSet(cr, st.Colour("ink"));
            cairo_fill(cr);
        }
    }
    // 0 is a curved smile, 1 a filled half circle and 2 a small round mouth.
    int mouth = n % 3;
    if (mouth == 0) {
        cairo_arc(cr, cx, cy + R * 0.1, R * 0.45, M_PI * 0.15, M_PI * 0.85);
        ArtSet(cr, st.Colour("ink"));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    } else if (mouth == 1) {
        cairo_arc(cr, cx, cy + R * 0.25, R * 0.25, 0, M_PI);
        cairo_close_path(cr);
        ArtSet(cr, st.Colour("ink"));
        cairo_fill(cr);
    } else {
        cairo_arc(cr, cx, cy + R * 0.35, R * 0.14, 0, 2 * M_PI);
        ArtSet(cr, st.Colour("ink"));
        cairo_fill(cr);
    }
    int hat = (n / 5) % 4;
    // The hat is three colours further along than the face, so the two never match. Style 0 has no
    // hat, and style 3 is a star that is gold whatever the face colour.
    ArtColour hc = st.Colour(kSkins[(n + 3) % 8]);
    if (hat == 1) {
        cairo_move_to(cr, cx - R * 0.5, cy - R * 0.75);
        cairo_line_to(cr, cx, cy - R * 1.35);
        cairo_line_to(cr, cx + R * 0.5, cy - R * 0.75);
        cairo_close_path(cr);
        ArtSet(cr, hc);
        cairo_fill(cr);
    } else if (hat == 2) {
        cairo_arc(cr, cx, cy - R * 0.7, R * 0.6, M_PI, 2 * M_PI);
        ArtSet(cr, hc);
        cairo_fill(cr);
        cairo_rectangle(cr, cx - R * 0.8, cy - R * 0.74, R * 1.6, R * 0.14);
        cairo_fill(cr);
    } else if (hat == 3) {
        ArtStarPath(cr, cx + R * 0.55, cy - R * 0.7, R * 0.3, R * 0.13, 5, 0);
        ArtSet(cr, st.Colour("gold"));
        cairo_fill(cr);
    }
    return true;
}

// Draws ten dots in a circle, sized and faded by their distance from a leading dot that moves on
// by two each frame, so five frames make a full turn.
bool ArtRecipeSpinner(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double cx = job.w / 2.0, cy = job.h / 2.0, R = job.w / 2.0 - 10;
    for (int i = 0; i < 10; ++i) {
        double a = i * 2 * M_PI / 10;
        // At index 1, dot 2 has age 0 and is drawn at radius 7 and full opacity, while dot 1 has
        // age 9, radius 3.4 and opacity 0.325. Adding 20 keeps the remainder from going negative
        // for indexes up to 10.
        int age = (i - job.nIndex * 2 + 20) % 10;
        double k = 1 - age / 10.0;
        cairo_arc(cr, cx + R * cos(a), cy + R * sin(a), 3 + 4 * k, 0, 2 * M_PI);
        ArtSet(cr, st.Colour("yellow").Alpha(0.25 + 0.75 * k));
        cairo_fill(cr);
    }
    return true;
}

// A how-to-play page: a paper card with a title, the wording, and a row of tiles that spells the
// page's example word.
bool ArtRecipeTipPage(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double w = job.w, h = job.h;
    ArtRoundRect(cr, 8, 8, w - 16, h - 20, 24);
    ArtShadow(cr, 0, 6, 8, 0.5);
    ArtSet(cr, st.Colour("orange").Darker(0.1));
    cairo_fill(cr);
    // The paper stops well above the foot of the card and leaves a strip of orange there.
    ArtRoundRect(cr, 22, 22, w - 44, h - 110, 16);
    ArtSet(cr, st.Colour("paper"));
    cairo_fill(cr);
    // The text holds the title, the wording and the example word, separated by bars. Each use
    // checks the number of parts, so one that is missing counts as empty.
    std::vector<std::string> parts = ArtSplit(job.pTexts->Get("TIP_PAGE_" + std::to_string(job.nFrame)), '|');
    ArtTextOpts t;
    t.sFont = job.Font("title");
    t.fSize = 40;
    t.colour = st.Colour("red");
    t.shadow = { 0, 0, 0, 0.2 };
    ArtText(cr, parts.size() > 0 ? parts[0] : "", 40, 30, w - 80, 60, t);
    std::string word = parts.size() > 2 ? parts[2] : "";
    double tile = 54;
    // A tile and its gap take 60 pixels, so a five-letter word in a page 640 wide starts at 170.
    double tx0 = (w - word.size() * (tile + 6)) / 2;
    for (size_t i = 0; i < word.size(); ++i) {
        bool chained = i < word.size();
        ArtLetterTile(cr, st, tx0 + i * (tile + 6), 100, tile, tile, 1, 0, word.substr(i, 1), st.Font("tile"),
            chained ? st.Colour("tilesel") : st.Colour("tile"), st.Colour("white"), 8);
    }
    ArtTextOpts b;
    b.sFont = job.Font("body");
    b.fSize = 24;
    b.colour = st.Colour("ink");
    // A shadow with no opacity turns off the default one, which keeps the small body text crisp on
    // the paper.
    b.shadow = { 0, 0, 0, 0 };
    b.bWrap = true;
    b.nAlign = -1;
    b.bTop = true;
    b.fSize = 28;
    // The wording starts at 190, below the tiles that end at 154, or moves up to 110 when there is
    // no word. In both cases its box ends 120 above the bottom of the page, inside the paper.
    ArtText(cr, parts.size() > 1 ? parts[1] : "", 60, word.empty() ? 110 : 190, w - 120, h - (word.empty() ? 110 : 190) - 120, b);
    return true;
}

// A patch of one colour; shade=top:height makes it the shading of a frame's inset (from the colour
// darkened by half down to the colour) whose top lies at top in the patch, so that a patch laid over
// that inset to erase what was written there matches it pixel for pixel.
bool ArtRecipeFlat(cairo_t* cr, const ArtJob& job)
{
    ArtColour c = job.Col("color", "paneldark");
    std::vector<std::string> shade = ArtSplit(job.Str("shade", ""), ':');
    if (shade.size() == 2) {
        // top is counted from the patch's own upper edge and may be negative. A patch that begins
        // 10 pixels below the top of a 40 pixel inset uses shade=-10:40, so its ramp runs from -10
        // to 30 and only the matching part shows.
        double top = atof(shade[0].c_str()), h = atof(shade[1].c_str());
        ArtVerticalGradient(cr, top, top + h, c.Darker(0.5), c);
    } else {
        ArtSet(cr, c);
    }
    // Paint covers the whole picture with no rounding or margin, so the patch leaves nothing of
    // the old writing along its edges.
    cairo_paint(cr);
    return true;
}

// Fast-chat menu pieces: part=top, row, bottom or highlight, the menu's width.
bool ArtRecipeMenuPiece(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    std::string part = job.Str("part", "row");
    ArtColour c = st.Colour("paper");
    double w = job.w, h = job.h;
    if (part == "top" || part == "bottom") {
        bool top = part == "top";
        // Starting a sub-path leaves no current point, so the first arc isn't joined to anything
        // by a stray line.
        cairo_new_sub_path(cr);
        if (top) {
            // The outline runs clockwise from the top right corner, down and across the open
            // bottom edge, then up to the top left, and closing it draws the top side. The bottom
            // piece mirrors this, so both have a flat edge where the rows join on.
            cairo_arc(cr, w - 10, 10, 9, -M_PI / 2, 0);
            cairo_line_to(cr, w - 1, h);
            cairo_line_to(cr, 1, h);
            cairo_arc(cr, 10, 10, 9, M_PI, 3 * M_PI / 2);
        } else {
            cairo_move_to(cr, 1, 0);
            cairo_line_to(cr, w - 1, 0);
            cairo_arc(cr, w - 10, h - 10, 9, 0, M_PI / 2);
            cairo_arc(cr, 10, h - 10, 9, M_PI / 2, M_PI);
        }
        cairo_close_path(cr);
        ArtSet(cr, c);
        cairo_fill(cr);
        // The side borders run the full height and have the same width and colour in every piece,
        // so they form unbroken lines when the pieces are stacked.
        cairo_rectangle(cr, 0, 0, 1.5, h);
        cairo_rectangle(cr, w - 1.5, 0, 1.5, h);
        ArtSet(cr, st.Colour("orange").Darker(0.3));
        cairo_fill(cr);
    } else {
        cairo_rectangle(cr, 0, 0, w, h);
        // The highlight differs from a row only in its fill, so it can lie over one exactly. A
        // part name that isn't known is drawn as a plain row.
        ArtSet(cr, part == "highlight" ? st.Colour("yellow").Lighter(0.3) : c);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 0, 1.5, h);
        cairo_rectangle(cr, w - 1.5, 0, 1.5, h);
        ArtSet(cr, st.Colour("orange").Darker(0.3));
        cairo_fill(cr);
        // A faint line on the last pixel row separates the entries, stopping eight pixels short of
        // either side.
        cairo_rectangle(cr, 8, h - 1, w - 16, 1);
        ArtSet(cr, { 0, 0, 0, 0.12 });
        cairo_fill(cr);
    }
    return true;
}

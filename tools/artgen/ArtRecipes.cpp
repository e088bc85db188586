// artgen's control and panel recipes: buttons with their four states, icon buttons, check boxes, the
// slider, message boxes with their baked labels, title plates, edit fields, list rows, score tabs and
// panels, and the recipe table.
#include "artgen/ArtRecipes.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "artgen/ArtShapes.h"

std::string ArtJob::Text(const char* key) const
{
    std::string word = Str("word", "");
    if (!word.empty()) {
        for (char& c : word)
            if (c == '~')
                c = ' ';
        return word;
    }
    std::string k = Str(key, "");
    return k.empty() ? std::string() : pTexts->Get(k);
}

// The control convention: frame 1 normal, 2 pressed, 3 disabled, 4 highlight. A line can pin the
// state with state=N (a set whose frames mean something else).
int ArtControlState(const ArtJob& job)
{
    int s = (int)job.Num("state", job.nFrame);
    return s >= 1 && s <= 4 ? s : 1;
}

ArtColour ArtStateColour(const ArtColour& base, int state)
{
    switch (state) {
    case 2:
        return base.Darker(0.2);
    case 3:
        return base.Grey().Mix({ 0.75, 0.75, 0.75, 1 }, 0.35);
    case 4:
        return base.Lighter(0.18);
    default:
        return base;
    }
}

// A soft coloured halo round the current path.
void ArtGlow(cairo_t* cr, const ArtColour& c, int blur)
{
    ArtGlowBox(cr, c, blur);
}

// A pill or rounded button in a state, with room round it for its shadow and glow.
void ArtButtonBody(cairo_t* cr, const ArtJob& job, const ArtColour& base, int state, double* ox, double* oy,
    double* ow, double* oh)
{
    const CArtStyle& st = *job.pStyle;
    double m = job.Num("margin", std::min(5.0, std::min(job.w, job.h) * 0.1));
    double x = m, y = m, w = job.w - 2 * m, h = job.h - 2 * m - 2;
    double r = job.Num("radius", std::min(st.Num("radius.button", 12), h / 2));
    if (state == 2)
        y += 2;
    ArtColour c = ArtStateColour(base, state);
    if (state == 4) {
        ArtRoundRect(cr, x, y, w, h, r);
        ArtGlow(cr, st.Colour("glow"), (int)std::max(2.0, m * 0.8));
        cairo_new_path(cr);
    }
    ArtRoundRect(cr, x, y, w, h, r);
    if (state != 2)
        ArtShadow(cr, 0, 2, (int)std::max(1.0, m * 0.6), 0.4);
    cairo_new_path(cr);
    ArtPanel(cr, st, x, y, w, h, r, c, false, st.Num("stroke.rim", 2));
    *ox = x;
    *oy = y;
    *ow = w;
    *oh = h;
}

static bool RecipeButton(cairo_t* cr, const ArtJob& job)
{
    int state = ArtControlState(job);
    double x, y, w, h;
    ArtColour base = job.Col("color", "orange");
    ArtButtonBody(cr, job, base, state, &x, &y, &w, &h);
    std::string icon = job.Str("icon", "");
    ArtColour ink = state == 3 ? ArtColour { 0.92, 0.92, 0.92, 1 } : job.Col("ink", "white");
    if (!icon.empty())
        ArtIcon(cr, icon, x + w / 2, y + h / 2, std::min(w, h) * 0.62, ink, base.Darker(0.55), state);
    std::string text = job.Text("text");
    if (!text.empty()) {
        ArtTextOpts o;
        o.sFont = job.Font("button");
        o.fSize = job.Num("fs", h * 0.6);
        o.colour = ink;
        o.outline = (state == 3 ? base.Grey() : ArtStateColour(base, state)).Darker(0.55);
        o.fOutline = std::max(1.0, o.fSize * 0.07);
        o.shadow = { 0, 0, 0, 0.35 };
        o.fShadow = 1.5;
        double pad = h * 0.3;
        ArtText(cr, text, x + pad, y + 1, w - 2 * pad, h - 2, o);
    }
    return true;
}

static bool RecipeCheckbox(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    int state = ArtControlState(job);
    double m = 3, s = std::min(job.w, job.h) - 2 * m;
    double x = (job.w - s) / 2, y = (job.h - s) / 2;
    if (state == 4) {
        ArtRoundRect(cr, x, y, s, s, 6);
        ArtGlow(cr, st.Colour("glow"), 3);
        cairo_new_path(cr);
    }
    ArtColour paper = state == 3 ? st.Colour("paper").Grey() : st.Colour("paper");
    ArtRoundRect(cr, x, y, s, s, 6);
    ArtVerticalGradient(cr, y, y + s, paper.Darker(0.12), paper.Lighter(0.4));
    cairo_fill_preserve(cr);
    ArtSet(cr, st.Colour("ink").Alpha(0.85));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    if (state == 2 || job.Num("ticked", 0) > 0) {
        cairo_move_to(cr, x + s * 0.2, y + s * 0.52);
        cairo_line_to(cr, x + s * 0.42, y + s * 0.76);
        cairo_line_to(cr, x + s * 0.84, y + s * 0.18);
        ArtSet(cr, st.Colour("green").Darker(0.15));
        cairo_set_line_width(cr, s * 0.17);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    return true;
}

static bool RecipeSliderThumb(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double w = job.w - 4, h = job.h - 5;
    ArtPanel(cr, st, 2, 1, w, h, w * 0.45, st.Colour(job.Str("color", "orange")), true, 2);
    for (int i = -1; i <= 1; ++i) {
        cairo_move_to(cr, job.w / 2.0 - w * 0.25, job.h / 2.0 + i * 5);
        cairo_line_to(cr, job.w / 2.0 + w * 0.25, job.h / 2.0 + i * 5);
    }
    ArtSet(cr, { 1, 1, 1, 0.7 });
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return true;
}

static bool RecipeSliderTrack(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtRoundRect(cr, 1, 1, job.w - 2, job.h - 2, (job.h - 2) / 2.0);
    ArtVerticalGradient(cr, 0, job.h, st.Colour("paneldark").Darker(0.4), st.Colour("panel").Lighter(0.2));
    cairo_fill_preserve(cr);
    ArtSet(cr, { 1, 1, 1, 0.35 });
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    return true;
}

// Splits "a/b/c" at the separator.
std::vector<std::string> ArtSplit(const std::string& s, char sep)
{
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

// Labels baked into a picture: "x:y:KEY" one line left-aligned and centred on y; "x:y:KEY:c" centred
// on x; "x:y:w:h:KEY" wrapped in that box.
void ArtLabels(cairo_t* cr, const ArtJob& job, const std::string& spec, const ArtTextOpts& base)
{
    for (const std::string& item : ArtSplit(spec, '/')) {
        std::vector<std::string> f = ArtSplit(item, ':');
        ArtTextOpts o = base;
        if ((f.size() == 5 && f[4] != "c") || (f.size() == 6 && f[5] == "c")) {
            // x:y:w:h:KEY wraps in the box from its left; x:y:w:h:KEY:c centres each line in it.
            o.bWrap = true;
            o.nAlign = f.size() == 6 ? 0 : -1;
            ArtText(cr, job.pTexts->Get(f[4]), atof(f[0].c_str()), atof(f[1].c_str()), atof(f[2].c_str()),
                atof(f[3].c_str()), o);
        } else if (f.size() >= 3) {
            bool centre = f.size() == 4 && f[3] == "c";
            double x = atof(f[0].c_str()), y = atof(f[1].c_str());
            double lh = o.fSize * 1.5;
            o.nAlign = centre ? 0 : -1;
            double w = centre ? job.w - 20 : job.w - x - 12;
            ArtText(cr, job.pTexts->Get(f[2]), centre ? x - w / 2 : x, y - lh / 2, w, lh, o);
        } else {
            job.pTexts->m_aryProblems.push_back(job.sName + ": a label needs x:y:KEY, not " + item);
        }
    }
}

// Dark insets ("x:y:w:h/...") such as the fields a box's code writes into.
static void ArtInsets(cairo_t* cr, const ArtJob& job, const std::string& spec, const ArtColour& c)
{
    for (const std::string& item : ArtSplit(spec, '/')) {
        std::vector<std::string> f = ArtSplit(item, ':');
        if (f.size() != 4) {
            job.pTexts->m_aryProblems.push_back(job.sName + ": an inset needs x:y:w:h, not " + item);
            continue;
        }
        double x = atof(f[0].c_str()), y = atof(f[1].c_str()), w = atof(f[2].c_str()), h = atof(f[3].c_str());
        ArtRoundRect(cr, x, y, w, h, 6);
        ArtSet(cr, c);
        cairo_fill_preserve(cr);
        ArtSet(cr, { 1, 1, 1, 0.25 });
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// A message box: a bright frame with a title band, a calm dark body for the white text the code
// draws, and a strip for the buttons; labels and insets as the box's controls need them.
static bool RecipeBox(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    double m = 8, r = st.Num("radius.panel", 22);
    double x = m, y = m, w = job.w - 2 * m, h = job.h - 2 * m - 3;
    ArtColour frame = job.Col("color", "orange");
    ArtRoundRect(cr, x, y, w, h, r);
    ArtShadow(cr, 0, 4, 6, 0.45);
    ArtVerticalGradient(cr, y, y + h, frame.Lighter(0.15), frame.Darker(0.2));
    cairo_fill_preserve(cr);
    ArtSet(cr, frame.Darker(0.5));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Dotted stitching just inside the rim: a cheerful, hand-made edge.
    ArtRoundRect(cr, x + 7, y + 7, w - 14, h - 14, r - 6);
    double dash[2] = { 6, 5 };
    cairo_set_dash(cr, dash, 2, 0);
    ArtSet(cr, { 1, 1, 1, 0.55 });
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    double top = job.Num("bodytop", 70), bottom = job.Num("bodybottom", 64);
    double bx = x + 14, by = top, bw = w - 28, bh = job.h - top - bottom;
    ArtColour body = job.Col("body", "panel");
    ArtRoundRect(cr, bx, by, bw, bh, 14);
    ArtVerticalGradient(cr, by, by + bh, body.Darker(0.25), body);
    cairo_fill_preserve(cr);
    ArtSet(cr, frame.Darker(0.55));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A faint top shade inside the body, as if it were set into the frame.
    ArtRoundRect(cr, bx + 2, by + 2, bw - 4, 16, 12);
    ArtVerticalGradient(cr, by, by + 18, { 0, 0, 0, 0.35 }, { 0, 0, 0, 0 });
    cairo_fill(cr);
    // The gloss on the title band.
    ArtRoundRect(cr, x + 4, y + 3, w - 8, top - y - 14, r - 4);
    ArtVerticalGradient(cr, y, top - 10, { 1, 1, 1, 0.35 }, { 1, 1, 1, 0.02 });
    cairo_fill(cr);
    ArtInsets(cr, job, job.Str("fields", ""), { 0.03, 0.03, 0.03, 1 });
    ArtTextOpts o;
    o.sFont = job.Font("body");
    o.fSize = job.Num("lsize", 19);
    o.colour = st.Colour("white");
    o.shadow = { 0, 0, 0, 0.7 };
    o.fShadow = 1.5;
    ArtLabels(cr, job, job.Str("labels", ""), o);
    std::string title = job.Text("title");
    if (!title.empty()) {
        ArtTextOpts t;
        t.sFont = job.Font("title");
        t.fSize = 34;
        t.outline = frame.Darker(0.55);
        t.fOutline = 2;
        ArtText(cr, title, x + 40, y + 6, w - 80, top - y - 16, t);
    }
    return true;
}

// A title plate: a ribbon banner with folded ends and a word in the display face.
static bool RecipePlate(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "red");
    double w = job.w, h = job.h;
    std::string shape = job.Str("shape", "ribbon");
    if (shape == "ribbon") {
        double tail = h * 0.42;
        for (int side = 0; side < 2; ++side) {
            double sx = side ? w - tail - 2 : 2;
            cairo_move_to(cr, side ? w - 2 : 2, h * 0.28);
            cairo_line_to(cr, side ? w - 2 - tail * 0.55 : 2 + tail * 0.55, h * 0.58);
            cairo_line_to(cr, side ? w - 2 : 2, h * 0.9);
            cairo_line_to(cr, sx + (side ? 0 : tail), h * 0.9);
            cairo_line_to(cr, sx + (side ? 0 : tail), h * 0.28);
            cairo_close_path(cr);
            ArtSet(cr, c.Darker(0.3));
            cairo_fill(cr);
        }
        ArtPanel(cr, st, tail * 0.7, 3, w - tail * 1.4, h * 0.74, 8, c, true, 2);
    } else {
        ArtPanel(cr, st, 3, 3, w - 6, h - 8, std::min(st.Num("radius.panel", 22), h / 2 - 4), c, true, 2.5);
    }
    std::string text = job.Text("text");
    if (!text.empty()) {
        ArtTextOpts o;
        o.sFont = job.Font("title");
        o.fSize = job.Num("fs", h * 0.5);
        o.outline = c.Darker(0.55);
        o.fOutline = std::max(1.2, o.fSize * 0.06);
        o.shadow = { 0, 0, 0, 0.4 };
        double inner = shape == "ribbon" ? h * 0.6 : h * 0.3;
        double th = shape == "ribbon" ? h * 0.74 : h - 8;
        ArtText(cr, text, inner, 3, w - 2 * inner, th, o);
    }
    ArtTextOpts o;
    o.sFont = job.Font("label");
    o.fSize = job.Num("lsize", 16);
    o.colour = st.Colour("white");
    ArtLabels(cr, job, job.Str("labels", ""), o);
    return true;
}

// An edit field: a cream inset, its border brighter when focused (frame 2).
static bool RecipeEdit(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    bool focused = job.nFrame == (int)job.Num("focusframe", 2);
    bool opaque = job.Num("opaque", 0) > 0;
    if (opaque) {
        ArtSet(cr, job.Col("under", "paneldark"));
        cairo_paint(cr);
    }
    ArtColour fill = job.Col("fill", "paneldark");
    ArtRoundRect(cr, 2, 2, job.w - 4, job.h - 4, 8);
    // A light field gets a soft top shade, a dark one a deeper inset.
    double y = 0.3 * fill.r + 0.59 * fill.g + 0.11 * fill.b;
    ArtVerticalGradient(cr, 0, job.h, fill.Darker(y > 0.5 ? 0.12 : 0.35), fill.Darker(y > 0.5 ? 0.0 : 0.1));
    cairo_fill_preserve(cr);
    ArtSet(cr, focused ? st.Colour("glow") : st.Colour("white").Alpha(0.45));
    cairo_set_line_width(cr, focused ? 3 : 1.5);
    cairo_stroke(cr);
    return true;
}

// A profile-list row bar: a soft rounded strip, white for the chosen player, orange for the others;
// frame 4 is the pressed or highlighted look. TOP, MID and BOT differ in which corners are round.
static bool RecipeRow(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "orange");
    int state = ArtControlState(job);
    c = ArtStateColour(c, state);
    std::string part = job.Str("part", "mid");
    for (char& ch : part)
        ch = (char)tolower((unsigned char)ch);
    double r = 10, x = 2, y = 1, w = job.w - 4, h = job.h - 2;
    cairo_new_sub_path(cr);
    double rt = part == "top" ? r : 3, rb = part == "bot" ? r : 3;
    cairo_arc(cr, x + w - rt, y + rt, rt, -M_PI / 2, 0);
    cairo_arc(cr, x + w - rb, y + h - rb, rb, 0, M_PI / 2);
    cairo_arc(cr, x + rb, y + h - rb, rb, M_PI / 2, M_PI);
    cairo_arc(cr, x + rt, y + rt, rt, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
    ArtVerticalGradient(cr, y, y + h, c.Lighter(0.2), c.Darker(0.15));
    cairo_fill_preserve(cr);
    ArtSet(cr, c.Darker(0.45));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    (void)st;
    return true;
}

// The eight high-score tabs in one strip (frame 1), or one tab's highlight (frames 1-8 of the
// highlight set, highlight=1 the hover glow, highlight=2 the chosen tab's mark): tab k spans
// x 123k - 4 ... + 115 of the strip.
static bool RecipeTabs(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    bool highlight = job.Num("highlight", 0) > 0;
    bool chosen = job.Num("highlight", 0) == 2;
    std::vector<std::string> keys = ArtSplit(job.Str("tabs", ""), '/');
    for (int k = 0; k < 8; ++k) {
        if (highlight && k != job.nFrame - 1)
            continue;
        double x = std::max(1.0, 123.0 * k - 4 + 2), w = 111, y = 4, h = job.h - 4;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - 12, y + 12, 12, -M_PI / 2, 0);
        cairo_line_to(cr, x + w, y + h);
        cairo_line_to(cr, x, y + h);
        cairo_arc(cr, x + 12, y + 12, 12, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        if (chosen) {
            // A white rim and a brighter face, open at the foot where the tab meets its table.
            ArtSet(cr, { 1, 1, 1, 0.22 });
            cairo_fill(cr);
            cairo_move_to(cr, x + 1.5, y + h);
            cairo_arc(cr, x + 13.5, y + 13.5, 12, M_PI, 3 * M_PI / 2);
            cairo_arc(cr, x + w - 13.5, y + 13.5, 12, -M_PI / 2, 0);
            cairo_line_to(cr, x + w - 1.5, y + h);
            ArtSet(cr, { 1, 1, 1, 1 });
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            continue;
        }
        if (highlight) {
            // A lit rim and a faint sheen, so the tab's own label stays readable underneath.
            ArtSet(cr, { 1, 1, 1, 0.16 });
            cairo_fill_preserve(cr);
            for (int i = 3; i >= 1; --i) {
                ArtSet(cr, st.Colour("glow").Alpha(0.3 * (4 - i) / 3.0));
                cairo_set_line_width(cr, 1.5 + i * 2);
                cairo_stroke_preserve(cr);
            }
            ArtSet(cr, st.Colour("glow"));
            cairo_set_line_width(cr, 2);
            cairo_stroke(cr);
            continue;
        }
        ArtColour c = st.Colour(k < 3 ? "blue" : k < 6 ? "teal" : "purple");
        ArtVerticalGradient(cr, y, y + h, c.Lighter(0.2), c.Darker(0.2));
        cairo_fill_preserve(cr);
        ArtSet(cr, c.Darker(0.5));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (k < (int)keys.size()) {
            ArtTextOpts o;
            o.sFont = job.Font("label");
            o.fSize = 16;
            o.bWrap = true;
            o.outline = c.Darker(0.5);
            o.fOutline = 1;
            ArtText(cr, job.pTexts->Get(keys[k]), x + 6, y + 2, w - 12, h - 4, o);
        }
    }
    return true;
}

// A high-score table: a framed board with its title, baked column heads, and the grey cell area the
// code fills row by row. cols= gives the heads as x0:x1:KEY in screen columns (panel origin x 27);
// a head's text may hold a line break ("\n").
static bool RecipeScorePanel(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour c = job.Col("color", "blue");
    ArtPanel(cr, st, 3, 3, job.w - 6, job.h - 8, 18, c, true, 2.5);
    double ox = job.Num("ox", 27), oy = job.Num("oy", 141);
    double cellTop = job.Num("celltop", 190) - oy, cellBottom = job.Num("cellbottom", 640) - oy;
    // The heads' height above the cells: headh= gives room for heads of two lines.
    double headH = job.Num("headh", 24);
    ArtRoundRect(cr, 20, cellTop, job.w - 40, cellBottom - cellTop, 8);
    ArtSet(cr, st.Colour("cellgrey"));
    cairo_fill(cr);
    ArtTextOpts o;
    o.sFont = job.Font("label");
    o.fSize = 17;
    o.outline = c.Darker(0.5);
    o.fOutline = 1;
    for (const std::string& item : ArtSplit(job.Str("cols", ""), '/')) {
        std::vector<std::string> f = ArtSplit(item, ':');
        if (f.size() != 3)
            continue;
        double x0 = atof(f[0].c_str()) - ox, x1 = atof(f[1].c_str()) - ox;
        ArtText(cr, job.pTexts->Get(f[2]), x0, cellTop - 4 - headH, x1 - x0, headH, o);
    }
    std::string title = job.Text("text");
    if (!title.empty()) {
        ArtTextOpts t;
        t.sFont = job.Font("title");
        t.fSize = 24;
        t.outline = c.Darker(0.55);
        t.fOutline = 1.5;
        // Under the cells, where the table leaves a band free.
        ArtText(cr, title, 30, cellBottom + 4, job.w - 60, job.h - cellBottom - 16, t);
    }
    return true;
}

// A sample card of the phrase-creation screen: the category's name and a made-up example phrase.
static bool RecipeSample(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    static const char* kColours[] = { "orange", "teal", "green", "blue", "purple", "red" };
    ArtColour c = st.Colour(kColours[(job.nFrame + 6) % 6]);
    ArtPanel(cr, st, 4, 4, job.w - 8, job.h - 10, 16, st.Colour("paper"), true, 2);
    ArtRoundRect(cr, 12, 12, job.w - 24, 36, 10);
    ArtSet(cr, c);
    cairo_fill(cr);
    std::string key = "CREATE_SAMPLE_" + std::to_string(job.nFrame);
    std::vector<std::string> lines = ArtSplit(job.pTexts->Get(key), '|');
    ArtTextOpts t;
    t.sFont = job.Font("title");
    t.fSize = 24;
    t.outline = c.Darker(0.5);
    t.fOutline = 1.2;
    ArtText(cr, lines.empty() ? "" : lines[0], 20, 12, job.w - 40, 36, t);
    ArtTextOpts b;
    b.sFont = job.Font("body");
    b.fSize = 20;
    b.colour = st.Colour("ink");
    b.shadow = { 0, 0, 0, 0 };
    b.bWrap = true;
    ArtText(cr, lines.size() > 1 ? lines[1] : "", 24, 54, job.w - 48, job.h - 66, b);
    return true;
}

extern bool ArtRecipeScreen(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeLogo(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeStar(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeBall(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeShine(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeLightmap(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeTile(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeCell(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeBar(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeDigit(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeZoomGlyph(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeGlyph(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeConnector(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeRing(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeBadge(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeCoin(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeTracker(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeFrame(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeMeter(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeGlowBlob(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeSign(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeZoomPlate(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeRatings(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeArrow(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeAvatar(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeSpinner(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeTipPage(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeFlat(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeSprite(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeBand(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeThemeTile(cairo_t* cr, const ArtJob& job);
extern bool ArtRecipeMenuPiece(cairo_t* cr, const ArtJob& job);

namespace {
struct RecipeEntry {
    const char* name;
    ArtRecipeFn fn;
    bool opaque;
};
const RecipeEntry kRecipes[] = {
    { "button", RecipeButton, false },
    { "checkbox", RecipeCheckbox, false },
    { "thumb", RecipeSliderThumb, false },
    { "track", RecipeSliderTrack, false },
    { "box", RecipeBox, false },
    { "plate", RecipePlate, false },
    { "edit", RecipeEdit, false },
    { "row", RecipeRow, false },
    { "tabs", RecipeTabs, false },
    { "scorepanel", RecipeScorePanel, false },
    { "sample", RecipeSample, false },
    { "screen", ArtRecipeScreen, true },
    { "logo", ArtRecipeLogo, false },
    { "star", ArtRecipeStar, false },
    { "ball", ArtRecipeBall, false },
    { "shine", ArtRecipeShine, false },
    { "lightmap", ArtRecipeLightmap, false },
    { "tile", ArtRecipeTile, false },
    { "cell", ArtRecipeCell, false },
    { "bar", ArtRecipeBar, false },
    { "digit", ArtRecipeDigit, false },
    { "zoomglyph", ArtRecipeZoomGlyph, false },
    { "glyph", ArtRecipeGlyph, false },
    { "connector", ArtRecipeConnector, false },
    { "ring", ArtRecipeRing, false },
    { "badge", ArtRecipeBadge, false },
    { "coin", ArtRecipeCoin, false },
    { "tracker", ArtRecipeTracker, false },
    { "frame", ArtRecipeFrame, false },
    { "meter", ArtRecipeMeter, false },
    { "glowblob", ArtRecipeGlowBlob, false },
    { "sign", ArtRecipeSign, false },
    { "zoomplate", ArtRecipeZoomPlate, false },
    { "ratings", ArtRecipeRatings, false },
    { "arrow", ArtRecipeArrow, false },
    { "avatar", ArtRecipeAvatar, false },
    { "spinner", ArtRecipeSpinner, false },
    { "tippage", ArtRecipeTipPage, false },
    { "flat", ArtRecipeFlat, true },
    { "sprite", ArtRecipeSprite, false },
    { "band", ArtRecipeBand, true },
    { "themetile", ArtRecipeThemeTile, true },
    { "menupiece", ArtRecipeMenuPiece, false },
};
} // namespace

ArtRecipeFn ArtFindRecipe(const std::string& name)
{
    for (const RecipeEntry& e : kRecipes)
        if (name == e.name)
            return e.fn;
    return nullptr;
}

bool ArtRecipeIsOpaque(const std::string& name, const CSynthParams& params)
{
    if (params.Has("opaque"))
        return params.Num("opaque", 0) > 0;
    for (const RecipeEntry& e : kRecipes)
        if (name == e.name)
            return e.opaque;
    return false;
}

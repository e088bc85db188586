// artgen's drawing kit: style and text files, cairo shapes, shadows, text set with pango, PNG output.
#include "artgen/ArtDraw.h"

#include <pango/pangocairo.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include "core/host/AtomicFile.h"

// Loads the style and text tables, then offers drawing helpers that work on the caller's cairo
// context: shape helpers add to its path, colour and gradient helpers set its source, and the
// panel combines them. Failed lookups of colours, fonts and texts do not stop the drawing; they
// return a usable default and add a line to m_aryProblems. Shadow and glow are painted on a
// temporary surface in device pixels, and the path is put back for the caller's own fill.
// ArtWritePng comes last and turns the premultiplied surface into a PNG with straight alpha.
static std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Accepts #RRGGBB or #RRGGBBAA and leaves out untouched on failure. #FF8000 gives 255, 128, 0 and
// the preset alpha 255, so 1.0, about 0.502, 0 and 1.
bool ArtParseColour(const std::string& text, ArtColour* out)
{
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#')
        return false;
    unsigned v[4] = { 0, 0, 0, 255 };
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        char* end = nullptr;
        std::string h = text.substr(1 + 2 * i, 2);
        // strtoul stops at the first character that is not a hex digit, so for a pair like 1g end
        // points at the g and the text is refused.
        v[i] = (unsigned)strtoul(h.c_str(), &end, 16);
        if (*end)
            return false;
    }
    *out = { v[0] / 255.0, v[1] / 255.0, v[2] / 255.0, v[3] / 255.0 };
    return true;
}

// Reads line by line into two maps: keys starting with colour. must parse as colours, and the rest
// are kept as text. A repeated key replaces the earlier value. On an error the entries read so far
// stay in the maps.
bool CArtStyle::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        size_t hash = line.find('#', 1);
        if (!line.empty() && line[0] == '#')
            continue;
        // A colour value starts with '#', so comments are only recognised after a blank.
        size_t c = line.find(" #", 0);
        (void)hash;
        std::istringstream ls(line);
        std::string key, value;
        if (!(ls >> key))
            continue;
        std::getline(ls, value);
        value = Trim(value);
        // A plain value is cut at the first blank followed by #, so "3 # pixels" becomes "3". A
        // colour value is cut at its first blank instead, so "#FFCC00 # warm" becomes "#FFCC00".
        if (c != std::string::npos && value.size() > 0 && value[0] != '#') {
            size_t cut = value.find(" #");
            if (cut != std::string::npos)
                value = Trim(value.substr(0, cut));
        } else if (value.size() > 9 && value[0] == '#') {
            value = Trim(value.substr(0, value.find(' ')));
        }
        if (key.rfind("colour.", 0) == 0) {
            ArtColour col;
            if (!ArtParseColour(value, &col)) {
                *error = path + ":" + std::to_string(n) + ": not a colour: " + value;
                return false;
            }
            // The name is stored as written, without the prefix of 7 characters. Colour looks up
            // in lower case, so only names written in lower case can be found there.
            m_mapColours[key.substr(7)] = col;
        } else {
            m_mapValues[key] = value;
        }
    }
    return true;
}

// A literal colour wins over the palette. An unknown name gives opaque mid grey and a noted
// problem, so drawing goes on.
ArtColour CArtStyle::Colour(const std::string& name) const
{
    ArtColour c;
    if (ArtParseColour(name, &c))
        return c;
    // Family lines pass upper-case parts of a set name ("GOLD"), so names ignore case.
    std::string lower = name;
    for (char& ch : lower)
        ch = (char)tolower((unsigned char)ch);
    auto it = m_mapColours.find(lower);
    if (it != m_mapColours.end())
        return it->second;
    m_aryProblems.push_back("unknown colour " + name);
    return { 0.5, 0.5, 0.5, 1 };
}

double CArtStyle::Num(const std::string& key, double fallback) const
{
    // The fallback serves only a missing key. A value that is present but not a number reads as 0,
    // as atof gives.
    auto it = m_mapValues.find(key);
    return it == m_mapValues.end() ? fallback : atof(it->second.c_str());
}

std::string CArtStyle::Font(const std::string& role) const
{
    // Roles are ordinary style keys with the prefix font., so the role title reads font.title.
    auto it = m_mapValues.find("font." + role);
    if (it == m_mapValues.end()) {
        m_aryProblems.push_back("no font for the role " + role);
        return "DejaVu Sans Bold";
    }
    return it->second;
}

// Unlike the style file, this one refuses a key that appears twice. A # starts a comment only at
// the beginning of a line; later in the line it is part of the text.
bool CArtTexts::Load(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Only the first equals sign splits the line, so the text itself may contain more of them.
        size_t eq = t.find('=');
        if (eq == std::string::npos) {
            *error = path + ":" + std::to_string(n) + ": a line needs KEY = text";
            return false;
        }
        std::string key = Trim(t.substr(0, eq)), value = Trim(t.substr(eq + 1));
        std::string v;
        for (size_t i = 0; i < value.size(); ++i) {
            // Only a backslash followed by n is turned into a line break, and both characters are
            // consumed. Any other backslash stays in the text.
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                v += '\n';
                ++i;
            } else {
                v += value[i];
            }
        }
        if (m_mapTexts.count(key)) {
            *error = path + ":" + std::to_string(n) + ": " + key + " is written twice";
            return false;
        }
        m_mapTexts[key] = v;
    }
    return true;
}

// Returning the key makes a missing text visible in the picture as well as in the problem list.
std::string CArtTexts::Get(const std::string& key) const
{
    auto it = m_mapTexts.find(key);
    if (it != m_mapTexts.end())
        return it->second;
    m_aryProblems.push_back("no art text " + key);
    return key;
}

void ArtSet(cairo_t* cr, const ArtColour& c)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void ArtRoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // A radius above half the shorter side would make the corners overlap. A box of 100 by 20 with
    // radius 30 gets 10, which gives round ends.
    r = std::min(r, std::min(w, h) / 2);
    // Without a new sub-path, cairo_arc would draw a line from the current point to the first
    // corner. The straight sides come from that same joining between the four arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ArtVerticalGradient(cairo_t* cr, double y0, double y1, const ArtColour& top, const ArtColour& bottom)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // The context holds its own reference to the pattern, so ours can be released at once.
    cairo_pattern_destroy(p);
}

// Three box averages in a row come close to a Gaussian. Each pass runs along the rows and then the
// columns, so the blur can spread by up to three times radius on each side.
void ArtBlur(cairo_surface_t* s, int radius)
{
    if (radius <= 0)
        return;
    // Cairo must finish pending drawing before the pixels are touched directly, and must be told
    // of the change afterwards; otherwise either side could work with stale pixels.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> tmp((size_t)stride * h);
    for (int pass = 0; pass < 3; ++pass) {
        for (int dir = 0; dir < 2; ++dir) {
            int len = dir == 0 ? w : h, lines = dir == 0 ? h : w;
            for (int line = 0; line < lines; ++line) {
                // All four bytes get the same average, so their order does not matter. Since the
                // pixels are premultiplied, no colour byte rises above its alpha.
                for (int ch = 0; ch < 4; ++ch) {
                    auto at = [&](int i) -> unsigned char& {
                        int x = dir == 0 ? i : line, y = dir == 0 ? line : i;
                        return data[(size_t)y * stride + x * 4 + ch];
                    };
                    int sum = 0, win = 2 * radius + 1;
                    // The line is copied first because the results overwrite it while the window
                    // still needs the old values.
                    std::vector<int> src(len);
                    for (int i = 0; i < len; ++i)
                        src[i] = at(i);
                    for (int i = -radius; i <= radius; ++i)
                        sum += src[std::max(0, std::min(len - 1, i))] * (i >= 0 && i < len ? 1 : 0);
                    for (int i = 0; i < len; ++i) {
                        at(i) = (unsigned char)(sum / win);
                        // Moves the window one step by adding the pixel that enters and taking off
                        // the one that leaves, so the cost per pixel does not grow with the
                        // radius.
                        int add = i + radius + 1, sub = i - radius;
                        if (add < len)
                            sum += src[add];
                        if (sub >= 0)
                            sum -= src[sub];
                    }
                }
            }
        }
    }
    cairo_surface_mark_dirty(s);
}

// The device-space box of the current path, widened by pad.
static void DeviceBox(cairo_t* cr, int pad, int* ox, int* oy, int* w, int* h)
{
    double x0, y0, x1, y1;
    cairo_fill_extents(cr, &x0, &y0, &x1, &y1);
    // All four corners are transformed, because under a rotation any of them can become the
    // outermost one.
    double xs[4] = { x0, x1, x0, x1 }, ys[4] = { y0, y0, y1, y1 };
    double lx = 1e9, ly = 1e9, hx = -1e9, hy = -1e9;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        lx = std::min(lx, xs[i]);
        ly = std::min(ly, ys[i]);
        hx = std::max(hx, xs[i]);
        hy = std::max(hy, ys[i]);
    }
    *ox = (int)floor(lx) - pad;
    *oy = (int)floor(ly) - pad;
    *w = (int)ceil(hx - lx) + 2 * pad + 2;
    *h = (int)ceil(hy - ly) + 2 * pad + 2;
}

void ArtShadow(cairo_t* cr, double dx, double dy, int blur, double alpha)
{
    // Only the shape's neighbourhood is blurred, not the whole picture.
    cairo_path_t* path = cairo_copy_path(cr);
    int ox, oy, w, h;
    // The margin holds three blur passes plus the offset. With blur 5 and an offset of 2 and 4 it
    // is 15 + 4 + 6 = 25 pixels; a smaller one could cut the soft edge off.
    DeviceBox(cr, blur * 3 + 4 + (int)(fabs(dx) + fabs(dy)), &ox, &oy, &w, &h);
    // For an empty or very large box the shadow is left out, but the path is still put back below.
    if (w > 0 && h > 0 && w < 8192 && h < 8192) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* sc = cairo_create(s);
        // This shift is set before the context's own matrix is applied, so it acts in device
        // pixels: the shadow offset does not grow or turn with the drawing's scale or rotation.
        cairo_translate(sc, -ox + dx, -oy + dy);
        // The copied path is in user space of cr's matrix.
        cairo_transform(sc, &m);
        cairo_append_path(sc, path);
        cairo_set_source_rgba(sc, 0, 0, 0, alpha);
        cairo_fill(sc);
        cairo_destroy(sc);
        ArtBlur(s, blur);
        // The surface is already in device pixels and must be painted without the matrix. The
        // restore brings back both the caller's matrix and the caller's source.
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, s, ox, oy);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
    // The copy is in user space, so it is added again only after the matrix is restored. Callers
    // such as ArtPanel fill this path next.
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void ArtGlowBox(cairo_t* cr, const ArtColour& c, int blur)
{
    cairo_path_t* path = cairo_copy_path(cr);
    int ox, oy, w, h;
    // The stroke reaches 0.75 times blur beyond the shape and the blur three times more, 3.75 in
    // all, which fits within 4 times blur plus 4.
    DeviceBox(cr, blur * 4 + 4, &ox, &oy, &w, &h);
    if (w > 0 && h > 0 && w < 8192 && h < 8192) {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* sc = cairo_create(s);
        cairo_translate(sc, -ox, -oy);
        cairo_transform(sc, &m);
        cairo_append_path(sc, path);
        cairo_set_source_rgba(sc, c.r, c.g, c.b, c.a);
        // The path keeps its place once added, so dropping the matrix here changes only the line
        // width, which then counts in device pixels whatever the scale.
        cairo_identity_matrix(sc);
        cairo_set_line_width(sc, blur * 1.5);
        // Stroke and fill together make a solid shape wider than the original, so after blurring
        // the colour still shows outside the edge of what the caller draws on top.
        cairo_stroke_preserve(sc);
        cairo_fill(sc);
        cairo_destroy(sc);
        ArtBlur(s, blur);
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_source_surface(cr, s, ox, oy);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(s);
    }
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

void ArtPanel(cairo_t* cr, const CArtStyle& st, double x, double y, double w, double h, double r, const ArtColour& c,
    bool shadow, double rim)
{
    // One path serves the shadow, the body and the rim: ArtShadow puts it back and the fill
    // preserves it.
    ArtRoundRect(cr, x, y, w, h, r);
    if (shadow)
        ArtShadow(cr, st.Num("shadow.dx", 2), st.Num("shadow.dy", 4), (int)st.Num("shadow.blur", 5),
            st.Num("shadow.alpha", 0.35));
    ArtVerticalGradient(cr, y, y + h, c.Lighter(0.22), c.Darker(0.12));
    cairo_fill_preserve(cr);
    if (rim > 0) {
        // The stroke is centred on the edge, so half of the rim lies outside the given box.
        ArtSet(cr, c.Darker(0.45));
        cairo_set_line_width(cr, rim);
        cairo_stroke(cr);
    } else {
        // Without a rim nothing has consumed the path, and it would otherwise be filled again
        // together with the gloss.
        cairo_new_path(cr);
    }
    // The glossy upper half: a soft white band that fades out towards the middle.
    double inset = std::max(2.0, rim + 1.5);
    // Big panels get a shallow band only: a gloss down to the middle of a wide board looks like glass.
    double gloss = std::min((h - 2 * inset) * 0.48, 44.0);
    // With height 40 and rim 2 the inset is 3.5 and the gloss (40 - 7) * 0.48 = 15.84 high; at
    // height 200 the limit of 44 applies. The radius shrinks by the inset to follow the panel's
    // corner, but stays between 1 and half the band.
    ArtRoundRect(cr, x + inset, y + inset, w - 2 * inset, gloss, std::max(1.0, std::min(r - inset, gloss / 2)));
    ArtVerticalGradient(cr, y + inset, y + inset + gloss, { 1, 1, 1, 0.42 }, { 1, 1, 1, 0.04 });
    cairo_fill(cr);
}

double ArtText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, const ArtTextOpts& o)
{
    PangoLayout* layout = pango_cairo_create_layout(cr);
    double size = o.fSize;
    int lw = 0, lh = 0;
    // Sets and measures the text again at each size, 6 percent smaller every time. The limit is
    // tested before shrinking, so the last size can fall just below fMinSize: from 20 with a
    // minimum of 8 it can end near 7.9. Text that still does not fit is drawn beyond the box.
    for (;;) {
        PangoFontDescription* fd = pango_font_description_from_string(o.sFont.c_str());
        pango_font_description_set_absolute_size(fd, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, fd);
        pango_font_description_free(fd);
        pango_layout_set_text(layout, text.c_str(), -1);
        pango_layout_set_alignment(
            layout, o.nAlign < 0 ? PANGO_ALIGN_LEFT : o.nAlign > 0 ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_CENTER);
        // Lines break only between words, so a single word wider than the box still measures too
        // wide and makes the size shrink.
        if (o.bWrap) {
            pango_layout_set_width(layout, (int)(w * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
        }
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        lw = logical.width;
        lh = logical.height;
        if ((lw <= w && lh <= h) || size <= o.fMinSize)
            break;
        size *= 0.94;
    }
    // A wrapped layout has the box's width and aligns its lines inside it, so it starts at x. An
    // unwrapped one is only as wide as its text and must be placed here.
    double tx = o.bWrap ? x : o.nAlign < 0 ? x : o.nAlign > 0 ? x + w - lw : x + (w - lw) / 2;
    double ty = o.bTop ? y : y + (h - lh) / 2;
    if (o.shadow.a > 0 && o.fShadow > 0) {
        // Each layer sets the position anew, because filling or stroking clears the path and with
        // it the current point. The order matters: shadow, outline, then the letters on top.
        cairo_move_to(cr, tx + o.fShadow * 0.6, ty + o.fShadow);
        pango_cairo_layout_path(cr, layout);
        ArtSet(cr, o.shadow);
        cairo_fill(cr);
    }
    if (o.fOutline > 0 && o.outline.a > 0) {
        cairo_move_to(cr, tx, ty);
        pango_cairo_layout_path(cr, layout);
        ArtSet(cr, o.outline);
        // Half of the stroke falls inside the letters and is covered by the text drawn last, so
        // the width is doubled: an outline of 2 needs a line of 4 to show 2 pixels outside.
        cairo_set_line_width(cr, o.fOutline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, tx, ty);
    ArtSet(cr, o.colour);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return size;
}

bool ArtWritePng(cairo_surface_t* s, const std::string& path, bool opaque, std::string* error)
{
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> rows((size_t)w * h * 4);
    for (int y = 0; y < h; ++y) {
        // Cairo stores an ARGB32 pixel as one 32-bit number in the machine's byte order, so the
        // channels are taken by shifts and not by byte position. Rows are stride bytes apart,
        // which may be more than w * 4.
        const uint32_t* src = (const uint32_t*)(data + (size_t)y * stride);
        unsigned char* dst = &rows[(size_t)y * w * 4];
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x];
            unsigned a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            // The colours stay premultiplied here, so a partly covered pixel looks as if it lay on
            // black.
            if (opaque) {
                a = 255;
            } else if (a < 128) {
                // The screens draw most sprites through the colour key, where any pixel that is not
                // magenta is solid: a faint shadow or glow pixel would show as a hard dark or yellow
                // rim. Pixels less than half covered are left out.
                a = 0;
                r = 255;
                g = 0;
                b = 255;
            } else if (a < 255) {
                // Cairo's colours are already multiplied by alpha, while PNG wants them undivided
                // by coverage. Adding a / 2 rounds to nearest: 100 at alpha 200 gives (25500 +
                // 100) / 200 = 128.
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            dst[4 * x] = (unsigned char)r;
            dst[4 * x + 1] = (unsigned char)g;
            dst[4 * x + 2] = (unsigned char)b;
            dst[4 * x + 3] = (unsigned char)a;
        }
    }
    // Encoded in memory, then saved whole.
    std::vector<unsigned char> encoded;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handler given, libpng jumps back to this point when a later call fails. One
    // branch therefore handles both failed creation and failed encoding.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed on " + path;
        return false;
    }
    // Sends the encoded bytes to the vector instead of a file. The flush callback is empty because
    // there is nothing to flush in memory.
    png_set_write_fn(
        png, &encoded,
        [](png_structp p, png_bytep bytes, png_size_t n) {
            auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(p));
            out->insert(out->end(), bytes, bytes + n);
        },
        [](png_structp) {});
    // Speed matters more than a few bytes: the archive is built on every fresh checkout.
    png_set_compression_level(png, 3);
    png_set_IHDR(png, info, w, h, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
        PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> rgb;
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &rows[(size_t)y * w * 4];
        if (opaque) {
            // An opaque picture was declared as RGB, so libpng expects three bytes per pixel and
            // the alpha byte must be dropped from each.
            rgb.resize((size_t)w * 3);
            for (int x = 0; x < w; ++x)
                memcpy(&rgb[3 * x], row + 4 * x, 3);
            png_write_row(png, rgb.data());
        } else {
            png_write_row(png, row);
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // Reached only after encoding has succeeded, so a libpng failure leaves whatever stood at path
    // untouched.
    if (!host::WriteFileAtomic(path.c_str(), encoded.data(), encoded.size(), "artgen", &host::kBuildOutput)) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

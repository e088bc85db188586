// artgen's theme recipes: each theme's top band, its seamless bottom tile and the decorations that
// fly over the play screen.
#include <cmath>

#include "artgen/ArtShapes.h"

// Theme decorations: kind=butterfly, cloud, bird, fish, firefly, leaf, sparkle; frames animate them.
bool ArtRecipeSprite(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    std::string kind = job.Str("kind", "sparkle");
    // The drawing radius is half the shorter side less 3 pixels, which leaves a margin for
    // outlines: a 64 by 48 job gives s = 21. The shapes below are sized from s, so they follow the
    // job's size.
    double t = job.Phase(), cx = job.w / 2.0, cy = job.h / 2.0, s = std::min(job.w, job.h) / 2.0 - 3;
    ArtColour c = job.Col("color", "yellow");
    if (kind == "butterfly") {
        // The absolute cosine closes the wings twice per cycle and stops them at 0.3 of full
        // width, so they never vanish: t = 0 gives 1, t = 0.25 gives 0.3, t = 0.5 gives 1 again.
        double flap = 0.3 + 0.7 * fabs(cos(t * M_PI * 2));
        for (int side = -1; side <= 1; side += 2) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            // With side at -1 the scale is negative, which mirrors the one wing outline to the
            // left.
            cairo_scale(cr, flap * side, 1);
            cairo_move_to(cr, 0, 0);
            cairo_curve_to(cr, s * 0.4, -s * 1.0, s * 1.1, -s * 0.6, s * 0.9, 0);
            cairo_curve_to(cr, s * 1.0, s * 0.5, s * 0.4, s * 0.7, 0, 0.1);
            // Cairo keeps path points already transformed, so restoring here keeps the squashed
            // wing while the gradient and outline work in plain pixels. Stroking before the
            // restore would thin the outline as the wing closes.
            cairo_restore(cr);
            ArtVerticalGradient(cr, cy - s, cy + s, c.Lighter(0.3), c.Darker(0.2));
            cairo_fill_preserve(cr);
            ArtSet(cr, c.Darker(0.5));
            cairo_set_line_width(cr, 1.2);
            cairo_stroke(cr);
        }
        // The body goes on after both wings to cover the seam where they meet.
        cairo_rectangle(cr, cx - 1.5, cy - s * 0.5, 3, s);
        ArtSet(cr, st.Colour("ink"));
        cairo_fill(cr);
    } else if (kind == "cloud") {
        double dx = sin(t * 2 * M_PI) * 2;
        for (int i = 0; i < 5; ++i) {
            // Five puffs sit 0.3 s apart; odd ones ride higher because y grows downward, and the
            // middle one is larger, 0.44 s against 0.32 s.
            double bx = cx - s * 0.6 + i * s * 0.3 + dx, by = cy + (i % 2 ? -s * 0.15 : s * 0.1);
            // Without a new sub-path, the arc would be joined to the previous puff by a straight
            // line. The puffs share one fill after the loop, so their overlaps don't show through
            // the 0.92 alpha.
            cairo_new_sub_path(cr);
            cairo_arc(cr, bx, by, s * (0.32 + (i == 2) * 0.12), 0, 2 * M_PI);
        }
        ArtSet(cr, { 1, 1, 1, 0.92 });
        cairo_fill(cr);
    } else if (kind == "fish") {
        // The same wag is added to both tail corners, so the tail swings up and down while its
        // height stays 0.9 s.
        double wag = sin(t * 2 * M_PI) * 0.35;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The unequal scale turns the circle into an ellipse, 0.7 s by 0.385 s in half-axes. The
        // tail starts at 0.6 s, inside that outline, so no gap opens between them.
        cairo_scale(cr, s, s * 0.55);
        cairo_arc(cr, 0, 0, 0.7, 0, 2 * M_PI);
        cairo_restore(cr);
        ArtSet(cr, c);
        cairo_fill(cr);
        cairo_move_to(cr, cx - s * 0.6, cy);
        cairo_line_to(cr, cx - s, cy - s * (0.45 + wag));
        cairo_line_to(cr, cx - s, cy + s * (0.45 - wag));
        cairo_close_path(cr);
        ArtSet(cr, c.Darker(0.2));
        cairo_fill(cr);
        cairo_arc(cr, cx + s * 0.35, cy - s * 0.08, s * 0.09, 0, 2 * M_PI);
        ArtSet(cr, st.Colour("ink"));
        cairo_fill(cr);
    } else if (kind == "leaf") {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, sin(t * 2 * M_PI) * 0.4);
        cairo_move_to(cr, 0, -s);
        cairo_curve_to(cr, s * 0.8, -s * 0.4, s * 0.6, s * 0.6, 0, s);
        cairo_curve_to(cr, -s * 0.6, s * 0.6, -s * 0.8, -s * 0.4, 0, -s);
        ArtSet(cr, c);
        cairo_fill_preserve(cr);
        ArtSet(cr, c.Darker(0.4));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // The midrib reuses the outline's colour and width, and is drawn before the restore so
        // that it rocks with the leaf.
        cairo_move_to(cr, 0, -s * 0.9);
        cairo_line_to(cr, 0, s * 0.9);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else if (kind == "bird") {
        // The flap moves the wing tips alone: at 1 they are 0.4 s above the centre, at -1 as far
        // below, while the body point stays put.
        double flap = sin(t * 2 * M_PI);
        cairo_move_to(cr, cx - s, cy - s * 0.4 * flap);
        cairo_curve_to(cr, cx - s * 0.5, cy - s * 0.5, cx - s * 0.2, cy - s * 0.2, cx, cy + s * 0.1);
        cairo_curve_to(cr, cx + s * 0.2, cy - s * 0.2, cx + s * 0.5, cy - s * 0.5, cx + s, cy - s * 0.4 * flap);
        ArtSet(cr, c);
        cairo_set_line_width(cr, 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    } else {
        // Any kind not matched above lands here too. The half sine swells once, from 0 at t = 0 to
        // 1 at t = 0.5 and back, driving the halo's alpha and the star's size and brightness
        // together.
        double k = sin(t * M_PI);
        cairo_arc(cr, cx, cy, s, 0, 2 * M_PI);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, s);
        cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.3 + 0.6 * k);
        cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference to the pattern, so this releases just the one taken
        // at creation.
        cairo_pattern_destroy(p);
        ArtStarPath(cr, cx, cy, s * (0.4 + 0.5 * k), s * 0.12, 4, t);
        ArtSet(cr, { 1, 1, 1, 0.5 + 0.5 * k });
        cairo_fill(cr);
    }
    return true;
}

// A theme's top band (opaque, 1024 wide): its sky or wall with a decorated lower edge.
bool ArtRecipeBand(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour a = job.Col("top", "paper"), b = job.Col("bottom", "wood");
    ArtVerticalGradient(cr, 0, job.h, a, b);
    cairo_paint(cr);
    std::string deco = job.Str("deco", "");
    // Stars and leaves draw their values from this one sequence, so adding or removing a draw
    // changes the ones that follow. Waves and bunting don't use it.
    CSynthRandom r((unsigned)job.Num("seed", 5));
    if (deco == "stars") {
        for (int i = 0; i < 80; ++i) {
            double s = 1 + r.Unit() * 3;
            ArtStarPath(cr, r.Unit() * job.w, r.Unit() * job.h * 0.9, s, s * 0.35, 4, 0);
            ArtSet(cr, { 1, 1, 0.9, 0.3 + r.Unit() * 0.7 });
            cairo_fill(cr);
        }
        cairo_arc(cr, 900, 50, 30, 0, 2 * M_PI);
        ArtSet(cr, { 1, 0.97, 0.85, 1 });
        cairo_fill(cr);
        // A second disc, shifted 12 right and 8 up, covers part of the moon and leaves a crescent.
        // It sticks out past the moon's edge, hence a colour mixed from the band's own gradient.
        cairo_arc(cr, 912, 42, 26, 0, 2 * M_PI);
        ArtSet(cr, a.Mix(b, 0.3));
        cairo_fill(cr);
    } else if (deco == "waves") {
        for (int row = 0; row < 3; ++row) {
            // Rows are painted back to front at 46, 30 and 14 pixels above the bottom, with less
            // white mixed in as they come nearer. The 1.3 phase step keeps their crests from
            // lining up.
            double base = job.h - 46 + row * 16;
            cairo_move_to(cr, 0, job.h);
            for (double x = 0; x <= job.w; x += 8)
                cairo_line_to(cr, x, base + 6 * sin(x / 40.0 + row * 1.3));
            cairo_line_to(cr, job.w, job.h);
            cairo_close_path(cr);
            ArtSet(cr, st.Colour("teal").Mix(st.Colour("white"), 0.35 - row * 0.12).Alpha(0.85));
            cairo_fill(cr);
        }
    } else if (deco == "leaves") {
        for (int i = 0; i < 60; ++i) {
            double x = r.Unit() * job.w, y = job.h - r.Unit() * 50, s = 8 + r.Unit() * 14;
            cairo_save(cr);
            cairo_translate(cr, x, y);
            cairo_rotate(cr, r.Bipolar() * 1.2);
            cairo_move_to(cr, 0, -s);
            cairo_curve_to(cr, s * 0.7, -s * 0.3, s * 0.5, s * 0.5, 0, s);
            cairo_curve_to(cr, -s * 0.5, s * 0.5, -s * 0.7, -s * 0.3, 0, -s);
            ArtSet(cr, st.Colour("green").Mix(st.Colour("yellow"), r.Unit() * 0.4).Darker(r.Unit() * 0.3));
            cairo_fill(cr);
            cairo_restore(cr);
        }
    } else {
        // Bunting across a paper wall.
        static const char* kFlags[] = { "red", "yellow", "teal", "orange", "blue", "green" };
        cairo_move_to(cr, 0, 20);
        for (double x = 0; x <= job.w; x += 16)
            cairo_line_to(cr, x, 20 + 18 * sin(x / job.w * M_PI * 3));
        ArtSet(cr, { 0.4, 0.3, 0.2, 0.8 });
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        for (int i = 0; i < 24; ++i) {
            // The height repeats the string's formula, so the two must change together or the
            // flags come off the string. Flags are 28 wide and 42 apart; the last is centred at
            // 986, inside the 1024 width.
            double x = 20 + i * 42.0, y = 20 + 18 * sin(x / job.w * M_PI * 3);
            cairo_move_to(cr, x - 14, y);
            cairo_line_to(cr, x + 14, y);
            cairo_line_to(cr, x, y + 30);
            cairo_close_path(cr);
            ArtSet(cr, st.Colour(kFlags[i % 6]));
            cairo_fill(cr);
        }
    }
    // The phrase's category and credit are white lines across the top middle: a dark ribbon hangs
    // there so they read over any decoration.
    {
        // The ribbon is centred on 512, half the band's fixed width. In this block r is the corner
        // radius and hides the random generator.
        double x0 = 236, x1 = 788, y1 = 38, r = 10;
        cairo_new_sub_path(cr);
        cairo_move_to(cr, x0, 0);
        cairo_line_to(cr, x1, 0);
        cairo_line_to(cr, x1, y1 - r);
        cairo_arc(cr, x1 - r, y1 - r, r, 0, M_PI / 2);
        cairo_line_to(cr, x0 + r, y1);
        cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
        cairo_close_path(cr);
        // The shadow goes down before the ribbon's fill so that it lies beneath; the fill and the
        // stroke then use the same path.
        ArtShadow(cr, 0, 3, 4, 0.35);
        ArtVerticalGradient(cr, 0, y1, b.Darker(0.45).Alpha(0.92), b.Darker(0.6).Alpha(0.92));
        cairo_fill_preserve(cr);
        ArtSet(cr, { 1, 1, 1, 0.3 });
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // Every band ends in a shaded lip so the play screen's rail meets it cleanly.
    cairo_rectangle(cr, 0, job.h - 6, job.w, 6);
    ArtVerticalGradient(cr, job.h - 6, job.h, { 0, 0, 0, 0 }, { 0, 0, 0, 0.35 });
    cairo_fill(cr);
    return true;
}

// A theme's seamless bottom tile: a base colour with a pattern drawn with wrap-around, so the edges
// match when tiled.
bool ArtRecipeThemeTile(cairo_t* cr, const ArtJob& job)
{
    const CArtStyle& st = *job.pStyle;
    ArtColour base = job.Col("color", "wood");
    ArtSet(cr, base);
    cairo_paint(cr);
    std::string pat = job.Str("pattern", "dots");
    CSynthRandom r((unsigned)job.Num("seed", 3));
    double W = job.w, H = job.h;
    for (int i = 0; i < (int)job.Num("count", 40); ++i) {
        // Position, size, tint and bend are drawn once per motif, before the copies are made.
        // Drawing inside the copy loops would make the pieces at opposite edges differ and break
        // the seam. With the defaults, a size draw of 0.5 gives s = 11.
        double x = r.Unit() * W, y = r.Unit() * H, s = job.Num("min", 6) + r.Unit() * job.Num("spread", 10);
        ArtColour c = base.Mix(st.Colour(job.Str("accent", "white")), 0.12 + r.Unit() * 0.2);
        double a = r.Bipolar();
        // Nine copies are tried, one tile apart, so a motif cut by one edge reappears at the
        // opposite one. With W = 256, x = 250 and s = 10, the copies at 250 and -6 are drawn and
        // the one at 506 is skipped.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                double px = x + dx * W, py = y + dy * H;
                // The margin of 3 s matches the widest motif, the plank grain, which reaches 3 s
                // either side. A pattern reaching further would be dropped while still partly
                // visible, leaving a seam.
                if (px < -3 * s || px > W + 3 * s || py < -3 * s || py > H + 3 * s)
                    continue;
                if (pat == "planks") {
                    cairo_move_to(cr, px - s * 3, py);
                    // The two control points move in opposite directions by a, giving a shallow S
                    // whose ends stay level; a = 0 gives a straight line.
                    cairo_curve_to(cr, px - s, py + s * 0.3 * a, px + s, py - s * 0.3 * a, px + s * 3, py);
                    ArtSet(cr, c.Alpha(0.5));
                    cairo_set_line_width(cr, 1 + s * 0.1);
                    cairo_stroke(cr);
                } else if (pat == "stars") {
                    ArtStarPath(cr, px, py, s * 0.4, s * 0.14, 4, a);
                    ArtSet(cr, c);
                    cairo_fill(cr);
                } else if (pat == "leaves") {
                    cairo_save(cr);
                    cairo_translate(cr, px, py);
                    cairo_rotate(cr, a * 3);
                    cairo_move_to(cr, 0, -s);
                    cairo_curve_to(cr, s * 0.7, -s * 0.3, s * 0.5, s * 0.5, 0, s);
                    cairo_curve_to(cr, -s * 0.5, s * 0.5, -s * 0.7, -s * 0.3, 0, -s);
                    ArtSet(cr, c);
                    cairo_fill(cr);
                    cairo_restore(cr);
                } else if (pat == "waves") {
                    cairo_move_to(cr, px - s * 2, py);
                    // A rise then a dip, joined at 0.2 s right of centre, run from -2 s to 2.4 s
                    // and so stay within the skip margin.
                    cairo_curve_to(cr, px - s, py - s * 0.6, px, py - s * 0.6, px + s * 0.2, py);
                    cairo_curve_to(cr, px + s, py + s * 0.6, px + s * 1.6, py + s * 0.6, px + s * 2.4, py);
                    ArtSet(cr, c.Alpha(0.7));
                    cairo_set_line_width(cr, 2);
                    cairo_stroke(cr);
                } else {
                    // Dots also serve for any pattern name not matched above.
                    cairo_arc(cr, px, py, s * 0.35, 0, 2 * M_PI);
                    ArtSet(cr, c);
                    cairo_fill(cr);
                }
            }
    }
    return true;
}

// SPDX-License-Identifier: MIT
#include "canvas/step_png.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "canvas/line.h"
#include "canvas/stage_palette.h"
#include "core/failure.h"

namespace mirador {

namespace {

// The next code point of UTF-8 text from i, U+FFFD for a byte that starts none.
std::uint32_t next_code_point(const std::string& s, std::size_t& i)
{
    const auto b = static_cast<unsigned char>(s[i]);
    // How many continuation bytes the lead byte announces: 110xxxxx one, 1110xxxx two, 11110xxx
    // three; -1 for a byte that cannot start a character.
    const int more = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (more < 0 || i + static_cast<std::size_t>(more) >= s.size()) {
        ++i;
        return 0xfffd;
    }
    // Keeps the lead byte's payload bits: 5, 4 or 3 of them for 1, 2 or 3 further bytes. C3 A9
    // gives 3, then 3 << 6 | 0x29 = 0xE9.
    std::uint32_t c = more == 0 ? b : b & (0x3fU >> more);
    for (int k = 1; k <= more; ++k) {
        const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n >> 6) != 2) {
            // Skips the lead byte alone, so the byte that broke the sequence is read afresh: C3 41
            // gives U+FFFD, then 'A'.
            ++i;
            return 0xfffd;
        }
        c = (c << 6) | (n & 0x3fU);
    }
    i += static_cast<std::size_t>(more) + 1;
    return c;
}

// Owns the FreeType library and the one face opened in it for as long as an image is drawn.
// Copying is deleted because two owners would release the same handles twice.
struct Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Library()
    {
        if (FT_Init_FreeType(&library) != 0) throw Failure("FreeType could not start");
        if (FT_New_Face(library, stage_font_path().c_str(), 0, &face) != 0) {
            // The destructor does not run for an object whose constructor throws, so the library
            // is released here by hand.
            FT_Done_FreeType(library);
            throw Failure("cannot read the labels' font " + stage_font_path());
        }
    }
    ~Library()
    {
        // The face goes first: closing the library destroys the faces still open in it, and the
        // handle would then be stale.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// Draws `text` with its baseline at (x, y) in `colour`, only inside the
// clip rectangle [x0, x1) x [y0, y1).
void draw_text(Image& image, FT_Face face, const std::string& text, int x, int y, ColourIndex colour, int x0, int y0,
               int x1, int y1)
{
    // With the clip rectangle cut to the image, the tests on px and py below also keep the pixel
    // index in range.
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image.width());
    y1 = std::min(y1, image.height());
    long pen = x;
    for (std::size_t i = 0; i < text.size();) {
        const std::uint32_t c = next_code_point(text, i);
        // A character that cannot be loaded is left out and the pen stays where it is.
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const long left = pen + g->bitmap_left;
        // bitmap_top counts upwards from the baseline while image rows count downwards, hence the
        // subtraction.
        const long top = y - g->bitmap_top;
        for (unsigned r = 0; r < bm.rows; ++r) {
            const long py = top + long(r);
            if (py < y0 || py >= y1) continue;
            const unsigned char* row = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col) {
                const long px = left + long(col);
                if (px < x0 || px >= x1) continue;
                // One bit per pixel, the leftmost in the highest bit: column 10 is byte 1, shifted
                // right by 5.
                if ((row[col / 8] >> (7 - col % 8)) & 1) {
                    image.pixels()[std::size_t(py) * std::size_t(image.width()) + std::size_t(px)] = colour;
                }
            }
        }
        // The advance is in 64ths of a pixel; adding 32 rounds it to the nearest whole one, so 410
        // (6.4 pixels) moves the pen by 6.
        pen += (g->advance.x + 32) >> 6;
    }
}

void fill_box(Image& image, int x, int y, int w, int h, ColourIndex colour)
{
    for (int r = std::max(0, y); r < std::min(image.height(), y + h); ++r) {
        for (int c = std::max(0, x); c < std::min(image.width(), x + w); ++c) {
            image.pixels()[std::size_t(r) * std::size_t(image.width()) + std::size_t(c)] = colour;
        }
    }
}

}  // namespace

const std::string& stage_font_path()
{
    static const std::string path = MIRADOR_LABEL_FONT;
    return path;
}

Image step_image(const StepPicture& p)
{
    std::vector<Rgb> palette = stage_palette();
    palette.push_back(kStageTextColour);
    // The text's colour was appended last, so its index follows those of the kinds.
    const auto text_colour = static_cast<ColourIndex>(palette.size() - 1);
    const Library font;
    if (FT_Set_Pixel_Sizes(font.face, 0, static_cast<FT_UInt>(p.font_size)) != 0) {
        throw Failure("cannot size the labels' font");
    }
    Image image(p.width, p.total_height(), palette);
    for (const StageLine& l : p.lines) draw_wide_line(image, l.from, l.to, stage_pen(l.kind), p.line_width);
    // Nothing of the drawing spills into the band.
    fill_box(image, 0, p.height, p.width, p.band, 0);
    const int ascent = (1901 * p.font_size + 2047) / 2048;
    // Leaders are drawn in a pass of their own before the boxes, so a leader that crosses another
    // label's box is covered by it and the text stays readable.
    for (const PictureLabel& l : p.labels) {
        if (l.box.width == 0 || !l.box.leader) continue;
        draw_line(image, l.at, leader_end(l.box, l.at), text_colour);
    }
    for (const PictureLabel& l : p.labels) {
        const LabelBox& b = l.box;
        if (b.width == 0) continue;
        fill_box(image, b.x, b.y, b.width, b.height, 0);
        // The text starts 1 pixel inside the box, and its baseline lies a further `ascent` down;
        // the clip keeps glyphs from running out of the box.
        draw_text(image, font.face, l.text, b.x + 1, b.y + 1 + ascent, text_colour, b.x, b.y, b.x + b.width,
                  b.y + b.height);
    }
    // The rule between drawing and legend takes the band's first row. Without a band that row is
    // outside the image, hence the test on p.band.
    for (int x = 0; x < p.width && p.band > 0; ++x) {
        image.pixels()[std::size_t(p.height) * std::size_t(p.width) + std::size_t(x)] = stage_pen(SegmentKind::ClippedAway);
    }
    const int swatch = p.font_size * 3 / 2;
    for (const LegendEntry& e : p.legend) {
        const int mid = e.y - p.font_size / 3;
        draw_wide_line(image, {e.x, mid}, {e.x + swatch, mid}, stage_pen(e.kind), p.line_width);
        // The clip begins one row below the rule, so that tall glyphs cannot break it.
        draw_text(image, font.face, e.text, e.x + swatch + p.font_size / 2, e.y, stage_pen(e.kind), 0, p.height + 1,
                  p.width, p.total_height());
    }
    return image;
}

}  // namespace mirador

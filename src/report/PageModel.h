#pragma once
#include "report/ReportDef.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

// The result of a report run: pages of positioned items, in points from the paper's top left
// corner. Drawing (report/Render.h) and tests read it; nothing in it depends on a device.
namespace report {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

// The font of a text, shared by every text set in it: a page model of thousands of pages holds
// one copy of each font, not one a text. Reads as the FontDef it refers to (Arial 10 by default).
class FontRef {
public:
    FontRef();
    FontRef(const FontDef& f) : p_(std::make_shared<const FontDef>(f)) {}  // NOLINT: a font is a font reference
    FontRef(std::shared_ptr<const FontDef> f) : p_(std::move(f)) {}        // NOLINT
    const FontDef& operator*() const { return *p_; }
    const FontDef* operator->() const { return p_.get(); }
    operator const FontDef&() const { return *p_; }                        // NOLINT
private:
    std::shared_ptr<const FontDef> p_;
};

struct TextItem {
    Rect rect;
    std::string text;   // Windows-1252; lines already broken where the object wraps ("\n")
    FontRef font;
    Align align = Align::Left;
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0.5;
};

struct BoxItem {
    Rect rect;
    double width = 0.5;
    std::string fill;   // "#rrggbb" or empty
};

struct PictureItem {
    Rect rect;
    std::string path;   // the picture file, found beside the report
};

using Item = std::variant<TextItem, LineItem, BoxItem, PictureItem>;

struct Page {
    std::vector<Item> items;
    // The texts of the page in the order they were laid out.
    std::vector<std::string> texts() const;
};

struct PageModel {
    std::string title;       // the report's title
    double width = 612, height = 792;
    std::vector<Page> pages;
    std::size_t records = 0; // records that passed the selection
    // Each text the run cut to its box (characters past its right edge, lines below it, a number
    // shown as "###"): "FILE, line N: the whole text", for the checks of the shipped files.
    std::vector<std::string> cuts;

    // Every text of every page, page by page.
    std::vector<std::string> texts() const;
    // The 1-based page on which text first stands (an item whose text equals it), 0 when none.
    int pageOf(const std::string& text) const;
};

} // namespace report

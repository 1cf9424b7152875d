#pragma once
#include "report/ReportDef.h"

#include <string>
#include <variant>
#include <vector>

// The result of a report run: pages of positioned items, in points from the paper's top left
// corner. Drawing (report/Render.h) and tests read it; nothing in it depends on a device.
namespace report {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

struct TextItem {
    Rect rect;
    std::string text;   // Windows-1252; lines already broken where the object wraps ("\n")
    FontDef font;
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

    // Every text of every page, page by page.
    std::vector<std::string> texts() const;
    // The 1-based page on which text first stands (an item whose text equals it), 0 when none.
    int pageOf(const std::string& text) const;
};

} // namespace report

#include "report/Render.h"
#include "base/Text1252.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <zlib.h>

namespace report {
namespace {

QString toQString(std::string_view cp1252) { return QString::fromStdString(base::cp1252::toUtf8(cp1252)); }

// Text is measured on a 720 dpi image: ten device pixels to the point, finer than any hinting
// the screen would add.
constexpr double MeasureDpi = 720;

const QFontMetricsF& metrics(const FontDef& f) {
    // Kept for the life of the program: Qt font objects must not be destroyed after the
    // application object, which static destructors would do.
    static auto& cache = *new std::map<std::string, QFontMetricsF>;
    static QImage& device = *[] {
        auto* img = new QImage(1, 1, QImage::Format_RGB32);
        img->setDotsPerMeterX(static_cast<int>(MeasureDpi / 0.0254 + 0.5));
        img->setDotsPerMeterY(static_cast<int>(MeasureDpi / 0.0254 + 0.5));
        return img;
    }();
    std::string key = f.family + '\x1f' + std::to_string(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "") +
                      (f.monospace ? "m" : "");
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, QFontMetricsF(qtFont(f), &device)).first;
    return it->second;
}

double widthOf(const FontDef& f, std::string_view text) {
    return metrics(f).horizontalAdvance(toQString(text)) * 72.0 / MeasureDpi;
}

QImage picture(const std::string& path) {
    static auto& cache = *new QHash<QString, QImage>;
    QString p = QString::fromStdString(path);
    auto it = cache.find(p);
    if (it == cache.end()) it = cache.insert(p, QImage(p));
    return *it;
}

} // namespace

QFont qtFont(const FontDef& f) {
    QFont q(QString::fromStdString(base::cp1252::toUtf8(f.family)));
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    if (f.monospace) {
        q.setStyleHint(QFont::Monospace);
        q.setFixedPitch(true);
    }
    return q;
}

double textWidth(const FontDef& f, std::string_view text) { return widthOf(f, text); }

double lineHeight(const FontDef& f) { return metrics(f).lineSpacing() * 72.0 / MeasureDpi; }

std::vector<std::string> wrapText(const FontDef& f, std::string_view text, double width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find_first_of("\r\n", start);
        std::string_view para = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // Greedy filling, word by word.
        std::string line;
        std::size_t i = 0;
        bool any = false;
        while (i <= para.size()) {
            std::size_t sp = para.find(' ', i);
            std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
            std::string candidate = line.empty() && !any ? std::string(word) : line + " " + std::string(word);
            if (any && widthOf(f, candidate) > width + 0.01) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            any = true;
            if (sp == std::string_view::npos) break;
            i = sp + 1;
        }
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

void paintPage(QPainter& painter, const Page& page, double ppp) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpiY = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    auto rect = [&](const Rect& r) { return QRectF(r.x * ppp, r.y * ppp, r.w * ppp, r.h * ppp); };
    for (const auto& item : page.items) {
        if (auto* t = std::get_if<TextItem>(&item)) {
            QFont f = qtFont(t->font);
            // The font's points are resolved against the device's resolution; the model's points
            // are mapped by ppp. Scale the size so both agree on any device.
            f.setPointSizeF(t->font->size * ppp * 72.0 / dpiY);
            painter.setFont(f);
            painter.setPen(Qt::black);
            int align = t->align == Align::Right ? Qt::AlignRight : t->align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft;
            painter.drawText(rect(t->rect), align | Qt::AlignTop | Qt::TextDontClip, toQString(t->text));
        } else if (auto* l = std::get_if<LineItem>(&item)) {
            QPen pen(Qt::black);
            pen.setWidthF(std::max(0.1, l->width) * ppp);
            painter.setPen(pen);
            painter.drawLine(QPointF(l->x1 * ppp, l->y1 * ppp), QPointF(l->x2 * ppp, l->y2 * ppp));
        } else if (auto* b = std::get_if<BoxItem>(&item)) {
            QPen pen(Qt::black);
            pen.setWidthF(b->width * ppp);
            painter.setPen(b->width > 0 ? pen : QPen(Qt::NoPen));
            QColor fill(QString::fromStdString(b->fill));
            painter.setBrush(!b->fill.empty() && fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
            painter.drawRect(rect(b->rect));
            painter.setBrush(Qt::NoBrush);
        } else if (auto* p = std::get_if<PictureItem>(&item)) {
            QImage img = picture(p->path);
            if (img.isNull()) continue;
            QRectF target = rect(p->rect);
            QSizeF size = QSizeF(img.size()).scaled(target.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(target.topLeft(), size), img);
        }
    }
    painter.restore();
}

void paintPages(QPagedPaintDevice& device, const PageModel& model, int from, int to) {
    int last = static_cast<int>(model.pages.size());
    if (from < 1) from = 1;
    if (to <= 0 || to > last) to = last;
    QPainter painter;
    if (!painter.begin(&device)) throw ReportError("the report cannot be printed: the printer did not start");
    const double ppp = device.logicalDpiX() / 72.0;
    for (int i = from; i <= to; ++i) {
        if (i > from) device.newPage();
        paintPage(painter, model.pages[static_cast<std::size_t>(i - 1)], ppp);
    }
    painter.end();
}

namespace {

// The PDF file written directly, page by page, without a painter: texts in the standard PDF
// faces (Helvetica, Times, Courier) in Windows-1252 (the PDF's WinAnsiEncoding, byte for byte),
// each face carrying the advance widths the layout measured its texts with, so that every text
// ends where the layout put it; lines and boxes as path operators. A page's content is built,
// compressed and written before the next one, so only the page model stays in memory.
class PdfFile {
public:
    explicit PdfFile(const std::string& path) : path_(path), out_(std::fopen(path.c_str(), "wb")) {
        if (!out_) throw ReportError("the file " + path + " cannot be written");
        std::setvbuf(out_, nullptr, _IOFBF, 1 << 16);
        put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    }
    ~PdfFile() {
        if (out_) std::fclose(out_);
    }

    void write(const PageModel& model) {
        // 1 catalog, 2 page tree, 3 resources, 4 info; pages and faces follow.
        next_ = 5;
        for (const Page& page : model.pages) writePage(page, model.width, model.height);
        if (model.pages.empty()) writePage(Page{}, model.width, model.height);
        std::string fonts;
        for (auto& [key, face] : faces_) {
            const int obj = next_++;
            fonts += "/F" + std::to_string(face.index) + " " + std::to_string(obj) + " 0 R ";
            std::string widths;
            for (int c = 32; c < 256; ++c) widths += std::to_string(face.widths[static_cast<std::size_t>(c)]) + (c % 16 == 15 ? "\n" : " ");
            object(obj, "<< /Type /Font /Subtype /Type1 /BaseFont /" + face.base +
                            " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 /Widths [" + widths + "] >>");
        }
        object(3, "<< /Font << " + fonts + ">> /ProcSet [/PDF /Text] >>");
        std::string kids;
        for (int k : pageObjects_) kids += std::to_string(k) + " 0 R ";
        object(2, "<< /Type /Pages /Count " + std::to_string(pageObjects_.size()) + " /Kids [" + kids + "] >>");
        object(4, "<< /Title " + literal(model.title) + " /Creator (Quorvane) /Producer (Quorvane) >>");
        object(1, "<< /Type /Catalog /Pages 2 0 R >>");
        const long xref = offset_;
        std::string x = "xref\n0 " + std::to_string(next_) + "\n0000000000 65535 f \n";
        for (int k = 1; k < next_; ++k) {
            char line[32];
            std::snprintf(line, sizeof line, "%010ld 00000 n \n", offsets_[k]);
            x += line;
        }
        put(x);
        put("trailer\n<< /Size " + std::to_string(next_) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
        const bool failed = std::ferror(out_) != 0;
        const bool closed = std::fclose(out_) == 0;
        out_ = nullptr;
        if (failed || !closed) throw ReportError("the file " + path_ + " cannot be written");
    }

    void discard() {
        if (out_) std::fclose(out_);
        out_ = nullptr;
        std::remove(path_.c_str());
    }

private:
    struct Face {
        int index = 0;
        std::string base;
        std::array<int, 256> widths{};   // thousandths of the size
        double ascent = 0;               // points at size 1
        double lineHeight = 0;
    };

    Face& face(const FontDef& f) {
        std::string key = f.family + '\x1f' + (f.bold ? "b" : "") + (f.italic ? "i" : "") + (f.monospace ? "m" : "");
        auto it = faces_.find(key);
        if (it != faces_.end()) return it->second;
        Face face;
        face.index = static_cast<int>(faces_.size()) + 1;
        QString family = QString::fromStdString(f.family).toLower();
        const bool mono = f.monospace || family.contains("courier") || family.contains("mono");
        const bool serif = !mono && (family.contains("times") || family.contains("roman") ||
                                     (family.contains("serif") && !family.contains("sans")) || family.contains("georgia"));
        const char* styles[4][3] = {{"Helvetica", "Times-Roman", "Courier"},
                                    {"Helvetica-Bold", "Times-Bold", "Courier-Bold"},
                                    {"Helvetica-Oblique", "Times-Italic", "Courier-Oblique"},
                                    {"Helvetica-BoldOblique", "Times-BoldItalic", "Courier-BoldOblique"}};
        face.base = styles[(f.bold ? 1 : 0) + (f.italic ? 2 : 0)][mono ? 2 : serif ? 1 : 0];
        // Widths as the layout measures: at 100 points, per character.
        FontDef big = f;
        big.size = 100;
        big.underline = false;
        const QFontMetricsF& m = metrics(big);
        for (int c = 32; c < 256; ++c) {
            const char ch = static_cast<char>(c);
            face.widths[static_cast<std::size_t>(c)] =
                static_cast<int>(std::lround(m.horizontalAdvance(toQString(std::string_view(&ch, 1))) * 72.0 / MeasureDpi * 10));
        }
        face.ascent = m.ascent() * 72.0 / MeasureDpi / 100;
        face.lineHeight = m.lineSpacing() * 72.0 / MeasureDpi / 100;
        return faces_.emplace(key, face).first->second;
    }

    static void num(std::string& s, double v) {
        char buf[40];
        auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 100) / 100, std::chars_format::fixed, 2);
        char* end = r.ptr;
        while (end > buf && end[-1] == '0') --end;
        if (end > buf && end[-1] == '.') --end;
        if (end == buf || (end - buf == 1 && buf[0] == '-')) { s += '0'; return; }
        s.append(buf, end);
    }

    static std::string literal(std::string_view text) {
        std::string s = "(";
        for (char ch : text) {
            auto c = static_cast<unsigned char>(ch);
            if (ch == '(' || ch == ')' || ch == '\\') { s += '\\'; s += ch; }
            else if (c < 32) s += ' ';
            else s += ch;
        }
        return s + ")";
    }

    void text(std::string& s, const TextItem& t, double pageH) {
        Face& f = face(t.font);
        const double size = t.font->size;
        const double lh = lineHeight(t.font);
        double y = t.rect.y + f.ascent * size;
        std::size_t start = 0;
        for (;;) {
            std::size_t nl = t.text.find('\n', start);
            std::string_view line = std::string_view(t.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            double width = 0;
            for (char ch : line) {
                auto c = static_cast<unsigned char>(ch);
                width += (c < 32 ? f.widths[32] : f.widths[c]) * size / 1000.0;
            }
            double x = t.rect.x;
            if (t.align == Align::Right) x = t.rect.x + t.rect.w - width;
            else if (t.align == Align::Center) x = t.rect.x + (t.rect.w - width) / 2;
            if (!line.empty()) {
                s += "BT /F" + std::to_string(f.index) + ' ';
                num(s, size);
                s += " Tf 1 0 0 1 ";
                num(s, x);
                s += ' ';
                num(s, pageH - y);
                s += " Tm ";
                s += literal(line);
                s += " Tj ET\n";
                if (t.font->underline) {
                    num(s, std::max(0.3, size / 18));
                    s += " w ";
                    line2(s, x, y + size * 0.12, x + width, y + size * 0.12, pageH);
                }
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
            y += lh;
        }
    }

    static void line2(std::string& s, double x1, double y1, double x2, double y2, double pageH) {
        num(s, x1); s += ' '; num(s, pageH - y1); s += " m ";
        num(s, x2); s += ' '; num(s, pageH - y2); s += " l S\n";
    }

    void writePage(const Page& page, double pageW, double pageH) {
        std::string s;
        s.reserve(8192);
        for (const Item& item : page.items) {
            if (auto* t = std::get_if<TextItem>(&item)) {
                text(s, *t, pageH);
            } else if (auto* l = std::get_if<LineItem>(&item)) {
                num(s, std::max(0.1, l->width));
                s += " w ";
                line2(s, l->x1, l->y1, l->x2, l->y2, pageH);
            } else if (auto* b = std::get_if<BoxItem>(&item)) {
                QColor fill(QString::fromStdString(b->fill));
                auto rect = [&] {
                    num(s, b->rect.x); s += ' '; num(s, pageH - b->rect.y - b->rect.h); s += ' ';
                    num(s, b->rect.w); s += ' '; num(s, b->rect.h); s += " re ";
                };
                if (!b->fill.empty() && fill.isValid()) {
                    s += "q ";
                    num(s, fill.redF()); s += ' '; num(s, fill.greenF()); s += ' '; num(s, fill.blueF());
                    s += " rg ";
                    rect();
                    s += "f Q\n";
                }
                if (b->width > 0) {
                    num(s, b->width);
                    s += " w ";
                    rect();
                    s += "S\n";
                }
            }
        }
        // Compressed quickly: most of a listing's bytes are the same operators over and over.
        uLongf size = compressBound(static_cast<uLong>(s.size()));
        std::string z(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(s.data()), static_cast<uLong>(s.size()), 1) != Z_OK)
            throw ReportError("the file " + path_ + " cannot be written");
        z.resize(size);
        const int content = next_++;
        begin(content);
        put("<< /Length " + std::to_string(z.size()) + " /Filter /FlateDecode >>\nstream\n");
        put(z);
        put("\nendstream\nendobj\n");
        const int pageObj = next_++;
        std::string box;
        box += "[0 0 ";
        num(box, pageW);
        box += ' ';
        num(box, pageH);
        box += ']';
        object(pageObj, "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources 3 0 R /Contents " + std::to_string(content) + " 0 R >>");
        pageObjects_.push_back(pageObj);
    }

    void begin(int obj) {
        if (offsets_.size() <= static_cast<std::size_t>(obj)) offsets_.resize(static_cast<std::size_t>(obj) + 1, 0);
        offsets_[static_cast<std::size_t>(obj)] = offset_;
        put(std::to_string(obj) + " 0 obj\n");
    }
    void object(int obj, const std::string& body) {
        begin(obj);
        put(body);
        put("\nendobj\n");
    }
    void put(std::string_view bytes) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) throw ReportError("the file " + path_ + " cannot be written");
        offset_ += static_cast<long>(bytes.size());
    }

    std::string path_;
    std::FILE* out_ = nullptr;
    long offset_ = 0;
    int next_ = 5;
    std::vector<long> offsets_;
    std::vector<int> pageObjects_;
    std::map<std::string, Face> faces_;
};

bool hasPictures(const PageModel& model) {
    for (const Page& p : model.pages)
        for (const Item& item : p.items)
            if (std::holds_alternative<PictureItem>(item)) return true;
    return false;
}

} // namespace

void writePdf(const PageModel& model, const std::string& path) {
    if (!hasPictures(model)) {
        PdfFile pdf(path);
        try {
            pdf.write(model);
        } catch (const ReportError&) {
            pdf.discard();  // no half-written file
            throw;
        }
        return;
    }
    // Pictures go through the painter, which embeds them.
    QString file = QString::fromStdString(path);
    QPdfWriter writer(file);
    writer.setResolution(600);
    writer.setTitle(toQString(model.title));
    writer.setCreator(QStringLiteral("Quorvane"));
    bool landscape = model.width > model.height;
    QPageSize size(landscape ? QSizeF(model.height, model.width) : QSizeF(model.width, model.height), QPageSize::Point,
                   QString(), QPageSize::ExactMatch);
    writer.setPageLayout(QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) throw ReportError("the file " + path + " cannot be written");
    const double ppp = writer.resolution() / 72.0;
    for (std::size_t i = 0; i < model.pages.size(); ++i) {
        if (i > 0) writer.newPage();
        paintPage(painter, model.pages[i], ppp);
    }
    if (model.pages.empty()) painter.drawPoint(0, 0);
    painter.end();
    if (!QFileInfo(file).exists()) throw ReportError("the file " + path + " cannot be written");
}

} // namespace report

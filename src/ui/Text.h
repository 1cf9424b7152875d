#pragma once
#include <QString>
#include <string>
#include <string_view>

// Conversion between the program's Windows-1252 strings and Qt's QString, at the widget.
namespace ui {

QString toQ(std::string_view cp1252);
// Characters Windows-1252 cannot hold become '?'; *lossless tells whether any did.
std::string fromQ(const QString& s, bool* lossless = nullptr);

} // namespace ui

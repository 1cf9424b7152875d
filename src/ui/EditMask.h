#pragma once
#include <string>
#include <string_view>
#include <vector>

// Edit masks in the program's notation: "!99/99/0000;1;_" is a mask, whether its literals are
// stored with the text (1) or not (0), and the character that shows an empty position.
//   0 digit required      9 digit optional       # digit, sign or blank optional
//   L letter required     l letter optional      A letter or digit required   a ... optional
//   C any character req.  c ... optional         > upper case from here  < lower case  <> neither
//   \ the next character is a literal            !  optional positions left empty come first
// Anything else is a literal. The control itself is a QLineEdit with the translated input mask.
namespace ui {

class EditMask {
public:
    enum class Slot { Literal, Required, Optional };

    EditMask() = default;
    static EditMask parse(std::string_view mask);

    bool empty() const { return slots_.empty(); }
    // The mask for QLineEdit::setInputMask, blank character included ("99/99/0000;_").
    const std::string& qtMask() const { return qtMask_; }
    bool saveLiterals() const { return saveLiterals_; }
    char blank() const { return blank_; }
    bool leadingBlanks() const { return leadingBlanks_; }
    const std::vector<Slot>& positions() const { return slots_; }

    // On the text a masked control shows (the blank character in empty positions):
    // every non-literal position empty,
    bool isBlank(std::string_view shown) const;
    // every required position filled,
    bool isComplete(std::string_view shown) const;
    // and the text as stored: empty positions become blanks, literals kept or dropped.
    std::string value(std::string_view shown) const;
    // The shown text of a stored value (the inverse of value()).
    std::string shownText(std::string_view stored) const;

private:
    std::string qtMask_;
    bool saveLiterals_ = true;
    char blank_ = '_';
    bool leadingBlanks_ = false;
    std::vector<Slot> slots_;
    std::vector<char> literal_;
};

} // namespace ui

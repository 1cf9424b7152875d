#pragma once
// A one-line edit that upper-cases what is typed (Windows-1252 case mapping), as the user-name
// and password boxes do. Characters Windows-1252 cannot hold are refused as they are typed.
#include <QLineEdit>

#include <string>

namespace core {

class UpperEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit UpperEdit(const QString& objectName, QWidget* parent = nullptr);
    // The text in the program's form (Windows-1252).
    std::string value() const;

private:
    void upperCase(const QString& typed);
};

} // namespace core

class QPushButton;
namespace ui {
class ModalWindow;
}

namespace core {

// The body of the two password dialogs: the upper-case Password edit shown as "*", an OK
// button (the default) and a Cancel button that closes with mrCancel.
void LayOutPasswordDialog(ui::ModalWindow* dialog, UpperEdit*& password, QPushButton*& ok, QPushButton*& cancel);

} // namespace core

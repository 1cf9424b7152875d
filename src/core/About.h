#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

// Help > About: the program version, how the data module is connected and to which folder,
// and the product's web address.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QLabel* Version = nullptr;
    QLabel* myConnectionType = nullptr;
    QLabel* myDirectory = nullptr;
    QLabel* lblLink = nullptr;
    QPushButton* OKButton = nullptr;

    void FormCreate();
    void lblLinkClick();

    // The product's web address behind the link (the setting "Links/Product").
    static QString ProductAddress();
};

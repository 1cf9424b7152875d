#include "core/About.h"

#include "core/DataMod.h"
#include "ui/Prompt.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(QStringLiteral("Quorvane"), this);
    product->setObjectName(QStringLiteral("ProductName"));
    QFont f = product->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    product->setFont(f);
    Version = new QLabel(this);
    Version->setObjectName(QStringLiteral("Version"));
    myConnectionType = new QLabel(this);
    myConnectionType->setObjectName(QStringLiteral("myConnectionType"));
    myDirectory = new QLabel(this);
    myDirectory->setObjectName(QStringLiteral("myDirectory"));
    lblLink = new QLabel(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    connect(lblLink, &QLabel::linkActivated, this, [this] { lblLinkClick(); });
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* w : {static_cast<QWidget*>(product), static_cast<QWidget*>(Version),
                       static_cast<QWidget*>(myConnectionType), static_cast<QWidget*>(myDirectory),
                       static_cast<QWidget*>(lblLink), static_cast<QWidget*>(OKButton)})
        layout->addWidget(w);
    FormCreate();
}

QString TAboutBox::ProductAddress()
{
    return QSettings().value(QStringLiteral("Links/Product"), QStringLiteral("https://www.quorvane.example/")).toString();
}

void TAboutBox::FormCreate()
{
    const bool connected = Data && Data->Connected();
    myConnectionType->setText(QStringLiteral("Connection Type: ") + (connected ? QStringLiteral("Local") : QString()));
    myDirectory->setText(QStringLiteral("Data Directory: ") +
                         (Data ? QString::fromStdString(Data->ConnectionPath()) : QString()));
    const QString address = ProductAddress();
    lblLink->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
}

void TAboutBox::lblLinkClick()
{
    if (!QDesktopServices::openUrl(QUrl(ProductAddress())))
        ui::prompt().warning(" Error Opening Link - Error # 0");
}

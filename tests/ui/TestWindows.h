#pragma once
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/Prompt.h"
#include "ui/Window.h"

namespace uitest {

// A dialog as the program builds them: an edit, OK (default, closes with mrOk unless the name
// is missing) and Cancel (the Esc key).
class TdlgSample : public ui::ModalWindow {
    Q_OBJECT
public:
    QLineEdit* edtName = new QLineEdit(this);
    QPushButton* OKBtn = new QPushButton(QStringLiteral("OK"), this);
    QPushButton* CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    int cancelClicks = 0;

    TdlgSample() {
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(edtName);
        lay->addWidget(OKBtn);
        lay->addWidget(CancelBtn);
        setDefaultButton(OKBtn);
        setCancelButton(CancelBtn);
        setButtonResult(OKBtn, ui::mrOk);
        setButtonResult(CancelBtn, ui::mrCancel);
        connect(OKBtn, &QPushButton::clicked, this, &TdlgSample::OKBtnClick);
        connect(CancelBtn, &QPushButton::clicked, this, [this] { ++cancelClicks; });
    }

    void OKBtnClick() {
        if (edtName->text().isEmpty()) {
            ui::prompt().warning("Please enter a name.");
            setModalResult(ui::mrNone);
        }
    }
};

class TfrmSample : public ui::MdiChild {
    Q_OBJECT
public:
    bool allowClose = true;

protected:
    bool canClose() override { return allowClose; }
};

class TfrmOther : public ui::MdiChild {
    Q_OBJECT
};

// A child that counts its activations, hooked as it is shown.
class TfrmActivated : public ui::MdiChild {
    Q_OBJECT
public:
    explicit TfrmActivated(OutsideArea outside = OutsideArea::Ignored) : outside_(outside) {}
    int activations = 0;

protected:
    void showEvent(QShowEvent* e) override {
        ui::MdiChild::showEvent(e);
        hookActivation([this] { ++activations; }, outside_);
    }

private:
    OutsideArea outside_;
};

} // namespace uitest

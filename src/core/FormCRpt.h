#pragma once
#include <QWidget>

// The report runner: it runs a report file with the caller's selection, sort and formulas and
// shows its pages in the preview window. The main window creates the one instance at start-up.
class TfrmCRpt : public QWidget {
public:
    explicit TfrmCRpt(QWidget* parent = nullptr) : QWidget(parent) { setObjectName(QStringLiteral("frmCRpt")); }
};

// The report runner of the program (set from start-up to the end).
extern TfrmCRpt* frmCRpt;

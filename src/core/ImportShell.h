#pragma once
// The shell the import windows share (the payment import and the CSV imports of loans, investors
// and Custom LOS files): the work table of the user the file is read into, the panel of count,
// navigator and buttons over its grid, the backup before importing, and the file name handed
// over before the first activation.
#include "core/BackupForm.h"
#include "core/DataMod.h"
#include "core/Main.h"
#include "core/MainCommands.h"
#include "core/UserNames.h"
#include "ui/DataSource.h"
#include "ui/DbGrid.h"
#include "ui/DbNavigator.h"
#include "ui/Text.h"
#include "xbase/Table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <string>

namespace core {

// The user's work table the import reads the file into, in the data folder.
inline std::string ImportWorkTablePath()
{
    return TfrmMain::DataPath() + "/" + TempTableName(Data ? Data->UserName : std::string()) + ".DBF";
}

// The label of the row count at the left of the panel, with the stretch after it.
inline QLabel* AddImportCount(QWidget* window, QHBoxLayout* panel)
{
    auto* count = new QLabel(QStringLiteral("Total Records:"), window);
    count->setObjectName(QStringLiteral("lblRecordsCount"));
    panel->addWidget(count);
    panel->addStretch();
    return count;
}

// The rows of the work table now (the position kept) into the count label.
inline void ShowImportCount(QLabel* count, xbase::Table& work)
{
    int rows = 0;
    if (work.isOpen()) {
        const xbase::Bookmark here = work.bookmark();
        for (work.first(); !work.eof(); work.next())
            ++rows;
        if (here.valid())
            work.gotoBookmark(here);
    }
    count->setText(QStringLiteral("Total Records: ") + QString::number(rows));
}

// A button of the panel (hint: its tool tip, or none); Enter never presses it.
inline QPushButton* AddImportButton(QWidget* window, QHBoxLayout* panel, const char* name, const char* text,
                                    const char* hint)
{
    auto* b = new QPushButton(QString::fromUtf8(text), window);
    b->setObjectName(QString::fromUtf8(name));
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    b->setAutoDefault(false);
    panel->addWidget(b);
    return b;
}

// The navigator over the work table: its rows are looked through, added, deleted and posted,
// and edited in place where `edit`.
inline ui::DbNavigator* MakeImportNavigator(QWidget* window, bool edit)
{
    auto* nav = new ui::DbNavigator(QStringLiteral("DBNavigator1"), window);
    using ui::NavButton;
    if (edit)
        nav->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
                                NavButton::Delete, NavButton::Edit, NavButton::Post, NavButton::Cancel});
    else
        nav->setVisibleButtons({NavButton::First, NavButton::Prior, NavButton::Next, NavButton::Last, NavButton::Insert,
                                NavButton::Delete, NavButton::Post, NavButton::Cancel});
    return nav;
}

// The grid of the work table and its source.
inline ui::DbGrid* AddImportGrid(QWidget* window, QBoxLayout* layout, xbase::Table& work, ui::DataSource*& source)
{
    auto* grid = new ui::DbGrid(QStringLiteral("DBGrid1"), window);
    layout->addWidget(grid, 1);
    source = new ui::DataSource(work, window);
    source->setObjectName(QStringLiteral("srcTempTable"));
    return grid;
}

// The backup the user may take before importing, with Continue and Cancel.
inline void RunImportBackup(QWidget* parent)
{
    TfrmBackup backup(parent);
    backup.ContinueBtn->setVisible(true);
    backup.CancelBtn->setVisible(true);
    NotifyWindowCreated(backup);
    ShowModalWindow(backup);
}

// On the window's first show: the file name the import window handed over as the property
// "ImportFileName" unless one was set; true once, when the window is to activate.
inline bool FirstImportShow(const QWidget& window, bool& activated, std::string& fileName)
{
    if (activated)
        return false;
    activated = true;
    if (fileName.empty())
        fileName = ui::fromQ(window.property("ImportFileName").toString());
    return true;
}

} // namespace core

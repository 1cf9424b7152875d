#pragma once
#include "support/ScriptedPrompt.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QKeyEvent>
#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace uitest {

// A folder of small tables for one test, removed afterwards.
class UiTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;

    std::string path(const char* file) const { return dir_.filePath(QString::fromLatin1(file)).toStdString(); }

    // A new table of the given fields with the rows given as text in field order ("" leaves a
    // field blank; dates MM/DD/YYYY, logicals T or F), opened shared and on its first row.
    std::unique_ptr<xbase::Table> makeTable(const char* file, std::string_view fields,
                                            const std::vector<std::vector<std::string>>& rows) {
        std::string p = path(file);
        xbase::createTable(p, fields);
        auto t = std::make_unique<xbase::Table>(p);
        t->open();
        for (const auto& row : rows) {
            t->append();
            for (std::size_t i = 0; i < row.size() && i < t->fields().size(); ++i) {
                const auto& f = t->fields()[i];
                const std::string& v = row[i];
                if (v.empty()) continue;
                switch (f.type) {
                case xbase::FieldType::Numeric:
                case xbase::FieldType::Float:
                case xbase::FieldType::Integer: t->setFloat(f.name, std::stod(v)); break;
                case xbase::FieldType::Date: t->setDate(f.name, base::Date::fromMdy(v)); break;
                case xbase::FieldType::Logical: t->setBoolean(f.name, v == "T"); break;
                default: t->setString(f.name, v); break;
                }
            }
            t->post();
        }
        t->first();
        return t;
    }

    // Shows w as the active window so that focus moves as it does for a user.
    static void show(QWidget& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    // Puts the focus on w, as a click or a Tab would.
    static void enter(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    // Types text into the focused control w, replacing what it holds.
    static void retype(QWidget* w, const QString& text) {
        enter(w);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, text);
    }

    // Types one character of any kind (QTest only types what a keyboard key has).
    static void typeChar(QWidget* w, QChar c) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }

    // Leaves the focused control with Tab.
    static void leave(QWidget* w) {
        QTest::keyClick(w, Qt::Key_Tab);
        QApplication::processEvents();
    }
};

} // namespace uitest

/*
 * Checks that handlers connected to controls by object name either run or are reported. Each test
 * wires one exit and one click handler on a small window, then asks the window for its unwired
 * names. Matching names must run each handler once; a misspelt name, or a control lacking the
 * signal, must be listed with the signal in brackets.
 */
#include "support/Wired.h"
#include "ui/DbControls.h"
#include "ui/Wiring.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// A window of two controls, wired from a table of names the way the loan window wires its pages.
struct Window : QWidget {
    Window()
    {
        setObjectName(QStringLiteral("frmSample"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(rate = new ui::DbEdit(QStringLiteral("EditRATE"), this));
        layout->addWidget(go = new QPushButton(QStringLiteral("Go"), this));
        go->setObjectName(QStringLiteral("btnGo"));
    }
    void wire(const char* editName, const char* buttonName)
    {
        // The Wiring object ends with this method; the connections and the record of failed names
        // must outlast it.
        ui::Wiring wiring(this);
        wiring.onExit(editName, [this] { ++runs["exit"]; });
        wiring.onClick(buttonName, [this] { ++runs["click"]; });
    }
    ui::DbEdit* rate = nullptr;
    QPushButton* go = nullptr;
    std::map<std::string, int> runs;
};

TEST(Wiring, NamesThatFindTheirControlsConnectAndLeaveNothingUnwired)
{
    Window w;
    w.wire("EditRATE", "btnGo");
    EXPECT_TRUE(ui::unwiredNames(&w).isEmpty());
    qvtest::ExpectAllWired(w);
    w.go->click();
    emit w.rate->exited();
    EXPECT_EQ(w.runs["click"], 1);
    EXPECT_EQ(w.runs["exit"], 1);
}

TEST(Wiring, AMisspeltNameInTheTableFailsTheWindowCheck)
{
    Window w;
    w.wire("EditRTAE", "btnGo");  // the edit's name misspelt
    EXPECT_EQ(ui::unwiredNames(&w), QStringList{QStringLiteral("EditRTAE (exit)")});
    // Passes only if ExpectAllWired fails with this text in its message.
    EXPECT_NONFATAL_FAILURE(qvtest::ExpectAllWired(w), "EditRTAE (exit)");
}

TEST(Wiring, ANameWhoseControlCannotGiveTheSignalIsUnwiredToo)
{
    Window w;
    w.wire("btnGo", "EditRATE");  // a button has no exit, an edit is not clicked
    EXPECT_EQ(ui::unwiredNames(&w), (QStringList{QStringLiteral("btnGo (exit)"), QStringLiteral("EditRATE (click)")}));
    EXPECT_TRUE(w.runs.empty());
}

} // namespace

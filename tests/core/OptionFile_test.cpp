/*
 * Writes small option files into a temporary folder and asks core::IniSwitch whether a switch text
 * occurs in them. The fixture is built anew for each test, so a file written by one test is not
 * seen by the next.
 */
#include "core/OptionFile.h"

#include <QTemporaryDir>

#include <fstream>
#include <gtest/gtest.h>

namespace {

class OptionFileTest : public ::testing::Test {
protected:
    // The unnamed stream is destroyed at the end of the statement, which closes the file before a
    // test reads it. Binary mode keeps the line endings exactly as given.
    void write(const std::string& name, const std::string& content) {
        std::ofstream(folder() + "/" + name, std::ios::binary) << content;
    }
    std::string folder() const { return dir_.path().toStdString(); }
    bool on(const char* sw) const { return core::IniSwitch(folder(), sw); }

    QTemporaryDir dir_;
};

TEST_F(OptionFileTest, MissingFileMeansEverySwitchOff) {
    for (const char* sw : {"EXCALC=TRUE", "INCRPOINTS=TRUE", "DELIRPT=TRUE", "COPYDAT=FALSE", "QCOUPON=TRUE"})
        EXPECT_FALSE(on(sw)) << sw;
    EXPECT_EQ(core::ReadOptionFile(folder()), "");
}

TEST_F(OptionFileTest, SwitchTextFoundAnywhereInAnyCase) {
    write("quorvane.ini", "[Options]\r\nexcalc=true\r\nxxDeliRpt=TrueYY QCOUPON=TRUE\nCOPYDAT=\r\nFALSE\n");
    EXPECT_TRUE(on("EXCALC=TRUE"));
    EXPECT_TRUE(on("excalc=True"));         // the switch asked for is upper-cased too
    EXPECT_TRUE(on("DELIRPT=TRUE"));        // with text before and after it
    EXPECT_TRUE(on("QCOUPON=TRUE"));        // two switches on one line
    EXPECT_TRUE(on("COPYDAT=FALSE"));       // lines are joined without separators
    EXPECT_FALSE(on("INCRPOINTS=TRUE"));
    // An empty text occurs in any string, so a plain substring search would answer on; the
    // expected answer is off.
    EXPECT_FALSE(on(""));
}

TEST_F(OptionFileTest, FileNameMatchedWithoutRegardToCase) {
    for (const char* name : {"QUORVANE.INI", "Quorvane.Ini"}) {
        // A new folder for each name, so that only one spelling is present at each lookup.
        QTemporaryDir other;
        std::ofstream(other.path().toStdString() + "/" + name) << "IncrPoints=True\n";
        EXPECT_TRUE(core::IniSwitch(other.path().toStdString(), "INCRPOINTS=TRUE")) << name;
    }
}

} // namespace

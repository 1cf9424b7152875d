// Saving a letter or statement template: all of the new text or none of it.
#include "reports/TemplateText.h"
#include "support/FailingWrites.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using Cause = qvtest::FailingWrites::Cause;

// Binary mode keeps CR LF and the Windows-1252 bytes as they are on disk. A file that cannot be
// opened reads as an empty string, so an empty result alone does not show that the file exists.
std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the next one
    // already finds the bytes in the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> FileNames(const std::string& folder)
{
    std::vector<std::string> names;
    // The iteration order is unspecified; the callers can compare the list directly only because
    // they expect a single name.
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Windows-1252 text with CR LF line ends, as users' templates are.
const std::string kOld = "Dear %FIRST_NAME,\r\nYour payment is \x93past due\x94.\r\n\r\nSincerely,\r\n";

TEST(TemplateSave, TheNewTextReplacesTheWholeFileWhichKeepsItsPermissions)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("LATETMP1.TXT")).toStdString();
    Write(path, kOld);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The texts are shorter than the old one, empty, then longer, each saved over the last. A save
    // that did not cut the file would leave a tail of kOld behind "Short.".
    for (const std::string& text : {std::string("Short.\r\n"), std::string(), kOld + kOld}) {
        reports::SaveTemplateText(path, text);
        EXPECT_EQ(Bytes(path), text);
    }
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(FileNames(dir.path().toStdString()), std::vector<std::string>{"LATETMP1.TXT"});
    // A template that is not there yet is made.
    const std::string fresh = dir.filePath(QStringLiteral("IFUNDTMP.TXT")).toStdString();
    reports::SaveTemplateText(fresh, "New\r\n");
    EXPECT_EQ(Bytes(fresh), "New\r\n");
}

TEST(TemplateSave, AFailedSaveLeavesTheOldFileByteForByteAndSaysSo)
{
    for (Cause cause : {Cause::DiskFull, Cause::ReadOnlyFolder}) {
        if (!qvtest::FailingWrites::possible(cause))
            continue;
        SCOPED_TRACE(qvtest::FailingWrites::name(cause));
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        const std::string path = folder + "/LATETMP2.TXT";
        Write(path, kOld);
        std::string message;
        {
            // The failure is in force only inside this block, so the checks below and the removal
            // of the folder run without it.
            qvtest::FailingWrites failing(cause, folder);
            ASSERT_TRUE(failing.inForce());
            try {
                reports::SaveTemplateText(path, "A new letter, longer than the full disk takes.\r\n");
            } catch (const std::runtime_error& e) {
                // The message stays empty if the save throws nothing, and then both searches for
                // the wording fail.
                message = e.what();
            }
        }
        EXPECT_NE(message.find("Cannot save file \"" + path + "\"."), std::string::npos) << message;
        EXPECT_NE(message.find("The file was left as it was."), std::string::npos) << message;
        EXPECT_EQ(Bytes(path), kOld);
        EXPECT_EQ(FileNames(folder), std::vector<std::string>{"LATETMP2.TXT"});  // no half-written copy beside it
    }
}

} // namespace

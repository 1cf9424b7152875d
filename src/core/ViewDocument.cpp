#include "core/ViewDocument.h"

#include "platform/Shell.h"
#include "ui/Prompt.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace core {

void ViewDocumentFile(const std::string& folder)
{
    const std::optional<std::string> file =
        ui::prompt().openFile("Open", folder, "Image Files (*.JPEG *.JPG *.PDF *.jpeg *.jpg *.pdf);;All Files (*.*)");
    if (!file || file->empty())
        return;
    std::error_code ec;
    if (!std::filesystem::exists(*file, ec)) {
        ui::prompt().error(" Error Opening " + *file + ". File Does Not Exist!");
        return;
    }
    if (const int error = platform::openWithDesktop(*file); error != platform::ShellOk)
        ui::prompt().error(" Error Opening " + *file + " - Error # " + std::to_string(error));
}

} // namespace core

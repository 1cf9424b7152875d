#include "records/ImageFiles.h"

#include "core/ViewDocument.h"

namespace records {

void ViewImageFile(const std::string& folder)
{
    core::ViewDocumentFile(folder);
}

} // namespace records

// The edit mode of a build without ImGui (Windows, until it compiles ImGui; the page has no edit mode).
#include "panel/EditPanel.h"

std::unique_ptr<TEditPanel> MakeEditPanel(TPlatformWindow&, TEditPanelHost&, const std::string&,
                                          const std::string&, const std::string&) {
    return nullptr;
}

#pragma once

#include "prefs/TFileAssociation.h"

#include <filesystem>
#include <functional>

// The association of JSON files with this program the freedesktop.org way, for the user: a
// desktop entry "halvoren-json.desktop" in the user's applications folder, and that entry first
// in the default and the added applications for the file type in the user's mimeapps.list.
//
// Registering puts the entry in place, then the mimeapps.list lines, then tells the desktop
// (update-desktop-database, where it is installed); a step that fails throws and leaves the
// steps before it done. Unregistering removes only what registering added — the entry when it
// carries this program's mark, and this program's id from the two lists — and reports nothing.
// mimeapps.list is rewritten through a temporary file beside it and a rename, so another
// program's lines are never lost half-way. Testing the association only reads.
class TXdgFileAssociation : public TFileAssociation {
public:
    static constexpr std::string_view kDesktopId = "halvoren-json.desktop";

    // `applications`: the user's applications folder ($XDG_DATA_HOME/applications); `config`:
    // the user's configuration folder ($XDG_CONFIG_HOME), which holds mimeapps.list.
    TXdgFileAssociation(std::filesystem::path applications, std::filesystem::path config);

    // Both places can be written (or made, for a folder that does not exist yet).
    bool IsElevated() override;
    bool ExtRegistered(std::string_view extension) override;
    void RegisterFileType(std::string_view extension, const std::string& programPath) override;
    void UnRegisterFileType(std::string_view extension) override;

    // The media type of an extension this program opens; throws std::invalid_argument for any
    // other extension.
    static std::string MimeTypeOf(std::string_view extension);

    std::filesystem::path DesktopEntryPath() const;
    std::filesystem::path MimeAppsPath() const;

    // How the desktop is told; by default update-desktop-database on the applications folder,
    // when it is installed. Tests replace it.
    std::function<void(const std::filesystem::path& applications)> NotifyChanged;
    static void RunUpdateDesktopDatabase(const std::filesystem::path& applications);

private:
    std::filesystem::path FApplications;
    std::filesystem::path FConfig;
};

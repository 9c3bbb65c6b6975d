#pragma once

#include <string>
#include <string_view>

// The association of a file extension with this program, as the preferences' "Other" page
// uses it: whether the program may change it, whether it is there, and changing it. The
// desktop integration installs the implementation at start-up; while none is installed the
// page shows the association controls disabled.
class TFileAssociation {
public:
    static constexpr std::string_view kExtension = "json";

    virtual ~TFileAssociation() = default;

    // Whether this process may change the association (the "Execute" button is enabled
    // exactly then, and shows the shield when it is not).
    virtual bool IsElevated() = 0;
    // Whether the association for `extension` is present; never fails.
    virtual bool ExtRegistered(std::string_view extension) = 0;
    // Writes or removes the association; throws std::exception on failure, which the
    // program's error reporting shows.
    virtual void RegisterFileType(std::string_view extension, const std::string& programPath) = 0;
    virtual void UnRegisterFileType(std::string_view extension) = 0;

    // The installed implementation; nullptr while there is none. Not owned.
    static TFileAssociation* Current();
    static void Install(TFileAssociation* association);
};

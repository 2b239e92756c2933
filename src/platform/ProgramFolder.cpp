/*
 * Finds the running program's folder through the /proc/self/exe link and looks for resources first
 * there, then in the data folder reached from it.
 */
#include "platform/ProgramFolder.h"

std::filesystem::path programFolder()
{
    std::error_code failed;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::filesystem::path(".") : program.parent_path();
}

std::filesystem::path installedFilesFolder(const std::filesystem::path& folder)
{
    // Folds ".." parts in the text alone, without reading the disk: "/opt/bin/../share" becomes
    // "/opt/share".
    return (folder / GRANULUX_DATA_FROM_PROGRAM).lexically_normal();
}

std::filesystem::path resourcePath(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    std::filesystem::path beside = folder / name;
    std::filesystem::path installed = installedFilesFolder(folder) / name;
    // With an error code, a place that cannot be examined counts as not holding the file instead
    // of throwing.
    std::error_code failed;
    if (std::filesystem::exists(beside, failed))
        return beside;
    if (std::filesystem::exists(installed, failed))
        return installed;
    return beside;
}

std::filesystem::path resourcePath(const std::filesystem::path& name)
{
    return resourcePath(programFolder(), name);
}

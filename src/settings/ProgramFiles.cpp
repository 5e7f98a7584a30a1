#include "settings/ProgramFiles.h"

#include <stdexcept>
#include <string>

void MakeLogFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec) || std::filesystem::create_directories(folder, ec))
        return;
    if (!ec) // create_directories found nothing to make, yet no folder is there
        ec = std::make_error_code(std::errc::not_a_directory);
    throw std::runtime_error("创建日志目录(" + folder.string() + ")失败, " + ec.message());
}

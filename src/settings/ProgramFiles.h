#pragma once

#include <filesystem>

// The files of the program folder that outlive a run, by their fixed names.
struct TProgramFiles {
    std::filesystem::path Folder;

    std::filesystem::path SettingsFile() const { return Folder / "vantorgui.ini"; }
    std::filesystem::path WindowStateFile() const { return Folder / "config2.bin"; }
    std::filesystem::path SchemeFile() const { return Folder / "connect.bin"; }
    std::filesystem::path LogFolder() const { return Folder / "log"; }
};

// Makes the log folder (and the folders above it) unless it is there; raises
// std::runtime_error "创建日志目录(FOLDER)失败, REASON" when it can neither be
// found nor made.
void MakeLogFolder(const std::filesystem::path& folder);

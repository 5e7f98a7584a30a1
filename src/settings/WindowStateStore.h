#pragma once

#include "settings/WindowState.h"

#include <filesystem>
#include <memory>
#include <span>

class TSqliteDatabase;

// One integer column of a row of table "location": the field of TWindowState
// stored there. The one table of these drives both reading and writing.
struct TLocationField {
    int Row; // the row's id
    int Column; // 1 to 8: int1 to int8
    const char* Name; // the field, for messages
    int (*Get)(const TWindowState& state);
    // Takes a stored value; one no window could show gives the field's default.
    void (*Set)(TWindowState& state, int value);
};

// Every stored integer field, by row and column. Row 5001's string1 holds the
// scheme name; every other column stays empty.
std::span<const TLocationField> LocationFields();

// The window-state store "config2.bin": table "layout" (row 1001 the bars,
// 1002 the docks, as blobs) and table "location" (rows 1001, 1002, 2001,
// 3001, 5001 of up to eight integers and one text). The file is open and
// locked from Open to Save, so a second copy cannot write over it.
class TWindowStateStore {
public:
    explicit TWindowStateStore(std::filesystem::path file);
    ~TWindowStateStore();
    TWindowStateStore(const TWindowStateStore&) = delete;
    TWindowStateStore& operator=(const TWindowStateStore&) = delete;

    // Opens the store (made with both tables when missing) and reads the
    // state of the last run; a missing row keeps its fields' defaults. Never
    // raises: a file that cannot be read is set aside under a new name
    // (SetAside) and a new one made, with the defaults; when it cannot even
    // be moved, or no file can be made, the run keeps the defaults and Save
    // stores nothing.
    TWindowState Open();
    // Stores both layouts and every location row in one transaction, then
    // closes the file. Raises TSqliteError when it cannot be written.
    void Save(const TWindowState& state);

    const std::filesystem::path& Path() const { return m_File; }

private:
    void Read(TWindowState& state);

    std::filesystem::path m_File;
    std::unique_ptr<TSqliteDatabase> m_Db;
};
